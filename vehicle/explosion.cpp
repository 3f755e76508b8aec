/*
 * Builds a short-lived blast from glows, a light flash and particle emitters, then removes it. The
 * creator fills in the public fields, adds the node and places it; _ready() defers _start(), which
 * picks one of two looks. Both looks configure their emitters first and launch them through
 * _burst(). The normal blast ends by the clock in _process(), the vehicle fire by the finished
 * signal of its flames.
 */
#include "vehicle/explosion.h"

#include "engine/core/features.h"
#include "engine/render/box_mesh.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/curve.h"
#include "engine/render/gradient.h"
#include "engine/render/standard_material.h"
#include "toolkit/special_fx.h"

#include <cmath>

namespace {

// Particle size over its life: a at birth, b after 34 % of it, c at the end. The embers'
// growth(1.0, 0.82, 0.23) shrinks steadily, while the smoke's (0.29, 0.75, 1.0) keeps swelling.
std::shared_ptr<Curve> growth(double a, double b, double c) {
    auto curve = std::make_shared<Curve>();
    curve->add_point(0.0, a);
    curve->add_point(0.34, b);
    curve->add_point(1.0, c);
    return curve;
}

}  // namespace

double Explosion::safe_intensity(double value) {
    // Infinity counts as 1 as well, not as the maximum: 5.0 gives 3.0, 0.0 gives 0.05, infinity
    // gives 1.0.
    if (!std::isfinite(value)) return 1.0;
    return clampd(value, MIN_INTENSITY, MAX_INTENSITY);
}

Explosion* Explosion::spawn(Node* world, const Vec3& position, double intensity) {
    if (!world) return nullptr;
    auto node = std::make_unique<Explosion>();
    node->intensity = intensity;
    Explosion* e = world->add_child(std::move(node));
    // A global position depends on the parents, so it is set only once the node hangs under world.
    if (e) e->set_global_position(position);
    return e;
}

void Explosion::at_vehicle(Node* world, const Vec3& position) {
    if (!world) return;
    auto node = std::make_unique<Explosion>("Fahrzeugbrand");
    node->vehicle_fire = true;
    Explosion* e = world->add_child(std::move(node));
    if (e) e->set_global_position(position);
}

void Explosion::_ready() {
    intensity = safe_intensity(intensity);
    // The looks read the global position once for their glows, so building them right here would
    // leave those where the node stood before spawn() moved it.
    call_deferred([this] { _start(); });
}

void Explosion::_process(double delta) {
    // Age counts from the built look, not from entering the tree, so DURATION measures what is
    // actually seen.
    if (!_started) return;
    _age += delta;
    // The vehicle fire goes with its flames; the big blast after its fixed time.
    if (!vehicle_fire && _age >= DURATION) queue_free();
}

void Explosion::_start() {
    if (_started) return;
    _started = true;
    // Clamped again because the public field may have changed between _ready() and this deferred
    // call.
    intensity = safe_intensity(intensity);
    if (vehicle_fire) {
        // The fire's sizes and speeds are fixed numbers, so a preset intensity has no effect on
        // it.
        intensity = 1.0;
        _fire_look();
    } else {
        _normal_look();
    }
}

// speed and drag are upper limits: with speed 9.5 the particles start at 3.5 to 9.5. Positive
// gravity makes them rise, negative makes them fall, and lift is a height above this node.
// Lifetime, colours and size curve must be set before the call, since emission starts inside it.
// The returned pointer is good only until the emitter finishes and frees itself.
CpuParticles3D* Explosion::_burst(std::unique_ptr<CpuParticles3D> p, double spread, double speed, double drag,
                                  double gravity, double lift) {
    p->set_one_shot(true);
    p->set_explosiveness_ratio(0.92);
    p->set_direction(Vec3(0, 1, 0));
    p->set_spread(spread);
    p->set_initial_velocity_min(0.37 * speed);
    p->set_initial_velocity_max(speed);
    p->set_damping_min(0.67 * drag);
    p->set_damping_max(drag);
    p->set_gravity(Vec3(0, gravity, 0));
    p->set_scale_amount_min(0.68);
    p->set_scale_amount_max(1.32);
    p->set_cast_shadow(false);
    CpuParticles3D* raw = add_child(std::move(p));
    raw->set_position(Vec3(0, lift, 0));
    raw->finished.connect(raw, [raw] { raw->queue_free(); });
    // Comes last, so the emitter is in the tree, in place and connected before it starts.
    raw->restart();
    return raw;
}

