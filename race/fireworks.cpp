/*
 * Launches rockets that climb to a target and burst into particle shells with a flash and sound,
 * and also runs ground fountains. A salvo schedules several calls of shoot; each moves a holder
 * node by tween and then calls burst, which combines star shells, glitter and light according to
 * the kind. The effects are child nodes that timers or tweens delete once they have faded. Random
 * choices come from the one generator _rng, so the order of draws shapes all that follows.
 */
#include "race/fireworks.h"

#include "core/audio/sfx.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/curve.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/gradient.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"

#include <algorithm>
#include <cmath>

const std::array<std::string, 5> Fireworks::KINDS = {"peony", "willow", "chrysanthemum", "crackle", "palm"};
const std::array<Color, 7> Fireworks::COLORS = {Color(1.0f, 0.18f, 0.12f), Color(0.25f, 1.0f, 0.3f),
                                                Color(0.25f, 0.45f, 1.0f), Color(1.0f, 0.72f, 0.25f),
                                                Color(0.85f, 0.3f, 1.0f),  Color(1.0f, 1.0f, 1.0f),
                                                Color(1.0f, 0.45f, 0.1f)};
const Color Fireworks::GOLD = Color(1.0f, 0.62f, 0.22f);

namespace {
// Overlapping sparks add up their light instead of covering one another, and the vertex colour
// brings each particle's ramp into the material.
std::shared_ptr<StandardMaterial> additive() {
    auto m = std::make_shared<StandardMaterial>();
    m->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    m->vertex_color_use_as_albedo = true;
    m->transparency = StandardMaterial::Transparency::ALPHA;
    m->blend_mode = StandardMaterial::BlendMode::ADD;
    m->receive_shadows = false;
    return m;
}

Color mix(const Color& a, const Color& b, double t) {
    return Color(float(a.r + (b.r - a.r) * t), float(a.g + (b.g - a.g) * t), float(a.b + (b.b - a.b) * t),
                 float(a.a + (b.a - a.a) * t));
}
}  // namespace

// The fixed seed holds until _ready replaces it with a number drawn from the scene's generator.
Fireworks::Fireworks(std::string name) : Node3D(std::move(name)), _rng(1) {}

void Fireworks::_ready() {
    _rng.set_seed(SceneTree::rng_of(this).randi());
    _build_meshes();
}

void Fireworks::_build_meshes() {
    // shoot and _emitter call this too, so it may run before _ready. A set _streak marks the work
    // as done, and the emitters share both meshes and the curve.
    if (_streak) return;
    auto streak = std::make_shared<CylinderMesh>(0.07, 0.0, 1.1, 4, 1);
    streak->set_material(additive());
    _streak = streak;
    auto spark = std::make_shared<SphereMesh>(0.09, 0.18, 4, 2);
    spark->set_material(additive());
    _spark = spark;
    _fade_curve = std::make_shared<Curve>();
    _fade_curve->add_point(0.0, 1.0);
    _fade_curve->add_point(0.7, 0.8);
    _fade_curve->add_point(1.0, 0.0);
}

std::shared_ptr<Gradient> Fireworks::ramp(const Color& c, double w) {
    auto g = std::make_shared<Gradient>();
    g->add_point(0.0, Color(5.0f, 4.6f, 4.0f, 1.0f));
    // A larger w keeps the white-hot start longer: 0.25 puts this stop at 0.1, 0.6 puts it at
    // 0.24. The clamp to 0.3 keeps it ahead of the stop at 0.55. Red (1, 0.18, 0.12) becomes (5,
    // 1.72, 1.48) here.
    g->add_point(std::clamp(0.4 * w, 0.02, 0.3), Color(4 * c.r + 1, 4 * c.g + 1, 4 * c.b + 1, 1.0f));
    g->add_point(0.55, Color(3 * c.r, 3 * c.g, 3 * c.b, 1.0f));
    // From here on green and blue fall faster than red, so the stars redden as they fade out.
    g->add_point(0.85, Color(1.4f * c.r, c.g, c.b, 0.7f));
    g->add_point(1.0, Color(0.6f * c.r, 0.25f * c.g, 0.2f * c.b, 0.0f));
    return g;
}

