/*
 * Flies a rocket from launch, which sets pose, velocity and look, through _physics_process, which
 * steers and sweeps each tick, to _explode or _fizzle. _aim picks the point to steer for; the tick
 * then sends a ray along its step to find solid bodies and, if that is clear, checks how near the
 * step passed to cars. Both endings set _done, which makes later ticks and endings do nothing, so
 * the blast is announced once. The node must be in the tree before launch, which writes its global
 * transform.
 */
#include "items/rocket.h"

#include "core/audio/sfx.h"
#include "items/car_handles.h"
#include "engine/physics/collision_object_3d.h"
#include "engine/physics/world_physics.h"
#include "engine/render/cpu_particles_3d.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/special_fx.h"
#include "toolkit/vehicle_geometry.h"
#include "track/race_track.h"
#include "vehicle/arcade_car.h"
#include "vehicle/explosion.h"

#include <algorithm>

namespace {

// Distance from a point to the segment a-b.
double segment_distance(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 ab = b - a;
    const double len2 = glm::dot(ab, ab);
    const double t = len2 > 1e-12 ? clampd(glm::dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    return glm::length(p - (a + ab * t));
}

Basis facing(const Vec3& v) {
    const Vec3 f = normalized(v);
    // A nearly vertical direction would be almost parallel to the usual up vector and give no
    // usable basis, so X takes over.
    const Vec3 up = std::abs(f.y) > 0.99 ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    return basis_looking_at(f, up);
}

}  // namespace

void Rocket::launch(ArcadeCar* from, const std::vector<ArcadeCar*>& all_cars, RaceTrack* race_track,
                    double race_direction) {
    shooter = from;
    cars = CarHandles::of(all_cars);
    track = race_track;
    direction = race_direction;
    _launched = true;
    // Without a shooter or its model there is no direction to fly in; the rocket is marked done,
    // so no tick moves it before it is freed.
    if (!from || !from->car_mesh) {
        queue_free();
        _done = true;
        return;
    }
    const Transform3D model = from->car_mesh->get_global_transform();
    Vec3 forward = flat(-model.basis[2]);
    forward = glm::length(forward) > 1e-6 ? normalized(forward) : Vec3(0, 0, -1);
    velocity = forward * SPEED;
    set_global_transform(Transform3D(facing(forward), model.origin + forward * 3.0 + Vec3(0, 1, 0)));
    _build_visuals();
}

void Rocket::_build_visuals() {
    if (get_node_or_null("Huelle")) return;
    auto* hull = create_child<Node3D>("Huelle");
    auto cream = VehicleGeometry::material(Color::html("#f0e2c4"), 0.4);
    auto coral = VehicleGeometry::material(Color::html("#cf7468"), 0.4);
    auto steel = VehicleGeometry::material(Color::html("#738797"), 0.38);
    auto blue = VehicleGeometry::material(Color::html("#a2d9e1"), 0.24);
    FleetParts::cylinder(hull, Vec3(0, 0, -0.5), Vec3(0, 0, 0.48), 0.19, cream);
    FleetParts::ellipsoid(hull, Vec3(0, 0, -0.56), Vec3(0.19, 0.19, 0.37), coral);
    FleetParts::cylinder(hull, Vec3(0, 0, 0.38), Vec3(0, 0, 0.6), 0.16, steel);
    for (int i = 0; i < 4; ++i) {
        const double a = i * PI / 2.0;
        MeshInstance3D* fin = VehicleGeometry::solid(hull, Vec3(0.0), Vec3(0.055, 0.33, 0.4), coral, 0.025);
        fin->set_rotation(Vec3(0, 0, -a));
        fin->set_position(Vec3(0.22 * std::sin(a), 0.22 * std::cos(a), 0.31));
    }
    FleetParts::ellipsoid(hull, Vec3(0, 0.18, -0.12), Vec3(0.1, 0.035, 0.12), steel);
    FleetParts::ellipsoid(hull, Vec3(0, 0.208, -0.12), Vec3(0.068, 0.015, 0.084), blue);
    VehicleGeometry::merge_solids(hull);

    // Exhaust flame, moving with the rocket.
    auto flame = SpecialFx::particles("muzzle_02", 0.3, Color(1.0f, 0.84f, 0.5f, 0.8f), Color(1.0f, 0.52f, 0.27f, 0.0f),
                                      10, 0.14, true);
    flame->set_name("Flamme");
    flame->set_use_local_coordinates(true);
    flame->set_direction(Vec3(0, 0, 1));
    flame->set_spread(4.0);
    flame->set_initial_velocity_min(2.5);
    flame->set_initial_velocity_max(4.0);
    flame->set_gravity(Vec3(0.0));
    add_child(std::move(flame))->set_position(Vec3(0, 0, 0.62));

    // Smoke trail, left behind in the world.
    auto smoke = SpecialFx::particles("smoke_04", 0.4, Color(0.88f, 0.85f, 0.78f, 0.45f),
                                      Color(0.88f, 0.85f, 0.78f, 0.0f), 16, 0.45, false);
    smoke->set_name("Rauchspur");
    smoke->set_direction(Vec3(0, 1, 0));
    smoke->set_spread(180.0);
    smoke->set_initial_velocity_min(0.0);
    smoke->set_initial_velocity_max(0.5);
    smoke->set_gravity(Vec3(0, 0.4, 0));
    _trail = add_child(std::move(smoke));
    _trail->set_position(Vec3(0, 0, 0.65));
}

bool Rocket::_is_target(const ArcadeCar* car) const {
    // Also vouches for a non-null ball, which _aim and the near-miss check read without asking
    // again.
    return car && car != shooter.get() && !CarHandles::holds(friends, car) && car->is_visible() && car->ball;
}

// The later choice wins: straight ahead, then the track point, then a car. The first fitting car
// in list order is taken, not the nearest. A car 20 m ahead and 10 m to the side has a cosine of
// 0.89 and is locked; at 10 m ahead and 10 m aside it is 0.71, under the cone's 0.75, and the car
// is ignored.
Vec3 Rocket::_aim() {
    const Vec3 here = get_global_position();
    Vec3 aim = here + normalized(velocity) * TRACK_LEAD;
    if (RaceTrack* t = track.get(); t && t->length() > 0.0) {
        const double offset = t->closest_offset(here) + direction * TRACK_LEAD;
        aim = t->transform_at(offset, direction).origin + Vec3(0, 1, 0);
    }
    _locked.reset();
    const Vec3 heading = normalized(velocity);
    for (const auto& ref : cars) {
        ArcadeCar* car = ref.get();
        if (!_is_target(car)) continue;
        const Vec3 to = car->ball->get_global_position() - here;
        const double d = glm::length(to);
        if (d >= HOMING_RANGE || d < 1e-9) continue;
        if (glm::dot(to / d, heading) <= HOMING_CONE) continue;
        _locked = car;
        car->warn_incoming(d);
        return car->ball->get_global_position();
    }
    return aim;
}

void Rocket::_physics_process(double delta) {
    if (_done || !_launched) return;
    age += delta;
    const Vec3 start = get_global_position();

    // Steer towards the aim, always at full speed.
    Vec3 desired = _aim() - start;
    desired = glm::length(desired) > 1e-9 ? normalized(desired) * SPEED : velocity;
    // At 60 ticks a second the weight is 0.067, so the course bends over several ticks; the clamp
    // stops a long tick from overshooting the aim.
    const double w = clampd(TURN_RATE * delta, 0.0, 1.0);
    velocity = velocity * (1.0 - w) + desired * w;
    // Mixing two directions shortens the vector, so it is stretched to full speed again; if they
    // cancel out, the desired one is used.
    velocity = glm::length(velocity) > 1e-9 ? normalized(velocity) * SPEED : desired;

    // Sweep this tick's step.
    const Vec3 step = velocity * delta;
    if (WorldPhysics* physics = WorldPhysics::of(get_world_3d())) {
        std::vector<const CollisionObject3D*>& exclude = _exclude;
        exclude.clear();
        if (ArcadeCar* s = shooter.get()) exclude.push_back(s->ball);
        for (const auto& f : friends)
            if (ArcadeCar* c = f.get()) exclude.push_back(c->ball);
        // Bodies already hopped over stay invisible to the ray, or the rocket could meet the same
        // obstacle again on its way up.
        for (const auto& h : _hopped)
            if (CollisionObject3D* b = h.get()) exclude.push_back(b);
        if (RayHit3D hit = physics->intersect_ray(start, start + step, 0xFFFFFFFFu, exclude)) {
            ArcadeCar* struck = nullptr;
            for (const auto& ref : cars)
                if (ArcadeCar* c = ref.get(); c && c->ball == hit.collider) struck = c;
            // Drawn for every ray hit, cars included, so a scripted roll must supply a value for
            // those too.
            const double r = roll ? roll() : _rng.randf();
            if (!struck && r < OBSTACLE_HOP_CHANCE) {
                _hopped.emplace_back(hit.collider);
                // The hop goes back to the tick's start, lifts it by 2.5 and tilts a level course
                // up by about 27 degrees. The return skips the end of the tick, so the age is
                // tested here as well.
                set_global_position(start + Vec3(0, HOP_LIFT, 0));
                velocity = normalized(normalized(velocity) + Vec3(0, 0.5, 0)) * SPEED;
                if (age > LIFETIME) _fizzle();
                return;
            }
            set_global_position(hit.position);
            // A struck car that is no target, for example a hidden one, takes no hit, yet the
            // rocket still ends on it.
            if (struck && _is_target(struck)) struck->take_hit(shooter.get(), true);
            _explode();
            return;
        }
    }
    const Vec3 end = start + step;
    set_global_transform(Transform3D(facing(velocity), end));
    for (const auto& ref : cars) {
        ArcadeCar* car = ref.get();
        if (!_is_target(car)) continue;
        // Measured to the whole step, 1.25 m at 60 ticks a second, so a car passed between two
        // ticks is still found.
        if (segment_distance(car->ball->get_global_position(), start, end) <= HIT_RADIUS) {
            car->take_hit(shooter.get(), true);
            _explode();
            return;
        }
    }
    if (age > LIFETIME) _fizzle();
}

void Rocket::_leave_trail() {
    // The smoke already in the air stays behind and goes once it has thinned out.
    Node* parent = get_parent();
    if (!_trail || !parent) return;
    // Moved out before the rocket is freed, as a child would go with it.
    _trail->reparent(parent, true);
    _trail->set_emitting(false);
    CpuParticles3D* t = _trail;
    t->finished.connect(t, [t] { t->queue_free(); });
    // With no particle in the air there is nothing left to wait for, so the trail goes at once.
    if (t->get_active_count() == 0) t->queue_free();
    _trail = nullptr;
}

void Rocket::_explode() {
    if (_done) return;
    _done = true;
    const Vec3 where = get_global_position();
    Explosion::spawn(get_parent(), where, EXPLOSION_SIZE);
    _leave_trail();
    exploded.emit(where);
    queue_free();
}

void Rocket::_fizzle() {
    if (_done) return;
    _done = true;
    const Vec3 where = get_global_position();
    if (Node* parent = get_parent())
        SpecialFx::burst(parent, where, "smoke_04", 0.65, Color(0.85f, 0.82f, 0.76f, 0.65f),
                         Color(0.85f, 0.82f, 0.76f, 0.0f), 6, 0.4, 1.4);
    if (Sfx* sfx = Sfx::instance()) sfx->play_at("pop", where, -12.0);
    _leave_trail();
    queue_free();
}
