#pragma once
// Gives its parent collision node a shape, placed by this node's local transform. Only direct
// children of a collision node count.
#include "engine/physics/shape_3d.h"
#include "engine/scene/node_3d.h"

#include <memory>
#include <string>

class CollisionShape3D : public Node3D {
public:
    explicit CollisionShape3D(std::string name = "CollisionShape3D");

    void set_shape(std::shared_ptr<Shape3D> shape);
    const std::shared_ptr<Shape3D>& get_shape() const { return _shape; }
    // A disabled shape does not collide. Visibility does not matter to it.
    void set_disabled(bool on);
    bool is_disabled() const { return _disabled; }

protected:
    void _transform_changed() override;

private:
    void _tell_parent();

    std::shared_ptr<Shape3D> _shape;
    Transform3D _told_transform;
    bool _disabled = false;
};
