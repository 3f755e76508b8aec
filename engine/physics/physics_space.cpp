/*
 * Wraps one Bullet dynamics world: objects are registered by id and stepped, and the manifolds
 * Bullet leaves behind become contact lists and a queue of enter and exit events. The dispatcher
 * asks pair_allowed before it tests a pair and before it lets the pair push, and held_side tells
 * the solver which of two rigid bodies stays unmoved. A step runs Bullet, collects contacts,
 * compares them with the lists of the step before and then applies pending monitoring switches.
 * Reporters hold raw pointers to what they touch, so removing an object must also clear it from
 * their lists and from the queue.
 */
#include "engine/physics/physics_space.h"

#include "engine/core/log.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/physics_object.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace {

// A reported contact is a point at most this far apart: a ball resting against a wall without
// pressing on it sits a few millimetres off.
constexpr btScalar CONTACT_DISTANCE = 0.01f;
// A body is inside an area once it actually overlaps it.
constexpr btScalar AREA_DISTANCE = 0.0f;

// The more slippery surface decides: 0.2 against 0.9 gives 0.2, where Bullet's default product
// would give 0.18.
btScalar combined_friction(const btCollisionObject* a, const btCollisionObject* b) {
    return std::min(a->getFriction(), b->getFriction());
}

// Bounce adds up but stops at 1: 0.3 and 0.2 give 0.5, while 0.7 and 0.6 give 1 and not 1.3, so
// that a contact does not return more speed than came in.
btScalar combined_bounce(const btCollisionObject* a, const btCollisionObject* b) {
    return std::clamp(a->getRestitution() + b->getRestitution(), btScalar(0), btScalar(1));
}

constexpr int EDGE_FLAGS = BT_TRIANGLE_CONCAVE_DOUBLE_SIDED | BT_TRIANGLE_CONVEX_DOUBLE_SIDED;

// Bullet calls the contact hook when either object carries the flag, so each side is tested by
// itself. The shape comes from the wrapper because, while Bullet walks a mesh, the wrapper holds a
// single triangle and the collision object still stands for the whole mesh.
bool is_smoothed_mesh(const btCollisionObjectWrapper* w) {
    return (w->getCollisionObject()->getCollisionFlags() & btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK) &&
           w->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE;
}

// Contact with the mesh as the second object: Bullet's seam helper turns the normal of a contact on
// a shared edge into the face normal. For a sphere the point is then put straight under the
// centre again; left on the edge it would act off-centre and steer a rolling ball sideways.
void smooth_mesh_contact(btManifoldPoint& cp, const btCollisionObjectWrapper* mesh, const btCollisionObjectWrapper* other,
                         int part, int index) {
    // Copied first, because the helper on the next line moves m_positionWorldOnB along the
    // corrected normal.
    btVector3 mesh_point = cp.m_positionWorldOnB;
    btAdjustInternalEdgeContacts(cp, mesh, other, part, index, EDGE_FLAGS);
    if (other->getCollisionShape()->getShapeType() != SPHERE_SHAPE_PROXYTYPE) return;
    const btVector3& centre = other->getWorldTransform().getOrigin();
    btScalar radius = static_cast<const btSphereShape*>(other->getCollisionShape())->getRadius();
    const btVector3& n = cp.m_normalWorldOnB;
    // Height of the centre over the mesh point along the corrected normal, less the radius. With
    // radius 0.5 and height 0.48 the distance is -0.02, a penetration: point A then lies 0.5 below
    // the centre and point B 0.48 below it, both on the line through the centre.
    btScalar distance = (centre - mesh_point).dot(n) - radius;
    cp.m_distance1 = distance;
    cp.m_positionWorldOnA = centre - n * radius;
    cp.m_positionWorldOnB = cp.m_positionWorldOnA - n * distance;
    cp.m_localPointA = other->getWorldTransform().invXform(cp.m_positionWorldOnA);
    cp.m_localPointB = mesh->getWorldTransform().invXform(cp.m_positionWorldOnB);
}

