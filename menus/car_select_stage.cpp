// The vehicle select's panels around the rows: the turning model on its lit stage, the stat bars,
// the backdrop and the fitting of everything to the window.
#include "core/input/controls.h"
#include "core/game/game.h"
#include "core/game/highscores.h"
#include "core/game/tuning.h"
#include "core/game/unlocks.h"
#include "core/roster/vehicles.h"
#include "engine/io/assets.h"
#include "engine/render/box_mesh.h"
#include "engine/render/camera_3d.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/environment.h"
#include "engine/render/geometry_instance_3d.h"
#include "engine/render/gradient.h"
#include "engine/render/image_texture.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/render/sub_viewport.h"
#include "engine/render/viewport_texture.h"
#include "engine/render/world_environment.h"
#include "engine/ui/gradient_texture_2d.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/gui.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/v_box_container.h"
#include "menus/car_select.h"
#include "menus/menu_icon.h"
#include "menus/stat_pips.h"
#include "menus/track_select.h"
#include "models/livery.h"
#include "models/model_fixes.h"
#include "models/paint_jobs.h"
#include "models/vehicle_details.h"
#include "models/wheel_look.h"
#include "toolkit/kit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double DEG = PI / 180.0;
const Color STAT_ICON_COLOR{0.85f, 0.9f, 0.88f, 1.0f};
const Color INFO_COLOR{0.78f, 0.84f, 0.82f, 1.0f};

// Blends a towards b by t, then overwrites the blended alpha with the one given, so the alphas of
// a and b have no effect on the result.
Color mixed(const Color& a, const Color& b, double t, float alpha) {
    Color c = a.lerp(b, t);
    c.a = alpha;
    return c;
}

}  // namespace

// --- Pure rules

CarSelect::Framing CarSelect::framing(double w, double h, double radius, double height) {
    // Computes two camera distances, one at which the disc fits the width and one at which model
    // and disc fit the height, and takes the larger. For a 400 × 200 preview, radius 2 and height
    // 1.5 they come to about 4.74 and 5.28, so height decides and the distance is 5.28 / 0.95 ≈
    // 5.56. At 200 × 200 the width needs about 8.65, giving 9.11. The caller must rule out a zero
    // h, as _frame_camera does.
    const double half_v = CAMERA_FOV * 0.5 * DEG;
    // The field of view is vertical, so the horizontal half angle follows from the aspect ratio.
    // The ratio has to scale the tangent, not the angle itself.
    const double half_h = std::atan(std::tan(half_v) * w / h);
    const double pitch = CAMERA_PITCH * DEG;
    const double r = radius * DISC_SCALE;
    // Half the height the subject takes up as seen from the pitched camera: the upright model
    // shortened by the cosine, plus the flat disc, which shows r · sin(pitch) of its depth.
    const double tall = height * 0.5 * std::cos(pitch) + r * std::sin(pitch);
    // Sine rather than tangent: at this distance the edge of the view just touches a circle of
    // radius r around the target, so the near half of the disc isn't cut off at the sides.
    const double by_width = r / std::sin(half_h);
    // The added quarter of the disc's depth moves the camera back a little, because the near edge
    // looks larger than the centre plane the tangent accounts for.
    const double by_height = tall / std::tan(half_v) + r * std::cos(pitch) * 0.25;
    // Dividing by FILL leaves a narrow margin around the subject. The target sits at 42 % of the
    // model's height, slightly below its middle.
    return {std::max(by_width, by_height) / FILL, height * 0.42};
}

// Works without any widgets, from numbers alone. With a 1920 × 1080 window, two players, 500 units
// of other content and a panel minimum of 400, available is 916 and free is 493.6; the width
// becomes 493.6 / 0.8 = 617 and the preview is capped at 617 · 0.75 = 462.75. At 1280 × 720 the
// width is 596 and free drops to 162.4, so the preview gets its minimum of 190.
CarSelect::Fit CarSelect::fit(Vec2 window, int players, double rest_height, double panel_min_width) {
    // Keeps the divisions below valid when there are no players.
    const int n = std::max(players, 1);
    const double available = (window.x - 64.0 - PANEL_GAP * (n - 1)) / n;
    const double free = window.y * SCREEN_SHARE - rest_height;
    // A panel may grow past MAX_PANEL_WIDTH when the window is tall enough for a higher preview,
    // but not past its share of the window.
    double width = std::min(available, std::max(MAX_PANEL_WIDTH, free / 0.8));
    // Applied last, so the content's own minimum wins even over the available share.
    width = std::max(width, panel_min_width);
    // The inner max keeps the upper bound from falling below the lower one for narrow panels,
    // which std::clamp requires.
    const double preview = std::clamp(free, MIN_PREVIEW_HEIGHT, std::max(MIN_PREVIEW_HEIGHT, width * 0.75));
    return {width, preview};
}

