/*
 * Builds the gantry over the start line and runs its signals. The parts are made once, when the
 * node first enters the tree; that pass also keeps the lamp materials, lights, strip materials and
 * display labels, which later calls change in place. show_count drives lamps and display through
 * the countdown, finish_arrival sets the finishing text and flare, and _process lets them die
 * down. _finish_time links the last two: negative means idle, otherwise it holds the time since
 * the arrival.
 */
#include "track/start_lights.h"

#include "engine/core/features.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/font.h"
#include "engine/render/gradient.h"
#include "engine/render/label_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/quad_mesh.h"
#include "engine/scene/scene_tree.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"

#include <algorithm>
#include <cstdio>

namespace {

const Color CREAM = Color::html("#efe5cf");
const Color WINTER_COLUMN = Color::html("#314a62");
const Color YELLOW = Color::html("#f2bf3c");
const Color METAL = Color::html("#7f8a93");
const Color DARK = Color::html("#1f2a33");
const Color SIGN_DARK = Color::html("#293d4e");
const Color SIGN_WINTER = Color::html("#e7f2ff");
const Color FLAG_WHITE = Color::html("#f4f4f0");
const Color AMBER = Color::html("#ffc16c");
const Color WARM_LIGHT = Color::html("#ffd29b");
const Color WINTER_RED = Color::html("#c8342e");
const Color PALE = Color::html("#f3ece0");
constexpr double BEVEL = 0.02;
// The pillar's foot is 1.9 m wide, so it begins 11.45 - 0.95 = 10.5 m from the centre, just
// outside RaceTrack::BARRIER_OFFSET at 10.3 m.
constexpr double PILLAR_X = 11.45;
constexpr double PAIR_SPACING = 2.65;
constexpr double LAMP_Y = 5.15;

// Callers keep the returned material and alter it later, so parts that must light independently
// each need their own call.
std::shared_ptr<StandardMaterial> glowing(const Color& color, double energy, bool unshaded) {
    auto m = StandardMaterial::create(color, 0.5);
    m->emission_enabled = true;
    m->emission = color;
    m->emission_energy = energy;
    if (unshaded) m->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    return m;
}

// A thin plate flat on the beam (a chequer square, the display's panel), seen only from the road
// in front of it: just its face towards `face` (+1: +Z, -1: -Z), shaded as the bevelled plate's
// face is (its corners' normals lean into the bevels). Bevels, edges and back are millimetres to
// centimetres deep against the beam and never a pixel wide from the road.
void plate(Node* parent, const Vec3& center, const Vec3& size, const std::shared_ptr<Material>& look, double bevel,
           double face) {
    MeshInstance3D* solid = VehicleGeometry::solid(parent, center, size, look, bevel);
    if (!solid || !solid->get_mesh()) return;
    const SurfaceArrays& a = solid->get_mesh()->surface_get_arrays(0);
    if (a.normals.size() != a.positions.size()) return;
    auto corner = [&a](size_t k) { return a.indices.empty() ? uint32_t(k) : a.indices[k]; };
    SurfaceArrays front;
    for (size_t t = 0; t + 2 < a.index_count(); t += 3) {
        const glm::vec3 p0 = a.positions[corner(t)], p1 = a.positions[corner(t + 1)], p2 = a.positions[corner(t + 2)];
        // Crossing p2 before p1 suits the renderer's winding, so that the result points out of the
        // visible side.
        const glm::vec3 facing = glm::cross(p2 - p0, p1 - p0);
        // Keeps triangles within about 2.6 degrees of the wanted axis. A zero-area triangle
        // compares 0 > 0 and drops out as well.
        if (!(facing.z * float(face) > 0.999f * glm::length(facing))) continue;
        for (size_t k = t; k < t + 3; ++k) {
            front.positions.push_back(a.positions[corner(k)]);
            front.normals.push_back(a.normals[corner(k)]);
        }
    }
    auto mesh = Mesh::create();
    mesh->add_surface(std::move(front));
    solid->set_mesh(std::move(mesh));
}

Label3D* text_label(Node* parent, const std::string& name, const std::string& text, int size, double pixel,
                    const Color& color, const Vec3& at, bool back, const std::shared_ptr<Font>& font) {
    auto* l = parent->create_child<Label3D>(name);
    if (font) l->set_font(font);
    l->set_font_size(size);
    l->set_pixel_size(pixel);
    l->set_modulate(color);
    l->set_text(text);
    l->set_position(at);
    // Readable from +Z; the back face's label turns round.
    if (back) l->set_basis(basis_from_axis_angle(Vec3(0, 1, 0), PI));
    return l;
}

}  // namespace

