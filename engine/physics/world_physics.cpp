#include "engine/physics/world_physics.h"

#include "engine/physics/collision_object_3d.h"
#include "engine/physics/ray_cast_3d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/world_3d.h"

#include <algorithm>

WorldPhysics* WorldPhysics::of(const World3D* world) { return world ? world->attachment<WorldPhysics>() : nullptr; }

WorldPhysics& WorldPhysics::get(World3D* world, SceneTree* tree) {
    if (WorldPhysics* physics = of(world)) return *physics;
    return *world->set_attachment(std::make_shared<WorldPhysics>(tree));
}

PhysicsSpace* WorldPhysics::space_of(const World3D* world) {
    WorldPhysics* physics = of(world);
    return physics ? &physics->space() : nullptr;
}

WorldPhysics::WorldPhysics(SceneTree* tree) {
    if (!tree) return;
    // The connections end with this object.
    tree->before_physics_callbacks.connect(this, [this](double) { flush(); });
    tree->after_physics_callbacks.connect(this, [this, tree](double delta) {
        if (!tree->is_paused()) step(delta);
    });
}

WorldPhysics::~WorldPhysics() {
    for (CollisionObject3D* node : _colliders) node->_physics = nullptr;
}

void WorldPhysics::_add_collider(CollisionObject3D* node) {
    _colliders.push_back(node);
    _space.add_object(node->get_physics_object());
}

void WorldPhysics::_remove_collider(CollisionObject3D* node) {
    std::erase(_colliders, node);
    std::erase(_dirty, node);
}

void WorldPhysics::_shapes_dirty(CollisionObject3D* node) {
    if (std::find(_dirty.begin(), _dirty.end(), node) == _dirty.end()) _dirty.push_back(node);
}

void WorldPhysics::_add_ray_cast(RayCast3D* ray) {
    if (std::find(_rays.begin(), _rays.end(), ray) == _rays.end()) _rays.push_back(ray);
}

void WorldPhysics::_remove_ray_cast(RayCast3D* ray) { std::erase(_rays, ray); }

void WorldPhysics::update_shapes() {
    while (!_dirty.empty()) {
        std::vector<CollisionObject3D*> dirty = std::move(_dirty);
        _dirty.clear();
        for (CollisionObject3D* node : dirty) node->_rebuild_shapes();
    }
}

void WorldPhysics::flush() {
    update_shapes();
    ObjectId self = get_instance_id();
    PhysicsEvent e;
    while (_space.next_event(e)) {
        CollisionObject3D* node = CollisionObject3D::from_physics(_space.find_object(e.object));
        CollisionObject3D* other = CollisionObject3D::from_physics(_space.find_object(e.other));
        if (!node || !other) continue;
        if (e.type == PhysicsEvent::Type::ENTERED)
            node->_physics_body_entered(other);
        else
            node->_physics_body_exited(other);
        // A listener may have taken the whole world down.
        if (!Object::is_valid(self)) return;
    }
    update_shapes();
    // Listeners may add or remove rays meanwhile; work on a copy and skip the ones gone.
    std::vector<RayCast3D*> rays = _rays;
    for (RayCast3D* ray : rays)
        if (ray->is_enabled() && std::find(_rays.begin(), _rays.end(), ray) != _rays.end()) ray->_cast();
}

void WorldPhysics::step(double delta) {
    update_shapes();
    _space.step(delta);
    std::vector<CollisionObject3D*> colliders = _colliders;
    for (CollisionObject3D* node : colliders) {
        if (node->get_physics_object()->get_kind() != PhysicsObject::Kind::RIGID) continue;
        if (std::find(_colliders.begin(), _colliders.end(), node) == _colliders.end()) continue;
        node->_sync_from_physics();
    }
}

RayHit3D WorldPhysics::intersect_ray(const Vec3& from, const Vec3& to, uint32_t collision_mask,
                                     const std::vector<const CollisionObject3D*>& exclude, bool collide_with_areas,
                                     bool collide_with_bodies) {
    update_shapes();
    PhysicsRayQuery q;
    q.from = from;
    q.to = to;
    q.collision_mask = collision_mask;
    q.collide_with_areas = collide_with_areas;
    q.collide_with_bodies = collide_with_bodies;
    q.exclude.reserve(exclude.size());
    for (const CollisionObject3D* node : exclude)
        if (node) q.exclude.push_back(node->get_physics_object());
    PhysicsRayHit hit = _space.intersect_ray(q);
    RayHit3D out;
    out.collider = CollisionObject3D::from_physics(hit.collider);
    out.position = hit.position;
    out.normal = hit.normal;
    return out;
}