// --- Backdrop

void CarSelect::_build_backdrop() {
    std::string path;
    bool showroom = false;
    const std::string base(SHOWROOM_IMAGE);
    // The stem keeps its dot, so only the bare extension is appended below. The image may thus be
    // supplied as jpg, png or webp, tried in that order.
    const std::string stem = base.substr(0, base.rfind('.') + 1);
    for (const std::string& candidate : {base, stem + "png", stem + "webp"})
        if (!Assets::resolve(candidate).empty()) {
            path = candidate;
            showroom = true;
            break;
        }
    // With no showroom picture, the preview of the chosen arena or track takes its place. The
    // arena index is clamped so that an out-of-range value still picks an entry.
    if (path.empty()) {
        const Game& game = Game::instance();
        const std::string id = game.mode == "battle"
                                   ? Game::ARENAS[size_t(std::clamp(game.arena_index, 0, int(Game::ARENAS.size()) - 1))].id
                                   : game.track().id;
        path = TrackSelect::preview_path(id);
    }
    std::shared_ptr<Texture> tex = path.empty() ? nullptr : ImageTexture::load(Assets::resolve(path));
    // A backdrop is optional: without a texture _backdrop and _backdrop_path keep their initial
    // values, so users of backdrop() must expect null.
    if (!tex) return;
    auto backdrop = std::make_unique<TextureRect>("Schauraum");
    backdrop->set_anchors_preset(PRESET_FULL_RECT);
    backdrop->set_texture(tex);
    backdrop->set_ignore_texture_size(true);
    backdrop->set_stretch_mode(TextureRect::STRETCH_KEEP_ASPECT_COVERED);
    backdrop->set_mouse_filter(MOUSE_FILTER_IGNORE);
    // The track preview gets a darker tint than the showroom picture.
    backdrop->set_modulate(showroom ? SHOWROOM_TINT : PREVIEW_TINT);
    // Inserted directly after the background among the children, so it is drawn over that but
    // under the rest of the screen. Without a background it becomes the first child.
    _backdrop = add_child(std::move(backdrop), _background ? _background->get_index() + 1 : 0);
    _backdrop_path = path;
}

// --- Panel

Label* CarSelect::_overlay_label(Control* parent, int size, const Color& color) {
    // Creates the ready label as a strip across the top of the parent, 46 units high. It ignores
    // the mouse so that it doesn't take clicks meant for what lies under it. The caller decides
    // when it shows.
    auto* l = parent->create_child<Label>("Bereit", "BEREIT!");
    l->set_font_size(size);
    l->set_font_color(color);
    l->set_outline(10, Color(0.05f, 0.08f, 0.07f, 1.0f));
    l->set_horizontal_alignment(Label::ALIGN_CENTER);
    l->set_vertical_alignment(Label::VALIGN_CENTER);
    l->set_mouse_filter(MOUSE_FILTER_IGNORE);
    l->set_anchors_preset(PRESET_TOP_WIDE);
    l->set_offset(SIDE_BOTTOM, 46);
    return l;
}

