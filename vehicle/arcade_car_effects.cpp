// ArcadeCar: what the car shows of its physics — smoke, dust and spray, skid marks, leaf wake,
// shield aura, flame coat, lamps, and the body animation (lean, drift angle, spins, pitch,
// wheelies, steering and rolling wheels).
#include "engine/render/curve.h"
#include "engine/render/gradient.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/shader_material.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/spot_light_3d.h"
#include "engine/core/clock.h"
#include "engine/core/features.h"
#include "models/vehicle_details.h"
#include "vehicle/arcade_car.h"
#include "vehicle/skid_marks.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

int mobile_or(int desktop, int mobile) { return Features::mobile() ? mobile : desktop; }

std::shared_ptr<SphereMesh> sphere(double radius, double height, int segments, int rings) {
    auto s = std::make_shared<SphereMesh>();
    s->set_radius(radius);
    s->set_height(height);
    s->set_radial_segments(segments);
    s->set_rings(rings);
    return s;
}

double wrap_pi(double a) { return std::remainder(a, 2.0 * PI); }

constexpr double SKID_SPACING = 0.5;  // metres of slid path per mark
constexpr int MAX_SKID_STAMPS = 8;    // per step

// The skid marks of the rear wheels at fraction `t` of the way from the frame `from` to `to`,
// each turned along its wheel's path over that step (on the spot: along the car), so that the
// marks of a drift join into a band instead of standing askew like stair steps.
void stamp_wheels(SkidMarks& marks, const Transform3D& from, const Transform3D& to, double t, bool bike) {
    static const Vec3 CAR_WHEELS[2] = {Vec3(-0.8, 0.04, 1.3), Vec3(0.8, 0.04, 1.3)};
    static const Vec3 BIKE_WHEEL[1] = {Vec3(0.0, 0.04, 0.95)};
    const Vec3 f = -to.basis[2];
    const double heading = std::atan2(-f.x, -f.z);
    for (const Vec3& w : bike ? std::span<const Vec3>(BIKE_WHEEL) : std::span<const Vec3>(CAR_WHEELS)) {
        const Vec3 a = from.xform(w), b = to.xform(w);
        const Vec3 path = flat(b - a);
        const double yaw = length(path) > 1e-4 ? std::atan2(-path.x, -path.z) : heading;
        marks.stamp(a + (b - a) * t, yaw, bike ? 0.55 : 1.0);
    }
}

}  // namespace

// --- Emitters built at start-up or on first use

void ArcadeCar::_build_smoke() {
    if (!car_mesh || _smoke) return;
    const bool bike = vehicle_id == "motorrad";
    auto smoke = std::make_unique<CpuParticles3D>("Reifenqualm");
    auto puff = sphere(0.4, 0.8, 8, 4);
    // Unshaded, transparent and vertex-coloured, and soft towards its outline.
    auto look = ShaderMaterial::create("materials/tyre_smoke");
    look->set_shader_parameter("radius", 0.4);
    puff->set_material(look);
    smoke->set_mesh(puff);
    smoke->set_amount(bike ? mobile_or(22, 10) : mobile_or(40, 16));
    smoke->set_lifetime(0.9);
    smoke->set_use_local_coordinates(false);
    smoke->set_emission_shape(CpuParticleSystem::EmissionShape::BOX);
    smoke->set_emission_box_extents(bike ? Vec3(0.12, 0.05, 0.1) : Vec3(0.9, 0.1, 0.2));
    smoke->set_position(bike ? Vec3(0.0, 0.25, 1.05) : Vec3(0.0, 0.3, 1.6));
    smoke->set_direction(Vec3(0.0, 1.0, 0.5));
    smoke->set_spread(35.0);
    smoke->set_initial_velocity_min(1.0);
    smoke->set_initial_velocity_max(3.0);
    smoke->set_gravity(Vec3(0.0, 0.8, 0.0));
    smoke->set_scale_amount_min(bike ? 0.35 : 0.8);
    smoke->set_scale_amount_max(bike ? 0.8 : 2.0);
    smoke->set_color_ramp(Gradient::create(Color(1, 1, 1, 0.8f), Color(1, 1, 1, 0.0f)));
    smoke->set_cast_shadow(false);
    smoke->set_emitting(false);
    _smoke = car_mesh->add_child(std::move(smoke));
}