void Explosion::_normal_look() {
    // Scales sizes, speeds and light, but no lifetimes: a blast of 2.2 is larger than one of 1.0,
    // yet both fit into the same DURATION.
    const double s = intensity;
    // SpecialFx is given world positions while _burst() takes a local height, hence origin and
    // lift side by side.
    const Vec3 origin = get_global_position() + Vec3(0, 0.28 * s, 0);
    const double lift = 0.25 * s;
    SpecialFx::glow(this, origin, "flare_01", 4.1 * s, Color(1.0f, 0.77f, 0.45f, 0.95f), 0.14);
    SpecialFx::glow(this, origin + Vec3(0, 0.48 * s, 0), "muzzle_02", 4.9 * s, Color(1.0f, 0.42f, 0.1f, 0.88f), 0.23);
    SpecialFx::light_flash(this, origin, Color(1.0f, 0.66f, 0.34f), 7.8 * s, 9.5 * s, 0.2);

    auto gases = SpecialFx::particles("smoke_04", 2.55 * s, Color(1.0f, 0.89f, 0.64f, 0.98f),
                                      Color(0.6f, 0.1f, 0.015f, 0.0f), 17, 0.49, true);
    gases->set_name("Heisse_Gase");
    gases->get_color_ramp()->add_point(0.21, Color(1.0f, 0.43f, 0.085f, 0.95f));
    gases->get_color_ramp()->add_point(0.56, Color(0.87f, 0.2f, 0.03f, 0.57f));
    gases->set_scale_amount_curve(growth(0.42, 1.0, 0.95));
    gases->set_lifetime_randomness(0.28);
    _burst(std::move(gases), 123.0, 9.5 * s, 11.0, 1.8 * s, lift);

    // Starts and ends with alpha 0, so the smoke fades in behind the flash and never pops out. Its
    // life of 1.73 s stays below the node's 1.85 s; a longer one would be cut off by queue_free().
    auto smoke = SpecialFx::particles("smoke_07", 2.65 * s, Color(0.29f, 0.21f, 0.17f, 0.0f),
                                      Color(0.34f, 0.32f, 0.3f, 0.0f), 16, DURATION - 0.12, false);
    smoke->set_name("Aufsteigender_Rauch");
    smoke->get_color_ramp()->add_point(0.14, Color(0.26f, 0.22f, 0.2f, 0.87f));
    smoke->get_color_ramp()->add_point(0.5, Color(0.25f, 0.24f, 0.24f, 0.57f));
    smoke->set_scale_amount_curve(growth(0.29, 0.75, 1.0));
    smoke->set_lifetime_randomness(0.17);
    _burst(std::move(smoke), 76.0, 3.65 * s, 2.2, 0.82 * s, lift);

    // Embers: thin glowing sticks that point along their flight.
    auto sparks = std::make_unique<CpuParticles3D>("Gluehende_Funken");
    // The long side lies on Y because the align_y flag below turns that axis into the flight
    // direction.
    sparks->set_mesh(BoxMesh::create(Vec3(0.024, 0.21, 0.024) * s));
    auto look = std::make_shared<StandardMaterial>();
    look->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    look->transparency = StandardMaterial::Transparency::ALPHA;
    look->blend_mode = StandardMaterial::BlendMode::ADD;
    look->vertex_color_use_as_albedo = true;
    sparks->set_material_override(look);
    // The amount below already has its own mobile figure, so it must not be halved on top of that.
    sparks->set_halve_on_mobile(false);
    sparks->set_amount(Features::mobile() ? 12 : 30);
    sparks->set_lifetime(0.77);
    sparks->set_lifetime_randomness(0.47);
    sparks->set_particle_flag_align_y(true);
    auto ramp = Gradient::create(Color(1.0f, 0.93f, 0.69f, 1.0f), Color(0.74f, 0.14f, 0.015f, 0.0f));
    ramp->add_point(0.37, Color(1.0f, 0.49f, 0.09f, 0.95f));
    sparks->set_color_ramp(ramp);
    sparks->set_scale_amount_curve(growth(1.0, 0.82, 0.23));
    _burst(std::move(sparks), 99.0, 13.0 * s, 5.0, -12.0, lift);
}

void Explosion::_fire_look() {
    SpecialFx::glow(this, get_global_position(), "flare_01", 4.4, Color(1.0f, 0.86f, 0.5f, 0.9f), 0.16);

    auto flames = SpecialFx::particles("smoke_04", 2.8, Color(1.0f, 0.77f, 0.25f, 0.98f),
                                       Color(0.55f, 0.055f, 0.01f, 0.0f), 18, 0.76, false);
    flames->set_name("Flammen");
    flames->get_color_ramp()->add_point(0.23, Color(1.0f, 0.42f, 0.06f, 0.96f));
    flames->get_color_ramp()->add_point(0.62, Color(0.93f, 0.16f, 0.018f, 0.65f));
    flames->set_scale_amount_curve(growth(0.54, 1.0, 0.7));
    flames->set_lifetime_randomness(0.26);
    // Kept for a second connection besides the one in _burst(). The flames' life of 0.76 s
    // outlasts the core's 0.43 s, so removing the node with them does not cut the core short.
    CpuParticles3D* f = _burst(std::move(flames), 105.0, 7.0, 5.5, 4.3, 0.25);
    // The fire is over when its flames are.
    f->finished.connect(this, [this] { queue_free(); });

    auto core = SpecialFx::particles("muzzle_02", 1.95, Color(1.0f, 0.96f, 0.67f, 0.95f),
                                     Color(1.0f, 0.19f, 0.02f, 0.0f), 10, 0.43, true);
    core->set_name("Glutkern");
    core->get_color_ramp()->add_point(0.34, Color(1.0f, 0.53f, 0.08f, 0.76f));
    core->set_scale_amount_curve(growth(0.5, 1.0, 0.72));
    _burst(std::move(core), 92.0, 5.0, 4.0, 3.0, 0.25);
}