// Creates the player's widgets from top to bottom and stores in the slot the pointers that the
// other methods fill in later. _panels must exist already. The rows, info text and stat values
// stay empty here; _show_vehicle has them filled once the slot has a vehicle.
void CarSelect::_build_panel(Slot& slot) {
    auto* panel = _panels->create_child<PanelContainer>("Spieler" + std::to_string(slot.number + 1));
    panel->set_h_size_flags(SIZE_EXPAND_FILL);
    auto style = StyleBoxFlat::create(Color(0.05f, 0.08f, 0.1f, 0.86f), 16);
    style->set_border_width_all(2);
    style->border_color = Color(slot.color.r, slot.color.g, slot.color.b, 0.55f);
    style->set_content_margin_all(14);
    style->shadow_color = Color(0, 0, 0, 0.45f);
    style->shadow_size = 12;
    panel->add_theme_stylebox_override("panel", style);
    slot.panel = panel;

    auto* content = panel->create_child<VBoxContainer>("Inhalt");
    content->add_theme_constant_override("separation", 8);
    // slot.number counts from 0, while the stored names and the visible player numbers count from
    // 1.
    std::string name = Highscores::instance().last_name(slot.number + 1);
    if (name.empty()) name = "Spieler " + std::to_string(slot.number + 1);
    slot.title = content->create_child<Label>("Name", name);
    slot.title->set_font_size(20);
    slot.title->set_font_color(slot.color);
    slot.title->set_clip_text(true);

    _build_stage(slot, content);

    slot.rows_box = content->create_child<VBoxContainer>("Zeilen");
    slot.rows_box->add_theme_constant_override("separation", 4);
    slot.info = content->create_child<Label>("Info");
    slot.info->set_font_size(14);
    slot.info->set_font_color(INFO_COLOR);
    slot.info->set_horizontal_alignment(Label::ALIGN_CENTER);
    slot.info->set_text_overrun(Label::OVERRUN_ELLIPSIS);

    // Six columns hold three pairs of icon and bar per line.
    auto* stats = content->create_child<GridContainer>("Werte", 6);
    stats->add_theme_constant_override("h_separation", 6);
    stats->add_theme_constant_override("v_separation", 6);
    for (const auto& [key, label] : Vehicles::STAT_NAMES) {
        auto* icon = stats->create_child<MenuIcon>(key, STAT_ICON_COLOR, 20);
        icon->set_tooltip_text(label);
        icon->set_mouse_filter(MOUSE_FILTER_PASS);
        auto* pips = stats->create_child<StatPips>(key);
        pips->set_custom_minimum_size(Vec2(70, 10));
        pips->set_h_size_flags(SIZE_EXPAND_FILL);
        pips->set_v_size_flags(SIZE_SHRINK_CENTER);
        pips->set_tooltip_text(label);
        // The key is the stat's name, which _show_stats uses to look up the value in the vehicle's
        // row.
        slot.pips[key] = pips;
    }

    // A touch player gets a button to confirm with; other devices get a line for key prompts. So
    // one of ready_button and prompts stays null in each slot, and code using them has to check.
    if (slot.device == Controls::TOUCH) {
        slot.ready_button = content->create_child<Button>("Bereit", "Los!");
        slot.ready_button->set_custom_minimum_size(Vec2(0, 54));
        slot.ready_button->add_theme_font_size_override("font_size", 22);
        // The handler keeps a plain pointer to the slot. _slots holds its slots through
        // unique_ptr, so the address stays valid when the vector grows, but not once the slot is
        // removed.
        Slot* s = &slot;
        slot.ready_button->pressed.connect([this, s] { _toggle_confirmed(*s); });
    } else {
        slot.prompts = content->create_child<HBoxContainer>("Tasten");
        slot.prompts->set_alignment(BoxContainer::ALIGNMENT_CENTER);
        slot.prompts->add_theme_constant_override("separation", 20);
    }
}