void ArcadeCar::_build_leaf_wake() {
    if (!car_mesh || _leaf_wake || !_leaf_mesh) return;
    auto wake = std::make_unique<CpuParticles3D>("Aufgewirbeltes Laub");
    wake->set_mesh(_leaf_mesh);
    wake->set_amount(mobile_or(18, 10));
    wake->set_lifetime(0.72);
    wake->set_use_local_coordinates(false);
    wake->set_emission_shape(CpuParticleSystem::EmissionShape::BOX);
    wake->set_emission_box_extents(Vec3(0.86, 0.08, 0.25));
    wake->set_position(Vec3(0.0, 0.23, 1.32));
    wake->set_direction(Vec3(0.0, 0.85, 0.65));
    wake->set_spread(51.0);
    wake->set_initial_velocity_min(1.3);
    wake->set_initial_velocity_max(4.8);
    wake->set_gravity(Vec3(0.0, -5.0, 0.0));
    wake->set_angular_velocity_min(-280.0);
    wake->set_angular_velocity_max(280.0);
    wake->set_scale_amount_min(0.5);
    wake->set_scale_amount_max(1.3);
    if (!_leaf_colors.empty()) {
        auto colors = std::make_shared<Gradient>();
        for (size_t i = 0; i < _leaf_colors.size(); ++i)
            colors->add_point(_leaf_colors.size() > 1 ? double(i) / double(_leaf_colors.size() - 1) : 0.0, _leaf_colors[i]);
        wake->set_color_initial_ramp(colors);
    }
    wake->set_cast_shadow(false);
    wake->set_emitting(false);
    _leaf_wake = car_mesh->add_child(std::move(wake));
}

void ArcadeCar::_build_shield() {
    if (!car_mesh || _shield_mesh) return;
    auto aura = std::make_unique<MeshInstance3D>("Schutzmantel");
    aura->set_mesh(sphere(0.62 * _car_length, 0.9 * _car_length, 24, 12));
    aura->set_material_override(ShaderMaterial::create("materials/shield"));
    aura->set_cast_shadow(false);
    aura->set_position(Vec3(0.0, 0.9, 0.0));
    aura->set_visible(false);
    _shield_mesh = car_mesh->add_child(std::move(aura));
}

