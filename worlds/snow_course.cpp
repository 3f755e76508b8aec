/*
 * Resets the track's holder node, fits lamps under a stand's roof, and generates a two-ring
 * mountain range as a single mesh. The functions share no state. The lamp code finds the roof by
 * scanning mesh vertices in the stand's own frame, then carries the points it found into an
 * unscaled frame beside the stand. The mountains come from a fixed random seed, so equal arguments
 * give equal peaks.
 */
#include "worlds/snow_course.h"

#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/standard_material.h"
#include "engine/scene/node_3d.h"
#include "toolkit/kit.h"
#include "toolkit/vehicle_geometry.h"
#include "track/race_track.h"
#include "track/wheat_field.h"

#include "engine/core/rng.h"
#include "engine/render/surface_builder.h"

#include <functional>
#include <limits>

namespace {

// Calls `visit` with every triangle-face vertex of every mesh below `node`, in the frame `xf`
// maps the node's frame into.
void each_vertex(const Node* node, const Transform3D& xf, const std::function<void(const Vec3&)>& visit) {
    // Only descendants are visited: the start node's own mesh and transform are left out. Passing
    // the identity therefore yields points in that node's own frame.
    for (const Node* child : node->get_children()) {
        const auto* n3 = dynamic_cast<const Node3D*>(child);
        Transform3D at = n3 ? xf * n3->get_transform() : xf;
        if (const auto* mi = dynamic_cast<const MeshInstance3D*>(child); mi && mi->get_mesh()) {
            const Mesh& mesh = *mi->get_mesh();
            for (int s = 0; s < mesh.get_surface_count(); ++s) {
                if (mesh.surface_get_primitive(s) != PrimitiveType::TRIANGLES) continue;
                for (const glm::vec3& p : mesh.surface_get_arrays(s).positions) visit(at.xform(Vec3(p)));
            }
        }
        each_vertex(child, at, visit);
    }
}

}  // namespace

std::vector<Vec3> SnowCourse::build(RaceTrack* track) {
    if (!track) return {};
    // The old holder goes first, so a repeated build doesn't stack a second one beside it.
    track->_remove(HOLDER);
    track->create_child<Node3D>(HOLDER);
    return {};
}

void SnowCourse::light_stand(Node3D* stand) {
    if (!stand || !stand->get_parent()) return;
    const Aabb box = Kit::_bounds(stand, Transform3D());
    // The roof: the top 15 % of the stand. Its front edge is the largest z, its underside the lowest y.
    const double roof_floor = box.end().y - 0.15 * box.size.y;
    double roof_front = -std::numeric_limits<double>::infinity();
    double roof_low = std::numeric_limits<double>::infinity();
    bool found = false;
    each_vertex(stand, Transform3D(), [&](const Vec3& p) {
        // With a top at 10 and a height of 8, only vertices above 8.8 count. A stand of zero
        // height has none above the limit and gets no lamps.
        if (p.y <= roof_floor) return;
        found = true;
        roof_front = std::max(roof_front, p.z);
        roof_low = std::min(roof_low, p.y);
    });
    // Leaves before any node is created; otherwise the infinite start values would end up in lamp
    // positions.
    if (!found) return;

    const Transform3D stand_pose = stand->get_global_transform();
    // A sibling of the stand, not a child, so it doesn't inherit the stand's scale.
    auto* rig = stand->get_parent()->create_child<Node3D>("Tribünenlicht");
    // Unscaled, so the lamps keep their sizes in metres on a scaled stand.
    const Transform3D rig_pose(basis_orthonormalized(stand_pose.basis), stand_pose.origin);
    rig->set_global_transform(rig_pose);
    // Goes through world space, so the stand's scale moves the point without resizing the lamps:
    // at scale 2 the stand point (3, 4, 1) becomes (6, 8, 2) in the rig.
    auto in_rig = [&](const Vec3& stand_point) { return rig_pose.xform_inv(stand_pose.xform(stand_point)); };

    auto housing = VehicleGeometry::material(Color::html("3a4149"), 0.61);
    auto pane = VehicleGeometry::material(Color::html("ffd098"), 0.37);
    pane->emission_enabled = true;
    pane->emission = pane->albedo_color;
    pane->emission_energy = 2.1;
    const double cx = box.center().x;
    for (double side : {-1.0, 1.0}) {
        Vec3 at = in_rig(Vec3(cx + side * 0.24 * box.size.x, roof_low, roof_front - 0.024));
        // The offset is subtracted after the conversion and so stays in metres. The housing spans
        // 0.22 below to 0.04 above the roof's underside, which sinks its top into the roof; the
        // pane reaches 0.05 below the housing.
        VehicleGeometry::solid(rig, at - Vec3(0, 0.09, 0), Vec3(1.12, 0.26, 0.64), housing, 0.02);
        VehicleGeometry::solid(rig, at - Vec3(0, 0.23, 0), Vec3(0.91, 0.085, 0.49), pane, 0.01);
    }
    VehicleGeometry::merge_solids(rig);

    auto* light = rig->create_child<OmniLight3D>("Tribünenlampe");
    light->set_color(Color::html("ffcc94"));
    light->set_param_energy(1.55);
    light->omni_range = 14.0;
    // One light, centred between the two fixtures and hung below them, serves both.
    light->set_position(in_rig(Vec3(cx, roof_low, roof_front)) - Vec3(0, 1.05, 0));
}

