#pragma once
// One collider in a physics space: a body (static, kinematic or rigid) or a trigger area. It is the
// Bullet side of the collision node types and works without a scene tree. The object belongs to
// whoever made it; it leaves its space when destroyed, and a destroyed space lets its objects go.
#include "engine/core/math.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btRigidBody;
class CollisionObject3D;
class PhysicsObject;
class PhysicsSpace;
class Shape3D;

// A touching point found by the last step, seen from the reporting body.
struct PhysicsContact {
    PhysicsObject* other = nullptr;
    Vec3 position{0.0};  // world point on the reporting body
    Vec3 normal{0.0};    // world, pointing from the other body towards the reporting one
    double depth = 0.0;  // penetration, 0 when just touching
};

// One shape of an object, placed relative to the object (the transform may carry scale).
struct PhysicsShapeEntry {
    std::shared_ptr<Shape3D> shape;
    Transform3D transform;
};

class PhysicsObject {
public:
    enum class Kind { STATIC, KINEMATIC, RIGID, AREA };

    explicit PhysicsObject(Kind kind);
    ~PhysicsObject();
    PhysicsObject(const PhysicsObject&) = delete;
    PhysicsObject& operator=(const PhysicsObject&) = delete;

    // Unique for the whole run, never reused.
    uint64_t get_id() const { return _id; }
    Kind get_kind() const { return _kind; }
    bool is_area() const { return _kind == Kind::AREA; }
    // Bodies switch freely between static, kinematic and rigid (freezing); an area stays an area.
    void set_kind(Kind kind);
    PhysicsSpace* get_space() const { return _space; }

    // The node this object stands for (null for objects made directly).
    void set_owner(CollisionObject3D* owner) { _owner = owner; }
    CollisionObject3D* get_owner() const { return _owner; }

    void set_shapes(std::vector<PhysicsShapeEntry> shapes);
    const std::vector<PhysicsShapeEntry>& get_shapes() const { return _shapes; }

    // World transform; its scale scales the shapes. A kinematic body moved this way travels there
    // during the next step and pushes rigid bodies on its way; every other kind jumps there.
    void set_transform(const Transform3D& transform);
    // Jumps there whatever the kind, with no push.
    void teleport(const Transform3D& transform);
    Transform3D get_transform() const;

    // A rigid body collides with what is on its mask and is not pushed by bodies that do not have
    // it on theirs (see PhysicsSpace::responds); an area sees the bodies on its mask.
    void set_collision_layer(uint32_t layer);
    uint32_t get_collision_layer() const { return _layer; }
    void set_collision_mask(uint32_t mask);
    uint32_t get_collision_mask() const { return _mask; }

    // Symmetric: the pair never collides while the exception stands.
    void add_exception(PhysicsObject* other);
    void remove_exception(PhysicsObject* other);
    bool has_exception(const PhysicsObject* other) const;
    const std::vector<PhysicsObject*>& get_exceptions() const { return _exceptions; }

    // Rigid-body settings. Damping is a fraction of the velocity lost per second.
    void set_mass(double mass);
    double get_mass() const { return _mass; }
    void set_gravity_scale(double scale);
    double get_gravity_scale() const { return _gravity_scale; }
    void set_linear_damp(double damp);
    double get_linear_damp() const { return _linear_damp; }
    void set_angular_damp(double damp);
    double get_angular_damp() const { return _angular_damp; }
    // Pairs use the smaller friction and the sum of both bounces (at most 1).
    void set_friction(double friction);
    double get_friction() const { return _friction; }
    void set_bounce(double bounce);
    double get_bounce() const { return _bounce; }
    // Continuous collision detection, so that small fast bodies do not tunnel through thin walls.
    void set_continuous_cd(bool on);
    bool is_continuous_cd() const { return _ccd; }
    void set_can_sleep(bool on);
    bool can_sleep() const { return _can_sleep; }
    bool is_sleeping() const;

    // Velocities write straight into the body; forces and torques act during the next step only;
    // impulses change the velocity at once. `position` is relative to the body's origin, in world axes.
    Vec3 get_linear_velocity() const;
    void set_linear_velocity(const Vec3& v);
    Vec3 get_angular_velocity() const;
    void set_angular_velocity(const Vec3& v);
    void apply_central_force(const Vec3& force);
    void apply_force(const Vec3& force, const Vec3& position);
    void apply_torque(const Vec3& torque);
    void apply_central_impulse(const Vec3& impulse);
    void apply_impulse(const Vec3& impulse, const Vec3& position);
    void apply_torque_impulse(const Vec3& impulse);

    // Contact reporting: after every step the body keeps at most this many touching points (0: off).
    void set_max_contacts_reported(int count);
    int get_max_contacts_reported() const { return _max_contacts; }
    const std::vector<PhysicsContact>& get_contacts() const { return _contacts; }
    // The distinct bodies of the reported contacts, in contact order.
    const std::vector<PhysicsObject*>& get_touching() const { return _touching; }

    // Areas: whether the area looks for bodies. Inside a space the switch takes effect at the end
    // of the next step; switching off reports every overlapping body as gone.
    void set_monitoring(bool on);
    bool is_monitoring() const { return _monitoring; }
    // Bodies inside the area after the last step, in the order they came in.
    const std::vector<PhysicsObject*>& get_overlapping() const { return _touching; }
    // Areas: skip bodies made of triangle meshes. A trigger sunk into a road or floor would
    // otherwise be tested against its triangles on every step.
    void set_ignores_meshes(bool on) { _ignores_meshes = on; }
    bool ignores_meshes() const { return _ignores_meshes; }
    // Whether one of the shapes is a triangle mesh.
    bool has_mesh_shape() const;

    btCollisionObject* bt_object() const { return _object.get(); }
    btRigidBody* bt_body() const;

private:
    friend class PhysicsSpace;

    bool _is_body() const { return _kind != Kind::AREA; }
    bool _reports() const { return _kind == Kind::AREA || _max_contacts > 0; }
    void _rebuild_shapes();
    void _apply_kind();
    void _apply_activation();
    void _apply_mass();
    void _apply_damping();
    void _apply_gravity();
    void _apply_ccd();
    void _filter_changed();
    void _wake();

    static std::atomic<uint64_t> _next_id;
    uint64_t _id;
    Kind _kind;
    PhysicsSpace* _space = nullptr;
    CollisionObject3D* _owner = nullptr;

    std::unique_ptr<btCollisionObject> _object;
    std::unique_ptr<btCompoundShape> _compound;
    std::vector<std::unique_ptr<btCollisionShape>> _scaled_shapes;
    std::vector<PhysicsShapeEntry> _shapes;
    Vec3 _scale{1.0};
    Vec3 _built_scale{1.0};
    bool _has_concave = false;
    bool _warned_concave = false;

    uint32_t _layer = 1;
    uint32_t _mask = 1;
    std::vector<PhysicsObject*> _exceptions;

    double _mass = 1.0;
    Vec3 _inertia{0.0};  // as last given to Bullet
    double _gravity_scale = 1.0;
    double _linear_damp = 0.0;
    double _angular_damp = 0.0;
    double _friction = 1.0;
    double _bounce = 0.0;
    bool _ccd = false;
    bool _can_sleep = true;

    int _max_contacts = 0;
    std::vector<PhysicsContact> _contacts;
    bool _monitoring = true;
    bool _ignores_meshes = false;
    bool _monitoring_wanted = true;
    // Touching bodies (bodies) or overlapping bodies (areas) after the last step.
    std::vector<PhysicsObject*> _touching;
    std::vector<PhysicsObject*> _found;  // scratch of the step in progress
};