void StartLights::_enter_tree() {
    add_to_group(GROUP);
    if (_built) return;
    // Must be set before show_count, which returns early on an unbuilt gantry. Entering the tree
    // again keeps the parts and the signal as they were.
    _built = true;
    _build();
    show_count(0);
}

void StartLights::_build() {
    auto cream = VehicleGeometry::material(CREAM, 0.8);
    auto column = winter ? VehicleGeometry::material(WINTER_COLUMN, 0.8) : cream;
    auto yellow = VehicleGeometry::material(YELLOW, 0.6);
    auto metal = VehicleGeometry::material(METAL, 0.4);
    metal->metallic = 0.6;
    auto dark = VehicleGeometry::material(DARK, 0.7);
    auto white = VehicleGeometry::material(FLAG_WHITE, 0.7);
    auto panel = VehicleGeometry::material(Color::html("#18222b"), 0.6);

    // Pillars outside the side walls.
    for (int i = 0; i < 2; ++i) {
        double s = i == 0 ? -1.0 : 1.0;
        double x = s * PILLAR_X;
        VehicleGeometry::solid(this, Vec3(x, 0.3, 0), Vec3(1.9, 0.6, 2.2), metal, BEVEL);
        VehicleGeometry::solid(this, Vec3(x, 3.65, 0), Vec3(1.0, 6.3, 1.15), column, BEVEL);
        VehicleGeometry::solid(this, Vec3(x, 1.0, 0), Vec3(1.04, 0.22, 1.19), yellow, BEVEL);
        VehicleGeometry::solid(this, Vec3(x, 5.95, 0), Vec3(1.12, 0.18, 1.27), metal, BEVEL);
        VehicleGeometry::solid(this, Vec3(s * 10.85, 6.25, 0), Vec3(1.8, 1.3, 1.1), cream, BEVEL);
        // Both strips of a pillar glow with one material.
        _strips[size_t(i)] = glowing(LAMP_GREEN, STRIP_REST, false);
        // In winter a banner 0.84 m wide hangs on the middle of the pillar, so the strip moves
        // 0.47 m towards the road, to the pillar's edge.
        double sx = winter ? x - s * 0.47 : x;
        for (double z : {0.59, -0.59})
            VehicleGeometry::solid(this, Vec3(sx, 3.2, z), Vec3(0.13, 3.4, 0.03), _strips[size_t(i)], 0.005);
    }

    // Crossbeam with its edges and the lamp housing, whose underside is the lowest part over the road.
    VehicleGeometry::solid(this, Vec3(0, 6.65, 0), Vec3(23.7, 1.55, 1.22), cream, BEVEL);
    VehicleGeometry::solid(this, Vec3(0, 7.43, 0), Vec3(23.74, 0.12, 1.26), dark, BEVEL);
    VehicleGeometry::solid(this, Vec3(0, 5.88, 0), Vec3(23.72, 0.14, 1.25), yellow, BEVEL);
    VehicleGeometry::solid(this, Vec3(0, LAMP_Y, 0), Vec3(8.5, 1.12, 0.68), dark, BEVEL);

    // The gantry's four labels share one font, so front and back draw from the same glyph pages.
    // Each load opens the face and its fallbacks: a run that never draws lays out no glyphs.
    const std::shared_ptr<Font> font = Features::never_draws() ? nullptr : Font::load(StartLights::FONT);
    for (double face : {1.0, -1.0}) _build_face(face, dark, white, panel, winter ? SIGN_WINTER : SIGN_DARK, font);
    _build_lamps(metal, dark);
    if (winter) _build_winter(dark);

    VehicleGeometry::merge_solids(this);
    // The gantry's paints in a call or two; the glowing strips and lamps keep their own materials.
    VehicleGeometry::fold_flat_colours(this);
}