// Bullet calls this after it has stored the point, so changes to cp go straight into the manifold.
// The mesh can be either object of the pair, while smooth_mesh_contact expects it as the second.
bool contact_added(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                   const btCollisionObjectWrapper* w1, int part1, int index1) {
    if (is_smoothed_mesh(w1)) {
        smooth_mesh_contact(cp, w1, w0, part1, index1);
    } else if (is_smoothed_mesh(w0)) {
        // The mesh is the first object here, so a mirrored copy is corrected: points exchanged and
        // normal negated, as Bullet's normal points from the second object to the first. A normal
        // of (0,-1,0) goes in as (0,1,0) and is turned back afterwards. The fields not copied back
        // keep their values in cp.
        btManifoldPoint swapped = cp;
        swapped.m_positionWorldOnA = cp.m_positionWorldOnB;
        swapped.m_positionWorldOnB = cp.m_positionWorldOnA;
        swapped.m_localPointA = cp.m_localPointB;
        swapped.m_localPointB = cp.m_localPointA;
        swapped.m_normalWorldOnB = -cp.m_normalWorldOnB;
        smooth_mesh_contact(swapped, w0, w1, part0, index0);
        cp.m_distance1 = swapped.m_distance1;
        cp.m_normalWorldOnB = -swapped.m_normalWorldOnB;
        cp.m_positionWorldOnA = swapped.m_positionWorldOnB;
        cp.m_positionWorldOnB = swapped.m_positionWorldOnA;
        cp.m_localPointA = swapped.m_localPointB;
        cp.m_localPointB = swapped.m_localPointA;
    }
    // Bullet does not use this result; the changes to cp are what counts.
    return false;
}

// Layers, masks, exceptions and areas decide which pairs Bullet looks at and answers.
class FilterDispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;

    // Runs for each pair of overlapping boxes, in place of Bullet's own test. When both objects
    // sleep the pair is skipped but its manifold stays, so a body at rest goes on being reported
    // as touching.
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (!a->isActive() && !b->isActive()) return false;
        const PhysicsObject* pa = PhysicsSpace::object_of(a);
        const PhysicsObject* pb = PhysicsSpace::object_of(b);
        if (!pa || !pb) return false;
        return PhysicsSpace::pair_allowed(pa, pb);
    }

    // The base class turns away pairs in which an object has no contact response or neither can
    // move. The pair rule is asked again because a manifold can outlive a change of mask or
    // exception.
    bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override {
        if (!btCollisionDispatcher::needsResponse(a, b)) return false;
        const PhysicsObject* pa = PhysicsSpace::object_of(a);
        const PhysicsObject* pb = PhysicsSpace::object_of(b);
        return pa && pb && PhysicsSpace::pair_allowed(pa, pb);
    }
};

// Holds the query by reference, so it must not outlive it. Closest-hit bookkeeping comes from the
// Bullet base class; just the choice of candidates is replaced.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    const PhysicsRayQuery& query;

    RayCallback(const PhysicsRayQuery& q) : ClosestRayResultCallback(to_bt(q.from), to_bt(q.to)), query(q) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const PhysicsObject* o = PhysicsSpace::object_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!o || o->get_shapes().empty()) return false;
        if (o->is_area() ? !query.collide_with_areas : !query.collide_with_bodies) return false;
        // One common bit is enough: layer 4 is hit with mask 6, but not with mask 3.
        if (!(o->get_collision_layer() & query.collision_mask)) return false;
        return std::find(query.exclude.begin(), query.exclude.end(), o) == query.exclude.end();
    }
};

