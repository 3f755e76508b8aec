/*
 * Stages the award of a Grand Prix cup. _ready takes the result from Game, clamps it and builds
 * stage, labels and confetti; _process then moves trophy, turntable, camera, lights and fireworks
 * from one running clock. The trophy comes down during the first INTRO seconds; shortly before
 * their end the labels fade in, and at the end the landing salvo fires and the button appears.
 * From then on the button or the back input leaves through _continue. World, rank and podium must
 * be settled before the builders run, because these index tables with them.
 */
#include "race/trophy_ceremony.h"

#include "core/game/ai_driver_levels.h"
#include "core/ui/awards.h"
#include "core/input/controls.h"
#include "core/game/game.h"
#include "core/audio/sfx.h"
#include "core/roster/vehicles.h"
#include "engine/render/camera_3d.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/environment.h"
#include "engine/render/font.h"
#include "engine/render/geometry_instance_3d.h"
#include "engine/render/gradient.h"
#include "engine/render/label_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/shader_material.h"
#include "engine/render/spot_light_3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/torus_mesh.h"
#include "engine/render/box_mesh.h"
#include "engine/render/world_environment.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "engine/ui/v_box_container.h"
#include "models/livery.h"
#include "models/model_fixes.h"
#include "models/paint_jobs.h"
#include "models/vehicle_details.h"
#include "models/wheel_look.h"
#include "race/fireworks.h"
#include "toolkit/kit.h"
#include "toolkit/world_textures.h"
#include "track/crowd.h"

#include <algorithm>
#include <cmath>

namespace {
Color scaled(const Color& c, double f) { return Color(float(c.r * f), float(c.g * f), float(c.b * f), c.a); }
// Blends from a (t = 0) to b (t = 1). The result is opaque whatever the alphas of a and b, while
// scaled keeps the alpha.
Color mixed(const Color& a, const Color& b, double t) {
    return Color(float(a.r + (b.r - a.r) * t), float(a.g + (b.g - a.g) * t), float(a.b + (b.b - a.b) * t), 1.0f);
}
// Changes plain a to z only; the bytes of a UTF-8 umlaut lie outside that range and pass through
// whole.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}
struct Step {
    const char* number;
    Vec3 centre;
    Vec3 size;
};
// In order of place, so STEPS[place - 1] is the step of a place. Each centre is at half the step's
// height, which puts the box on the ground, and the steps are 5.6 wide and 5.6 apart, so they
// touch.
const Step STEPS[3] = {{"1", Vec3(0, 1.1, 0), Vec3(5.6, 2.2, 5.0)},
                       {"2", Vec3(-5.6, 0.7, 0), Vec3(5.6, 1.4, 5.0)},
                       {"3", Vec3(5.6, 0.45, 0), Vec3(5.6, 0.9, 5.0)}};

// A null material leaves the mesh with its own. The parent owns the node; the returned pointer is
// for further settings.
MeshInstance3D* mesh_node(Node* parent, const std::string& name, std::shared_ptr<Mesh> mesh,
                          std::shared_ptr<Material> material, bool shadow = true) {
    auto* m = parent->create_child<MeshInstance3D>(name);
    m->set_mesh(std::move(mesh));
    if (material) m->set_material_override(std::move(material));
    m->set_cast_shadow(shadow);
    return m;
}
}  // namespace

// The seed 1 holds until _ready draws a new one.
TrophyCeremony::TrophyCeremony() : Node3D("TrophyCeremony"), _rng(1) {}

void TrophyCeremony::register_scene() {
    SceneRegistry::register_scene(SCENE, [] { return std::unique_ptr<Node>(std::make_unique<TrophyCeremony>()); });
}

