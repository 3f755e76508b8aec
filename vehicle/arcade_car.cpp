/*
 * Drives a car as a physics ball with a separate body frame on top: the ball carries speed and
 * forces, the frame holds the heading and is what steering turns. `_process` gathers input into
 * `_drive` once per rendered frame, from a device or an autopilot, or suppresses it while the car
 * has no control. `_physics_process` consumes that input in fixed steps: it moves the frame onto
 * the ball, casts the ground ray, and applies push, grip, turning and ground contact when the ray
 * hits. That order matters, because each stage reads what the one before has stored. Respawns are
 * only requested during a frame and carried out at the start of a later physics step.
 */
#include "vehicle/arcade_car.h"

#include "core/input/controls.h"
#include "engine/core/clock.h"
#include "core/audio/sfx.h"
#include "core/game/tuning.h"
#include "core/roster/vehicles.h"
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

namespace {

const Vec3 UP(0.0, 1.0, 0.0);

}  // namespace

ArcadeCar::ArcadeCar() : Node3D("Car") {}

ArcadeCar::~ArcadeCar() = default;

// Builds the node tree in code. The names must match those `_ready` looks up, and
// `_on_body_entered` recognises another car by the name "Ball". `add_child` takes ownership; the
// car's members are plain pointers to nodes the tree owns.
std::unique_ptr<ArcadeCar> ArcadeCar::instantiate_scene() {
    auto car = std::make_unique<ArcadeCar>();

    auto ball = std::make_unique<RigidBody3D>("Ball");
    ball->create_child<CollisionShape3D>("Shape")->set_shape(Shape3D::sphere(BALL_RADIUS));
    ball->set_mass(CarParams().ball_mass);
    ball->set_gravity_scale(BALL_GRAVITY_SCALE);
    ball->set_friction(BALL_FRICTION);
    ball->set_bounce(BALL_BOUNCE);
    // The ball must answer to forces and velocity changes at any moment, also after a long
    // standstill.
    ball->set_can_sleep(false);
    // Slowing down is left to `_drive_step` and `_stick_to_ground`; damping here would act on top
    // of the speeds they compute.
    ball->set_linear_damp(0.0);
    ball->set_angular_damp(1.0);
    car->ball = car->add_child(std::move(ball));

    auto mesh = std::make_unique<Node3D>("CarMesh");
    mesh->set_position(SPHERE_OFFSET);
    car->body = mesh->create_child<Node3D>("Body");
    auto ray = std::make_unique<RayCast3D>("GroundRay");
    ray->set_position(Vec3(0.0, GROUND_RAY_START, 0.0));
    // The target is relative to the ray's own raised position, so the ray ends GROUND_RAY_REACH
    // below the frame's origin.
    ray->set_target_position(Vec3(0.0, -(GROUND_RAY_START + GROUND_RAY_REACH), 0.0));
    car->ground_ray = mesh->add_child(std::move(ray));
    car->car_mesh = car->add_child(std::move(mesh));
    return car;
}

void ArcadeCar::register_scene() {
    SceneRegistry::register_scene(SCENE, [] { return std::unique_ptr<Node>(instantiate_scene()); });
}