// A rigid body whose mask does not include the other's layer is not pushed by it: for that
// pair's contacts it counts as infinitely heavy, while the other one bounces off it.
class OneWaySolver : public btSequentialImpulseConstraintSolver {
protected:
    // Builds the solver rows one manifold at a time. Where held_side names a body, that body is
    // made massless just while its rows are built, so the other one takes the whole correction; -1
    // goes the normal way.
    void convertContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& info) override {
        for (int i = 0; i < count; ++i) {
            btPersistentManifold* m = manifolds[i];
            int held = PhysicsSpace::held_side(m->getBody0(), m->getBody1());
            if (held < 0) {
                convertContact(m, info);
                continue;
            }
            auto* object = const_cast<btCollisionObject*>(held == 0 ? m->getBody0() : m->getBody1());
            btRigidBody* body = btRigidBody::upcast(object);
            PhysicsObject* owner = PhysicsSpace::object_of(object);
            // Both solver bodies must exist before the held one looks massless.
            getOrInitSolverBody(*const_cast<btCollisionObject*>(m->getBody0()), info.m_timeStep);
            getOrInitSolverBody(*const_cast<btCollisionObject*>(m->getBody1()), info.m_timeStep);
            // The two calls above have set this id. Had the body been massless by then, Bullet
            // would have given it the shared fixed solver body, and its velocity would be missing
            // from the rows.
            int id = object->getCompanionId();
            btVector3 inverse_mass = m_tmpSolverBodyPool[id].internalGetInvMass();
            // Pool sizes before the conversion mark where this manifold's rows begin: with 12
            // before and 16 after, rows 12 to 15 are released and earlier ones stay as they are.
            int contacts = m_tmpSolverContactConstraintPool.size();
            int frictions = m_tmpSolverContactFrictionConstraintPool.size();
            int rollings = m_tmpSolverContactRollingFrictionConstraintPool.size();

            // Row setup reads mass from the rigid body as well as from the solver body, so both
            // are zeroed. setMassProps changes the local inertia only; updateInertiaTensor carries
            // it over to the world-space one.
            body->setMassProps(0.0f, btVector3(0, 0, 0));
            body->updateInertiaTensor();
            m_tmpSolverBodyPool[id].internalSetInvMass(btVector3(0, 0, 0));
            convertContact(m, info);
            // Restored before the next manifold, since the same body may be pushed normally in
            // another pair.
            PhysicsSpace::restore_mass(owner);
            m_tmpSolverBodyPool[id].internalSetInvMass(inverse_mass);

            // The rows keep the held body's velocity in their targets but never move it.
            auto release = [held](btConstraintArray& rows, int from) {
                for (int r = from; r < rows.size(); ++r) {
                    btSolverConstraint& c = rows[r];
                    // The body has its real mass again when the rows are solved. These vectors are
                    // how a row reads the body's velocity changes and how its impulse reaches the
                    // body; left in place, they would push it after all.
                    if (held == 0) {
                        c.m_contactNormal1.setZero();
                        c.m_relpos1CrossNormal.setZero();
                        c.m_angularComponentA.setZero();
                    } else {
                        c.m_contactNormal2.setZero();
                        c.m_relpos2CrossNormal.setZero();
                        c.m_angularComponentB.setZero();
                    }
                }
            };
            release(m_tmpSolverContactConstraintPool, contacts);
            release(m_tmpSolverContactFrictionConstraintPool, frictions);
            release(m_tmpSolverContactRollingFrictionConstraintPool, rollings);
        }
    }
};

template <class T>
bool contains(const std::vector<T*>& list, const T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

PhysicsSpace::PhysicsSpace() {
    // Process-wide Bullet hooks; every space wants the same rules.
    static std::once_flag hooks;
    std::call_once(hooks, [] {
        gContactAddedCallback = contact_added;
        gCalculateCombinedFrictionCallback = combined_friction;
        gCalculateCombinedRestitutionCallback = combined_bounce;
    });

    // Bullet's pools start at 4096 contacts and pairs (4 MB); a race uses a few hundred, and a
    // full pool falls back to the heap.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 512;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    // Each part keeps raw pointers to earlier ones. The members are declared in this same order,
    // so destruction runs backwards and the world goes first.
    _config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    _dispatcher = std::make_unique<FilterDispatcher>(_config.get());
    _broadphase = std::make_unique<btDbvtBroadphase>();
    _solver = std::make_unique<OneWaySolver>();
    _world = std::make_unique<btDiscreteDynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(),
                                                       _config.get());
    _world->setGravity(to_bt(_gravity));
    // Sleeping and static objects keep their boxes; moves by code update them one by one.
    _world->setForceUpdateAllAabbs(false);
}

