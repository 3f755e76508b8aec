#pragma once
// A node that carries a closed curve (Curve3D) in its own frame: track centre lines.
#include "engine/scene/curve_3d.h"
#include "engine/scene/node_3d.h"

#include <memory>
#include <string>

class Path3D : public Node3D {
public:
    explicit Path3D(std::string name = "Path3D") : Node3D(std::move(name)) {}

    void set_curve(std::shared_ptr<Curve3D> curve) { _curve = std::move(curve); }
    const std::shared_ptr<Curve3D>& get_curve() const { return _curve; }

protected:
    std::unique_ptr<Node> _copy_self() const override;

private:
    std::shared_ptr<Curve3D> _curve;
};