void ArcadeCar::set_gravity_factor(double factor) {
    _drive.gravity_factor = factor;
    // Before `_ready` the base gravity has not been read from the ball yet, so the factor is only
    // stored and `_ready` applies it.
    if (ball && is_node_ready()) ball->set_gravity_scale(_drive.base_gravity * _drive.gravity_factor);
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

    // The ray passes through the car's own ball and would otherwise report that as the ground.
    ground_ray->add_exception(ball);
    // The step moves the frame onto the ball before it looks down, so a cast made earlier in
    // the physics pass would only be thrown away.
    ground_ray->set_cast_on_demand(true);
    // Read before scaling, so the base stays free of the factor and later changes do not multiply
    // up.
    _drive.base_gravity = ball->get_gravity_scale();
    ball->set_gravity_scale(_drive.base_gravity * _drive.gravity_factor);
    add_to_group("cars");
    ball->set_contact_monitor(true);
    ball->set_max_contacts_reported(MAX_CONTACTS);
    ball->body_entered.connect(this, &ArcadeCar::_on_body_entered);
    // The place `_reset` returns to when nobody listens to `respawn_requested`.
    _respawn.start_mesh_transform = car_mesh->get_global_transform();

    const VehicleRow& row = Vehicles::find(vehicle_id);
    if (row.id != vehicle_id) {
        std::fprintf(stderr, "ArcadeCar: unbekanntes Fahrzeug '%s', nehme '%s'\n", vehicle_id.c_str(), row.id.c_str());
        // The id is corrected too, because `_build_model` and `apply_tuning` look the row up again
        // by it.
        vehicle_id = row.id;
    }
    Vehicles::apply(row, *this);
    // The row only reaches the car's own fields; the ball's mass has to be passed on separately.
    ball->set_mass(ball_mass);

    _looks.car_length = row.length > 0.0 ? row.length : 4.0;
    // Its chances (item waits, throwing sides, flicker) come from the scene's generator, so a
    // seeded race repeats them.
    _rng.set_seed(SceneTree::rng_of(this).randi());

    // The wheels are searched for inside the model, so it has to be built first.
    _build_model();
    wheel_fl = cast<Node3D>(_looks.holder->find_child(row.wheels[0]));
    wheel_fr = cast<Node3D>(_looks.holder->find_child(row.wheels[1]));
    _looks.find_wheels();
    _looks.build_smoke(car_mesh, vehicle_id == "motorrad");
    // A starting value until the first `_drive_step` works out the real one.
    _drive.top_speed = max_speed;
}

void ArcadeCar::_build_model() {
    // The kit model fitted to the catalogue length; the procedural model takes its place (or a
    // painted livery goes on it).
    const VehicleRow& row = Vehicles::find(vehicle_id);
    std::unique_ptr<Node3D> holder = Kit::spawn_fitted(row.model, row.length);
    ModelFixes::apply(holder.get(), vehicle_id);
    // A livery is painted only when no detailed model was put in place.
    if (!VehicleDetails::apply(holder.get(), vehicle_id)) Livery::apply(holder.get(), vehicle_id);
    _looks.wheel_meshes = WheelLook::apply(holder.get());
    // Looked up after the details have been applied, since they may have replaced the kit model.
    _looks.model_root = holder->get_child_count() > 0 ? cast<Node3D>(holder->get_child(0)) : nullptr;
    _looks.antigrav = _looks.model_root && _looks.model_root->get_meta("antigrav").as_bool(false);
    if (_looks.model_root && (_looks.antigrav || vehicle_id == "kart")) _looks.throttle_hook = dynamic_cast<ThrottleHook*>(_looks.model_root);
    // Models face +Z; the car drives towards -Z.
    holder->rotate_y(PI);
    // Inserted as the first child; the body owns the holder from here and the car keeps a plain
    // pointer.
    _looks.holder = body->add_child(std::move(holder), 0);

    // Height of the model over the frame, for the tow drone.
    Aabb box;
    bool any = false;
    std::vector<Node3D*> nodes;
    CarLooks::walk_3d(_looks.holder, nodes);
    // Measuring in the holder's space cancels out where the car stands and how it is turned.
    const Transform3D to_holder = _looks.holder->get_global_transform().affine_inverse();
    for (Node3D* n : nodes) {
        auto* mesh = cast<MeshInstance3D>(n);
        if (!mesh || !mesh->get_mesh()) continue;
        Aabb a = mesh->get_mesh()->get_aabb();
        const Transform3D t = to_holder * mesh->get_global_transform();
        // The three bits of `i` choose the near or far side on each axis: 5 is far in X and Z,
        // near in Y. All eight corners are needed because a rotated mesh can have any of them on
        // top.
        for (int i = 0; i < 8; ++i) {
            Vec3 corner = a.position + Vec3((i & 1) ? a.size.x : 0.0, (i & 2) ? a.size.y : 0.0, (i & 4) ? a.size.z : 0.0);
            Vec3 p = t.xform(corner);
            // The first point starts an empty box; expanding a default one would pull the origin
            // in even if no mesh reaches it.
            box = any ? box.expand(p) : Aabb(p, Vec3(0.0));
            any = true;
        }
    }
    // A model without meshes keeps the height set before.
    if (any) _respawn.visual_height = std::max(box.end().y, 0.1);
}