// The objects are not owned, so they are detached and reset but not deleted. This happens while
// _world still exists, as the members are destroyed after this body. No exit events are sent; the
// queue goes with the space.
PhysicsSpace::~PhysicsSpace() {
    std::vector<PhysicsObject*> objects;
    objects.reserve(_objects.size());
    for (auto& [id, object] : _objects) objects.push_back(object);
    for (PhysicsObject* object : objects) {
        _extract_from_world(object);
        object->_space = nullptr;
        object->_contacts.clear();
        object->_touching.clear();
        object->_found.clear();
    }
    _objects.clear();
    _reporters.clear();
}

void PhysicsSpace::set_gravity(const Vec3& gravity) {
    if (!is_finite(gravity)) {
        log_error("PhysicsSpace: ungültige Schwerkraft verworfen");
        return;
    }
    _gravity = gravity;
    _world->setGravity(to_bt(gravity));
    // Bullet applies no gravity to sleeping bodies, so without the wake-up a body at rest would
    // ignore the new direction.
    for (auto& [id, object] : _objects) {
        object->_apply_gravity();
        object->_wake();
    }
}

// Undoes the zero mass set by OneWaySolver, from the values kept in the object. Mass 0 also marks
// a Bullet body as static, and setting the real mass clears that mark. The object must have a
// rigid body; this is not checked.
void PhysicsSpace::restore_mass(PhysicsObject* object) {
    btRigidBody* body = object->bt_body();
    body->setMassProps(btScalar(object->_mass), to_bt(object->_inertia));
    body->updateInertiaTensor();
}

PhysicsObject* PhysicsSpace::object_of(const btCollisionObject* object) {
    return object ? static_cast<PhysicsObject*>(object->getUserPointer()) : nullptr;
}

PhysicsObject* PhysicsSpace::find_object(uint64_t id) const {
    auto it = _objects.find(id);
    return it == _objects.end() ? nullptr : it->second;
}

// One-sided: only the mask and exceptions of `body` count. Say A has layer 1 and mask 1, and B has
// layer 2 and mask 1: B answers A, but A does not answer B. The pair still collides, and held_side
// names A.
bool PhysicsSpace::responds(const PhysicsObject* body, const PhysicsObject* other) {
    return body->_kind == PhysicsObject::Kind::RIGID && (body->_mask & other->_layer) && !body->has_exception(other);
}

bool PhysicsSpace::pair_allowed(const PhysicsObject* a, const PhysicsObject* b) {
    if (a->_shapes.empty() || b->_shapes.empty()) return false;
    // With an area in the pair, its own mask and monitoring decide; the body's mask and exceptions
    // are not looked at. Two areas never see each other.
    if (a->is_area() || b->is_area()) {
        if (a->is_area() && b->is_area()) return false;
        const PhysicsObject* area = a->is_area() ? a : b;
        const PhysicsObject* body = a->is_area() ? b : a;
        if (area->_ignores_meshes && body->has_mesh_shape()) return false;
        return area->_monitoring && (area->_mask & body->_layer);
    }
    return responds(a, b) || responds(b, a);
}

// If both answer, both are pushed; if neither does, there is nothing to hold; either way the
// result is -1. When only the first answers, the second is held and the result is 1.
int PhysicsSpace::held_side(const btCollisionObject* a, const btCollisionObject* b) {
    const PhysicsObject* pa = object_of(a);
    const PhysicsObject* pb = object_of(b);
    if (!pa || !pb || pa->_kind != PhysicsObject::Kind::RIGID || pb->_kind != PhysicsObject::Kind::RIGID) return -1;
    bool ra = responds(pa, pb), rb = responds(pb, pa);
    if (ra == rb) return -1;
    return ra ? 1 : 0;
}