void ArcadeCar::_build_flames() {
    if (!car_mesh || _flames) return;
    auto coat = std::make_unique<Node3D>("Flammenmantel");
    const double len = _car_length;
    auto curve = std::make_shared<Curve>();
    curve->add_point(0.0, 0.45);
    curve->add_point(0.3, 1.0);
    curve->add_point(1.0, 0.6);
    auto ramp = std::make_shared<Gradient>();
    ramp->add_point(0.0, Color(1, 1, 1, 0.0f));
    ramp->add_point(0.15, Color(1, 1, 1, 0.9f));
    ramp->add_point(0.6, Color(1, 1, 1, 0.6f));
    ramp->add_point(1.0, Color(1, 1, 1, 0.0f));
    auto flame_look = ShaderMaterial::create("materials/flame");
    struct Layer {
        int amount, mobile;
        Vec2 size;
        double life, v_min, v_max;
    };
    const Layer layers[2] = {{26, 13, Vec2(1.0, 1.75), 0.65, 1.08, 1.8}, {20, 10, Vec2(0.62, 1.15), 0.45, 1.44, 2.4}};
    for (const Layer& layer : layers) {
        auto tongues = std::make_unique<CpuParticles3D>("Flammenzungen");
        auto quad = std::make_shared<QuadMesh>();
        quad->set_size(layer.size);
        quad->set_material(flame_look);
        tongues->set_mesh(quad);
        tongues->set_amount(mobile_or(layer.amount, layer.mobile));
        tongues->set_lifetime(layer.life);
        tongues->set_use_local_coordinates(true);
        tongues->set_emission_shape(CpuParticleSystem::EmissionShape::BOX);
        tongues->set_emission_box_extents(Vec3(0.95, 0.15, 0.42 * len));
        // The tongue's centre sits 0.35 of its height above its particle.
        tongues->set_position(Vec3(0.0, 0.5 + 0.35 * layer.size.y, 0.0));
        tongues->set_direction(Vec3(0.0, 1.0, 0.0));
        tongues->set_spread(12.0);
        tongues->set_gravity(Vec3(0.0, 1.0, 0.0));
        tongues->set_initial_velocity_min(layer.v_min);
        tongues->set_initial_velocity_max(layer.v_max);
        tongues->set_scale_amount_min(0.7);
        tongues->set_scale_amount_max(1.15);
        tongues->set_scale_amount_curve(curve);
        tongues->set_color_ramp(ramp);
        tongues->set_cast_shadow(false);
        tongues->set_emitting(false);
        _flame_emitters.push_back(coat->add_child(std::move(tongues)));
    }
    auto blob = sphere(1.0, 2.0, 12, 8);
    auto volume_look = ShaderMaterial::create("materials/flame_volume");
    const int blobs = mobile_or(14, 8);
    for (int i = 0; i < blobs; ++i) {
        const double a = 2.0 * PI * i / blobs;
        auto* b = coat->create_child<MeshInstance3D>("Flammenkern");
        b->set_mesh(blob);
        b->set_material_override(volume_look);
        b->set_cast_shadow(false);
        b->set_position(Vec3(std::cos(a) * 1.0, 0.95, std::sin(a) * 0.44 * len));
        b->set_scale(Vec3(0.22, 0.75 + 0.18 * std::sin(3.0 * a), 0.25));
    }
    auto embers = std::make_unique<CpuParticles3D>("Funken");
    auto ember = sphere(0.035, 0.07, 6, 3);
    auto ember_look = std::make_shared<StandardMaterial>();
    ember_look->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    ember_look->albedo_color = Color(1.0f, 0.7f, 0.25f);
    ember->set_material(ember_look);
    embers->set_mesh(ember);
    embers->set_amount(mobile_or(18, 8));
    embers->set_lifetime(0.8);
    embers->set_use_local_coordinates(false);
    embers->set_emission_shape(CpuParticleSystem::EmissionShape::BOX);
    embers->set_emission_box_extents(Vec3(1.0, 0.3, 0.45 * len));
    embers->set_position(Vec3(0.0, 0.8, 0.0));
    embers->set_direction(Vec3(0.0, 1.0, 0.0));
    embers->set_spread(30.0);
    embers->set_initial_velocity_min(2.0);
    embers->set_initial_velocity_max(4.5);
    embers->set_gravity(Vec3(0.0, -2.0, 0.0));
    embers->set_scale_amount_min(0.5);
    embers->set_scale_amount_max(1.0);
    embers->set_cast_shadow(false);
    embers->set_emitting(false);
    _flame_emitters.push_back(coat->add_child(std::move(embers)));
    auto* glow = coat->create_child<OmniLight3D>("Glow");
    glow->set_color(Color(1.0f, 0.5f, 0.15f));
    glow->set_param_energy(1.8);
    glow->omni_range = 9.0;
    glow->set_position(Vec3(0.0, 1.2, 0.0));
    glow->set_visible(false);
    _flame_glow = glow;
    coat->set_visible(false);
    _flames = car_mesh->add_child(std::move(coat));
}

