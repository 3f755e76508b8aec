/*
 * Keeps one Bullet collision object in line with settings stored here. Setters check and store a
 * value, then push it to Bullet, often through an _apply method that can be run again later.
 * Changes of kind, shapes or scale are heavier: they take the object out of its space's Bullet
 * world, alter it and put it back. Mass and sweep settings depend on the shape, so a shape rebuild
 * applies them again for bodies. Velocity, force and impulse calls act on rigid bodies only and
 * wake them.
 */
#include "engine/physics/physics_object.h"

#include "engine/core/log.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/shape_3d.h"

#include <algorithm>

// The first id is 1. The atomic increment gives objects made on different threads distinct ids.
std::atomic<uint64_t> PhysicsObject::_next_id{1};

namespace {

// Bullet reads a mass of zero as immovable, so a rigid body needs a mass above it.
constexpr double MIN_MASS = 1e-4;
// Rest detection as slow as a body at rest looks; Bullet's own 0.8 m/s would put a slowly
// rolling ball to sleep.
constexpr btScalar SLEEP_LINEAR = 0.1f;
constexpr btScalar SLEEP_ANGULAR = 0.14f;

btEmptyShape* empty_shape() {
    static btEmptyShape shape;
    return &shape;
}

bool near_one(const Vec3& s) { return std::abs(s.x - 1.0) < 1e-6 && std::abs(s.y - 1.0) < 1e-6 && std::abs(s.z - 1.0) < 1e-6; }

bool near_identity(const Transform3D& t) {
    if (length(t.origin) > 1e-9) return false;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            if (std::abs(t.basis[c][r] - (c == r ? 1.0 : 0.0)) > 1e-9) return false;
    return true;
}

// Per-second damping as Bullet's per-step factor: v *= (1 - damp * dt) each step.
btScalar bullet_damping(double damp) {
    // Bullet multiplies the velocity by (1 - damping)^dt, so the wanted factor is raised to 1/dt
    // first. With a step of 0.1 s and damp 1, keep is 0.9 and the result 1 - 0.9^10 = 0.651;
    // Bullet then computes 0.349^0.1 = 0.9. A damp of 1/dt or more gives keep 0, which stops the
    // body in one step.
    double keep = std::max(0.0, 1.0 - std::max(0.0, damp) * PhysicsSpace::STEP_TIME);
    return btScalar(1.0 - std::pow(keep, 1.0 / PhysicsSpace::STEP_TIME));
}

// Callers pass the current setting as fallback, so a NaN or infinite input is logged and changes
// nothing.
double finite_or(double v, double fallback, const char* what) {
    if (std::isfinite(v)) return v;
    log_error("PhysicsObject: ungültiger Wert für %s", what);
    return fallback;
}

bool finite_vec(const Vec3& v, const char* what) {
    if (is_finite(v)) return true;
    log_error("PhysicsObject: ungültiger Vektor für %s verworfen", what);
    return false;
}

// Lengths of the basis columns. The sign of a mirrored axis is lost, and a collapsed axis gives 0,
// which the transform setters reject.
Vec3 positive_scale(const Basis& b) { return Vec3(glm::length(b[0]), glm::length(b[1]), glm::length(b[2])); }

}  // namespace

PhysicsObject::PhysicsObject(Kind kind) : _id(_next_id++), _kind(kind) {
    if (kind == Kind::AREA) {
        _object = std::make_unique<btCollisionObject>();
        _object->setCollisionShape(empty_shape());
    } else {
        // The zero mass is only a start value; _apply_kind below sets the mass that fits the kind.
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, empty_shape());
        auto body = std::make_unique<btRigidBody>(info);
        // Without this flag, adding the body to a world would replace its own gravity, scale
        // included, with the world's.
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setSleepingThresholds(SLEEP_LINEAR, SLEEP_ANGULAR);
        _object = std::move(body);
    }
    // Leads from a Bullet object back to this one.
    _object->setUserPointer(this);
    _object->setFriction(btScalar(_friction));
    _object->setRestitution(btScalar(_bounce));
    _apply_kind();
}

PhysicsObject::~PhysicsObject() {
    if (_space) _space->remove_object(this);
    // Exception lists hold plain pointers in both partners, so each partner must drop this object
    // before it goes.
    for (PhysicsObject* other : _exceptions) std::erase(other->_exceptions, this);
}

btRigidBody* PhysicsObject::bt_body() const { return _is_body() ? static_cast<btRigidBody*>(_object.get()) : nullptr; }

bool PhysicsObject::has_mesh_shape() const {
    for (const PhysicsShapeEntry& e : _shapes)
        if (e.shape && e.shape->is_concave()) return true;
    return false;
}