void SnowCourse::mountains(Node3D* parent, double inner_radius, double spacing, double scale, double width_scale) {
    if (!parent) return;
    // The draws come in a fixed order, so adding or removing one changes every mountain after it.
    Rng rng(235);
    SurfaceBuilder sb;
    sb.begin();
    sb.set_smooth_group(SurfaceBuilder::FLAT);
    const Color rock[2] = {Color::html("55739e"), Color::html("7591b4")};
    const Color snow[2] = {Color::html("d8edff"), Color::html("a8c7eb")};
    auto paint = [&](const Color& c) { sb.set_color(WheatField::linear(c)); };
    for (int ring = 0; ring < 2; ++ring)
        for (int i = 0; i < 13; ++i) {
            // The second ring is turned by 0.46 of a step, about 12.7 degrees, so its peaks stand
            // near the gaps of the first.
            const double angle = TAU * (i + 0.46 * ring) / 13.0;
            const double radius = inner_radius + ring * spacing + rng.randf_range(-14.0, 19.0);
            // The second ring is wider and taller: at both scales 1 its extent is 43 to 72 and its
            // height 81 to 138. The width scale leaves the height alone.
            const double extent = (rng.randf_range(32.0, 61.0) + 11.0 * ring) * scale * width_scale;
            const double height = (rng.randf_range(47.0, 104.0) + 34.0 * ring) * scale;
            const Vec3 foot(std::cos(angle) * radius, -0.3, std::sin(angle) * radius);
            const double sx = rng.randf_range(-extent, extent) * 0.25;
            const double sz = rng.randf_range(-extent, extent) * 0.22;
            const Vec3 summit = foot + Vec3(sx, height, sz);
            Vec3 base[8], ridge[8], line[8];
            for (int k = 0; k < 8; ++k) {
                const double a = angle + TAU * k / 8.0;
                const Vec3 d(std::cos(a), 0.0, std::sin(a));
                const double spread = extent * rng.randf_range(0.63, 1.18);
                base[k] = foot + d * spread;
                // The two mix ranges don't overlap, so the ridge stays below the snow line on
                // every spoke: on a peak 100 high they lie at 29 to 50 and 58 to 76 above the
                // foot.
                ridge[k] = glm::mix(foot, summit, rng.randf_range(0.29, 0.5)) + d * (0.59 * spread);
                line[k] = glm::mix(foot, summit, rng.randf_range(0.58, 0.76)) + d * (0.28 * spread);
            }
            for (int k = 0; k < 8; ++k) {
                // The last spoke joins the first again, which closes the cone.
                const int n = (k + 1) % 8;
                // The directions turn from +x toward +z: seen from outside, k+1 lies to the left.
                paint(rock[k % 2]);
                VehicleGeometry::face(sb, base[k], ridge[k], ridge[n], base[n]);
                paint(rock[k % 2].lightened(0.24));
                VehicleGeometry::face(sb, ridge[k], line[k], line[n], ridge[n]);
                paint(snow[k % 2]);
                VehicleGeometry::triangle(sb, line[k], summit, line[n]);
            }
        }
    auto white = VehicleGeometry::material(Color(1, 1, 1), 0.92);
    // White albedo leaves the painted vertex colours as they are.
    white->vertex_color_use_as_albedo = true;
    sb.generate_normals();
    VehicleGeometry::mesh_instance(parent, sb.commit(), white, "Alpengipfel");
}
