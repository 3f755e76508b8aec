/*
 * Places eight instanced crystals and three ribbon meshes under one new node whose pose comes from
 * the track. One pose table feeds both parts: the crystal instances read it directly, and the
 * ribbons run between the tips of its first two rows. Moving or turning either of those rows
 * therefore moves the ribbon ends as well.
 */
#include "worlds/rainbow/rainbow_prism_arch.h"

#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/node_3d.h"
#include "toolkit/vehicle_geometry.h"
#include "track/race_track.h"

#include <cmath>

namespace {

struct Prism {
    Vec3 position, scale, rotation;
    const char* color;
};

const Prism PRISMS[8] = {
    {{-21.6, 0.8, -2.7}, {7.9, 10.6, 7.3}, {0.11, 0.23, -0.18}, "42caff"},
    {{21.1, 0.3, 2.8}, {8.4, 10.0, 7.1}, {-0.13, -0.38, 0.17}, "d989ff"},
    {{-26.7, -4.3, 4.3}, {6.4, 7.4, 5.7}, {-0.26, -0.7, 0.35}, "546eff"},
    {{-19.5, -9.0, -8.1}, {4.0, 5.0, 3.9}, {0.3, 0.42, 0.34}, "8c69ef"},
    {{-28.7, 0.3, -4.1}, {4.3, 6.0, 4.2}, {0.08, 0.17, 0.34}, "55e1d8"},
    {{27.25, -4.3, -3.8}, {7.0, 7.9, 5.9}, {0.29, 0.75, -0.36}, "947bff"},
    {{19.9, -9.05, 8.4}, {4.1, 5.3, 4.0}, {-0.3, 0.51, -0.32}, "7e65e5"},
    {{28.3, 1.8, 7.2}, {4.1, 5.0, 3.8}, {-0.21, -0.53, -0.26}, "f291dd"},
};

}  // namespace

const PrismArch::Ribbon PrismArch::RIBBONS[3] = {{7.4, -2.2, 2.9, 0.0}, {9.6, 3.7, 1.9, 1.1}, {5.6, 5.9, 1.5, 2.8}};

Transform3D PrismArch::prism_pose(int i) {
    const Prism& p = PRISMS[i];
    // Scale applies first, along the crystal's own axes, then the turn, then the shift. Scaling
    // after the turn would shear the crystal.
    return Transform3D(basis_from_euler(p.rotation) * basis_from_scale(p.scale), p.position);
}

Vec3 PrismArch::tip(int i) { return prism_pose(i).xform(Vec3(0.1, 1.3, 0.0)); }

void PrismArch::ribbon_points(const Vec3& from, const Vec3& to, const Ribbon& r, std::vector<Vec3>& points,
                              std::vector<Vec2>& uvs) {
    // Two triangles per segment: x picks the segment's near or far end, y the lower or upper edge.
    static const Vec2 CORNERS[6] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    points.clear();
    uvs.clear();
    for (int j = 0; j < RIBBON_SEGMENTS; ++j)
        for (const Vec2& c : CORNERS) {
            const double t = (double(j) + c.x) / RIBBON_SEGMENTS;
            // Zero at both ends and 1 halfway, so rise, bow and sway fade out and the ribbon's
            // centre line meets both tips.
            const double e = std::sin(PI * t);
            const Vec3 centre = from + (to - from) * t +
                                Vec3(0.0, e * (r.rise + 0.63 * std::sin(TAU * t + r.phase)),
                                     e * (r.bow + 2.1 * std::sin(TAU * t + 0.7 + r.phase)));
            // The ribbon also narrows to a point at its ends. The exponent below 1 opens it faster
            // than the arc climbs: at t = 0.1, e is 0.31 but the width is already 0.45 of the full
            // one.
            const double a = (c.y - 0.5) * r.width * std::pow(e, 0.68);
            points.push_back(centre + Vec3(0.0, a, 0.4 * a * std::cos(PI * t + r.phase)));
            uvs.push_back(Vec2(t, c.y));
        }
}

void PrismArch::build(RaceTrack* track, Node3D* parent, std::shared_ptr<Mesh> crystal) {
    if (!track || !parent) return;
    auto* arch = parent->create_child<Node3D>("Prismenbogen");
    const Transform3D frame = track->transform_at(track->finish_offset() + DISTANCE);
    // Undoes the parent's global pose, so the parent's own position or turn doesn't shift the
    // arch.
    arch->set_transform(parent->get_global_transform().affine_inverse() * frame);

    auto mm = MultiMesh::create();
    mm->set_use_colors(true);
    mm->set_mesh(std::move(crystal));
    mm->set_instance_count(8);
    for (int i = 0; i < 8; ++i) {
        mm->set_instance_transform(i, prism_pose(i));
        mm->set_instance_color(i, Color::html(PRISMS[i].color));
    }
    auto* group = arch->create_child<MultiMeshInstance3D>("Kristallgruppen am Bogen");
    group->set_multimesh(mm);
    group->set_cast_shadow(false);

    const Vec3 from = tip(0), to = tip(1);
    std::vector<Vec3> points;
    std::vector<Vec2> uvs;
    for (const Ribbon& r : RIBBONS) {
        ribbon_points(from, to, r, points, uvs);
        SurfaceBuilder sb;
        sb.begin();
        sb.set_normal(Vec3(0, 0, 1));
        for (size_t k = 0; k < points.size(); ++k) {
            sb.set_uv(uvs[k]);
            sb.add_vertex(points[k]);
        }
        // One material per ribbon, since each carries its own phase, the same value that shaped
        // its points.
        auto material = ShaderMaterial::create(RIBBON);
        material->set_shader_parameter("phase", r.phase);
        auto* ribbon = VehicleGeometry::mesh_instance(arch, sb.commit(), material, "Schwebendes Lichtband");
        ribbon->set_cast_shadow(false);
        ribbon->set_custom_aabb(ribbon->get_aabb().grow(1.5));
    }
}