// Adding an object to the space it is already in does nothing. The map keeps a raw pointer under
// the object's id, so ids must be unique and the object must be removed before it is freed.
void PhysicsSpace::add_object(PhysicsObject* object) {
    if (!object || object->_space == this) return;
    if (object->_space) object->_space->remove_object(object);
    _objects[object->_id] = object;
    object->_space = this;
    _insert_into_world(object);
    if (object->_reports()) _add_reporter(object);
    // Must follow the insertion: addRigidBody gives a moving body the world's gravity and would
    // overwrite a value set before.
    object->_apply_gravity();
}

std::vector<PhysicsObject*> PhysicsSpace::remove_object(PhysicsObject* object) {
    std::vector<PhysicsObject*> peers;
    if (!object || object->_space != this) return peers;
    for (PhysicsObject* r : _reporters) {
        if (r == object) continue;
        // What the reporter's listeners last heard: the state before the first undelivered event.
        bool heard_inside = contains(r->_touching, object);
        // _touching shows the end of the last step, but listeners lag behind by the pending
        // events. If the first pending one is ENTERED, they have not heard of the object yet and
        // need no farewell. If it is EXITED, they still believe it is inside, even though
        // _touching no longer has it.
        for (size_t i = _event_head; i < _events.size(); ++i) {
            const PhysicsEvent& e = _events[i];
            if (e.object == r->_id && e.other == object->_id) {
                heard_inside = e.type == PhysicsEvent::Type::EXITED;
                break;
            }
        }
        if (heard_inside) peers.push_back(r);
        std::erase(r->_touching, object);
        std::erase(r->_found, object);
        std::erase_if(r->_contacts, [object](const PhysicsContact& c) { return c.other == object; });
    }
    // Drops the events already taken, so the filter below cannot shift pending ones across the
    // head: with head 3 of 5, two remain and the head is 0.
    _events.erase(_events.begin(), _events.begin() + ptrdiff_t(_event_head));
    _event_head = 0;
    std::erase_if(_events, [object](const PhysicsEvent& e) { return e.object == object->_id || e.other == object->_id; });
    _extract_from_world(object);
    _remove_reporter(object);
    _objects.erase(object->_id);
    object->_space = nullptr;
    object->_contacts.clear();
    object->_touching.clear();
    object->_found.clear();
    return peers;
}

// Bullet's groups are only a coarse filter: fixed bodies do not pair with fixed ones, nor sensors
// with sensors. Layers and masks are judged later by the dispatcher, so changing them needs no new
// insertion.
void PhysicsSpace::_insert_into_world(PhysicsObject* object) {
    using P = btBroadphaseProxy;
    if (btRigidBody* body = object->bt_body()) {
        bool fixed = object->_kind != PhysicsObject::Kind::RIGID;
        int group = fixed ? P::StaticFilter : P::DefaultFilter;
        int mask = fixed ? P::AllFilter ^ P::StaticFilter : P::AllFilter;
        _world->addRigidBody(body, group, mask);
    } else {
        _world->addCollisionObject(object->bt_object(), P::SensorTrigger, P::AllFilter ^ P::SensorTrigger);
    }
    // Comes after adding, because addRigidBody puts static bodies to sleep by itself.
    object->_apply_activation();
    _world->updateSingleAabb(object->bt_object());
}

void PhysicsSpace::_extract_from_world(PhysicsObject* object) {
    if (btRigidBody* body = object->bt_body())
        _world->removeRigidBody(body);
    else
        _world->removeCollisionObject(object->bt_object());
}

// Frees the cached collision algorithms and manifolds of the object's pairs but keeps the pairs,
// so the next step judges them afresh under the current rules. Without a proxy the object is in no
// world.
void PhysicsSpace::_refresh_pairs(PhysicsObject* object) {
    btBroadphaseProxy* proxy = object->bt_object()->getBroadphaseHandle();
    if (proxy) _broadphase->getOverlappingPairCache()->cleanProxyFromPairs(proxy, _dispatcher.get());
}