// Sets up what stays the same for all vehicles: glow, viewport, camera, lights, plate and ring.
// The plate and ring are built at unit size and scaled by _show_vehicle, which exchanges just the
// model under the turntable.
void CarSelect::_build_stage(Slot& slot, Control* content) {
    auto* stage = content->create_child<MarginContainer>("Buehne");
    stage->set_mouse_filter(MOUSE_FILTER_IGNORE);
    // The glow behind the picture: the player colour, light in the middle, fading upwards.
    auto glow_colors = Gradient::create(mixed(slot.color, Color(1, 1, 1, 1), 0.6, 0.32f),
                                        Color(slot.color.r, slot.color.g, slot.color.b, 0.0f));
    auto* glow = stage->create_child<TextureRect>("Schein");
    glow->set_texture(GradientTexture2D::create(glow_colors, 128, 128, GradientTexture2D::FILL_RADIAL, Vec2(0.5, 0.62),
                                                Vec2(0.5, 0.0)));
    glow->set_ignore_texture_size(true);
    glow->set_stretch_mode(TextureRect::STRETCH_SCALE);
    glow->set_mouse_filter(MOUSE_FILTER_IGNORE);

    slot.preview = stage->create_child<TextureRect>("Vorschau");
    slot.preview->set_custom_minimum_size(Vec2(0, MIN_PREVIEW_HEIGHT));
    // The viewport's size is derived from the preview's size. If the texture's size counted
    // towards the layout, the two would drive each other.
    slot.preview->set_ignore_texture_size(true);
    slot.preview->set_stretch_mode(TextureRect::STRETCH_SCALE);
    slot.preview->set_mouse_filter(MOUSE_FILTER_IGNORE);

    auto* vp = slot.preview->create_child<SubViewport>("Bild");
    // A world of its own keeps this player's model and lights out of the other player's picture.
    vp->set_use_own_world_3d(true);
    // Lets the glow behind the preview show through around the model.
    vp->set_transparent_background(true);
    vp->set_msaa(SubViewport::Msaa::MSAA_4X);
    // A starting size that holds until _fit_preview sets the real pixel size.
    vp->set_size(glm::ivec2(420, 240));
    vp->set_update_mode(SubViewport::UpdateMode::ALWAYS);
    slot.viewport = vp;
    slot.preview->set_texture(vp->get_texture());
    // Any change of size by the layout leads to a new viewport resolution and camera framing,
    // without the layout code having to know about it.
    slot.preview->resized.connect([this] { _fit_previews(); });

    slot.camera = vp->create_child<Camera3D>("Kamera");
    slot.camera->set_perspective(CAMERA_FOV, 0.05, 200.0);
    slot.camera->make_current();

    struct LightSpec {
        const char* name;
        Vec3 angles;
        double energy;
        Color color;
        bool shadow;
    };
    // A white main light that casts the shadows, a weak bluish fill from the other side, and a
    // light from behind, half white and half player colour, that picks out the model's edges.
    const LightSpec lights[] = {
        {"Hauptlicht", Vec3(-55, 35, 0), 1.1, Color(1, 1, 1, 1), true},
        {"Fuelllicht", Vec3(-20, -140, 0), 0.35, Color(0.75f, 0.85f, 1.0f, 1.0f), false},
        {"Kantenlicht", Vec3(-15, 180, 0), 0.6, mixed(slot.color, Color(1, 1, 1, 1), 0.5, 1.0f), false},
    };
    for (const LightSpec& l : lights) {
        auto* light = vp->create_child<DirectionalLight3D>(l.name);
        light->set_rotation_degrees(l.angles);
        light->light_energy = l.energy;
        light->light_color = l.color;
        light->shadow_enabled = l.shadow;
        light->sky_sun = false;
        light->shadow_max_distance = 40.0;
    }
    auto env = Environment::create();
    env->background_mode = Environment::Background::CLEAR_COLOR;
    env->ambient_light_source = Environment::AmbientSource::COLOR;
    env->ambient_light_color = Color(0.62f, 0.66f, 0.72f, 1.0f);
    env->tonemap_mode = Environment::Tonemap::FILMIC;
    vp->create_child<WorldEnvironment>("Umgebung")->set_environment(env);

    // The plate with its six stripes pointing outwards.
    slot.disc = vp->create_child<Node3D>("Teller");
    auto* plate = slot.disc->create_child<MeshInstance3D>("Platte");
    plate->set_mesh(CylinderMesh::create(1.0, 1.04, 0.1, 64));
    // Lowered by half its thickness of 0.1, so the top face lies at y = 0, where _show_vehicle
    // puts the model's lowest point.
    plate->set_position(Vec3(0, -0.05, 0));
    auto metal = StandardMaterial::create(Color(0.16f, 0.18f, 0.21f, 1.0f), 0.32);
    metal->metallic = 0.7;
    plate->set_material_override(metal);
    auto stripe_material = StandardMaterial::create(slot.color.darkened(0.2), 1.0);
    stripe_material->emission_enabled = true;
    stripe_material->emission = slot.color;
    stripe_material->emission_energy = 0.5;
    auto stripe_mesh = BoxMesh::create(Vec3(0.03, 0.004, 0.42));
    for (int i = 0; i < 6; ++i) {
        const double a = i * 60.0 * DEG;
        auto* stripe = slot.disc->create_child<MeshInstance3D>("Streifen" + std::to_string(i + 1));
        stripe->set_mesh(stripe_mesh);
        stripe->set_material_override(stripe_material);
        // Stripe i = 1 has a = 60° and lands at x ≈ 0.66, z = 0.38. Being 0.42 long and centred at
        // 0.76, it spans 0.55 to 0.97 of the radius and stays on the plate. The height of 0.002 is
        // half its thickness, so it rests on the surface.
        stripe->set_position(Vec3(std::sin(a) * 0.76, 0.002, std::cos(a) * 0.76));
        // The same angle turns the stripe's long z axis to point away from the centre.
        stripe->set_rotation(Vec3(0, a, 0));
    }

    slot.ring = vp->create_child<MeshInstance3D>("Ring");
    slot.ring->set_mesh(PlaneMesh::create(Vec2(2.0, 2.0)));
    // Just above the plate's underside at -0.1. The ring hangs on the viewport, not on the disc,
    // so it needs its own scaling in _show_vehicle.
    slot.ring->set_position(Vec3(0, -0.09, 0));
    slot.ring->set_cast_shadow(false);
    slot.ring_material = ShaderMaterial::create(GROUND_SHADER);
    slot.ring_material->set_shader_parameter("ring_color", slot.color);
    slot.ring_material->set_shader_parameter("pulse", 1.0);
    slot.ring->set_material_override(slot.ring_material);

    // Kept apart from the disc because _show_vehicle removes all of the turntable's children.
    slot.turntable = vp->create_child<Node3D>("Drehteller");

    slot.ready_badge = _overlay_label(slot.preview, 34, READY_COLOR);
    slot.ready_badge->hide();
}