void PhysicsObject::set_kind(Kind kind) {
    if (kind == _kind) return;
    // An area is a plain btCollisionObject and a body a btRigidBody. The Bullet object is made
    // once in the constructor, so the two cannot change into each other.
    if (kind == Kind::AREA || _kind == Kind::AREA) {
        log_error("PhysicsObject: ein Bereich kann kein Körper werden und umgekehrt");
        return;
    }
    _kind = kind;
    // Bullet sorts bodies into static and moving when they are added, so the flags change while
    // the body is outside the world.
    if (_space) _space->_extract_from_world(this);
    _apply_kind();
    if (_space) _space->_insert_into_world(this);
}

void PhysicsObject::_apply_kind() {
    // Only the flags that express the kind are cleared; others, such as the material callback flag
    // set with the shapes, survive a change of kind.
    int flags = _object->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    switch (_kind) {
        case Kind::STATIC: flags |= btCollisionObject::CF_STATIC_OBJECT; break;
        case Kind::KINEMATIC: flags |= btCollisionObject::CF_KINEMATIC_OBJECT; break;
        case Kind::RIGID: break;
        case Kind::AREA: flags |= btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE; break;
    }
    _object->setCollisionFlags(flags);
    if (btRigidBody* body = bt_body()) {
        if (_kind != Kind::RIGID) {
            // Leftover motion must go: a body frozen in mid-flight would otherwise keep its old
            // velocity and pass it on to what it touches.
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            body->clearForces();
            // A body switched to kinematic starts from rest where it stands.
            body->setInterpolationWorldTransform(body->getWorldTransform());
            body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
            body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
        }
        _apply_mass();
        _apply_damping();
        _apply_ccd();
    }
    _apply_activation();
}