Color Fireworks::random_color() { return COLORS[size_t(_rng.randi_range(0, int64_t(COLORS.size()) - 1))]; }
std::string Fireworks::random_kind() { return KINDS[size_t(_rng.randi_range(0, int64_t(KINDS.size()) - 1))]; }

void Fireworks::_sound(const std::string& sound, double volume_db) {
    sounded.emit(sound);
    if (Sfx* sfx = Sfx::instance()) sfx->play(sound, volume_db);
}

// Outside a scene tree there are no timers and the callback runs at once, so a whole shot then
// plays out inside a single call.
void Fireworks::_later(Node* receiver, double seconds, std::function<void()> fn) {
    SceneTree* tree = get_tree();
    if (!tree) {
        fn();
        return;
    }
    auto timer = tree->create_timer(seconds, false);
    timer->timeout.connect(receiver, std::move(fn));
}

void Fireworks::_free_later(Node* node, double seconds) {
    SceneTree* tree = get_tree();
    if (!tree) {
        node->queue_free();
        return;
    }
    auto timer = tree->create_timer(seconds, false);
    timer->timeout.connect(node, [node] { node->queue_free(); });
}

CpuParticles3D* Fireworks::_emitter(Node* parent, const std::string& name, bool streak) {
    _build_meshes();
    auto* p = parent->create_child<CpuParticles3D>(name);
    p->set_halve_on_mobile(false);
    p->set_mesh(streak ? _streak : _spark);
    p->set_cast_shadow(false);
    p->set_scale_amount_curve(_fade_curve);
    // Takes a number from the shared generator, so one more emitter changes the random choices
    // after it.
    p->set_seed(_rng.randi());
    return p;
}

void Fireworks::shoot(const Vec3& target, std::string kind, Color color, bool quiet) {
    _build_meshes();
    // An empty kind or an alpha of zero or less asks for a random choice. The signal goes out
    // after both are settled, so listeners get the kind and colour really used.
    if (kind.empty()) kind = random_kind();
    if (color.a <= 0.0f) color = random_color();
    shot.emit(target, kind, color, quiet);
    const double off_x = _rng.randf_range(-3, 3);
    const double off_z = _rng.randf_range(-2, 2);
    const Vec3 start(target.x + off_x, launch_y, target.z + off_z);
    const double rise = _rng.randf_range(1.1, 1.5);
    auto* holder = create_child<Node3D>("Granate");
    holder->set_position(start);
    CpuParticles3D* t = _emitter(holder, "Spur", false);
    // Sparks stay where they were shed instead of rising with the holder, which is what draws the
    // trail.
    t->set_use_local_coordinates(false);
    t->set_amount(60);
    t->set_lifetime(0.7);
    t->set_direction(Vec3(0, -1, 0));
    t->set_spread(14.0);
    t->set_initial_velocity_min(1.0);
    t->set_initial_velocity_max(3.0);
    t->set_gravity(Vec3(0, -4, 0));
    t->set_damping_min(2.0);
    t->set_damping_max(3.0);
    t->set_color_ramp(ramp(GOLD, 0.6));
    t->set_emitting(true);
    auto* head = holder->create_child<MeshInstance3D>("Kopf");
    head->set_mesh(_spark);
    head->set_scale(Vec3(1.8));
    head->set_cast_shadow(false);
    if (!quiet) _sound("rocket_whistle", _rng.randf_range(-22, -17));
    // Captures by value because it normally runs after shoot has returned. The holder stays for
    // another 0.8 s, just over the sparks' life of 0.7 s, so the trail can fade out.
    auto arrive = [this, holder, head, t, target, kind, color, quiet] {
        head->queue_free();
        t->set_emitting(false);
        _free_later(holder, 0.8);
        burst(target, kind, color, quiet);
    };
    if (!is_inside_tree()) {
        holder->set_position(target);
        arrive();
        return;
    }
    // The quadratic ease-out brakes the climb: at half the rise time three quarters of the way is
    // done.
    auto tw = holder->create_tween();
    tw->tween_property<Vec3>(holder, [holder](const Vec3& p) { holder->set_position(p); }, start, target, rise)
        .set_trans(Tween::TRANS_QUAD)
        .set_ease(Tween::EASE_OUT);
    tw->tween_callback(holder, arrive);
}