// Keeps a sleeping body from hanging in the air when its support changes. Call it before the
// object is extracted or its pairs are refreshed, as both free the manifolds read here. Points are
// not counted, so a near neighbour with an empty manifold is woken too.
void PhysicsSpace::_wake_touching(PhysicsObject* object) {
    const btCollisionObject* self = object->bt_object();
    for (int i = 0, n = _dispatcher->getNumManifolds(); i < n; ++i) {
        btPersistentManifold* m = _dispatcher->getManifoldByIndexInternal(i);
        if (m->getBody0() == self || m->getBody1() == self)
            if (PhysicsObject* other = object_of(m->getBody0() == self ? m->getBody1() : m->getBody0())) other->_wake();
    }
}

// Needed when code moves an object: with forced updates off, a step refreshes the boxes of active
// objects only, and ray tests search the same boxes.
void PhysicsSpace::_update_aabb(PhysicsObject* object) {
    if (object->bt_object()->getBroadphaseHandle()) _world->updateSingleAabb(object->bt_object());
}

void PhysicsSpace::_add_reporter(PhysicsObject* object) {
    if (contains(_reporters, object)) return;
    _reporters.push_back(object);
    // Room for a few bodies at once from the start, so that a step rarely has to grow the lists.
    constexpr size_t ROOM = 8;
    object->_found.reserve(ROOM);
    object->_touching.reserve(ROOM);
    // Limits of 3 and 20 reserve 3 and 8. A negative limit reserves nothing; cast directly, it
    // would become a huge size.
    object->_contacts.reserve(std::min(ROOM, size_t(std::max(object->_max_contacts, 0))));
}

// Keeps the order of the others, which the order of events follows. An object that is not listed
// is no error.
void PhysicsSpace::_remove_reporter(PhysicsObject* object) { std::erase(_reporters, object); }

void PhysicsSpace::step(double delta) {
    if (!std::isfinite(delta) || delta <= 0.0) return;
    _stepping = true;
    // With 0 substeps Bullet advances exactly once by delta, keeping no leftover time and
    // interpolating nothing.
    _world->stepSimulation(btScalar(delta), 0, btScalar(delta));
    _collect_reports();
    // Follows the collection, so this step's overlaps are judged by the old setting and the exits
    // of an area switched off queue behind the step's other events.
    _apply_monitoring();
    ++_step_count;
    _stepping = false;
}

void PhysicsSpace::_collect_reports() {
    if (_reporters.empty()) return;
    for (PhysicsObject* r : _reporters) {
        r->_found.clear();
        r->_contacts.clear();
    }
    int count = _dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = _dispatcher->getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        if (points == 0) continue;
        PhysicsObject* a = object_of(m->getBody0());
        PhysicsObject* b = object_of(m->getBody1());
        // Manifolds can survive from before a change of mask, exception or monitoring, so the rule
        // is checked again here.
        if (!a || !b || (!a->_reports() && !b->_reports()) || !pair_allowed(a, b)) continue;
        if (a->is_area() || b->is_area()) {
            PhysicsObject* area = a->is_area() ? a : b;
            PhysicsObject* body = a->is_area() ? b : a;
            for (int j = 0; j < points; ++j) {
                // Bullet also keeps points that are still slightly apart. One at 0.005 counts as a
                // contact between bodies but not as being inside an area; a single overlapping
                // point is enough.
                if (m->getContactPoint(j).getDistance() <= AREA_DISTANCE) {
                    if (!contains(area->_found, body)) area->_found.push_back(body);
                    break;
                }
            }
            continue;
        }
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > CONTACT_DISTANCE) continue;
            // A distance of -0.02 gives depth 0.02; a gap of 0.005 gives 0. The normal points from
            // b to a, so b gets it negated and each side sees it pointing towards itself.
            double depth = std::max(0.0, -double(pt.getDistance()));
            Vec3 normal = from_bt(pt.m_normalWorldOnB);
            if (a->_contacts.size() < size_t(a->_max_contacts))
                a->_contacts.push_back({b, from_bt(pt.getPositionWorldOnA()), normal, depth});
            if (b->_contacts.size() < size_t(b->_max_contacts))
                b->_contacts.push_back({a, from_bt(pt.getPositionWorldOnB()), -normal, depth});
        }
    }
    for (PhysicsObject* r : _reporters) {
        // For bodies the found list comes from the stored contacts, so _max_contacts also bounds
        // which bodies are reported: points beyond the limit bring in no new one.
        if (!r->is_area()) {
            for (const PhysicsContact& c : r->_contacts)
                if (!contains(r->_found, c.other)) r->_found.push_back(c.other);
        }
        _diff_reports(r);
    }
}