void ArcadeCar::_on_body_entered(Node* other) {
    // The cooldown keeps one long scrape from shoving again at every new contact.
    if (!other || other->get_name() != "Ball" || _status.shove_cooldown > 0.0) return;
    auto* car = cast<ArcadeCar>(other->get_parent());
    if (!car || car == this || !car->ball) return;
    // A puppet is not driven by the physics step here, so its speed is taken from the network
    // value instead of its ball.
    _contact_shove(car, car->puppet ? car->net_velocity : car->ball->get_linear_velocity());
}

// --- Configuration and queries

void ArcadeCar::apply_tuning(const std::vector<std::string>& parts) {
    tuning = parts;
    // Starts from the catalogue row each time, so new parts replace the earlier ones instead of
    // adding to them.
    Vehicles::apply(Tuning::tuned(Vehicles::find(vehicle_id), parts), *this);
    if (ball) ball->set_mass(ball_mass);
}

double ArcadeCar::speed_kmh() const { return std::abs(forward_speed) * 3.6; }

void ArcadeCar::set_ai_input(double throttle, double steer, bool drift) {
    // The values hold until something overwrites them, so several physics steps may run on one
    // call.
    _drive.throttle = throttle;
    _drive.steer = steer;
    _drive.drift_held = drift;
}

double ArcadeCar::track_grip() const { return _drive.track_grip(*this, grip_factor); }

void ArcadeCar::setup_wet_leaves(std::function<double(const Vec3&)> probe, std::shared_ptr<Mesh> mesh,
                                 std::shared_ptr<Gradient> colors) {
    _drive.wet_leaf_probe = std::move(probe);
    _looks.leaf_mesh = std::move(mesh);
    _looks.leaf_colors = std::move(colors);
    _looks.build_leaf_wake(car_mesh);
}

// --- Per-frame update

double ArcadeCar::now() const {
    if (clock_seconds) return clock_seconds();
    // The tree's physics time, not the wall clock: a race run faster than real time (headless)
    // or slowed down by a busy machine plays the same, and item waits stand still while paused.
    if (const SceneTree* tree = get_tree()) return double(tree->get_physics_frames()) * SceneTree::PHYSICS_STEP;
    return double(Clock::ms()) / 1000.0;
}

Vec3 ArcadeCar::_forward() const { return car_mesh ? -normalized(car_mesh->get_global_basis()[2]) : Vec3(0, 0, -1); }

Vec3 ArcadeCar::_right() const { return car_mesh ? normalized(car_mesh->get_global_basis()[0]) : Vec3(1, 0, 0); }

// The checks run from strongest to weakest: a benched car, then one without control, then
// autopilot or network, then the device. Each early way out lets button presses go by, so a tap
// made meanwhile is not carried out later.
void ArcadeCar::_process(double delta) {
    _end_rolls();
    _run_warning(delta);
    if (is_benched()) {
        // Counted here as well because the return below skips `count_down_frame`.
        count_down(_status.grace, delta);
        _run_bench(delta);
        _drive.throttle = 0.0;
        _drive.steer = 0.0;
        _skip_presses();
        return;
    }
    _run_ghost(delta);
    _status.count_down_frame(delta);
    count_down(_drift.boost, delta);
    if (_drift.ram_active && _drift.boost > 0.0) _turbo_ram();
    _looks.show_exhaust(_drift.boost > 0.0, _rng);
    _run_powers(delta);
    // Cleared each frame and set only for a frozen human driver, so the engine can rev at the
    // start line without the car receiving throttle.
    _drive.rev = 0.0;

    if (frozen || is_spinning() || is_exploding()) {
        if (frozen && _human()) _drive.rev = std::max(Controls::instance().throttle(device), 0.0);
        // A frozen car that still rolls brakes; from 1 m/s down the throttle is zero, so braking
        // does not turn into reversing.
        _drive.throttle = frozen && forward_speed > 1.0 ? -1.0 : 0.0;
        _drive.steer = 0.0;
        _drive.drift_held = false;
        _skip_presses();
        return;
    }
    // Network input is left as it was set. An autopilot, when present, runs in either case.
    if (net_driven || autopilot) {
        _skip_presses();
        if (autopilot) autopilot->drive(*this, delta);
        return;
    }
    _read_device();
}