// Chooses the star shells by kind; "peony" and unknown names end in the last branch. The willow's
// stars are gold whatever the colour, which then tints only its flash.
void Fireworks::burst(const Vec3& where, const std::string& kind, const Color& color, bool quiet) {
    if (kind == "willow") {
        _shell(where, GOLD, 170, 9.0, 3.2, 3.6, 1.8, 0.5);
    } else if (kind == "chrysanthemum") {
        _shell(where, color, 130, 12.0, 6.5, 2.4, 3.0, 1.0);
        _shell(where, random_color(), 60, 6.0, 6.5, 2.0, 3.0, 1.0);
    } else if (kind == "crackle") {
        _shell(where, color, 110, 11.0, 6.0, 2.0, 3.0, 1.0);
        _later(this, 0.9, [this, where, quiet] { _glitter(where, 9.0, quiet); });
    } else if (kind == "palm") {
        _shell(where, mix(GOLD, color, 0.4), 28, 13.0, 4.5, 3.0, 4.5, 2.2);
        _shell(where, color, 70, 7.0, 6.0, 1.8, 3.0, 1.0);
    } else {
        _shell(where, color, 140, 11.5, 6.0, 2.3, 3.0, 1.0);
    }
    _flash(where, color);
    if (!quiet) {
        // The volume is drawn now and handed to the timer, so a later draw elsewhere cannot change
        // it.
        const double volume = _rng.randf_range(-10, -6);
        _later(this, _rng.randf_range(0.12, 0.3), [this, volume] { _sound("firework_boom", volume); });
    }
}

void Fireworks::_shell(const Vec3& where, const Color& color, int amount, double speed, double drag, double life,
                       double fall, double size) {
    CpuParticles3D* p = _emitter(this, "Sterne", true);
    p->set_position(where);
    p->set_amount(amount);
    p->set_lifetime(life);
    p->set_one_shot(true);
    // All stars leave at once and in all directions, at 88 to 100 percent of the speed, which
    // keeps them close to one expanding sphere.
    p->set_explosiveness_ratio(1.0);
    p->set_emission_shape(CpuParticleSystem::EmissionShape::SPHERE);
    p->set_emission_sphere_radius(0.3);
    p->set_direction(Vec3(0, 1, 0));
    p->set_spread(180.0);
    p->set_initial_velocity_min(0.88 * speed);
    p->set_initial_velocity_max(speed);
    p->set_damping_min(0.9 * drag);
    p->set_damping_max(drag);
    p->set_gravity(Vec3(0, -fall, 0));
    p->set_particle_flag_align_y(true);
    p->set_scale_amount_min(0.8 * size);
    p->set_scale_amount_max(size);
    p->set_color_ramp(ramp(color, 0.25));
    p->set_emitting(true);
    _free_later(p, life + 0.2);
}

void Fireworks::_glitter(const Vec3& where, double radius, bool quiet) {
    CpuParticles3D* p = _emitter(this, "Glitzer", false);
    p->set_position(where + Vec3(0, -1.5, 0));
    p->set_amount(220);
    // 220 sparks living 0.22 s mean about 1000 new ones a second, hence the flicker. Emission
    // stops after 1.2 s and the node goes at 1.6 s, when the last sparks are out.
    p->set_lifetime(0.22);
    p->set_emission_shape(CpuParticleSystem::EmissionShape::SPHERE);
    p->set_emission_sphere_radius(radius);
    p->set_gravity(Vec3(0, -1, 0));
    p->set_initial_velocity_min(0.0);
    p->set_initial_velocity_max(0.5);
    p->set_scale_amount_min(0.6);
    p->set_scale_amount_max(1.3);
    p->set_color_ramp(Gradient::create(Color(4.0f, 3.8f, 3.2f, 1.0f), Color(1.5f, 1.2f, 0.8f, 0.0f)));
    p->set_emitting(true);
    if (!quiet) _sound("crackle", -12.0);
    _later(p, 1.2, [p] { p->set_emitting(false); });
    _free_later(p, 1.6);
}