// Returns exactly three vehicle ids: the given ones in order, then random others that are not on
// the podium yet. With just "kart" given, kart stays first and two different vehicles follow. If
// the list runs out, the first id is repeated.
std::vector<std::string> TrophyCeremony::podium_ids(std::vector<std::string> podium,
                                                    const std::vector<std::string>& vehicles, Rng& rng) {
    // The later steps read podium[0], so it must not stay empty.
    if (podium.empty()) podium.push_back(vehicles.empty() ? std::string("kart") : vehicles[0]);
    std::vector<std::string> others;
    for (const VehicleRow& row : Vehicles::LIST)
        if (std::find(podium.begin(), podium.end(), row.id) == podium.end()) others.push_back(row.id);
    // Fisher-Yates shuffle: each slot from the back swaps with a random one up to and including
    // itself, which makes all orders equally likely.
    for (size_t i = others.size(); i > 1; --i) std::swap(others[i - 1], others[size_t(rng.randi_range(0, int64_t(i) - 1))]);
    for (size_t k = 0; podium.size() < 3 && k < others.size(); ++k) podium.push_back(others[k]);
    while (podium.size() < 3) podium.push_back(podium[0]);
    // Cuts a longer podium down, since there are three steps.
    podium.resize(3);
    return podium;
}

void TrophyCeremony::_ready() {
    Game& game = Game::instance();
    // Both values come from outside and serve as table indices below, so they are brought into
    // range first.
    _world = std::clamp(game.ceremony_world, 0, int(Game::WORLDS.size()) - 1);
    _rank = std::clamp(game.ceremony_rank, 1, 3);
    _accent = Awards::WORLD_COLORS[size_t(_world)];
    // One draw from the tree's generator seeds a private one, so the many random draws of the show
    // do not advance the shared sequence.
    _rng.set_seed(SceneTree::rng_of(this).randi());
    // Drawn before _build_stage, which places these vehicles through _build_vehicles.
    _podium = podium_ids(game.ceremony_podium, game.vehicles, _rng);
    _build_stage();
    _build_interface();
    _build_confetti();
    if (Sfx* sfx = Sfx::instance()) sfx->play("win");
}