void ArcadeCar::_read_device() {
    if (device.empty()) {
        _drive.throttle = 0.0;
        _drive.steer = 0.0;
        _drive.drift_held = false;
        return;
    }
    Controls& controls = Controls::instance();
    _drive.throttle = controls.throttle(device);
    _drive.steer = controls.steer(device);
    _drive.drift_held = controls.is_pressed(device, "drift");
    // The first reading only takes over the current counts, so presses from before this car was
    // driven are not replayed.
    if (!_drive.presses_seen) _skip_presses();
    // A press: held now and not at the last reading, or press events since then (taps that
    // began and ended between two frames); each press event counts once.
    auto presses = [&](const char* action, bool& held, uint32_t& seen) {
        const bool now = controls.is_pressed(device, action);
        const uint32_t count = controls.press_count(device, action);
        // A count of 7 after 5 was seen gives two presses. The unsigned difference stays right
        // even when the counter wraps.
        uint32_t n = count - seen;
        if (now && !held && n == 0) n = 1;
        held = now;
        seen = count;
        return n;
    };
    // Several taps still make one request, while fire and switch act once per tap.
    if (presses("reset", _drive.reset_held, _drive.reset_presses) > 0) request_respawn();
    for (uint32_t n = presses("fire", _drive.fire_held, _drive.fire_presses); n > 0; --n)
        use_item(controls.aims_back(device));
    for (uint32_t n = presses("switch", _drive.switch_held, _drive.switch_presses); n > 0; --n) next_item();
}

// Frames that do not read the device let its presses go by: a tap while frozen or spinning does
// nothing afterwards (an action still held then counts on the first free frame, as before).
void ArcadeCar::_skip_presses() {
    if (device.empty()) return;
    Controls& controls = Controls::instance();
    _drive.reset_presses = controls.press_count(device, "reset");
    _drive.fire_presses = controls.press_count(device, "fire");
    _drive.switch_presses = controls.press_count(device, "switch");
    _drive.presses_seen = true;
}

// --- Fixed physics step

void ArcadeCar::_physics_process(double delta) {
    // The ground ray is cast here, once a step, also for a puppet or a benched car: others
    // (the race's safe spots) read it.
    if (puppet) {
        ground_ray->force_raycast_update();
        return;
    }
    if (_looks.throttle_hook) {
        const bool idle = is_benched() || is_spinning() || is_exploding();
        _looks.throttle_hook->set_throttle(idle ? 0.0 : std::max(_drive.throttle, _drive.rev));
    }
    if (is_benched()) {
        forward_speed = 0.0;
        ground_ray->force_raycast_update();
        _update_sound(true, delta);
        return;
    }
    // Input from outside (autopilot, network) that is not a number drives as no input.
    if (!std::isfinite(_drive.throttle)) _drive.throttle = 0.0;
    if (!std::isfinite(_drive.steer)) _drive.steer = 0.0;
    // The rest of the step is skipped, since speed and ground contact of the old place mean
    // nothing at the new one.
    if (_respawn.reset_requested || ball->get_global_position().y < FALL_OUT_HEIGHT) {
        _reset();
        return;
    }

    // The frame follows the ball; its heading is its own.
    Transform3D frame = car_mesh->get_global_transform();
    // Only the origin is copied; taking the ball's rotation too would make the body roll with it.
    frame.origin = ball->get_global_position() + SPHERE_OFFSET;
    car_mesh->set_global_transform(frame);
    const Vec3 forward = -normalized(frame.basis[2]);
    // Signed speed along the nose: negative in reverse, and close to zero while sliding purely
    // sideways.
    forward_speed = glm::dot(ball->get_linear_velocity(), forward);
    _crash_check(delta);

    count_down(_drift.hop_time, delta);
    count_down(_drift.turbo, delta);
    count_down(_drift.pad, delta);
    count_down(_status.crush_time, delta);
    count_down(_status.wheelie, delta);
    ground_ray->force_raycast_update();
    _drive.on_ground = ground_ray->is_colliding();
    // The wait for the next hop runs on the ground only, so time in the air does not shorten it.
    if (_drive.on_ground) count_down(_drift.hop_wait, delta);

    // Hopping needs a fresh press; `was_held` is updated afterwards so that holding the button
    // does not hop again.
    if (_drive.drift_held && !_drift.was_held) _hop();
    _drift.was_held = _drive.drift_held;
    _drift_step(delta);
    // The ray can still reach the ground just after take-off, so the mark is kept until the hop
    // time has run out as well.
    if (_drive.on_ground && _drift.hop_time <= 0.0) _drift.jump_boosted = false;

    // These two are cleared at every step and are gone in the air. The other surface flags keep
    // the value of the last ground touched.
    _drive.wet_leaf_cover = 0.0;
    _drive.packed_snow = false;
    if (_drive.on_ground) _probe_ground(delta);

    // Runs after the ground forces and the hop, so it caps the upward speed they leave behind.
    _limit_rise();
    _landing(delta);
    _surface_effects(delta);
    _update_sound(_drive.on_ground, delta);
    _animate_body(delta);
}

