#pragma once
// A trigger volume: reports the bodies on its mask that come in and go out. Areas never push and
// never see other areas.
#include "engine/core/signal.h"
#include "engine/physics/collision_object_3d.h"

#include <string>
#include <vector>

class Area3D : public CollisionObject3D {
public:
    explicit Area3D(std::string name = "Area3D");

    Signal<Node*> body_entered;
    Signal<Node*> body_exited;

    // Switching takes effect at the end of the next physics step (safe inside the signals);
    // switching off reports every body inside as gone.
    void set_monitoring(bool on) { _object->set_monitoring(on); }
    bool is_monitoring() const { return _object->is_monitoring(); }
    // Kept for scene code that asks other areas not to see this one; areas never see areas.
    void set_monitorable(bool on) { _monitorable = on; }
    bool is_monitorable() const { return _monitorable; }

    // Never sees bodies made of triangle meshes (cheap triggers sunk into a road or floor).
    void set_ignores_meshes(bool on) { _object->set_ignores_meshes(on); }
    bool ignores_meshes() const { return _object->ignores_meshes(); }

    // Bodies inside after the last step, in the order they came in.
    std::vector<Node*> get_overlapping_bodies() const;
    bool has_overlapping_bodies() const { return !_object->get_overlapping().empty(); }
    bool overlaps_body(const Node* body) const;

protected:
    void _physics_body_entered(CollisionObject3D* other) override { body_entered.emit(other); }
    void _physics_body_exited(CollisionObject3D* other) override { body_exited.emit(other); }

private:
    bool _monitorable = true;
};
