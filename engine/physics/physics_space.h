#pragma once
// A Bullet world of its own: each game world (and each online room) steps one, and spaces never
// see each other's objects. Same inputs in the same order give the same positions.
#include "engine/core/math.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionObject;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class PhysicsObject;

struct PhysicsRayQuery {
    Vec3 from{0.0};
    Vec3 to{0.0};
    uint32_t collision_mask = 0xFFFFFFFFu;
    std::vector<const PhysicsObject*> exclude;
    bool collide_with_bodies = true;
    bool collide_with_areas = false;
};

struct PhysicsRayHit {
    PhysicsObject* collider = nullptr;
    Vec3 position{0.0};
    Vec3 normal{0.0};
    double fraction = 1.0;  // along the ray, 0 at `from`
    explicit operator bool() const { return collider != nullptr; }
};

// Something a reporting object noticed during a step: a body came into contact (or into an
// area), or left it. Objects are named by id so a freed object never dangles.
struct PhysicsEvent {
    enum class Type { ENTERED, EXITED };
    Type type = Type::ENTERED;
    uint64_t object = 0;  // the area or the contact-reporting body
    uint64_t other = 0;   // the body that came or went
};

class PhysicsSpace {
public:
    static constexpr double STEP_TIME = 1.0 / 60.0;
    static constexpr double DEFAULT_GRAVITY = 9.8;

    PhysicsSpace();
    ~PhysicsSpace();
    PhysicsSpace(const PhysicsSpace&) = delete;
    PhysicsSpace& operator=(const PhysicsSpace&) = delete;

    void set_gravity(const Vec3& gravity);
    Vec3 get_gravity() const { return _gravity; }

    // An object is in at most one space; adding it here takes it out of its old one.
    void add_object(PhysicsObject* object);
    // Returns the objects that were reporting this one as touching or overlapping and have not
    // been told that it left; the caller tells them (the object is gone from their lists already).
    std::vector<PhysicsObject*> remove_object(PhysicsObject* object);
    size_t get_object_count() const { return _objects.size(); }
    PhysicsObject* find_object(uint64_t id) const;
    // The engine object behind a Bullet object (null for foreign ones).
    static PhysicsObject* object_of(const btCollisionObject* object);

    // One fixed step; afterwards contacts and overlaps are up to date and events are queued.
    void step(double delta = STEP_TIME);
    int64_t get_step_count() const { return _step_count; }
    bool is_stepping() const { return _stepping; }
    // Takes the oldest event of the steps so far; false when there is none. Deliver them one at
    // a time: a listener that removes an object meanwhile drops the events about it.
    bool next_event(PhysicsEvent& event);
    size_t get_pending_event_count() const { return _events.size() - _event_head; }

    PhysicsRayHit intersect_ray(const PhysicsRayQuery& query) const;

    btDiscreteDynamicsWorld* bt_world() const { return _world.get(); }

    // A rigid body answers a contact with another object when its mask has a bit of the other's
    // layer and no exception stands between them. Two bodies collide when either answers; one
    // that does not answer is not pushed (a thrown bomb bounces off a car, the car keeps going).
    // An area sees the bodies on its mask.
    static bool responds(const PhysicsObject* body, const PhysicsObject* other);
    static bool pair_allowed(const PhysicsObject* a, const PhysicsObject* b);
    // Of two colliding rigid bodies, the one that is not pushed: 0 or 1, or -1 for neither.
    static int held_side(const btCollisionObject* a, const btCollisionObject* b);
    static void restore_mass(PhysicsObject* object);

private:
    friend class PhysicsObject;

    void _insert_into_world(PhysicsObject* object);
    void _extract_from_world(PhysicsObject* object);
    void _refresh_pairs(PhysicsObject* object);
    void _update_aabb(PhysicsObject* object);
    void _wake_touching(PhysicsObject* object);
    void _collect_reports();
    void _diff_reports(PhysicsObject* object);
    void _apply_monitoring();
    void _add_reporter(PhysicsObject* object);
    void _remove_reporter(PhysicsObject* object);

    std::unique_ptr<btCollisionConfiguration> _config;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btBroadphaseInterface> _broadphase;
    std::unique_ptr<btConstraintSolver> _solver;
    std::unique_ptr<btDiscreteDynamicsWorld> _world;

    Vec3 _gravity{0.0, -DEFAULT_GRAVITY, 0.0};
    std::unordered_map<uint64_t, PhysicsObject*> _objects;
    std::vector<PhysicsObject*> _reporters;  // areas and contact-reporting bodies, in insertion order
    // Events from _event_head on are pending; the list empties (keeping its room) once all are taken.
    std::vector<PhysicsEvent> _events;
    size_t _event_head = 0;
    int64_t _step_count = 0;
    bool _stepping = false;
};