void StartLights::_build_face(double face, const std::shared_ptr<Material>& dark, const std::shared_ptr<Material>& white,
                              const std::shared_ptr<Material>& sign_panel, const Color& sign_color,
                              const std::shared_ptr<Font>& font) {
    const bool back = face < 0.0;
    // The beam's surface on this side: half its depth of 1.22 m, signed. Parts stack outwards from
    // here by centimetres, such as the display text at 0.035 before a panel that ends at 0.025, so
    // that no two surfaces coincide.
    const double front = 0.61 * face;
    text_label(this, back ? "SchildHinten" : "SchildVorne", "START / ZIEL", 160, 0.0068, sign_color,
               Vec3(0, 6.98, front + 0.02 * face), back, font);
    plate(this, Vec3(0, 6.23, front + 0.01 * face), Vec3(6.0, 0.57, 0.03), sign_panel, 0.005, face);
    _displays[back ? 1 : 0] = text_label(this, back ? "AnzeigeHinten" : "AnzeigeVorne", "BEREIT", 160, 0.0031,
                                         DISPLAY_COLOR, Vec3(0, 6.23, front + 0.035 * face), back, font);
    // Chequered flags on both sides of the display.
    for (double s : {-1.0, 1.0})
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 7; ++col)
                plate(this, Vec3(s * (7.0 + 0.43 * col), 6.23 + 0.4 * (row - 1), front + 0.01 * face),
                      Vec3(0.4, 0.37, 0.02), (row + col) % 2 == 0 ? dark : white, 0.004, face);
}

void StartLights::_build_lamps(const std::shared_ptr<Material>& metal, const std::shared_ptr<Material>& dark) {
    auto glint = StandardMaterial::create(Color(1, 1, 1, 0.65f), 0.2);
    glint->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    glint->transparency = StandardMaterial::Transparency::ALPHA;
    for (int p = 0; p < LAMPS; ++p) {
        // Indices 0, 1 and 2 give -2.65, 0 and 2.65 m, so index 0 is on the left for a viewer in
        // front.
        double cx = (p - 1) * PAIR_SPACING;
        // One material serves the pair's four lenses, two on each face, so show_count recolours
        // them together.
        _lens[size_t(p)] = glowing(LAMP_OFF, 0.0, true);
        char name[32];
        std::snprintf(name, sizeof name, "SignalPair%d", p);
        auto* holder = create_child<Node3D>(name);
        // One light in the middle of the housing serves both faces of the pair; its energy stays
        // zero until show_count raises it.
        auto* light = create_child<OmniLight3D>(std::string("SignalLicht") + char('0' + p));
        light->set_position(Vec3(cx, 5.12, 0));
        light->omni_range = 3.4;
        light->set_param_energy(0.0);
        light->set_color(LAMP_OFF);
        _lights[size_t(p)] = light;
        for (double lx : {cx - 0.47, cx + 0.47})
            for (double face : {1.0, -1.0}) {
                FleetParts::ellipsoid(holder, Vec3(lx, LAMP_Y, 0.51 * face), Vec3(0.345, 0.345, 0.13), _lens[size_t(p)],
                                      "LampLens");
                FleetParts::cylinder(this, Vec3(lx, LAMP_Y, 0.34 * face), Vec3(lx, LAMP_Y, 0.49 * face), 0.405, metal,
                                     "Hood");
                // The viewer's left is -X on the front face and +X on the back.
                FleetParts::ellipsoid(this, Vec3(lx - 0.1 * face, LAMP_Y + 0.13, 0.645 * face),
                                      Vec3(0.075, 0.025, 0.006), glint, "LensReflection");
                VehicleGeometry::solid(this, Vec3(lx, 5.56, 0.62 * face), Vec3(0.85, 0.11, 0.56), dark, 0.01);
            }
    }
}

