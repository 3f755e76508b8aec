#pragma once
// The physics of one World3D: its PhysicsSpace plus the bookkeeping that ties the space's objects
// to their nodes. Made on first use by a collision node entering the world and kept as the
// world's attachment, so every world (a sub-viewport's, an online room's) has a space of its own.
//
// Each physics step of the tree: before the nodes' physics callbacks the events of the last step
// go out as signals (body_entered / body_exited) and the ray-cast nodes update; after the
// callbacks the space steps (forces, velocities and moves made by the callbacks take effect) and
// rigid bodies move their nodes. A paused tree does not step its spaces.
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/physics_space.h"

#include <cstdint>
#include <vector>

class CollisionObject3D;
class RayCast3D;
class SceneTree;
class World3D;

struct RayHit3D {
    CollisionObject3D* collider = nullptr;
    Vec3 position{0.0};
    Vec3 normal{0.0};
    explicit operator bool() const { return collider != nullptr; }
};

class WorldPhysics : public Object {
public:
    // The world's physics, or null when nothing physical entered it yet.
    static WorldPhysics* of(const World3D* world);
    // Makes it on first use; its steps follow `tree`'s physics steps.
    static WorldPhysics& get(World3D* world, SceneTree* tree);
    // Shorthand for of(world)->space(); null when none.
    static PhysicsSpace* space_of(const World3D* world);

    explicit WorldPhysics(SceneTree* tree);
    ~WorldPhysics() override;

    PhysicsSpace& space() { return _space; }
    const PhysicsSpace& space() const { return _space; }

    // The nearest collider on the segment; excluded nodes and layers outside the mask are skipped.
    RayHit3D intersect_ray(const Vec3& from, const Vec3& to, uint32_t collision_mask = 0xFFFFFFFFu,
                           const std::vector<const CollisionObject3D*>& exclude = {}, bool collide_with_areas = false,
                           bool collide_with_bodies = true);

    // The two halves of a physics step (the tree's signals call them; tests may too).
    void flush();
    void step(double delta);

    // Brings every collider whose shapes changed up to date (done before steps and queries).
    void update_shapes();

private:
    friend class CollisionObject3D;
    friend class RayCast3D;

    void _add_collider(CollisionObject3D* node);
    void _remove_collider(CollisionObject3D* node);
    void _shapes_dirty(CollisionObject3D* node);
    void _add_ray_cast(RayCast3D* ray);
    void _remove_ray_cast(RayCast3D* ray);

    PhysicsSpace _space;
    std::vector<CollisionObject3D*> _colliders;  // in entry order; null: left during a step
    std::vector<CollisionObject3D*> _dirty;
    std::vector<CollisionObject3D*> _dirty_work;  // the ones being rebuilt
    std::vector<RayCast3D*> _rays;                // null: left while the rays are cast
    PhysicsRayQuery _query;
    bool _walking_colliders = false;
    bool _walking_rays = false;
    bool _updating_shapes = false;
};