void TrophyCeremony::_build_stage() {
    Game& game = Game::instance();
    auto env = Environment::create();
    env->background_mode = Environment::Background::COLOR;
    env->background_color = scaled(_accent, 0.18);
    env->ambient_light_source = Environment::AmbientSource::COLOR;
    env->ambient_light_color = Color(0.72f, 0.74f, 0.86f);
    env->ambient_light_energy = 0.42;
    env->sky.sky_top_color = Color(0.9f, 0.93f, 1.0f);
    env->sky.sky_horizon_color = mixed(_accent, Color(1, 1, 1), 0.3);
    env->sky.ground_bottom_color = Color(0.08f, 0.08f, 0.1f);
    env->sky.ground_horizon_color = scaled(_accent, 0.6);
    env->tonemap_mode = Environment::Tonemap::FILMIC;
    env->glow_enabled = true;
    env->glow_intensity = 0.7;
    env->glow_bloom = 0.08;
    env->fog_enabled = true;
    env->fog_light_color = scaled(_accent, 0.2);
    env->fog_density = 0.014;
    create_child<WorldEnvironment>("Umgebung")->set_environment(env);

    auto* sun = create_child<DirectionalLight3D>("Sonne");
    sun->set_rotation(Vec3(-1.0, 0.5, 0.0));
    sun->light_energy = 0.8;
    sun->shadow_enabled = true;

    mesh_node(this, "Boden", PlaneMesh::create(Vec2(GROUND_SIZE)),
              WorldTextures::textured_material("Concrete034", Color(0.36f, 0.37f, 0.4f), 0.08, 0.7, 0.5), false);
    // The disc is 0.1 high and centred at 0.03, so its top lies at 0.08, clear of the ground plane
    // at 0.
    auto disc = std::make_shared<CylinderMesh>(STAND_RADIUS - 1, STAND_RADIUS - 1, 0.1, 96, 1);
    mesh_node(this, "Buehne", disc,
              WorldTextures::textured_material("Asphalt001", Color(0.13f, 0.13f, 0.16f), 0.12, 0.5, 0.4), false)
        ->set_position(Vec3(0, 0.03, 0));
    auto glow = std::make_shared<StandardMaterial>();
    glow->albedo_color = _accent;
    glow->emission_enabled = true;
    glow->emission = _accent;
    glow->emission_energy = 1.8;
    for (double inner : {9.0, 14.0, STAND_RADIUS - 1.2}) {
        auto* ring = mesh_node(this, "Leuchtring", std::make_shared<TorusMesh>(inner, inner + 0.18, 96, 4), glow, false);
        ring->set_position(Vec3(0, 0.1, 0));
        // Flattens the 0.18 thick ring to 0.036. Centred at 0.1 it spans 0.082 to 0.118 and so
        // sits just above the disc's top at 0.08.
        ring->set_scale(Vec3(1, 0.2, 1));
    }

    auto white = StandardMaterial::create(Color(0.93f, 0.93f, 0.95f), 0.4);
    auto title_font = Font::load(TITLE_FONT);
    for (const Step& s : STEPS) {
        mesh_node(this, std::string("Stufe") + s.number, BoxMesh::create(s.size), white)->set_position(s.centre);
        auto* number = create_child<Label3D>(std::string("Platz") + s.number);
        number->set_text(s.number);
        if (title_font) number->set_font(title_font);
        number->set_font_size(260);
        number->set_pixel_size(0.006);
        number->set_outline_size(0);
        number->set_modulate(_accent);
        // 2 cm in front of the step's front face; on the face itself the two surfaces would
        // flicker.
        number->set_position(s.centre + Vec3(0, 0, s.size.z / 2 + 0.02));
    }
    _build_vehicles();

    // The cup's size depends on the difficulty, clamped because it picks the table entry.
    const double size = 3.0 * Awards::TROPHY_SIZE[size_t(std::clamp(game.difficulty, 0, 2))];
    std::unique_ptr<Node3D> cup = Awards::trophy(_world, _rank);
    cup->set_name("Pokal");
    cup->set_scale(Vec3(size));
    const Step& step = STEPS[_rank - 1];
    // Keeps the cup 2.7 above the top of whichever step it belongs to: 4.9 over the first (2.2
    // high), 4.1 over the second (1.4) and 3.6 over the third (0.9).
    _trophy_low = 4.9 - (2.2 - step.size.y);
    // The same 30 from which _process starts the descent, so the first frame shows no jump.
    cup->set_position(Vec3(step.centre.x, 30.0, 0.0));
    _trophy = static_cast<Node3D*>(add_child(std::move(cup)));
    auto* halo = create_child<OmniLight3D>("Schein");
    halo->light_color = mixed(_accent, Color(1, 1, 1), 0.5);
    halo->light_energy = 3.0;
    halo->omni_range = 16.0;
    halo->set_position(Vec3(step.centre.x, 7.5, 5.0));

    for (int i = 0; i < 4; ++i) {
        auto* pivot = create_child<Node3D>("Scheinwerfer");
        // Four lamps a quarter turn apart on a circle of radius 16 around z = -4, all 16 m up.
        // Lamp and beam hang on the pivot, so _process turns both by aiming the pivot.
        pivot->set_position(Vec3(16 * std::cos(i * PI / 2), 16, 16 * std::sin(i * PI / 2) - 4));
        const Color color = i % 2 == 0 ? _accent : Color(1.0f, 0.92f, 0.7f);
        auto* spot = pivot->create_child<SpotLight3D>("Licht");
        spot->light_color = color;
        spot->light_energy = 12.0;
        spot->spot_range = 40.0;
        spot->spot_angle = 16.0;
        // The visible beam: an open cone from the lamp along -Z.
        auto beam_material = ShaderMaterial::create(LIGHT_SHAFT);
        beam_material->set_shader_parameter("color", color);
        beam_material->set_shader_parameter("strength", 0.2);
        // Widens from 0.2 to 5.2 over 20 m, about 14 degrees to each side and so close to the
        // spot's angle of 16. Changing one calls for changing the other.
        auto cone = std::make_shared<CylinderMesh>(0.2, 5.2, 20.0, 16, 1, false, false);
        auto* beam = mesh_node(pivot, "Lichtkegel", cone, beam_material, false);
        // The cone's narrow top (+Y) at the lamp, its wide end 20 m out towards the stage.
        beam->set_rotation(Vec3(PI / 2, 0, 0));
        // Half the cone's length, because the mesh is centred on its own origin.
        beam->set_position(Vec3(0, 0, -10));
        _beams.push_back(pivot);
    }
    _build_stands();
    _fireworks = create_child<Fireworks>("Feuerwerk");
    _camera = create_child<Camera3D>("Kamera");
    _camera->set_fov(48.0);
    _camera->make_current();
}