void StartLights::_build_winter(const std::shared_ptr<Material>& dark) {
    auto snow = VehicleGeometry::material(Color::html("#f4f8fc"), 0.95);
    VehicleGeometry::solid(this, Vec3(0, 7.48, 0), Vec3(23.75, 0.28, 1.42), snow, 0.06);
    auto amber = glowing(AMBER, 2.2, false);
    auto red = VehicleGeometry::material(WINTER_RED, 0.7);
    auto pale = VehicleGeometry::material(PALE, 0.8);
    for (double s : {-1.0, 1.0}) {
        double x = s * PILLAR_X;
        VehicleGeometry::solid(this, Vec3(x, 7.8, 0), Vec3(0.62, 0.5, 0.62), dark, 0.02);
        // The amber core is 0.66 m deep in a dark case of 0.62 m, so 2 cm stand out at front and
        // back as lit panes, while the sides stay dark.
        VehicleGeometry::solid(this, Vec3(x, 7.8, 0), Vec3(0.44, 0.34, 0.66), amber, 0.01);
        for (double face : {1.0, -1.0}) {
            double z = 0.59 * face;
            VehicleGeometry::solid(this, Vec3(x, 3.45, z), Vec3(0.84, 2.72, 0.03), red, 0.005);
            // Five of the nine squares are pale, the corners and the centre; the red banner behind
            // supplies the other four.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    if ((r + c) % 2 == 0)
                        VehicleGeometry::solid(this, Vec3(x + 0.25 * (c - 1), 3.45 + 0.25 * (r - 1), z + 0.02 * face),
                                               Vec3(0.25, 0.25, 0.015), pale, 0.003);
        }
        auto* warm = create_child<OmniLight3D>(s < 0 ? "WinterLichtLinks" : "WinterLichtRechts");
        warm->set_position(Vec3(s * 10.6, 6.25, 0));
        warm->set_color(WARM_LIGHT);
        warm->set_param_energy(1.5);
        warm->omni_range = 11.0;
    }
}

// The direction decides from which end the lamps fill, and the count returns to 0. _started stays,
// so a gantry that has shown green goes back to its title, not to BEREIT.
void StartLights::configure(double direction) {
    _reverse = direction < 0.0;
    show_count(0);
}

void StartLights::show_count(int red, bool green) {
    // Count and start are stored before the check below, so a call without lamps still records
    // them; the first entry into the tree then sets the count back to 0.
    _count = std::clamp(red, 0, LAMPS);
    if (green) _started = true;
    // _copy_self carries _built over but not the lamp pointers, so both are tested before the loop
    // uses them.
    if (!_built || !_lights[0]) return;
    for (int i = 0; i < LAMPS; ++i) {
        // A driver in reverse sees the back, where left and right swap. With three lamps and a
        // count of 1, lamp 0 (-X) lights going forward and lamp 2 (+X) in reverse, the left end
        // for both drivers.
        int rank = _reverse ? LAMPS - 1 - i : i;
        bool on = green || rank < _count;
        Color c = green ? LAMP_GREEN : (rank < _count ? LAMP_RED : LAMP_OFF);
        auto& m = _lens[size_t(i)];
        m->albedo_color = c;
        m->emission = c;
        m->emission_energy = on ? 2.4 : 0.0;
        _lights[size_t(i)]->set_color(c);
        _lights[size_t(i)]->set_param_energy(on ? 0.75 : 0.0);
    }
    // Green beats the count, and the count beats the resting text. Counts 1, 2 and 3 read 3, 2 and
    // 1.
    if (green)
        _set_display("LOS!", LAMP_GREEN);
    else if (_count > 0)
        _set_display(std::to_string(4 - _count), DISPLAY_COLOR);
    else if (_started)
        _set_display("QUIMO RACING", DISPLAY_COLOR);
    else
        _set_display("BEREIT", DISPLAY_COLOR);
}

// A new arrival while the last is still shown starts the text and flare over; only place 1 adds
// confetti, one burst at each pillar.
void StartLights::finish_arrival(int place) {
    _finish_time = -1.0;
    char text[48];
    std::snprintf(text, sizeof text, "ZIEL!  PLATZ %d", place);
    _set_display(text, FINISH_COLOR);
    _set_strips(STRIP_FLARE);
    if (place == 1) {
        _confetti(-1.0);
        _confetti(1.0);
    }
    _finish_time = 0.0;
}

