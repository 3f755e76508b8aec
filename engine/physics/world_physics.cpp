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
    for (CollisionObject3D* node : _colliders)
        if (node) node->_physics = nullptr;  // null: left during the step that freed this world
}

void WorldPhysics::_add_collider(CollisionObject3D* node) {
    _colliders.push_back(node);
    _space.add_object(node->get_physics_object());
}

void WorldPhysics::_remove_collider(CollisionObject3D* node) {
    // While a step walks the list the slot is only emptied; the walk closes the gaps.
    if (_walking_colliders) {
        std::replace(_colliders.begin(), _colliders.end(), node, static_cast<CollisionObject3D*>(nullptr));
    } else {
        std::erase(_colliders, node);
    }
    std::erase(_dirty, node);
    std::erase(_dirty_work, node);
}

void WorldPhysics::_shapes_dirty(CollisionObject3D* node) {
    if (std::find(_dirty.begin(), _dirty.end(), node) == _dirty.end()) _dirty.push_back(node);
}

void WorldPhysics::_add_ray_cast(RayCast3D* ray) {
    if (std::find(_rays.begin(), _rays.end(), ray) == _rays.end()) _rays.push_back(ray);
}

void WorldPhysics::_remove_ray_cast(RayCast3D* ray) {
    if (_walking_rays)
        std::replace(_rays.begin(), _rays.end(), ray, static_cast<RayCast3D*>(nullptr));
    else
        std::erase(_rays, ray);
}

void WorldPhysics::update_shapes() {
    // A rebuild that asks for the shapes again finds them being brought up to date.
    if (_updating_shapes) return;
    _updating_shapes = true;
    while (!_dirty.empty()) {
        // Swapped, so both lists keep their room.
        _dirty_work.swap(_dirty);
        _dirty.clear();
        for (size_t i = 0; i < _dirty_work.size(); ++i) _dirty_work[i]->_rebuild_shapes();
        _dirty_work.clear();
    }
    _updating_shapes = false;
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
    // Rays that enter meanwhile wait for the next step; the ones that leave are skipped.
    _walking_rays = true;
    const size_t rays = _rays.size();
    for (size_t i = 0; i < rays; ++i)
        if (RayCast3D* ray = _rays[i]; ray && ray->is_enabled()) ray->_cast();
    _walking_rays = false;
    std::erase(_rays, nullptr);
}

void WorldPhysics::step(double delta) {
    update_shapes();
    _space.step(delta);
    // Moving a node runs its listeners, which may add or free colliders: new ones wait for the
    // next step, freed ones are skipped.
    ObjectId self = get_instance_id();
    _walking_colliders = true;
    const size_t count = _colliders.size();
    for (size_t i = 0; i < count; ++i) {
        CollisionObject3D* node = _colliders[i];
        if (!node || node->get_physics_object()->get_kind() != PhysicsObject::Kind::RIGID) continue;
        node->_sync_from_physics();
        if (!Object::is_valid(self)) return;
    }
    _walking_colliders = false;
    std::erase(_colliders, nullptr);
}

RayHit3D WorldPhysics::intersect_ray(const Vec3& from, const Vec3& to, uint32_t collision_mask,
                                     const std::vector<const CollisionObject3D*>& exclude, bool collide_with_areas,
                                     bool collide_with_bodies) {
    update_shapes();
    // One query kept for every cast: its exclusion list keeps its room.
    PhysicsRayQuery& q = _query;
    q.exclude.clear();
    q.from = from;
    q.to = to;
    q.collision_mask = collision_mask;
    q.collide_with_areas = collide_with_areas;
    q.collide_with_bodies = collide_with_bodies;
    for (const CollisionObject3D* node : exclude)
        if (node) q.exclude.push_back(node->get_physics_object());
    PhysicsRayHit hit = _space.intersect_ray(q);
    RayHit3D out;
    out.collider = CollisionObject3D::from_physics(hit.collider);
    out.position = hit.position;
    out.normal = hit.normal;
    return out;
}