void ArcadeCar::_reset() {
    // Cleared before the signal, so a request made by a listener is not lost.
    _respawn.reset_requested = false;
    if (respawn_requested.has_connections()) {
        respawn_requested.emit();
        return;
    }
    teleport(_respawn.start_mesh_transform);
}

void ArcadeCar::teleport(const Transform3D& ground_transform) {
    _end_drift(false);
    if (ball) {
        // Subtracts the offset that the physics step adds, so the next step puts the frame exactly
        // where it is set here.
        ball->set_global_transform(Transform3D(Basis(1.0), ground_transform.origin - SPHERE_OFFSET));
        ball->set_linear_velocity(Vec3(0.0));
        ball->set_angular_velocity(Vec3(0.0));
    }
    if (car_mesh) car_mesh->set_global_transform(ground_transform);
    forward_speed = 0.0;
    // Forgetting the old speed, together with the short cooldown, keeps the sudden stop from being
    // taken for a crash.
    _sound.prev_velocity = Vec3(0.0);
    _sound.crash_cooldown = 0.5;
    _drive.air_time = 0.0;
    // Negative means no speed is stored; `_low_gravity` takes a new one on the next flight.
    _drive.air_speed = -1.0;
    // Drawn at the new place at once, not slid there.
    PhysicsInterpolation::reset(this);
}

void ArcadeCar::_probe_ground(double delta) {
    CollisionObject3D* ground = ground_ray->get_collider();
    if (!ground) return;
    const Vec3 point = ground_ray->get_collision_point();
    // The surface flags are set before `_drive_step`, which gets top speed, push and grip from
    // `_drive`.
    _drive.off_road = ground->is_in_group("offroad");
    _drive.mud = ground->is_in_group("mud");
    _drive.sand = ground->is_in_group("sand");
    _drive.packed_sand = ground->is_in_group("packed_sand");
    _drive.packed_snow = ground->is_in_group("packed_snow");
    _drive.shallow_water = ground->is_in_group("shallow_water");
    // Such ground is only partly under water, and its callable tells whether this point is.
    // Without one the whole body counts as shallow water.
    if (_drive.shallow_water && ground->has_meta("water_coverage")) {
        const Variant cover = ground->get_meta("water_coverage");
        // One argument list for every probe: the test runs each tick and must not allocate.
        static VariantArray cover_args(1);
        // The array is shared by all cars, so the point is written right before the call.
        cover_args[0] = Variant(point);
        _drive.shallow_water = cover.is_callable() ? cover.call(cover_args).as_bool(false) : true;
    }
    if (_drive.wet_leaf_probe && !_drive.off_road) _drive.wet_leaf_cover = clampd(_drive.wet_leaf_probe(point), 0.0, 1.0);
    // While a reset is pending the check fails, so signal, rumble and sound come once per fall
    // rather than at each step.
    if (ground->is_in_group("lava") && !_respawn.reset_requested) {
        request_respawn();
        fell_out.emit();
        _rumble(0.8, 1.0, 0.6);
        if (ground->is_in_group("water")) _play("thud", 0.0);
        else _play("boom", -4.0);
    }

    Vec3 normal = ground_ray->get_collision_normal();
    // A ray result without a usable direction is replaced by straight up, since normalising it
    // would spread invalid numbers into the frame.
    if (!is_finite(normal) || length_squared(normal) < 1e-6) normal = UP;
    normal = normalized(normal);
    // Turning comes first and the tilt to the ground after it, so the new heading is fitted to the
    // slope within the same step.
    _drive_step(delta);
    _align_to_ground(normal, delta);
    // Left out during a hop, because it would cancel the small upward speed the hop starts with.
    if (_drift.hop_time <= 0.0) _stick_to_ground(normal);
}