void ArcadeCar::add_headlights(bool bright) {
    if (!body || !_holder) return;
    const double half = _car_length / 2.0;
    if (!VehicleDetails::enable_lights(_holder)) {
        auto lamp = sphere(0.16, 0.2, 12, 6);
        for (int i = 0; i < 4; ++i) {
            const bool front = i < 2;
            auto look = std::make_shared<StandardMaterial>();
            look->albedo_color = front ? Color(1.0f, 0.95f, 0.8f) : Color(1.0f, 0.08f, 0.05f);
            look->emission_enabled = true;
            look->emission = look->albedo_color;
            look->emission_energy = front ? 4.0 : 3.0;
            auto* m = body->create_child<MeshInstance3D>(front ? "Scheinwerfer" : "Rücklicht");
            m->set_mesh(lamp);
            m->set_material_override(look);
            m->set_cast_shadow(false);
            m->set_position(Vec3((i % 2 == 0) ? -0.55 : 0.55, 0.75, front ? -half : half));
        }
    }
    if (bright) {
        auto* spot = body->create_child<SpotLight3D>("Fernlicht");
        spot->set_position(Vec3(0.0, VehicleDetails::headlight_height(_holder), -half));
        spot->set_rotation(Vec3(deg_to_rad(-8.0), 0.0, 0.0));
        spot->spot_range = 45.0;
        spot->spot_angle = 38.0;
        spot->spot_attenuation = 0.8;
        spot->set_param_energy(6.0);
        spot->set_color(Color(1.0f, 0.95f, 0.85f));
    }
}

// --- Effects step

void ArcadeCar::_surface_effects(double delta) {
    const Vec3 right = _right();
    _side_speed = std::abs(glm::dot(ball->get_linear_velocity(), right));
    const bool fast = std::abs(forward_speed) > 5.0;
    _sliding = _on_ground && !off_road && !_sand &&
               (_side_speed > 5.0 || (_drifting && forward_speed > 8.0) ||
                (_throttle < -0.5 && forward_speed > 12.0 && !frozen));
    if (_wet_leaf_probe && !_leaf_wake) _build_leaf_wake();
    if (_leaf_wake) {
        const bool leaves = _on_ground && _wet_leaf_cover > 0.22 && fast;
        if (_leaf_wake->is_emitting() != leaves) _leaf_wake->set_emitting(leaves);
    }
    _dusty = _on_ground && (off_road || _mud) && fast;
    const bool splashing = _on_ground && fast && (_shallow_water || car_mesh->get_global_position().y < water_level);
    const bool sandy = _on_ground && _sand && fast && !splashing && (_packed_sand || _side_speed > 4.0 || _drifting);
    const bool burnout = on_grid && frozen && _on_ground && _rev > 0.6 && !_antigrav;
    if (_smoke) {
        const bool on = (_sliding && !_antigrav) || _dusty || sandy || splashing || burnout;
        Color c(0.85f, 0.85f, 0.85f, 0.6f);
        if (splashing) c = Color(0.95f, 1.0f, 1.0f, 0.75f);
        else if (_dusty || sandy) c = _mud ? Color(0.3f, 0.2f, 0.1f, 0.7f) : dust_color;
        _smoke->set_color(c);
        if (_smoke->is_emitting() != on) _smoke->set_emitting(on);
    }

    // Ground rumble: a steady buzz in short pieces while on rough ground or sliding hard.
    if ((_dusty || (_sliding && _side_speed > 3.0)) && _rumble_until - now() < 0.02) {
        const double ratio = clampd(std::abs(forward_speed) / std::max(max_speed, 1e-6), 0.0, 1.0);
        const double buzz = (_dusty ? (_mud ? 0.3 : 0.18) : 0.12) * (0.4 + ratio);
        _rumble(buzz, 0.4 * buzz, 0.12);
    }

    auto* marks = dynamic_cast<SkidMarks*>(skids);
    if (_sliding && marks && !_antigrav) {
        const Transform3D frame = car_mesh->get_global_transform();
        if (!_skid_trail) _skid_from = frame;  // a new band starts where the car is now
        const double moved = length(ball->get_linear_velocity()) * delta;
        _skid_distance += moved;
        // A mark for every 0.5 m slid, each where its 0.5 m was reached within this step, so the
        // spacing holds at any speed and frame rate; a jump of more than a few marks starts afresh.
        for (int n = 0; _skid_distance > SKID_SPACING; ++n) {
            _skid_distance -= SKID_SPACING;
            if (n == MAX_SKID_STAMPS) {
                _skid_distance = 0.0;
                break;
            }
            const double t = moved > 1e-9 ? clampd(1.0 - _skid_distance / moved, 0.0, 1.0) : 1.0;
            stamp_wheels(*marks, _skid_from, frame, t, vehicle_id == "motorrad");
        }
        _skid_from = frame;
        _skid_trail = true;
    } else {
        _skid_trail = false;
    }
}