// Sets the stands side by side on an arc behind the podium, with a banner tower at both ends and
// flags where two stands meet.
void TrophyCeremony::_build_stands() {
    // The angle that one stand's width covers as a chord of the circle, so neighbours meet at
    // their front corners. A width of 10 on a radius of 30, for instance, would give 2 * asin(5 /
    // 30), about 19 degrees.
    const double step = 2.0 * std::asin(STAND_SIZE / 2.0 / STAND_RADIUS);
    // Points along -Z, away from the camera, which looks at the podium from the +Z side. Stand 4
    // lies exactly there.
    const double middle = 1.5 * PI;
    const bool crowd = Crowd::available();
    for (int i = 0; i < STAND_COUNT; ++i) {
        const double angle = middle + (i - 4) * step;
        const Vec3 d(std::cos(angle), 0, std::sin(angle));
        std::unique_ptr<Node3D> stand = Kit::spawn("grandStand", STAND_SIZE);
        // The chord's middle is nearer to the centre than the circle, by the cosine of half the
        // step; half a stand more puts the front edge on the chord.
        stand->set_position(d * (STAND_RADIUS * std::cos(step / 2) + STAND_SIZE / 2));
        // The middle stand gets -2 PI, that is no turn at all; the others turn with their angle
        // and so keep facing the centre.
        stand->set_rotation(Vec3(0, -angle - PI / 2, 0));
        Node3D* placed = static_cast<Node3D*>(add_child(std::move(stand)));
        if (crowd)
            if (auto people = Crowd::on_stand(placed, 40, false)) placed->add_child(std::move(people));
    }
    // One more boundary than there are stands, hence <=.
    for (int k = 0; k <= STAND_COUNT; ++k) {
        // Half a step before stand k, which is the seam between stands k - 1 and k.
        const double angle = middle + (k - 4.5) * step;
        const Vec3 d(std::cos(angle), 0, std::sin(angle));
        if (k == 0 || k == STAND_COUNT) {
            auto tower = Kit::spawn(k == 0 ? "bannerTowerRed" : "bannerTowerGreen", 13.0);
            tower->set_position(d * (STAND_RADIUS + STAND_SIZE / 2));
            tower->set_rotation(Vec3(0, -angle, 0));
            add_child(std::move(tower));
        } else {
            auto flag = Kit::spawn(k % 2 == 0 ? "flagRed" : "flagGreen", 5.0);
            flag->set_position(d * (STAND_RADIUS / std::cos(step / 2) + STAND_SIZE - 0.6) +
                               Vec3(0, 0.9 * STAND_SIZE - 0.4, 0));
            flag->set_rotation(Vec3(0, -angle - PI / 2, 0));
            add_child(std::move(flag));
        }
    }
}

void TrophyCeremony::_build_vehicles() {
    const std::vector<std::string>& paints = Game::instance().ceremony_paints;
    _turntable = create_child<Node3D>("Drehteller");
    _turntable->set_position(Vec3(0, 2.2, 0));
    for (int place = 0; place < 3; ++place) {
        const std::string& id = _podium[size_t(place)];
        const VehicleRow& row = Vehicles::find(id);
        // Fitted to slightly more than the vehicle's own length, so the size differences between
        // vehicles remain visible.
        std::unique_ptr<Node3D> holder = Kit::spawn_fitted(row.model, 1.05 * row.length);
        ModelFixes::apply(holder.get(), id);
        // The livery is the fallback for vehicles for which VehicleDetails reports nothing
        // applied.
        if (!VehicleDetails::apply(holder.get(), id)) Livery::apply(holder.get(), id);
        WheelLook::apply(holder.get());
        // Comes last so that the paint goes over the looks applied before. The list may be shorter
        // than the podium; a vehicle without an entry keeps its normal look.
        if (place < int(paints.size())) PaintJobs::apply(holder.get(), id, paints[size_t(place)]);
        // The podium shows the winners' cars whole, far as the camera stands.
        GeometryInstance3D::keep_full_detail(holder.get());
        holder->set_name("Podest" + std::to_string(place + 1));
        // The winner goes on the turntable, whose height of 2.2 is the top of the first step; the
        // other two stand still on their own steps.
        if (place == 0) {
            _turntable->add_child(std::move(holder));
            continue;
        }
        const Step& s = STEPS[place];
        holder->set_position(Vec3(s.centre.x, s.size.y, 0));
        // Both are turned by 0.55 rad, about 32 degrees, from PI / 2, in opposite directions, so
        // they mirror each other around the winner.
        holder->set_rotation(Vec3(0, place == 1 ? PI / 2 + 0.55 : PI / 2 - 0.55, 0));
        add_child(std::move(holder));
    }
}