void StartLights::_process(double delta) {
    if (_finish_time < 0.0) return;
    _finish_time += delta;
    // The fade is linear: at half of STRIP_FADE the energy is midway between flare and rest.
    // FINISH_TEXT_TIME must not be shorter than STRIP_FADE, since the clock stops there and would
    // leave the strips in between.
    double t = std::min(_finish_time / STRIP_FADE, 1.0);
    _set_strips(t >= 1.0 ? STRIP_REST : STRIP_FLARE + (STRIP_REST - STRIP_FLARE) * t);
    if (_finish_time >= FINISH_TEXT_TIME) {
        _finish_time = -1.0;
        _set_display("QUIMO RACING", DISPLAY_COLOR);
    }
}

void StartLights::_set_display(const std::string& text, const Color& color) {
    for (Label3D* d : _displays) {
        if (!d) continue;
        d->set_text(text);
        d->set_modulate(color);
    }
}

void StartLights::_set_strips(double energy) {
    for (auto& m : _strips)
        if (m) m->emission_energy = energy;
}

// Each burst is a node of its own, handed to the tree and freed through its finished signal, so
// bursts may overlap.
void StartLights::_confetti(double side) {
    if (!_built || !_lights[0]) return;
    auto p = std::make_unique<CpuParticles3D>(side < 0 ? "KonfettiLinks" : "KonfettiRechts");
    p->set_mesh(std::make_shared<QuadMesh>(Vec2(0.18, 0.1)));
    auto m = StandardMaterial::create(Color(1, 1, 1, 1), 0.8);
    // The ramps below colour the particles through their vertex colours, so the material has to
    // take these as albedo; alpha blending lets them fade to nothing.
    m->vertex_color_use_as_albedo = true;
    m->transparency = StandardMaterial::Transparency::ALPHA;
    m->cull_mode = StandardMaterial::CullMode::DISABLED;
    m->billboard_mode = StandardMaterial::BillboardMode::ENABLED;
    p->set_material_override(m);
    p->set_cast_shadow(false);
    // The amount is already chosen per platform on the next line, so the automatic halving is
    // switched off.
    p->set_halve_on_mobile(false);
    p->set_amount(Features::mobile() ? 24 : 46);
    p->set_lifetime(2.3);
    p->set_one_shot(true);
    p->set_explosiveness_ratio(0.85);
    // Leans towards the road: the burst with side 1 starts at x = 11.4 and drifts to -X.
    p->set_direction(Vec3(-0.12 * side, 1.0, 0.0));
    p->set_spread(16.0);
    p->set_initial_velocity_min(7.0);
    p->set_initial_velocity_max(10.0);
    // Against a pull of 5, a start at speed 7 climbs 4.9 m and one at 10 climbs 10 m, less what
    // the damping takes.
    p->set_gravity(Vec3(0, -5.0, 0));
    p->set_damping_min(0.8);
    p->set_damping_max(1.4);
    p->set_angular_velocity_min(-300.0);
    p->set_angular_velocity_max(300.0);
    auto start = Gradient::create(Color::html("#f2cb77"), Color::html("#d6e8ef"));
    start->add_point(0.33, Color::html("#79c8be"));
    start->add_point(0.66, Color::html("#eeb2a6"));
    p->set_color_initial_ramp(start);
    p->set_color_ramp(Gradient::create(Color(1, 1, 1, 1), Color(1, 1, 1, 0)));
    p->set_position(Vec3(11.4 * side, 0.9, 0));
    CpuParticles3D* raw = add_child(std::move(p));
    // The node is still inside its own signal here, so it is queued for freeing and not deleted on
    // the spot.
    raw->finished.connect(raw, [raw] { raw->queue_free(); });
    raw->restart();
    ++_bursts;
}

std::unique_ptr<Node> StartLights::_copy_self() const {
    auto c = std::make_unique<StartLights>(get_name());
    Node3D::_copy_into(*c);
    // Direction, count, finish clock and the pointers to the parts are not carried over; the copy
    // begins with their defaults.
    c->winter = winter;
    // A copy of a built gantry brings its parts along and must not build them a second time.
    c->_built = _built;
    return c;
}