// --- Model and stats

void CarSelect::_show_vehicle(Slot& slot) {
    // Swaps the model for the slot's current vehicle and paint, measures it, and then refreshes
    // what depends on it: disc, ring, camera, rows, stats and status. Call it after changing the
    // slot's choice.
    const std::string& id = slot.vehicle_id();
    const VehicleRow& row = Vehicles::find(id);
    const bool open = vehicle_open(slot);
    // A locked vehicle is still shown, but darkened almost to a silhouette.
    if (slot.preview) slot.preview->set_self_modulate(open ? Color(1, 1, 1, 1) : LOCKED_TINT);
    if (slot.turntable) {
        while (slot.turntable->get_child_count() > 0) slot.turntable->remove_child(slot.turntable->get_child(0));
        std::unique_ptr<Node3D> holder = Kit::spawn_fitted(row.model, row.length);
        ModelFixes::apply(holder.get(), id);
        // The livery is the fallback for vehicles for which VehicleDetails reports that it applied
        // nothing.
        if (!VehicleDetails::apply(holder.get(), id)) Livery::apply(holder.get(), id);
        WheelLook::apply(holder.get());
        // The paint goes on after details or livery and wheels, so it works on the finished model.
        PaintJobs::apply(holder.get(), id, slot.paint);
        // The showroom shows the car whole, however small its view.
        GeometryInstance3D::keep_full_detail(holder.get());
        Node3D* h = slot.turntable->add_child(std::move(holder));
        // Measured after all the changes above, since they may alter the model's extent.
        const Aabb box = Kit::_bounds(h, h->get_transform());
        // An empty model has no centre to correct; it keeps its position and gets the minimum
        // sizes below.
        if (box.size != Vec3(0.0)) {
            const Vec3 c = box.center();
            // Puts the footprint's centre on the turning axis and the lowest point at y = 0.
            // Without it an off-centre model would swing around the axis, and float above the
            // plate or sink into it.
            h->set_position(h->get_position() - Vec3(c.x, box.position.y, c.z));
        }
        // Half the diagonal of the footprint, so the circle contains the model at any turn. A box
        // of 4 × 2 gives 2.24, hence a disc radius of about 2.50 and a ring scale of 3.13. The
        // lower limit of 0.1 keeps scale and camera distance above zero.
        slot.radius = std::max(0.5 * std::hypot(box.size.x, box.size.z), 0.1);
        slot.height = std::max(box.size.y, 0.1);
        const double r = slot.radius * DISC_SCALE;
        // Stretched in x and z alone: the plate keeps its thickness and its top at y = 0 for any
        // vehicle size.
        if (slot.disc) slot.disc->set_scale(Vec3(r, 1.0, r));
        if (slot.ring) slot.ring->set_scale(Vec3(r * 1.25));
        // The new radius and height need a new camera distance even though the preview's size
        // hasn't changed.
        _frame_camera(slot);
    }
    _build_rows(slot);
    _show_stats(slot);
    _update_status(slot);
}

// Shows each base value together with the difference the fitted parts make: a base of 5 tuned to 7
// is passed on as 5 and +2.
void CarSelect::_show_stats(Slot& slot) {
    const VehicleRow& base = Vehicles::find(slot.vehicle_id());
    std::vector<std::string> parts = slot.tuning;
    // Works on a copy cut down to the usable places, so parts beyond them don't count but stay in
    // the slot. A negative count becomes 0 before the cast, which would otherwise turn it into a
    // huge number.
    parts.resize(std::min(parts.size(), size_t(std::max(0, _usable(slot)))));
    const VehicleRow tuned = Tuning::tuned(base, parts);
    for (auto& [key, pips] : slot.pips) {
        const int* b = base.stat(key);
        const int* t = tuned.stat(key);
        // A key unknown to either row leaves its bar as it was.
        if (b && t) pips->show_value(*b, *t - *b);
    }
}

