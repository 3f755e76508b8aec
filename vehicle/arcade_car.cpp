#include "vehicle/arcade_car.h"

#include "core/controls.h"
#include "engine/core/clock.h"
#include "core/sfx.h"
#include "core/tuning.h"
#include "core/vehicles.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/render/physics_interpolation.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "models/livery.h"
#include "models/model_fixes.h"
#include "models/throttle_hook.h"
#include "models/vehicle_details.h"
#include "toolkit/kit.h"
#include "models/wheel_look.h"
#include "vehicle/autopilot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

const std::map<std::string, std::string> ArcadeCar::ITEM_NAMES = {
    {"rocket", "RAKETE"},           {"rocket3", "3 RAKETEN"},         {"turbo5", "5× TURBO"},
    {"drohne", "DROHNE"},           {"bomb", "BOMBE"},                {"shield", "SCHUTZMANTEL"},
    {"flames", "FLAMMENMANTEL"},    {"heuballen", "HEUBALLEN"},       {"plattmacher", "PLATTMACHER"},
    {"wheelie", "WHEELIE-SPRINT"},  {"probierboxen", "PROBIERBOXEN"}, {"blitzer", "BLITZER"},
    {"hupkonzert", "HUPKONZERT"},   {"sprungfeder", "SPRUNGFEDER"},   {"turbo", "BOXENSTOPP-TURBO"},
    {"oelspur", "ÖLSPUR"},          {"emp", "EMP-IMPULS"},            {"qualm", "REIFENQUALM"},
    {"korken", "SEKTKORKEN"},       {"haken", "ABSCHLEPPHAKEN"},      {"kuhfaenger", "KUHFÄNGER"},
    {"sandfontaene", "SANDFONTÄNE"}, {"wasserwerfer", "WASSERWERFER"},
};

const std::vector<std::string> ArcadeCar::NET_EFFECTS = {
    "slow_down",  "push_away",   "slip",     "start_wheelie", "start_boost", "spring_jump", "strip_powers",
    "put_out_flames", "give_shield", "give_flames", "take_hit", "squash", "give_item",
};