// --- Body animation

void ArcadeCar::_animate_body(double delta) {
    if (!body) return;
    Vec3 rot = body->get_rotation();  // pitch (x), yaw (y), roll (z)
    const double ratio = clampd(std::abs(forward_speed) / std::max(max_speed, 1e-6), 0.0, 1.0);

    double roll_target = -_steer * ratio * deg_to_rad(body_tilt) * (_antigrav ? 1.45 : 1.0);
    rot.z += (roll_target - rot.z) * std::min(6.0 * delta, 1.0);

    const double along = clampd(_steer * _drift_dir, -1.0, 1.0);
    const double drift_target = _drift_dir * DRIFT_YAW * lerp(0.75, 1.15, (along + 1.0) / 2.0);
    _drift_yaw += (drift_target - _drift_yaw) * std::min(8.0 * delta, 1.0);
    if (_spin > 0.0 && _spin_total > 0.0) rot.y = (1.0 - _spin / _spin_total) * 4.0 * PI;
    else rot.y = _drift_yaw;
    if (_trick_spin > 0.0) {
        _trick_spin = std::max(_trick_spin - delta, 0.0);
        rot.y = (1.0 - _trick_spin / TRICK_SPIN) * 2.0 * PI;
    }

    if (wheel_fl && wheel_fr) {
        Vec3 w = wheel_fl->get_rotation();
        w.y += (_steer * deg_to_rad(wheel_turn) - w.y) * std::min(12.0 * delta, 1.0);
        wheel_fl->set_rotation(w);
        Vec3 wr = wheel_fr->get_rotation();
        wr.y = w.y;
        wheel_fr->set_rotation(wr);
        for (Node3D* f : _steer_fenders) {
            Vec3 fr = f->get_rotation();
            fr.y = w.y;
            f->set_rotation(fr);
        }
    }
    for (size_t i = 0; i < _wheels.size(); ++i) {
        Node3D* w = _wheels[i];
        Vec3 wr = w->get_rotation();
        wr.x = wrap_pi(wr.x + forward_speed * delta / _wheel_radii[i]);
        w->set_rotation(wr);
    }
    const double blur = clampd((std::abs(forward_speed) - 1.0) / 6.0, 0.0, 1.0);
    for (MeshInstance3D* m : _wheel_meshes) m->set_instance_shader_parameter("blur", blur);

    const double accel = (forward_speed - _prev_forward_speed) / std::max(delta, 0.001);
    _prev_forward_speed = forward_speed;
    if (_on_ground) _pitch_accel += (clampd(accel, -40.0, 40.0) - _pitch_accel) * std::min(4.0 * delta, 1.0);
    const bool wheelie = _wheelie > 0.0;
    const double pitch_target = wheelie ? WHEELIE_PITCH : clampd(_pitch_accel * 0.004, -0.07, 0.07);
    rot.x += (pitch_target - rot.x) * std::min((wheelie ? 8.0 : 5.0) * delta, 1.0);
    body->set_rotation(rot);

    Vec3 p = body->get_position();
    p.y = crush_time > 0.0 ? std::abs(std::sin(12.0 * double(Clock::ms()) / 1000.0)) * 0.25 : 0.0;
    p.z = 0.0;
    if (rot.x > 0.08) {
        p.y += WHEELIE_AXLE * std::sin(rot.x);
        p.z = WHEELIE_AXLE * (1.0 - std::cos(rot.x));
    }
    if (!is_benched()) body->set_position(p);
}
