/*
 * Sends a cork off ahead of a car and carries it along a straight line until something ends it.
 * launch() has to run once the node has its parent in the world, because it sets a global pose and
 * hands effects to that parent. From then on a physics tick tests the path, moves the cork, tests
 * the cars and last the age. An impact goes through _pop() for sound and sparks, a timeout goes
 * straight to _end(), and _done lets only the first ending count.
 */
#include "items/special_cork.h"

#include "core/audio/sfx.h"
#include "engine/physics/collision_object_3d.h"
#include "engine/physics/world_physics.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "items/car_handles.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/special_fx.h"
#include "toolkit/vehicle_geometry.h"
#include "vehicle/arcade_car.h"

#include <cmath>
#include <numbers>

namespace {
const Color FOAM(1.0f, 0.98f, 0.88f, 0.95f);
const Color FOAM_END(1.0f, 0.97f, 0.85f, 0.0f);
const Color STAR(1.0f, 0.92f, 0.65f);
}  // namespace

void SpecialCork::launch(ArcadeCar* from, const std::vector<ArcadeCar*>& all_cars,
                         const std::vector<ArcadeCar*>& friend_cars, double spread) {
    shooter = from;
    cars = CarHandles::of(all_cars);
    friends = CarHandles::of(friend_cars);
    if (!from || !from->car_mesh || !from->ball) {
        _end();
        return;
    }
    const Transform3D model = from->car_mesh->get_global_transform();
    Vec3 forward = flat(-model.basis[2]);
    // A car standing on its nose or tail has almost no horizontal heading to normalise, so -Z
    // stands in.
    forward = glm::length(forward) > 1e-6 ? normalized(forward) : Vec3(0, 0, -1);
    forward = rotated(forward, Vec3(0, 1, 0), spread);
    // A car driving forward at 30 m/s with no spread gives 70 + 15 = 85 m/s. The spread turns only
    // the 70 m/s part, not the share taken from the car.
    velocity = forward * SPEED + 0.5 * flat(from->ball->get_linear_velocity());
    set_global_transform(
        Transform3D(basis_looking_at(normalized(velocity), Vec3(0, 1, 0)), model.origin + forward * 3.0 + Vec3(0, 1, 0)));
    _build_look();
    const Vec3 at = get_global_position();
    if (Sfx* s = Sfx::instance()) s->play_at("pop", at, 6.0);
    if (Node* p = get_parent()) SpecialFx::glow(p, at, "star_06", 1.6, STAR, 0.25);
}

void SpecialCork::_build_look() {
    auto look = VehicleGeometry::material(Color(0.82f, 0.62f, 0.38f));
    auto* body = create_child<MeshInstance3D>("Korken");
    body->set_mesh(CylinderMesh::create(0.28, 0.25, 0.72, 24));
    body->set_material_override(look);
    // The positive quarter turn takes the cylinder's top to +Z, the rear, where the head and the
    // foam are placed too.
    body->rotate_x(std::numbers::pi / 2.0);  // the narrow end ahead (-Z)
    FleetParts::ellipsoid(this, Vec3(0, 0, 0.34), Vec3(0.4, 0.4, 0.22), look, "Kopf");
    auto trail = SpecialFx::particles("smoke_04", 0.18, FOAM, FOAM_END, 26, 0.4);
    trail->set_name("Schaum");
    trail->set_position(Vec3(0, 0, 0.5));
    trail->set_direction(Vec3(0, 1, 0));
    trail->set_spread(65.0);
    trail->set_initial_velocity_min(0.3);
    trail->set_initial_velocity_max(1.4);
    _trail = add_child(std::move(trail));
}

void SpecialCork::_physics_process(double delta) {
    if (_done) return;
    ArcadeCar* from = shooter.get();
    if (!from) return;
    age += delta;
    const Vec3 start = get_global_position();
    const Vec3 step = velocity * delta;
    if (WorldPhysics* physics = WorldPhysics::of(get_world_3d())) {
        _exclude.clear();
        for (const auto& r : cars)
            if (ArcadeCar* c = r.get(); c && c->ball) _exclude.push_back(c->ball);
        // The ray reaches half a step beyond this tick's move: at 70 m/s and 60 ticks a second
        // that is 1.75 m for a step of 1.17 m. The balls of the listed cars are excluded, so car
        // hits are left to the distance test below.
        if (physics->intersect_ray(start, start + step * 1.5, 0xFFFFFFFFu, _exclude)) {
            _pop();
            return;
        }
    }
    set_global_position(start + step);
    const Vec3 here = start + step;
    for (const auto& r : cars) {
        ArcadeCar* c = r.get();
        if (!c || c == from || !c->ball || !c->is_visible() || CarHandles::holds(friends, c)) continue;
        if (glm::length(c->ball->get_global_position() - here) < HIT_RADIUS) {
            c->take_hit(from);
            _pop();
            return;
        }
    }
    if (age > LIFETIME) _end();
}

void SpecialCork::_pop() {
    if (_done) return;
    _popped = true;
    const Vec3 at = get_global_position();
    if (Sfx* s = Sfx::instance()) s->play_at("pop", at, 4.0);
    if (Node* p = get_parent()) {
        // The effects hang on the parent because the cork itself is about to be freed.
        SpecialFx::glow(p, at, "star_06", 1.8, STAR, 0.3);
        SpecialFx::burst(p, at, "smoke_04", 0.65, FOAM, FOAM_END, 10, 0.5, 6.0);
    }
    _end();
}

void SpecialCork::_end() {
    if (_done) return;
    _done = true;
    // The foam already in the air stays behind.
    if (auto* t = dynamic_cast<CpuParticles3D*>(_trail); t && get_parent()) {
        t->reparent(get_parent(), true);
        t->set_emitting(false);
        t->finished.connect(t, [t] { t->queue_free(); });
        // With no foam in the air there is nothing to wait for, so the trail goes at once.
        if (t->get_active_count() == 0) t->queue_free();
    }
    _trail = nullptr;
    queue_free();
}