void TrophyCeremony::_build_interface() {
    Game& game = Game::instance();
    auto* layer = create_child<CanvasLayer>("Oberflaeche");
    auto* column = layer->create_child<VBoxContainer>("Spalte");
    column->set_anchors_preset(Control::PRESET_FULL_RECT);
    column->add_theme_constant_override("separation", 8);
    // An empty control with a minimum height serves as a spacer in the column.
    auto gap = [column](double h) { column->create_child<Control>("Abstand")->set_custom_minimum_size(Vec2(0, h)); };
    auto line = [column](const std::string& name, const std::string& text, int size) {
        auto* l = column->create_child<Label>(name);
        l->set_text(text);
        l->set_horizontal_alignment(Label::ALIGN_CENTER);
        l->set_font_size(size);
        // Starts fully transparent; _fade_in raises the alpha later.
        l->set_modulate(Color(1, 1, 1, 0));
        return l;
    };
    gap(24);
    const int difficulty = std::clamp(game.difficulty, 0, 2);
    const std::string& level = AiDriverLevels::DIFFICULTY_NAMES[size_t(difficulty)];
    // The rank tables are indexed by the rank itself, unlike STEPS, which needs the rank minus 1.
    std::string title = Awards::RANK_NAMES[size_t(_rank)] + "-POKAL!  \u00b7  " + upper(level);
    // Read once while the labels are built, so an override has to be set before _ready runs.
    if (!title_override.empty()) title = title_override;
    _title = line("Titel", title, 74);
    if (auto font = Font::load(TITLE_FONT)) _title->set_font(font);
    _title->set_font_color(Awards::RANK_COLORS[size_t(_rank)]);
    _title->set_outline(14, Color(0.45f, 0.08f, 0.05f));
    std::string subtitle = "Grand Prix Welt " + std::to_string(_world + 1) + ": " + Game::WORLDS[size_t(_world)] +
                           "  \u00b7  " + level + "  \u00b7  " + std::to_string(_rank) + ". Platz in der Gesamtwertung";
    if (!subtitle_override.empty()) subtitle = subtitle_override;
    _subtitle = line("Untertitel", subtitle, 28);
    // Without unlocks this label is not made, and _fade_in passes over the null pointer.
    if (!game.ceremony_unlocks.empty()) {
        std::string text = "NEU FREIGESCHALTET:  ";
        for (size_t i = 0; i < game.ceremony_unlocks.size(); ++i) text += (i ? "  \u00b7  " : "") + game.ceremony_unlocks[i];
        _unlocked = line("Freigeschaltet", text, 40);
        _unlocked->set_font_color(Color(0.5f, 1.0f, 0.55f));
        _unlocked->set_outline(10, Color(0.05f, 0.25f, 0.08f));
        // The news has been shown; clearing it keeps the next ceremony from announcing it again.
        game.ceremony_unlocks.clear();
    }
    // Takes up the free height, which pushes the button to the bottom and leaves the stage in
    // view.
    auto* filler = column->create_child<Control>("Fuellung");
    filler->set_v_size_flags(Control::SIZE_EXPAND_FILL);
    _button = column->create_child<Button>("Weiter");
    _button->set_text("Weiter");
    _button->set_custom_minimum_size(Vec2(320, 60));
    _button->set_h_size_flags(Control::SIZE_SHRINK_CENTER);
    _button->add_theme_font_size_override("font_size", 24);
    // Hidden until the trophy has landed. _unhandled_input looks at this too, so the back input
    // waits as well.
    _button->set_visible(false);
    _button->pressed.connect(this, [this] { _continue(); });
    gap(32);
}

