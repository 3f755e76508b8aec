#include "vehicle/skid_marks.h"

#include "engine/render/plane_mesh.h"

#include <algorithm>
#include <cmath>

SkidMarks::SkidMarks(std::string name) : MultiMeshInstance3D(std::move(name)) {
    _material = std::make_shared<StandardMaterial>();
    _material->albedo_color = Color(0.04, 0.04, 0.04, 0.55);
    _material->transparency = StandardMaterial::Transparency::ALPHA;
    _material->roughness = 1.0;
    _material->metallic = 0.0;

    // Width along X (the mark's sideways axis), length along Z; faces up.
    auto quad = std::make_shared<PlaneMesh>(Vec2(MARK_WIDTH, MARK_LENGTH));
    quad->set_material(_material);
    _quad_bounds = quad->get_aabb();
    _quad_bounds.position.y -= 0.05;
    _quad_bounds.size.y += 0.1;

    // Every slot exists from the start, so a stamp only overwrites a transform.
    _marks = MultiMesh::create();
    _marks->set_mesh(quad);
    _marks->set_instance_count(MAX_MARKS);
    _marks->set_visible_instance_count(0);
    set_multimesh(_marks);
    set_cast_shadow(false);
}

void SkidMarks::stamp(const Vec3& where, double yaw, double width_scale) {
    if (!std::isfinite(where.x) || !std::isfinite(where.y) || !std::isfinite(where.z) || !std::isfinite(yaw) ||
        !std::isfinite(width_scale))
        return;
    double c = std::cos(yaw), s = std::sin(yaw);
    // Rotation about +Y with the local X axis scaled: columns are the basis axes.
    Basis b(Vec3(c * width_scale, 0.0, -s * width_scale), Vec3(0.0, 1.0, 0.0), Vec3(s, 0.0, c));
    Transform3D placed(b, where);
    _marks->set_instance_transform(_next, placed);
    // Bounds grow mark by mark, so culling never walks the whole ring; a thin slab gives them volume.
    Aabb mark = _quad_bounds.transformed(placed);
    _bounds = _shown == 0 ? mark : _bounds.merge(mark);
    set_custom_aabb(_bounds);
    _next = (_next + 1) % MAX_MARKS;
    _shown = _next == 0 ? MAX_MARKS : std::max(_shown, _next);
    _marks->set_visible_instance_count(_shown);
}

int SkidMarks::get_shown_count() const { return _marks->get_visible_instance_count(); }