namespace {

const Vec3 UP(0.0, 1.0, 0.0);

double count_down(double& timer, double delta) {
    timer = std::max(timer - delta, 0.0);
    return timer;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Every 3D node below `node`, depth first.
void walk_3d(Node* node, std::vector<Node3D*>& out) {
    for (Node* child : node->get_children()) {
        if (Node3D* n = child->as_node_3d()) out.push_back(n);
        walk_3d(child, out);
    }
}

}  // namespace

ArcadeCar::ArcadeCar() : Node3D("Car") {}

ArcadeCar::~ArcadeCar() = default;

std::unique_ptr<ArcadeCar> ArcadeCar::instantiate_scene() {
    auto car = std::make_unique<ArcadeCar>();

    auto ball = std::make_unique<RigidBody3D>("Ball");
    ball->create_child<CollisionShape3D>("Shape")->set_shape(Shape3D::sphere(BALL_RADIUS));
    ball->set_mass(CarParams().ball_mass);
    ball->set_gravity_scale(BALL_GRAVITY_SCALE);
    ball->set_friction(BALL_FRICTION);
    ball->set_bounce(BALL_BOUNCE);
    ball->set_can_sleep(false);
    ball->set_linear_damp(0.0);
    ball->set_angular_damp(1.0);
    car->ball = car->add_child(std::move(ball));

    auto mesh = std::make_unique<Node3D>("CarMesh");
    mesh->set_position(SPHERE_OFFSET);
    car->body = mesh->create_child<Node3D>("Body");
    auto ray = std::make_unique<RayCast3D>("GroundRay");
    ray->set_position(Vec3(0.0, GROUND_RAY_START, 0.0));
    ray->set_target_position(Vec3(0.0, -(GROUND_RAY_START + GROUND_RAY_REACH), 0.0));
    car->ground_ray = mesh->add_child(std::move(ray));
    car->car_mesh = car->add_child(std::move(mesh));
    return car;
}

void ArcadeCar::register_scene() {
    SceneRegistry::register_scene(SCENE, [] { return std::unique_ptr<Node>(instantiate_scene()); });
}

void ArcadeCar::set_gravity_factor(double factor) {
    _gravity_factor = factor;
    if (ball && is_node_ready()) ball->set_gravity_scale(_base_gravity * _gravity_factor);
}

// --- Start-up

void ArcadeCar::_ready() {
    // A scene built by hand may lack nodes; find what is there by name.
    if (!ball) ball = get_node_as<RigidBody3D>("Ball");
    if (!car_mesh) car_mesh = get_node_as<Node3D>("CarMesh");
    if (!body) body = get_node_as<Node3D>("CarMesh/Body");
    if (!ground_ray) ground_ray = get_node_as<RayCast3D>("CarMesh/GroundRay");
    if (!ball || !car_mesh || !body || !ground_ray) {
        std::fprintf(stderr, "ArcadeCar: Fahrzeugszene unvollständig (Ball, CarMesh, Body, GroundRay)\n");
        set_process(false);
        set_physics_process(false);
        return;
    }

    ground_ray->add_exception(ball);
    _base_gravity = ball->get_gravity_scale();
    ball->set_gravity_scale(_base_gravity * _gravity_factor);
    add_to_group("cars");
    ball->set_contact_monitor(true);
    ball->set_max_contacts_reported(MAX_CONTACTS);
    ball->body_entered.connect(this, &ArcadeCar::_on_body_entered);
    _start_mesh_transform = car_mesh->get_global_transform();

    const VehicleRow& row = Vehicles::find(vehicle_id);
    if (row.id != vehicle_id) {
        std::fprintf(stderr, "ArcadeCar: unbekanntes Fahrzeug '%s', nehme '%s'\n", vehicle_id.c_str(), row.id.c_str());
        vehicle_id = row.id;
    }
    Vehicles::apply(row, *this);
    ball->set_mass(ball_mass);

    _car_length = row.length > 0.0 ? row.length : 4.0;
    _rng.set_seed(get_instance_id().value * 2654435761ull + 17);

    _build_model();
    _find_model_parts();
    _build_smoke();
    _top_speed = max_speed;
}

void ArcadeCar::_build_model() {
    // The kit model fitted to the catalogue length; the procedural model takes its place (or a
    // painted livery goes on it).
    const VehicleRow& row = Vehicles::find(vehicle_id);
    std::unique_ptr<Node3D> holder = Kit::spawn_fitted(row.model, row.length);
    ModelFixes::apply(holder.get(), vehicle_id);
    if (!VehicleDetails::apply(holder.get(), vehicle_id)) Livery::apply(holder.get(), vehicle_id);
    _wheel_meshes = WheelLook::apply(holder.get());
    _model_root = holder->get_child_count() > 0 ? cast<Node3D>(holder->get_child(0)) : nullptr;
    _antigrav = _model_root && _model_root->get_meta("antigrav").as_bool(false);
    if (_model_root && (_antigrav || vehicle_id == "kart")) _throttle_hook = dynamic_cast<ThrottleHook*>(_model_root);
    // Models face +Z; the car drives towards -Z.
    holder->rotate_y(PI);
    _holder = body->add_child(std::move(holder), 0);

    // Height of the model over the frame, for the tow drone.
    Aabb box;
    bool any = false;
    std::vector<Node3D*> nodes;
    walk_3d(_holder, nodes);
    const Transform3D to_holder = _holder->get_global_transform().affine_inverse();
    for (Node3D* n : nodes) {
        auto* mesh = cast<MeshInstance3D>(n);
        if (!mesh || !mesh->get_mesh()) continue;
        Aabb a = mesh->get_mesh()->get_aabb();
        const Transform3D t = to_holder * mesh->get_global_transform();
        for (int i = 0; i < 8; ++i) {
            Vec3 corner = a.position + Vec3((i & 1) ? a.size.x : 0.0, (i & 2) ? a.size.y : 0.0, (i & 4) ? a.size.z : 0.0);
            Vec3 p = t.xform(corner);
            box = any ? box.expand(p) : Aabb(p, Vec3(0.0));
            any = true;
        }
    }
    if (any) _visual_height = std::max(box.end().y, 0.1);
}

void ArcadeCar::_find_model_parts() {
    const VehicleRow& row = Vehicles::find(vehicle_id);
    wheel_fl = cast<Node3D>(_holder->find_child(row.wheels[0]));
    wheel_fr = cast<Node3D>(_holder->find_child(row.wheels[1]));
    std::vector<Node3D*> nodes;
    walk_3d(_holder, nodes);
    for (Node3D* n : nodes) {
        if (n->get_meta("vehicle_steer_fender").as_bool(false)) _steer_fenders.push_back(n);
        const std::string name = lower(n->get_name());
        if (name.rfind("wheel", 0) == 0 && (name.find("left") != std::string::npos || name.find("right") != std::string::npos)) {
            double radius = 0.35;
            if (n->has_meta("wheel_radius"))
                radius = std::max(n->get_meta("wheel_radius").as_real(0.35) * basis_get_scale(n->get_global_basis()).y, 0.05);
            _wheels.push_back(n);
            _wheel_radii.push_back(radius);
        }
    }
}

void ArcadeCar::_on_body_entered(Node* other) {
    if (!other || other->get_name() != "Ball" || _shove_cooldown > 0.0) return;
    auto* car = cast<ArcadeCar>(other->get_parent());
    if (!car || car == this || !car->ball) return;
    _contact_shove(car, car->puppet ? car->net_velocity : car->ball->get_linear_velocity());
}

// --- Configuration and queries

void ArcadeCar::apply_tuning(const std::vector<std::string>& parts) {
    tuning = parts;
    Vehicles::apply(Tuning::tuned(Vehicles::find(vehicle_id), parts), *this);
    if (ball) ball->set_mass(ball_mass);
}

double ArcadeCar::speed_kmh() const { return std::abs(forward_speed) * 3.6; }

void ArcadeCar::set_ai_input(double throttle, double steer, bool drift) {
    _throttle = throttle;
    _steer = steer;
    _drifting = drift;
}

double ArcadeCar::track_grip() const {
    double g = grip_factor;
    if (_packed_snow) g = std::max(g, PACKED_SNOW_GRIP);
    if (_has_trait("allrad") && g < 1.0) g += (1.0 - g) * ALLRAD_GRIP;
    return g;
}

void ArcadeCar::setup_wet_leaves(std::function<double(const Vec3&)> probe, std::shared_ptr<Mesh> mesh,
                                 std::vector<Color> colors) {
    _wet_leaf_probe = std::move(probe);
    _leaf_mesh = std::move(mesh);
    _leaf_colors = std::move(colors);
    _build_leaf_wake();
}

bool ArcadeCar::_mud_counts() const {
    return _mud && !_has_trait("allrad") && !_has_trait("ackergaul") && !_has_trait("duenenfloh");
}

bool ArcadeCar::_packed_sand_counts() const { return _packed_sand && !_has_trait("duenenfloh"); }

// --- Per-frame update

double ArcadeCar::now() {
    if (clock_seconds) return clock_seconds();
    return double(Clock::ms()) / 1000.0;
}

Vec3 ArcadeCar::_forward() const { return car_mesh ? -normalized(car_mesh->get_global_basis()[2]) : Vec3(0, 0, -1); }

Vec3 ArcadeCar::_right() const { return car_mesh ? normalized(car_mesh->get_global_basis()[0]) : Vec3(1, 0, 0); }

void ArcadeCar::_count_down_frame_timers(double delta) {
    count_down(_spin, delta);
    count_down(_blast_stun, delta);
    count_down(_grace, delta);
    count_down(_slow, delta);
    count_down(_shove, delta);
    count_down(_shove_cooldown, delta);
    count_down(_boost, delta);
    if (_ram_active && _boost > 0.0) _turbo_ram();
    count_down(_slip, delta);
    count_down(_spring, delta);
}

void ArcadeCar::_process(double delta) {
    _end_rolls();
    _run_warning(delta);
    if (is_benched()) {
        count_down(_grace, delta);
        _run_bench(delta);
        _throttle = 0.0;
        _steer = 0.0;
        return;
    }
    _run_ghost(delta);
    _count_down_frame_timers(delta);
    _update_exhaust();
    _run_powers(delta);
    _rev = 0.0;

    if (frozen || is_spinning() || is_exploding()) {
        if (frozen && _human()) _rev = std::max(Controls::instance().throttle(device), 0.0);
        _throttle = frozen && forward_speed > 1.0 ? -1.0 : 0.0;
        _steer = 0.0;
        _drifting = false;
        return;
    }
    if (net_driven) return;
    if (autopilot) {
        autopilot->drive(*this, delta);
        return;
    }
    _read_device();
}

void ArcadeCar::_read_device() {
    if (device.empty()) {
        _throttle = 0.0;
        _steer = 0.0;
        _drifting = false;
        return;
    }
    Controls& controls = Controls::instance();
    _throttle = controls.throttle(device);
    _steer = controls.steer(device);
    _drifting = controls.is_pressed(device, "drift");
    const bool reset = controls.is_pressed(device, "reset");
    if (reset && !_reset_held) request_respawn();
    _reset_held = reset;
    const bool fire = controls.is_pressed(device, "fire");
    if (fire && !_fire_held) use_item(controls.aims_back(device));
    _fire_held = fire;
    const bool next = controls.is_pressed(device, "switch");
    if (next && !_switch_held) next_item();
    _switch_held = next;
}

// --- Fixed physics step

void ArcadeCar::_physics_process(double delta) {
    if (puppet) return;
    if (_throttle_hook) {
        const bool idle = is_benched() || is_spinning() || is_exploding();
        _throttle_hook->set_throttle(idle ? 0.0 : std::max(_throttle, _rev));
    }
    if (is_benched()) {
        forward_speed = 0.0;
        _update_sound(true, delta);
        return;
    }
    // Input from outside (autopilot, network) that is not a number drives as no input.
    if (!std::isfinite(_throttle)) _throttle = 0.0;
    if (!std::isfinite(_steer)) _steer = 0.0;
    if (_reset_requested || ball->get_global_position().y < FALL_OUT_HEIGHT) {
        _reset();
        return;
    }

    // The frame follows the ball; its heading is its own.
    Transform3D frame = car_mesh->get_global_transform();
    frame.origin = ball->get_global_position() + SPHERE_OFFSET;
    car_mesh->set_global_transform(frame);
    const Vec3 forward = -normalized(frame.basis[2]);
    forward_speed = glm::dot(ball->get_linear_velocity(), forward);
    _crash_check(delta);

    count_down(_hop_time, delta);
    count_down(_turbo, delta);
    count_down(_pad, delta);
    count_down(crush_time, delta);
    count_down(_wheelie, delta);
    ground_ray->force_raycast_update();
    _on_ground = ground_ray->is_colliding();
    if (_on_ground) count_down(_hop_wait, delta);

    if (_drifting && !_drift_was) _hop();
    _drift_was = _drifting;
    _drift(delta);
    if (_on_ground && _hop_time <= 0.0) _jump_boosted = false;

    _wet_leaf_cover = 0.0;
    _packed_snow = false;
    if (_on_ground) _probe_ground(delta);

    _limit_rise();
    _landing(delta);
    _surface_effects(delta);
    _update_sound(_on_ground, delta);
    _animate_body(delta);
}

void ArcadeCar::_reset() {
    _reset_requested = false;
    if (respawn_requested.has_connections()) {
        respawn_requested.emit();
        return;
    }
    teleport(_start_mesh_transform);
}

void ArcadeCar::teleport(const Transform3D& ground_transform) {
    _end_drift(false);
    if (ball) {
        ball->set_global_transform(Transform3D(Basis(1.0), ground_transform.origin - SPHERE_OFFSET));
        ball->set_linear_velocity(Vec3(0.0));
        ball->set_angular_velocity(Vec3(0.0));
    }
    if (car_mesh) car_mesh->set_global_transform(ground_transform);
    forward_speed = 0.0;
    _prev_velocity = Vec3(0.0);
    _crash_cooldown = 0.5;
    _air_time = 0.0;
    _air_speed = -1.0;
    // Drawn at the new place at once, not slid there.
    PhysicsInterpolation::reset(this);
}

void ArcadeCar::_probe_ground(double delta) {
    CollisionObject3D* ground = ground_ray->get_collider();
    if (!ground) return;
    const Vec3 point = ground_ray->get_collision_point();
    off_road = ground->is_in_group("offroad");
    _mud = ground->is_in_group("mud");
    _sand = ground->is_in_group("sand");
    _packed_sand = ground->is_in_group("packed_sand");
    _packed_snow = ground->is_in_group("packed_snow");
    _shallow_water = ground->is_in_group("shallow_water");
    if (_shallow_water && ground->has_meta("water_coverage")) {
        Variant cover = ground->get_meta("water_coverage");
        _shallow_water = cover.is_callable() ? cover.call({Variant(point)}).as_bool(false) : true;
    }
    if (_wet_leaf_probe && !off_road) _wet_leaf_cover = clampd(_wet_leaf_probe(point), 0.0, 1.0);
    if (ground->is_in_group("lava") && !_reset_requested) {
        request_respawn();
        fell_out.emit();
        _rumble(0.8, 1.0, 0.6);
        if (ground->is_in_group("water")) _play("thud", 0.0);
        else _play("boom", -4.0);
    }

    Vec3 normal = ground_ray->get_collision_normal();
    if (!is_finite(normal) || length_squared(normal) < 1e-6) normal = UP;
    normal = normalized(normal);
    _drive(delta);
    _align_to_ground(normal, delta);
    if (_hop_time <= 0.0) _stick_to_ground(normal);
}

bool ArcadeCar::_slipstream() const {
    if (forward_speed < 15.0 || !is_inside_tree()) return false;
    const Vec3 here = ball->get_global_position();
    const Vec3 forward = -normalized(car_mesh->get_global_basis()[2]);
    for (Node* n : get_tree()->get_nodes_in_group("cars")) {
        auto* other = cast<ArcadeCar>(n);
        if (!other || other == this || !other->ball || !other->is_visible()) continue;
        if (other->get_world_3d() != get_world_3d()) continue;
        Vec3 to = other->ball->get_global_position() - here;
        double d = length(to);
        if (d <= 2.0 || d >= SLIPSTREAM_REACH) continue;
        if (glm::dot(to / d, forward) > SLIPSTREAM_CONE) return true;
    }
    return false;
}

double ArcadeCar::_step_top_speed() const {
    double top = max_speed;
    if (off_road && !_has_trait("ackergaul")) top = std::min(top, max_speed_offroad * offroad_factor);
    if (_mud_counts()) top *= std::min(MUD_SPEED * offroad_factor, 1.0);
    if (_packed_sand_counts()) top *= PACKED_SAND_SPEED;
    if (_packed_snow) top *= PACKED_SNOW_SPEED;
    if (_shallow_water) top *= SHALLOW_WATER_SPEED;
    if (_pad > 0.0) top *= PAD_SPEED;
    if (_wheelie > 0.0) top *= WHEELIE_SPEED;
    return top;
}

void ArcadeCar::_drive(double delta) {
    const double mass = ball->get_mass();
    Transform3D frame = car_mesh->get_global_transform();
    const Vec3 forward = -normalized(frame.basis[2]);
    const Vec3 right = normalized(frame.basis[0]);
    Vec3 velocity = ball->get_linear_velocity();

    // Top speed of this step.
    const bool drafting = _has_trait("windschatten") && _slipstream();
    double top = _step_top_speed();
    if (drafting) top *= SLIPSTREAM_SPEED;
    if (_slow > 0.0) top *= SLOW_FACTOR;
    if (_turbo > 0.0) top *= 1.0 + TRICK_BOOST * std::min(_turbo / TURBO_FADE, 1.0);
    if (_boost > 0.0) top *= lerp(1.0, BOOST_FACTOR, std::min(_boost / TURBO_FADE, 1.0));
    _top_speed = top;

    // Push along the nose.
    double push = 0.0;
    if (_throttle > 0.0 && forward_speed < top) {
        const double ratio = clampd(forward_speed / std::max(top, 1.0), 0.0, 1.0);
        push = acceleration * _throttle * lerp(launch, pull, ratio);
        const double left = clampd((TOP_EASE_OVER * top - forward_speed) / std::max(TOP_EASE_BAND * top, 1e-6), 0.0, 1.0);
        push *= left * left * (3.0 - 2.0 * left) * TOP_PUSH;
        if (drafting) push *= SLIPSTREAM_PUSH;
        if (_pad > 0.0) push *= PAD_PUSH;
        if (_wheelie > 0.0) push *= WHEELIE_PUSH;
    } else if (_throttle < 0.0) {
        if (forward_speed > 1.0) push = brake_force * _throttle;
        else if (forward_speed > -max_speed_reverse) push = 0.5 * acceleration * _throttle;
    }
    Vec3 force = forward * (push * mass);
    // Overspeed bleeds off at rate 2 per second.
    if (forward_speed > top) force -= forward * ((forward_speed - top) * 2.0 * mass);

    // Lateral grip: sideways speed decays at the grip rate.
    const double side = glm::dot(velocity, right);
    double g = _drift_dir != 0 ? lerp(drift_grip, grip, DRIFT_HOLD) : grip;
    const double speed_ratio = clampd(std::abs(forward_speed) / std::max(max_speed, 1e-6), 0.0, 1.0);
    g *= lerp(1.0 - (downforce - 1.0) * 0.5, downforce, speed_ratio);
    g *= track_grip();
    if (_mud_counts()) g *= MUD_GRIP;
    if (_packed_sand_counts()) g *= PACKED_SAND_GRIP;
    g *= lerp(1.0, WET_LEAF_GRIP, _wet_leaf_cover);
    if (_shove > 0.0) g *= SHOVE_GRIP;
    if (_slip > 0.0) g *= SLIP_GRIP;
    force -= right * (side * g * mass);
    ball->apply_central_force(force);

    // While drifting the velocity is carried round towards the nose.
    if (_drift_dir != 0) {
        Vec3 flat_v = flat(velocity);
        Vec3 nose = flat(forward);
        if (length(flat_v) > 1.0 && length(nose) > 0.1) {
            double limit = DRIFT_CARRY * track_grip() * delta;
            double angle = clampd(signed_angle_to(flat_v, nose, UP), -limit, limit);
            Vec3 turned = rotated(flat_v, UP, angle);
            velocity = Vec3(turned.x, velocity.y, turned.z);
            ball->set_linear_velocity(velocity);
        }
    }

    // Turning: only the frame turns.
    if (std::abs(forward_speed) >= 0.5) {
        const double factor = clampd(std::abs(forward_speed) / 8.0, 0.0, 1.0) * lerp(1.0, high_steer, speed_ratio);
        double input = _steer;
        if (_drift_dir != 0) {
            const double along = (clampd(_steer * _drift_dir, -1.0, 1.0) + 1.0) / 2.0;
            input = _drift_dir * lerp(DRIFT_STEER_WIDE, DRIFT_STEER_TIGHT, along) * drift_steering_bonus / 1.35;
        }
        const double sign = forward_speed > 0.0 ? 1.0 : -1.0;
        const double angle = deg_to_rad(steering) * input * factor * sign * delta;
        frame.basis = frame.basis * basis_from_axis_angle(UP, angle);
        car_mesh->set_global_transform(frame);
    }
}

void ArcadeCar::_align_to_ground(const Vec3& normal, double delta) {
    Transform3D frame = car_mesh->get_global_transform();
    const Vec3 back = normalized(frame.basis[2]);
    Vec3 right = glm::cross(normal, back);
    if (length_squared(right) < 1e-9) return;  // nose straight along the normal: keep as is
    right = normalized(right);
    const Vec3 new_back = normalized(glm::cross(right, normal));
    const Basis target = basis_orthonormalized(Basis(right, normal, new_back));
    const Quat from = quat_from_basis(frame.basis), to = quat_from_basis(target);
    frame.basis = basis_from_quat(glm::slerp(from, to, std::min(10.0 * delta, 1.0)));
    car_mesh->set_global_transform(frame);
}

void ArcadeCar::_stick_to_ground(const Vec3& normal) {
    Vec3 v = ball->get_linear_velocity();
    const double along = glm::dot(v, normal);
    if (along > 0.0 && along < HOP_LIMIT) v -= normal * along;
    const double speed_ratio = clampd(std::abs(forward_speed) / std::max(max_speed, 1e-6), 0.0, 1.0);
    ball->apply_central_force(-normal * (DOWNFORCE * speed_ratio * ball->get_mass()));
    // Creep stop: a car left alone near standstill stops instead of crawling on.
    if (std::abs(_throttle) < 0.05 && length(v) < 1.5) v *= 0.7;
    ball->set_linear_velocity(v);
}

void ArcadeCar::_limit_rise() {
    double limit = MAX_RISE;
    if (_spring > 0.0) {
        limit = SPRING_UP;
    } else if (_jump_boosted) {
        limit += JUMP_BOOST;
        if (_has_trait("riesenraeder")) limit += 2.5;
    }
    if (_gravity_factor < 1.0) {
        limit *= LOW_G_RISE;
        _low_gravity(!_on_ground);
    }
    Vec3 v = ball->get_linear_velocity();
    if (v.y > limit) {
        v.y = limit;
        ball->set_linear_velocity(v);
    }
}

void ArcadeCar::_low_gravity(bool airborne) {
    Vec3 v = ball->get_linear_velocity();
    const bool bump = airborne && _air_time < ROAD_PULL_TIME && v.y < ROAD_PULL_RISE && _spring <= 0.0;
    const bool road = !airborne || bump;
    ball->set_gravity_scale(_base_gravity * (road ? LOW_G_ROAD : _gravity_factor * LOW_G_AIR_GRAVITY));
    if (!airborne) {
        _air_speed = -1.0;
        return;
    }
    const double h = length(flat(v));
    if (_air_speed < 0.0 || h < 0.97 * _air_speed || h < 1.0) {
        _air_speed = h;
    } else if (h < _air_speed) {
        const double k = _air_speed / h;
        ball->set_linear_velocity(Vec3(v.x * k, v.y, v.z * k));
    }
}