void TrophyCeremony::_build_confetti() {
    auto* p = create_child<CpuParticles3D>("Konfetti");
    p->set_halve_on_mobile(false);
    p->set_position(Vec3(0, 28, 0));
    p->set_amount(260);
    p->set_lifetime(7.0);
    // Starts with 3 s already simulated. Gravity alone covers about 16 m in that time, so the
    // oldest pieces have come from 28 m down to about 12 when the scene opens.
    p->set_pre_process_time(3.0);
    p->set_emission_shape(CpuParticleSystem::EmissionShape::BOX);
    p->set_emission_box_extents(Vec3(24, 1, 18));
    p->set_gravity(Vec3(0, -3.5, 0));
    p->set_initial_velocity_min(0.2);
    p->set_initial_velocity_max(1.6);
    p->set_angular_velocity_min(-240);
    p->set_angular_velocity_max(240);
    p->set_angle_min(-180);
    p->set_angle_max(180);
    auto colors = std::make_shared<Gradient>();
    colors->add_point(0.0, Awards::RANK_COLORS[1]);
    colors->add_point(0.25, Color(1, 1, 1));
    colors->add_point(0.5, Color(0.95f, 0.2f, 0.25f));
    colors->add_point(0.75, Color(0.2f, 0.6f, 1.0f));
    colors->add_point(1.0, _accent);
    p->set_color_initial_ramp(colors);
    auto m = std::make_shared<StandardMaterial>();
    m->vertex_color_use_as_albedo = true;
    m->cull_mode = StandardMaterial::CullMode::DISABLED;
    // A little grey light of their own keeps the pieces visible against the dark backdrop.
    m->emission_enabled = true;
    m->emission = Color(0.25f, 0.25f, 0.25f);
    auto quad = QuadMesh::create(Vec2(0.28, 0.18));
    quad->set_material(m);
    p->set_mesh(quad);
    p->set_cast_shadow(false);
    p->set_emitting(true);
}

// Positions are computed from the total time instead of being added up per frame, so the show
// looks the same at any frame rate. The nodes are tested for null before use.
void TrophyCeremony::_process(double delta) {
    _clock += delta;
    const double t = _clock;
    const double drop = std::min(t / INTRO, 1.0);
    // Fast at first, then slowing: at half of INTRO it has reached 1 - 0.5³ = 0.875, which puts a
    // first-place cup at about 8 of its way from 30 down to 4.9.
    const double eased = 1.0 - std::pow(1.0 - drop, 3.0);
    if (_trophy) {
        Vec3 p = _trophy->get_position();
        // The bobbing is scaled by eased, so it grows in during the descent and does not start
        // with a jerk.
        p.y = std::lerp(30.0, _trophy_low, eased) + 0.14 * eased * std::sin(1.5 * t);
        _trophy->set_position(p);
        _trophy->set_rotation(Vec3(0, 0.8 * t, 0));
    }
    if (_turntable) _turntable->set_rotation(Vec3(0, 0.35 * t, 0));
    if (_camera) {
        // The steady swing stops at INTRO because of the min; afterwards just the slow sine sways
        // the camera around the podium.
        const double a = 0.5 - 0.16 * std::min(t, INTRO) + 0.18 * std::sin(0.25 * t);
        const double d = std::lerp(28.0, 18.0, eased);
        _camera->look_at_from_position(Vec3(d * std::sin(a), std::lerp(9.0, 7.0, eased), d * std::cos(a)),
                                       Vec3(0, std::lerp(9.0, 6.4, eased), 0));
    }
    for (size_t i = 0; i < _beams.size(); ++i) {
        // The offset of 1.6 per lamp keeps the beams apart, and the different rates in x and z
        // make each target wander instead of running along one fixed ellipse.
        const double u = 0.7 * t + 1.6 * double(i);
        _beams[i]->look_at(Vec3(13 * std::sin(u), 2, 9 * std::cos(0.8 * u)));
    }
    _fireworks_schedule(t, drop);
    // At 0.72 the eased value is already about 0.98, so the title appears as the cup all but
    // arrives. _shown makes this happen once.
    if (!_shown && drop >= 0.72) {
        _shown = true;
        _fade_in();
    }
    // The visibility test limits this to one frame; otherwise the button would grab the focus
    // again and again.
    if (drop >= 1.0 && _button && !_button->is_visible()) {
        _button->set_visible(true);
        _button->grab_focus();
    }
}