// Turns the difference between two steps into events, exits first. With touching A, B and found B,
// C it queues EXITED for A and ENTERED for C and leaves B, C.
void PhysicsSpace::_diff_reports(PhysicsObject* r) {
    // Keep the bodies that stay in their old order and add the new ones behind them (in place,
    // so the list keeps its room).
    std::vector<PhysicsObject*>& touching = r->_touching;
    const size_t before = touching.size();
    for (PhysicsObject* o : touching)
        if (!contains(r->_found, o)) _events.push_back({PhysicsEvent::Type::EXITED, r->_id, o->_id});
    for (PhysicsObject* o : r->_found) {
        // Searches just the entries from before this loop; _found has no duplicates, so the new
        // ones need no check. begin() is fetched anew each time because push_back may move the
        // list.
        if (std::find(touching.begin(), touching.begin() + ptrdiff_t(before), o) == touching.begin() + ptrdiff_t(before)) {
            touching.push_back(o);
            _events.push_back({PhysicsEvent::Type::ENTERED, r->_id, o->_id});
        }
    }
    std::erase_if(touching, [r](PhysicsObject* o) { return !contains(r->_found, o); });
}

// Switching off queues an exit for each body still inside and empties the list. Switching on
// queues nothing here; the next step finds the bodies and reports them as entered.
void PhysicsSpace::_apply_monitoring() {
    for (PhysicsObject* r : _reporters) {
        if (!r->is_area() || r->_monitoring == r->_monitoring_wanted) continue;
        r->_monitoring = r->_monitoring_wanted;
        if (!r->_monitoring) {
            for (PhysicsObject* o : r->_touching) _events.push_back({PhysicsEvent::Type::EXITED, r->_id, o->_id});
            r->_touching.clear();
        }
        _refresh_pairs(r);
    }
}

// Moves an index instead of erasing at the front, so taking an event shifts nothing. When the
// queue is empty, `event` is left untouched.
bool PhysicsSpace::next_event(PhysicsEvent& event) {
    if (_event_head >= _events.size()) return false;
    event = _events[_event_head++];
    if (_event_head == _events.size()) {
        _events.clear();
        _event_head = 0;
    }
    return true;
}

PhysicsRayHit PhysicsSpace::intersect_ray(const PhysicsRayQuery& query) const {
    PhysicsRayHit hit;
    // The limit is on the squared length, so rays shorter than 0.000001 count as a miss, as do
    // non-finite ends. A miss has a null collider and fraction 1.
    if (!is_finite(query.from) || !is_finite(query.to) || length_squared(query.to - query.from) < 1e-12) return hit;
    RayCallback callback(query);
    _world->rayTest(callback.m_rayFromWorld, callback.m_rayToWorld, callback);
    if (!callback.hasHit()) return hit;
    hit.collider = object_of(callback.m_collisionObject);
    hit.position = from_bt(callback.m_hitPointWorld);
    hit.normal = normalized(from_bt(callback.m_hitNormalWorld));
    hit.fraction = callback.m_closestHitFraction;
    return hit;
}
