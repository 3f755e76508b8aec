/*
 * Keeps a scene node and its PhysicsObject in step. Entering the tree copies the node's pose and
 * shapes into the object and registers it with the world's physics; leaving undoes this and tells
 * the nodes that were in touch. In between, moves by code go to the object through
 * _transform_changed, and results of a step come back through _sync_from_physics. The _syncing
 * flag keeps the second path from feeding the first.
 */
#include "engine/physics/collision_object_3d.h"

#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/world_physics.h"
#include "engine/scene/node_ref.h"
#include "engine/scene/scene_tree.h"

CollisionObject3D::CollisionObject3D(std::string name, PhysicsObject::Kind kind)
    : Node3D(std::move(name)), _object(std::make_unique<PhysicsObject>(kind)) {
    _object->set_owner(this);
    set_notify_transform(true);
    // Signals rather than the overridable hooks, so subclasses need not remember the base call.
    tree_entered.connect(this, [this] { _on_tree_entered(); });
    tree_exiting.connect(this, [this] { _on_tree_exiting(); });
}

// The owner is cleared before _object is destroyed, so from_physics gives null rather than a
// half-destroyed node while the object leaves its space.
CollisionObject3D::~CollisionObject3D() {
    // Still registered when the tree is torn down without an exit walk.
    if (_physics) _physics->_remove_collider(this);
    _object->set_owner(nullptr);
}

CollisionObject3D* CollisionObject3D::from_physics(const PhysicsObject* object) {
    return object ? object->get_owner() : nullptr;
}

PhysicsSpace* CollisionObject3D::get_space() const { return _object->get_space(); }

namespace {
bool valid_layer(int n) { return n >= 1 && n <= 32; }
// Layer 3 set on bits 0001 gives 1u << 2 = 0100, so 0101. The unsigned 1u keeps the shift for
// layer 32 valid.
uint32_t with_bit(uint32_t bits, int n, bool on) {
    uint32_t bit = 1u << (n - 1);
    return on ? bits | bit : bits & ~bit;
}
}  // namespace

void CollisionObject3D::set_collision_layer_value(int n, bool value) {
    if (valid_layer(n)) set_collision_layer(with_bit(get_collision_layer(), n, value));
}
bool CollisionObject3D::get_collision_layer_value(int n) const {
    return valid_layer(n) && (get_collision_layer() >> (n - 1)) & 1u;
}
void CollisionObject3D::set_collision_mask_value(int n, bool value) {
    if (valid_layer(n)) set_collision_mask(with_bit(get_collision_mask(), n, value));
}
bool CollisionObject3D::get_collision_mask_value(int n) const {
    return valid_layer(n) && (get_collision_mask() >> (n - 1)) & 1u;
}

void CollisionObject3D::shapes_changed() {
    if (_physics)
        _physics->_shapes_dirty(this);
    else
        _rebuild_shapes();
}

void CollisionObject3D::_rebuild_shapes() {
    std::vector<PhysicsShapeEntry> entries;
    for (int i = 0, n = get_child_count(); i < n; ++i) {
        auto* shape = dynamic_cast<CollisionShape3D*>(get_child(i));
        if (shape && shape->get_shape() && !shape->is_disabled()) entries.push_back({shape->get_shape(), shape->get_transform()});
    }
    // Setting shapes takes the object out of the Bullet world and back, so an identical list is
    // dropped here. Entries are compared by index: reordering the children counts as a change.
    const auto& current = _object->get_shapes();
    bool same = entries.size() == current.size();
    for (size_t i = 0; same && i < entries.size(); ++i)
        same = entries[i].shape == current[i].shape && entries[i].transform == current[i].transform;
    if (!same) _object->set_shapes(std::move(entries));
}

void CollisionObject3D::_on_tree_entered() {
    World3D* world = get_world_3d();
    if (!world) return;
    _physics = &WorldPhysics::get(world, get_tree());
    // Placed first, so that the object already knows its scale when the shapes are built.
    _object->teleport(get_global_transform());
    _step_from = _step_to = get_global_transform();
    _rebuild_shapes();
    _physics->_add_collider(this);
}

void CollisionObject3D::_on_tree_exiting() {
    if (!_physics) return;
    WorldPhysics* physics = _physics;
    physics->_remove_collider(this);
    // Cleared before the listeners run: a shape change they make on this node then rebuilds
    // directly instead of being queued with the world it left.
    _physics = nullptr;
    // Whoever saw this body inside hears that it left, while the node still stands. Listeners
    // may free other listeners, so hold them by weak handles.
    std::vector<NodeRef<CollisionObject3D>> listeners;
    for (PhysicsObject* peer : physics->space().remove_object(_object.get()))
        if (CollisionObject3D* node = from_physics(peer)) listeners.emplace_back(node);
    for (const NodeRef<CollisionObject3D>& ref : listeners) {
        CollisionObject3D* node = ref.get();
        // An earlier listener may have taken this one out of its space; it then gets no event.
        if (node && node->get_space()) node->_physics_body_exited(this);
    }
}

void CollisionObject3D::_transform_changed() {
    if (_syncing || !_object->get_space()) return;
    _step_from = _step_to = get_global_transform();
    _object->set_transform(_step_to);
}

void CollisionObject3D::_sync_from_physics() {
    bool sleeping = _object->is_sleeping();
    // One more write after falling asleep: the last step still moved it.
    _step_from = _step_to;
    // _step_from already equals _step_to here, so a body that stays asleep reads as standing
    // still.
    if (sleeping && _was_sleeping) return;
    _was_sleeping = sleeping;
    // While the flag is set, _transform_changed returns early. Otherwise the pose would go back
    // into the object, and for a rigid body that is a teleport, which wakes it.
    _syncing = true;
    set_global_transform(_object->get_transform());
    _syncing = false;
    _step_to = get_global_transform();
}