// Tells whether another visible car of the same world is close in front. Below 15 m/s (54 km/h)
// there is no draft, and cars within 2 m are ignored.
bool ArcadeCar::_slipstream() const {
    if (forward_speed < 15.0 || !is_inside_tree()) return false;
    const Vec3 here = ball->get_global_position();
    const Vec3 forward = -normalized(car_mesh->get_global_basis()[2]);
    for (Node* n : get_tree()->group_view("cars")) {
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

void ArcadeCar::_drive_step(double delta) {
    const double mass = ball->get_mass();
    Transform3D frame = car_mesh->get_global_transform();
    const Vec3 forward = -normalized(frame.basis[2]);
    const Vec3 right = normalized(frame.basis[0]);
    Vec3 velocity = ball->get_linear_velocity();

    // Top speed of this step.
    const bool drafting = _has_trait("windschatten") && _slipstream();
    // The factors multiply, so slowing and boosting effects can act together, whatever their
    // order.
    double top = _drive.ground_top_speed(*this, _drift.pad, _status.wheelie);
    if (drafting) top *= SLIPSTREAM_SPEED;
    if (_status.slow > 0.0) top *= SLOW_FACTOR;
    // The bonus fades with the time left: at half of TURBO_FADE, half of TRICK_BOOST remains. The
    // larger boost below fades the same way, so the top speed does not drop in one jump.
    if (_drift.turbo > 0.0) top *= 1.0 + TRICK_BOOST * std::min(_drift.turbo / TURBO_FADE, 1.0);
    if (_drift.boost > 0.0) top *= lerp(1.0, BOOST_FACTOR, std::min(_drift.boost / TURBO_FADE, 1.0));
    _drive.top_speed = top;

    // Push along the nose; overspeed bleeds off at rate 2 per second.
    const double push = _drive.push(*this, forward_speed, top, drafting, _drift.pad, _status.wheelie);
    // Multiplying by mass makes `push` an acceleration, so a heavier car does not pull away more
    // slowly.
    Vec3 force = forward * (push * mass);
    if (forward_speed > top) force -= forward * ((forward_speed - top) * 2.0 * mass);

    // Lateral grip: sideways speed decays at the grip rate.
    const double side = glm::dot(velocity, right);
    const double g = _drive.side_grip(*this, forward_speed, grip_factor, _drift.dir != 0, _status.shove, _status.slip);
    const double speed_ratio = clampd(std::abs(forward_speed) / std::max(max_speed, 1e-6), 0.0, 1.0);
    // Sliding sideways at 4 m/s with g 5 gives 20 m/s² against the slide, whatever the mass.
    force -= right * (side * g * mass);
    ball->apply_central_force(force);

    // While drifting the velocity is carried round towards the nose.
    if (_drift.dir != 0) {
        Vec3 flat_v = flat(velocity);
        Vec3 nose = flat(forward);
        // Below these lengths the angle between travel and nose has no reliable direction.
        if (length(flat_v) > 1.0 && length(nose) > 0.1) {
            double limit = DRIFT_CARRY * track_grip() * delta;
            // Turns the travel towards the nose by a limited angle per step. The flat speed keeps
            // its size and the vertical part is untouched, so drifting itself costs no speed here.
            double angle = clampd(signed_angle_to(flat_v, nose, UP), -limit, limit);
            Vec3 turned = rotated(flat_v, UP, angle);
            velocity = Vec3(turned.x, velocity.y, turned.z);
            ball->set_linear_velocity(velocity);
        }
    }

    // Turning: only the frame turns.
    if (std::abs(forward_speed) >= 0.5) {
        // Steering fades in with speed, half of it at 4 m/s, so a car does not turn on the spot.
        // Towards `max_speed` it shifts to `high_steer`.
        const double factor = clampd(std::abs(forward_speed) / 8.0, 0.0, 1.0) * lerp(1.0, high_steer, speed_ratio);
        double input = _drive.steer;
        if (_drift.dir != 0) {
            // Maps the stick onto a turn towards the drift's side: with dir -1, steer -1 gives 1
            // (tight) and steer 1 gives 0 (wide). `AiDriver::_drift_rule` inverts this mapping, so
            // the two must change together.
            const double along = (clampd(_drive.steer * _drift.dir, -1.0, 1.0) + 1.0) / 2.0;
            input = _drift.dir * lerp(DRIFT_STEER_WIDE, DRIFT_STEER_TIGHT, along) * drift_steering_bonus / 1.35;
        }
        // In reverse the turn is mirrored, as with a real car's front wheels.
        const double sign = forward_speed > 0.0 ? 1.0 : -1.0;
        const double angle = deg_to_rad(steering) * input * factor * sign * delta;
        // Multiplying on the right turns about the frame's own up axis, so on a slope the nose
        // stays in the plane of the road.
        frame.basis = frame.basis * basis_from_axis_angle(UP, angle);
        car_mesh->set_global_transform(frame);
    }
}

// Tilts the frame to the ground while keeping its heading. On level ground with back (0, 0, 1),
// the cross product gives right (1, 0, 0), and crossing that with the normal gives back again.
void ArcadeCar::_align_to_ground(const Vec3& normal, double delta) {
    Transform3D frame = car_mesh->get_global_transform();
    const Vec3 back = normalized(frame.basis[2]);
    Vec3 right = glm::cross(normal, back);
    if (length_squared(right) < 1e-9) return;  // nose straight along the normal: keep as is
    right = normalized(right);
    const Vec3 new_back = normalized(glm::cross(right, normal));
    const Basis target = basis_orthonormalized(Basis(right, normal, new_back));
    const Quat from = quat_from_basis(frame.basis), to = quat_from_basis(target);
    // Covers a share of the remaining tilt per step, a sixth at 60 steps per second, which smooths
    // edges between surfaces. The cap at 1 prevents overshooting on long steps.
    frame.basis = basis_from_quat(glm::slerp(from, to, std::min(10.0 * delta, 1.0)));
    car_mesh->set_global_transform(frame);
}

void ArcadeCar::_stick_to_ground(const Vec3& normal) {
    Vec3 v = ball->get_linear_velocity();
    const double along = glm::dot(v, normal);
    // Small speeds away from the ground, as from bumps, are removed; from HOP_LIMIT up it counts
    // as a real jump and passes.
    if (along > 0.0 && along < HOP_LIMIT) v -= normal * along;
    const double speed_ratio = clampd(std::abs(forward_speed) / std::max(max_speed, 1e-6), 0.0, 1.0);
    ball->apply_central_force(-normal * (DOWNFORCE * speed_ratio * ball->get_mass()));
    // Creep stop: a car left alone near standstill stops instead of crawling on.
    if (std::abs(_drive.throttle) < 0.05 && length(v) < 1.5) v *= 0.7;
    ball->set_linear_velocity(v);
}

void ArcadeCar::_limit_rise() {
    const double limit = _drive.rise_limit(_status.spring, _drift.jump_boosted, vehicle_trait);
    // Called before the velocity is read, because it may change it.
    if (_drive.gravity_factor < 1.0) _low_gravity(!_drive.on_ground);
    Vec3 v = ball->get_linear_velocity();
    if (v.y > limit) {
        v.y = limit;
        ball->set_linear_velocity(v);
    }
}

void ArcadeCar::_low_gravity(bool airborne) {
    Vec3 v = ball->get_linear_velocity();
    // A car that has just left the ground, rises slowly and was not sprung is treated as still on
    // the road, so small bumps do not send it floating.
    const bool bump = airborne && _drive.air_time < ROAD_PULL_TIME && v.y < ROAD_PULL_RISE && _status.spring <= 0.0;
    const bool road = !airborne || bump;
    ball->set_gravity_scale(_drive.base_gravity * (road ? LOW_G_ROAD : _drive.gravity_factor * LOW_G_AIR_GRAVITY));
    if (!airborne) {
        _drive.air_speed = -1.0;
        return;
    }
    const double h = length(flat(v));
    // Takes a new reference speed at take-off, after a loss of more than 3 percent such as a
    // collision, or when nearly still. With 20 m/s stored, 19 becomes the new reference.
    if (_drive.air_speed < 0.0 || h < 0.97 * _drive.air_speed || h < 1.0) {
        _drive.air_speed = h;
    } else if (h < _drive.air_speed) {
        // Smaller losses are made good: 19.8 m/s is scaled back to 20, so a long flight keeps its
        // pace. The vertical speed is left alone.
        const double k = _drive.air_speed / h;
        ball->set_linear_velocity(Vec3(v.x * k, v.y, v.z * k));
    }
}

