#pragma once
// A row of item boxes across the road (or at an arena's item spot). Some boxes are traps. A
// taken box is hidden until it returns; the autopilots read where the shown boxes are.
#include "engine/core/math.h"
#include "engine/scene/node_3d.h"

#include <string>
#include <vector>

class ItemRow : public Node3D {
public:
    explicit ItemRow(std::string name = "ItemRow") : Node3D(std::move(name)) {}

    // A box at a position in the row's frame; a trap box when `trap`.
    Node3D* add_box(const Vec3& local_position, bool trap = false);
    const std::vector<Node3D*>& get_boxes() const { return _boxes; }

    // World positions of the trap boxes shown now.
    std::vector<Vec3> bomb_positions() const;
    // World positions of the shown boxes that are not traps.
    std::vector<Vec3> green_positions() const;

private:
    std::vector<Vec3> _positions(bool traps) const;
    std::vector<Node3D*> _boxes;
};