void Fireworks::_flash(const Vec3& where, const Color& color) {
    auto* light = create_child<OmniLight3D>("Blitz");
    light->set_position(where);
    light->light_color = mix(color, Color(1, 1, 1, 1), 0.35);
    // Has to match the tween's start value below, or the light would jump on the first step.
    light->light_energy = 9.0;
    light->omni_range = 55.0;
    light->omni_attenuation = 0.8;
    // The end of the tween is what deletes the light, so without a tree it has to be deleted here.
    if (!is_inside_tree()) {
        light->queue_free();
        return;
    }
    auto tw = light->create_tween();
    tw->tween_property<double>(light, [light](const double& e) { light->light_energy = e; }, 9.0, 0.0, 0.9)
        .set_trans(Tween::TRANS_EXPO)
        .set_ease(Tween::EASE_OUT);
    tw->tween_callback(light, [light] { light->queue_free(); });
}

Vec3 Fireworks::salvo_target(const Vec3& center, double width, int count, int i) {
    // Spreads the shells evenly under an arch: width 20 and count 5 give sides of -10, -5, 0, 5
    // and 10 with lifts of 0, 3, 6, 3 and 0. The max calls keep both divisors above zero.
    const double side = (double(i) / std::max(count - 1, 1) - 0.5) * width;
    const double lift = (1.0 - std::abs(side) / std::max(width / 2.0, 0.001)) * 6.0;
    return center + Vec3(side, lift, 0.0);
}

void Fireworks::salvo(const Vec3& center, double width, int count) {
    const std::string kind = random_kind();
    const Color color = random_color();
    for (int i = 0; i < count; ++i) {
        const double lift = _rng.randf_range(-1, 1);
        const double depth = _rng.randf_range(-3, 3);
        const Vec3 target = salvo_target(center, width, count, i) + Vec3(0.0, lift, depth);
        // Only the middle shell is heard, index 2 of 5, so whistles and booms do not pile up.
        const bool quiet = i != count / 2;
        // Launches run from one side to the other 0.07 s apart: the fifth starts after 0.29 s.
        _later(this, 0.07 * i + 0.01, [this, target, kind, color, quiet] { shoot(target, kind, color, quiet); });
    }
}

CpuParticles3D* Fireworks::fountain(const Vec3& where, double seconds, double height) {
    CpuParticles3D* p = _emitter(this, "Fontaene", true);
    p->set_position(where);
    p->set_amount(140);
    p->set_lifetime(1.3);
    p->set_direction(Vec3(0, 1, 0));
    p->set_spread(9.0);
    // height is a factor on the launch speed, not a length: 1 gives 9 to 12, and 2 gives 18 to 24.
    p->set_initial_velocity_min(9.0 * height);
    p->set_initial_velocity_max(12.0 * height);
    p->set_gravity(Vec3(0, -9, 0));
    p->set_damping_min(1.0);
    p->set_damping_max(2.0);
    p->set_particle_flag_align_y(true);
    p->set_scale_amount_min(0.5);
    p->set_scale_amount_max(0.8);
    p->set_color_ramp(ramp(GOLD, 0.5));
    p->set_emitting(true);
    // With seconds at zero or below the fountain runs until the caller stops it through the
    // returned pointer. Otherwise the node is deleted 1.4 s after emission ends, past the 1.3 s
    // life of its last sparks, and the pointer must not be used beyond that.
    if (seconds > 0.0) {
        _later(p, seconds, [p] { p->set_emitting(false); });
        _free_later(p, seconds + 1.4);
    }
    return p;
}