void CarSelect::_frame_camera(Slot& slot) {
    if (!slot.preview || !slot.camera) return;
    const Vec2 size = slot.preview->get_size();
    // Before the first layout the preview may have no size, and framing divides by the height. The
    // slot's framed size stays as it was, so a later fit tries again.
    if (size.x < 1.0 || size.y < 1.0) return;
    const Framing f = framing(size.x, size.y, slot.radius, slot.height);
    const double pitch = CAMERA_PITCH * DEG;
    // Steps back from the target along the line of sight, up and towards +z. With a distance of
    // 5.56 and a target at 0.63 the camera stands at y ≈ 1.98, z ≈ 5.39; the rotation below tilts
    // it down by the same pitch, so it looks straight at the target.
    slot.camera->set_position(Vec3(0, f.target_y, 0) + Vec3(0, std::sin(pitch), std::cos(pitch)) * f.distance);
    slot.camera->set_rotation(Vec3(-pitch, 0, 0));
    slot.framed = size;
}

// --- Layout

void CarSelect::_fit_layout() {
    // Measures the content without previews, asks fit for the sizes and sets them as minimum
    // sizes; the containers do the rest. All panels must have been built by then.
    if (_slots.empty() || !get_tree()) return;
    Gui* gui = get_gui();
    if (!gui) return;
    // Before the screen has been given a size, the canvas size stands in for it.
    const Vec2 window = get_size().x >= 1 && get_size().y >= 1 ? get_size() : gui->get_canvas_size();
    const double preview_min = _slots.front()->preview ? _slots.front()->preview->get_custom_minimum_size().y : 0.0;
    // The box's minimum includes the preview height set by the previous call. Taking it off keeps
    // the result from depending on earlier fits: a minimum of 690 with a preview of 190 leaves
    // 500. The first slot can speak for all, as they get the same preview height.
    const double rest = _box->get_combined_minimum_size().y - preview_min;
    double own = 0.0;
    for (auto& s : _slots) {
        // The width from the last fit is cleared before measuring; otherwise it would count as the
        // content's own minimum and the panels could never shrink again.
        s->panel->set_custom_minimum_size(Vec2(0, 0));
        own = std::max(own, s->panel->get_combined_minimum_size().x);
    }
    const Fit f = fit(window, int(_slots.size()), rest, own);
    for (auto& s : _slots) {
        s->panel->set_custom_minimum_size(Vec2(f.width, 0));
        if (s->preview) s->preview->set_custom_minimum_size(Vec2(0, f.preview));
    }
    // Deferred because the containers have yet to apply the new minimum sizes; the previews'
    // actual sizes are read afterwards.
    call_deferred([this] { _fit_previews(); });
}

void CarSelect::_fit_previews() {
    for (auto& slot : _slots) {
        // No real size is negative, so this makes _fit_preview reframe the camera even if the
        // pixel size is unchanged.
        slot->framed = Vec2(-1.0);
        _fit_preview(*slot);
    }
}

bool CarSelect::_fit_preview(Slot& slot) {
    if (!slot.preview || !slot.viewport) return false;
    // A scale that is zero, negative or not finite counts as 1, so the pixel size stays usable.
    const double s = std::isfinite(display_scale) && display_scale > 0.0 ? display_scale : 1.0;
    // The box may be shrunk to fit the window: its scale counts towards the real pixels.
    const Vec2 size = slot.preview->get_size() * glm::abs(slot.preview->get_global_transform().scale) * s;
    // A preview of 500 × 300 in a box scaled to 0.8 on a display scale of 1.5 gives 600 × 360
    // pixels. At least one pixel per side remains, even for a preview without a size.
    const glm::ivec2 pixels = glm::max(glm::ivec2(int(std::lround(size.x)), int(std::lround(size.y))), glm::ivec2(1));
    // Both must match: the logical size can change while the pixels stay equal, for instance when
    // the box's scale makes up for it.
    if (pixels == slot.viewport->get_size() && slot.framed == slot.preview->get_size()) return false;
    slot.viewport->set_size(pixels);
    _frame_camera(slot);
    return true;
}
