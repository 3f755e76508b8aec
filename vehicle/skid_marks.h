#pragma once
// Every tyre mark of one race or battle in a single instanced mesh of small flat quads, used as a
// ring buffer: once full, each new mark replaces the oldest. The node stands at the world origin,
// unrotated, so that mark positions are world positions. A stamp rewrites one instance transform
// and never allocates.
#include "engine/core/math.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/standard_material.h"

#include <memory>
#include <string>

class SkidMarks : public MultiMeshInstance3D {
public:
    static constexpr int MAX_MARKS = 2500;
    static constexpr double MARK_WIDTH = 0.35;   // across the mark (local X)
    static constexpr double MARK_LENGTH = 0.7;   // along the mark (local Z)

    explicit SkidMarks(std::string name = "SkidMarks");

    // One mark centred at `where`, turned by `yaw` radians about +Y, its width scaled by `width_scale`.
    void stamp(const Vec3& where, double yaw, double width_scale = 1.0);

    // Marks currently shown (grows to MAX_MARKS, then stays there).
    int get_shown_count() const;
    // The slot the next stamp writes to.
    int get_next_slot() const { return _next; }

    const std::shared_ptr<MultiMesh>& get_marks() const { return _marks; }
    const std::shared_ptr<StandardMaterial>& get_mark_material() const { return _material; }

private:
    std::shared_ptr<MultiMesh> _marks;
    std::shared_ptr<StandardMaterial> _material;
    Aabb _quad_bounds;
    Aabb _bounds;
    int _next = 0;
    int _shown = 0;
};