void TrophyCeremony::_fade_in() {
    auto fade = [this](Label* label, double seconds, double delay) {
        if (!label) return;
        auto tw = create_tween();
        // Animates the alpha and leaves red, green and blue at 1, so each label keeps the font
        // colour it was given.
        tw->tween_property<double>(label, [label](const double& a) { label->set_modulate(Color(1, 1, 1, float(a))); },
                                   0.0, 1.0, seconds)
            .set_delay(delay);
    };
    fade(_title, 0.4, 0.0);
    fade(_subtitle, 0.7, 0.0);
    // Waits until title and subtitle have finished, so the unlocks get a moment of their own.
    fade(_unlocked, 0.6, 0.9);
    if (Sfx* sfx = Sfx::instance()) sfx->play("confirm");
}

// Runs two schedules side by side: single shells from the start, and salvos with fountains once
// the trophy is down.
void TrophyCeremony::_fireworks_schedule(double t, double drop) {
    if (!_fireworks) return;
    if (t >= _next_burst) {
        _next_burst = t + _u(0.45, 1.1);
        const Vec3 target(_u(-28, 28), _u(15, 25), _u(-40, -24));
        _fireworks->shoot(target);
        if (_rng.randf() < 0.3) {
            const double side = target.x < 0 ? -1.0 : (target.x > 0 ? 1.0 : 0.0);
            // Shifts the second shell towards the middle: from x = 20 it goes to somewhere between
            // 0 and 8.
            _fireworks->shoot(target + Vec3(-side * _u(12, 20), _u(-3, 3), 0), "", Color(0, 0, 0, 0), true);
        }
    }
    // The landing itself, once: the big salvo and four fountains. The next salvo is set 9 s later,
    // and from there the other branch takes over.
    if (!_landed && drop >= 1.0) {
        _landed = true;
        _fireworks->salvo(Vec3(0, 18, -32), 44.0, 7);
        for (double s : {1.0, -1.0}) {
            // The outer steps end at x = 8.4, so the fountains stand 1.8 clear of them on either
            // side.
            _fireworks->fountain(Vec3(10.2 * s, 0, 1.2), 4.5, 1.0);
            _fireworks->fountain(Vec3(10.2 * s, 0, -2.0), 4.5, 0.8);
        }
        _next_salvo = t + 9.0;
    } else if (_landed && t >= _next_salvo) {
        _next_salvo = t + _u(7, 10);
        const Vec3 center(_u(-8, 8), 18, -32);
        const double width = _u(30, 46);
        // The remainder is 0, 1 or 2, so the last argument varies from 5 to 7.
        _fireworks->salvo(center, width, 5 + int(_rng.randi() % 3));
        for (double s : {1.0, -1.0}) _fireworks->fountain(Vec3(10.2 * s, 0, 1.2), 2.0, 0.7);
    }
}

void TrophyCeremony::_unhandled_input(const InputEvent& event) {
    if (!_button || !_button->is_visible() || !Controls::is_back(event)) return;
    // Marked as handled before leaving, because _continue may change the scene, and the same key
    // press should not act a second time elsewhere.
    if (SceneTree* tree = get_tree()) tree->set_input_as_handled();
    _continue();
}

void TrophyCeremony::_continue() {
    // A callback replaces the scene change entirely, so whoever sets on_done has to decide what
    // follows.
    if (on_done) {
        on_done();
        return;
    }
    if (SceneTree* tree = get_tree()) tree->change_scene_to(NEXT_SCENE);
}