// Uses forceActivationState because the plain setter refuses to leave DISABLE_DEACTIVATION; a
// kinematic body made rigid could then never fall asleep.
void PhysicsObject::_apply_activation() {
    switch (_kind) {
        case Kind::STATIC: _object->forceActivationState(ISLAND_SLEEPING); break;
        case Kind::KINEMATIC:
        case Kind::AREA: _object->forceActivationState(DISABLE_DEACTIVATION); break;
        case Kind::RIGID:
            _object->forceActivationState(_can_sleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
            _object->setDeactivationTime(0.0f);
            break;
    }
}

void PhysicsObject::set_shapes(std::vector<PhysicsShapeEntry> shapes) {
    std::erase_if(shapes, [](const PhysicsShapeEntry& e) { return !e.shape; });
    _shapes = std::move(shapes);
    _rebuild_shapes();
}

// Builds the Bullet shape from _shapes and _scale. Bullet transforms carry no scale, so scale goes
// into scaled copies of the shapes, and only rotation and origin are left for the placement.
void PhysicsObject::_rebuild_shapes() {
    if (_space) _space->_extract_from_world(this);
    // Parks the object on the empty shape before the compound and the scaled copies it may point
    // to are destroyed.
    _object->setCollisionShape(empty_shape());
    _compound.reset();
    _scaled_shapes.clear();
    _has_concave = false;
    // Later transforms are compared with this value to decide whether a new build is due.
    _built_scale = _scale;

    btCollisionShape* root = empty_shape();
    Basis object_scale = basis_from_scale(_scale);
    auto child_shape = [&](const PhysicsShapeEntry& e, Transform3D& placed) -> btCollisionShape* {
        // Object scale 2 and an entry at (1, 0, 0) with scale 0.5 give s = 1 and a placement at
        // (2, 0, 0): the shared shape is used as it is. With entry scale 1, s is 2 and a scaled
        // copy is made.
        Basis m = object_scale * e.transform.basis;
        Vec3 s = positive_scale(m);
        placed = Transform3D(basis_orthonormalized(m), object_scale * e.transform.origin);
        if (e.shape->is_concave()) _has_concave = true;
        if (near_one(s)) return e.shape->bt_shape();
        // Growing the vector moves the owning pointers, not the shapes, so child pointers handed
        // out earlier stay valid.
        _scaled_shapes.push_back(e.shape->make_scaled_bt_shape(s));
        return _scaled_shapes.back().get();
    };
    if (_shapes.size() == 1) {
        Transform3D placed;
        btCollisionShape* child = child_shape(_shapes[0], placed);
        // A single shape at the object's origin becomes the root itself, with no compound around
        // it. That is also the one way a mesh gets the callback flag further down, as only the
        // root's type is tested there.
        if (near_identity(placed)) {
            root = child;
        } else {
            _compound = std::make_unique<btCompoundShape>(false, 1);
            _compound->addChildShape(to_bt(placed), child);
            root = _compound.get();
        }
    } else if (_shapes.size() > 1) {
        // The first argument asks for a bounding-box tree over the children: 8 shapes are searched
        // one by one, 9 get a tree.
        _compound = std::make_unique<btCompoundShape>(_shapes.size() > 8, int(_shapes.size()));
        for (const PhysicsShapeEntry& e : _shapes) {
            Transform3D placed;
            btCollisionShape* child = child_shape(e, placed);
            _compound->addChildShape(to_bt(placed), child);
        }
        root = _compound.get();
    }
    _object->setCollisionShape(root);
    // Seam smoothing needs the triangle mesh as the object's own shape.
    int type = root->getShapeType();
    int flags = _object->getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (type == TRIANGLE_MESH_SHAPE_PROXYTYPE || type == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE)
        flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    _object->setCollisionFlags(flags);
    // Inertia and sweep radius are computed from the collision shape, so both are out of date once
    // it is replaced.
    if (_is_body()) {
        _apply_mass();
        _apply_ccd();
    }
    if (_space) _space->_insert_into_world(this);
}

void PhysicsObject::_apply_mass() {
    btRigidBody* body = bt_body();
    if (!body) return;
    if (_kind != Kind::RIGID) {
        body->setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
        btVector3 inertia(0, 0, 0);
        btCollisionShape* shape = body->getCollisionShape();
        // Triangle meshes have no inertia; such a body only moves, it does not turn.
        if (_has_concave && !_warned_concave) {
            _warned_concave = true;
            log_warn("PhysicsObject: Dreiecksform an einem beweglichen Körper dreht sich nicht und trifft keine "
                     "anderen Dreiecksformen");
        }
        // Inertia stays zero for a body with a mesh or without shapes. Bullet takes zero as
        // "cannot be turned", so such a body still falls and slides.
        if (!_has_concave && shape != empty_shape()) shape->calculateLocalInertia(btScalar(_mass), inertia);
        _inertia = from_bt(inertia);
        body->setMassProps(btScalar(_mass), inertia);
    }
    // setMassProps stores the inertia in the body's own axes; this derives the world-space tensor
    // from it and the current rotation.
    body->updateInertiaTensor();
    // Runs after the mass is set, because Bullet turns the acceleration into a force with the
    // current mass.
    _apply_gravity();
}

void PhysicsObject::_apply_gravity() {
    btRigidBody* body = bt_body();
    if (!body) return;
    // Outside a space the default gravity stands in, pointing down the Y axis.
    Vec3 g = (_space ? _space->get_gravity() : Vec3(0.0, -PhysicsSpace::DEFAULT_GRAVITY, 0.0)) * _gravity_scale;
    body->setGravity(to_bt(g));
}

void PhysicsObject::_apply_damping() {
    if (btRigidBody* body = bt_body()) body->setDamping(bullet_damping(_linear_damp), bullet_damping(_angular_damp));
}

void PhysicsObject::_apply_ccd() {
    btRigidBody* body = bt_body();
    if (!body) return;
    if (!_ccd || body->getCollisionShape() == empty_shape()) {
        // A threshold of zero switches Bullet's sweep off.
        body->setCcdMotionThreshold(0.0f);
        body->setCcdSweptSphereRadius(0.0f);
        return;
    }
    btVector3 centre;
    btScalar radius;
    body->getCollisionShape()->getBoundingSphere(centre, radius);
    // Sweep only when a step moves the body by more than half its size, with a sphere inside it.
    body->setCcdMotionThreshold(radius * 0.5f);
    body->setCcdSweptSphereRadius(radius * 0.5f);
}

void PhysicsObject::set_transform(const Transform3D& transform) {
    if (_kind == Kind::KINEMATIC && _space) {
        if (!finite_vec(transform.origin, "transform")) return;
        Vec3 s = positive_scale(transform.basis);
        if (!is_finite(s) || s.x <= 0 || s.y <= 0 || s.z <= 0) return;
        _scale = s;
        // Compared with the scale last built, not the last one set, so slow drift adds up: growing
        // by 1e-7 per call from 1 causes a rebuild after about ten calls instead of never.
        if (!near_one(_scale / _built_scale)) _rebuild_shapes();
        // Bullet derives the push velocity from the last step's pose to this one.
        _object->setWorldTransform(to_bt(Transform3D(basis_orthonormalized(transform.basis), transform.origin)));
        _space->_update_aabb(this);
        return;
    }
    teleport(transform);
}

// A transform with a non-finite origin or a collapsed axis is refused as a whole, and the object
// keeps its old pose and scale.
void PhysicsObject::teleport(const Transform3D& transform) {
    if (!finite_vec(transform.origin, "transform")) return;
    Vec3 s = positive_scale(transform.basis);
    if (!is_finite(s) || s.x <= 0 || s.y <= 0 || s.z <= 0) {
        log_error("PhysicsObject: Transformation ohne Ausdehnung verworfen");
        return;
    }
    _scale = s;
    if (!near_one(_scale / _built_scale)) _rebuild_shapes();
    btTransform t = to_bt(Transform3D(basis_orthonormalized(transform.basis), transform.origin));
    _object->setWorldTransform(t);
    // Moving the interpolation pose along leaves no distance between last step and now, so a
    // kinematic body gets no push velocity from the jump.
    _object->setInterpolationWorldTransform(t);
    if (btRigidBody* body = bt_body()) {
        if (_kind == Kind::RIGID) {
            // Also refreshes the world-space inertia for the new rotation. The body's velocity is
            // kept through the jump.
            body->setCenterOfMassTransform(t);
        } else {
            body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
            body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
        }
    }
    _wake();
    if (_space) {
        _space->_update_aabb(this);
        // Bodies asleep on a static body that jumped away must notice.
        if (_kind == Kind::STATIC) _space->_wake_touching(this);
    }
}

Transform3D PhysicsObject::get_transform() const {
    Transform3D t = from_bt(_object->getWorldTransform());
    // Bullet's pose is only rotation and origin, so the stored scale is multiplied back in on the
    // right, along the object's own axes.
    t.basis = t.basis * basis_from_scale(_scale);
    return t;
}

void PhysicsObject::set_collision_layer(uint32_t layer) {
    if (layer == _layer) return;
    _layer = layer;
    _filter_changed();
}

void PhysicsObject::set_collision_mask(uint32_t mask) {
    if (mask == _mask) return;
    _mask = mask;
    _filter_changed();
}

void PhysicsObject::add_exception(PhysicsObject* other) {
    // has_exception looks in one list only, which is enough because every change below is made in
    // both. Refusing duplicates means one removal ends the exception.
    if (!other || other == this || has_exception(other)) return;
    _exceptions.push_back(other);
    other->_exceptions.push_back(this);
    _filter_changed();
    other->_filter_changed();
    _wake();
    other->_wake();
}

void PhysicsObject::remove_exception(PhysicsObject* other) {
    if (!other || !has_exception(other)) return;
    std::erase(_exceptions, other);
    std::erase(other->_exceptions, this);
    _filter_changed();
    other->_filter_changed();
    _wake();
    other->_wake();
}

bool PhysicsObject::has_exception(const PhysicsObject* other) const {
    return std::find(_exceptions.begin(), _exceptions.end(), other) != _exceptions.end();
}

// Neighbours are woken too: a body asleep on this one would otherwise keep resting on something it
// no longer collides with. Outside a space there are no pairs to refresh.
void PhysicsObject::_filter_changed() {
    if (!_space) return;
    _space->_wake_touching(this);
    _space->_refresh_pairs(this);
    _wake();
}

// A mass of 0 or less becomes 0.0001. On static and kinematic bodies the value is only stored, and
// Bullet gets it when the body turns rigid.
void PhysicsObject::set_mass(double mass) {
    mass = finite_or(mass, _mass, "mass");
    _mass = std::max(mass, MIN_MASS);
    _apply_mass();
}

void PhysicsObject::set_gravity_scale(double scale) {
    _gravity_scale = finite_or(scale, _gravity_scale, "gravity_scale");
    _apply_gravity();
    _wake();
}

void PhysicsObject::set_linear_damp(double damp) {
    _linear_damp = std::max(0.0, finite_or(damp, _linear_damp, "linear_damp"));
    _apply_damping();
}

void PhysicsObject::set_angular_damp(double damp) {
    _angular_damp = std::max(0.0, finite_or(damp, _angular_damp, "angular_damp"));
    _apply_damping();
}

void PhysicsObject::set_friction(double friction) {
    _friction = std::max(0.0, finite_or(friction, _friction, "friction"));
    _object->setFriction(btScalar(_friction));
}

void PhysicsObject::set_bounce(double bounce) {
    // Kept in 0 to 1: 1.5 is stored as 1, -0.2 as 0.
    _bounce = clampd(finite_or(bounce, _bounce, "bounce"), 0.0, 1.0);
    _object->setRestitution(btScalar(_bounce));
}

void PhysicsObject::set_continuous_cd(bool on) {
    _ccd = on;
    _apply_ccd();
}

// For a rigid body either value also ends a current sleep and restarts the rest timer. Other kinds
// just store it until _apply_kind runs for a change to rigid.
void PhysicsObject::set_can_sleep(bool on) {
    _can_sleep = on;
    if (_kind == Kind::RIGID) _apply_activation();
}

bool PhysicsObject::is_sleeping() const {
    // The kind must be tested as well, because static bodies are held in ISLAND_SLEEPING all the
    // time.
    return _kind == Kind::RIGID && _object->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsObject::_wake() {
    // A body in DISABLE_DEACTIVATION never sleeps, so there is nothing to wake.
    if (_kind == Kind::RIGID && _object->getActivationState() != DISABLE_DEACTIVATION) _object->activate(true);
}

Vec3 PhysicsObject::get_linear_velocity() const {
    btRigidBody* body = bt_body();
    return body ? from_bt(body->getLinearVelocity()) : Vec3(0.0);
}

void PhysicsObject::set_linear_velocity(const Vec3& v) {
    // The kind test also guards the next line, since bt_body() is null for an area. The setters
    // and force calls below rely on the same order.
    if (_kind != Kind::RIGID || !finite_vec(v, "linear_velocity")) return;
    bt_body()->setLinearVelocity(to_bt(v));
    _wake();
}

Vec3 PhysicsObject::get_angular_velocity() const {
    btRigidBody* body = bt_body();
    return body ? from_bt(body->getAngularVelocity()) : Vec3(0.0);
}

void PhysicsObject::set_angular_velocity(const Vec3& v) {
    if (_kind != Kind::RIGID || !finite_vec(v, "angular_velocity")) return;
    bt_body()->setAngularVelocity(to_bt(v));
    _wake();
}

void PhysicsObject::apply_central_force(const Vec3& force) {
    if (_kind != Kind::RIGID || !finite_vec(force, "force")) return;
    bt_body()->applyCentralForce(to_bt(force));
    // Bullet does not move sleeping bodies, so without the wake the force would have no effect.
    _wake();
}

void PhysicsObject::apply_force(const Vec3& force, const Vec3& position) {
    if (_kind != Kind::RIGID || !finite_vec(force, "force") || !finite_vec(position, "position")) return;
    // The offset adds a torque of position x force: (0, 10, 0) applied at (2, 0, 0) turns the body
    // with (0, 0, 20) besides pushing it.
    bt_body()->applyForce(to_bt(force), to_bt(position));
    _wake();
}

void PhysicsObject::apply_torque(const Vec3& torque) {
    if (_kind != Kind::RIGID || !finite_vec(torque, "torque")) return;
    bt_body()->applyTorque(to_bt(torque));
    _wake();
}

void PhysicsObject::apply_central_impulse(const Vec3& impulse) {
    if (_kind != Kind::RIGID || !finite_vec(impulse, "impulse")) return;
    // The velocity changes by impulse / mass: (10, 0, 0) on a mass of 2 adds 5 along x.
    bt_body()->applyCentralImpulse(to_bt(impulse));
    _wake();
}

void PhysicsObject::apply_impulse(const Vec3& impulse, const Vec3& position) {
    if (_kind != Kind::RIGID || !finite_vec(impulse, "impulse") || !finite_vec(position, "position")) return;
    bt_body()->applyImpulse(to_bt(impulse), to_bt(position));
    _wake();
}

void PhysicsObject::apply_torque_impulse(const Vec3& impulse) {
    if (_kind != Kind::RIGID || !finite_vec(impulse, "torque_impulse")) return;
    bt_body()->applyTorqueImpulse(to_bt(impulse));
    _wake();
}

void PhysicsObject::set_max_contacts_reported(int count) {
    if (_kind == Kind::AREA) return;
    // Read before _max_contacts changes, since _reports() depends on it. Going from 0 to 3
    // registers the body with the space, 3 to 0 removes it, and 4 to 2 only trims the stored
    // contacts.
    bool was = _reports();
    _max_contacts = std::max(0, count);
    if (_contacts.size() > size_t(_max_contacts)) _contacts.resize(size_t(_max_contacts));
    if (_max_contacts == 0) _touching.clear();
    if (_space && was != _reports()) {
        if (_reports())
            _space->_add_reporter(this);
        else
            _space->_remove_reporter(this);
    }
}

void PhysicsObject::set_monitoring(bool on) {
    if (_kind != Kind::AREA) return;
    _monitoring_wanted = on;
    // Inside a space only the wish is stored here. _monitoring and the overlap list stay as they
    // are, so the bodies still listed can be reported as gone.
    if (!_space) {
        _monitoring = on;
        if (!on) _touching.clear();
    }
}
