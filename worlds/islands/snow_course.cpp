/*
 * Adds the snow track's scenery: a ring of mountains, girders and piers for the bridge, the lake
 * and two floodlight towers at the finish. SnowCourse::build replaces its holder node, hands the
 * shared materials to the helpers and returns Lake's keep-out points followed by the feet of the
 * two towers. light_stand works separately: it measures a grandstand's meshes to find the front
 * edge of the roof and hangs lamps there. The helpers merge their solids before adding lights, so
 * the lights remain separate nodes.
 */
#include "worlds/islands/snow_course.h"

#include "engine/core/rng.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/spot_light_3d.h"
#include "engine/render/standard_material.h"
#include "engine/scene/node_3d.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/kit.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/race_track.h"
#include "track/wheat_field.h"
#include "worlds/islands/lake.h"

#include "engine/render/surface_builder.h"

#include <functional>
#include <limits>

namespace {

// Calls `visit` with every triangle-face vertex of every mesh below `node`, in the frame `xf`
// maps the node's frame into.
void each_vertex(const Node* node, const Transform3D& xf, const std::function<void(const Vec3&)>& visit) {
    // Visits children only, so a mesh on `node` itself is not read and `node`'s own transform is
    // not applied; the caller puts it into `xf` if it is wanted.
    for (const Node* child : node->get_children()) {
        const auto* n3 = dynamic_cast<const Node3D*>(child);
        // A child without a transform of its own passes its parent's frame on, so meshes further
        // down still land in the right place.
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


constexpr Vec3 UP(0, 1, 0);

std::shared_ptr<StandardMaterial> glow(const char* color, double energy) {
    auto m = VehicleGeometry::material(Color::html(color), 0.37);
    m->emission_enabled = true;
    m->emission = m->albedo_color;
    m->emission_energy = energy;
    return m;
}

struct Looks {
    std::shared_ptr<Material> snow, metal, warm, cold, stone, concrete;
};

Vec3 side_of(const Transform3D& f) { return normalized(flat(f.basis[0])); }

void girders(Node3D* bridge, const RaceTrack& track, double c, const std::shared_ptr<Material>& concrete) {
    SurfaceBuilder sb;
    sb.begin();
    // 68 pieces of 1 m, from 34 m before to 34 m after `c`.
    for (int i = 0; i < 68; ++i) {
        const Transform3D a = track.transform_at(c - 34 + i), b = track.transform_at(c - 33 + i);
        // The girder is 0.27 deep at both ends and grows to 0.54 over the first 10 m. The smaller
        // of the two end distances makes it symmetrical: 5 m from either end it is 0.405.
        auto depth = [](double from_start) { return lerp(0.27, 0.54, smoothstep(0.0, 10.0, std::min(from_start, 68.0 - from_start))); };
        const double da = depth(i), db = depth(i + 1);
        const Vec3 la = a.origin - side_of(a) * 10.05, ra = a.origin + side_of(a) * 10.05;
        const Vec3 lb = b.origin - side_of(b) * 10.05, rb = b.origin + side_of(b) * 10.05;
        const Vec3 lla = la - UP * da, rla = ra - UP * da, llb = lb - UP * db, rlb = rb - UP * db;
        // b lies ahead (-Z). Underside faces down, the sides face out.
        VehicleGeometry::face(sb, lla, llb, rlb, rla);
        VehicleGeometry::face(sb, la, lb, llb, lla);
        VehicleGeometry::face(sb, ra, rla, rlb, rb);
    }
    sb.generate_normals();
    VehicleGeometry::mesh_instance(bridge, sb.commit(), concrete, "Brückenträger");
}

void pier(Node3D* bridge, MeshInstance3D* box, const std::string& letter, const Looks& m) {
    // The plain box is hidden, not removed, because its mesh and pose still give the pier its size
    // and place. Without a mesh the size falls back to 2 x 6 x 9.6.
    box->hide();
    const Vec3 size = box->get_mesh() ? box->get_mesh()->get_aabb().size : Vec3(2.0, 6.0, 9.6);
    const double h = size.y / 2.0;
    auto* p = bridge->create_child<Node3D>("Brückenpfeiler" + letter);
    p->set_global_transform(box->get_global_transform());
    VehicleGeometry::solid(p, Vec3(0.0), size, m.stone, 0.12);
    VehicleGeometry::solid(p, Vec3(0, -h + 0.25, 0), Vec3(2.2, 0.55, 11.2), m.concrete, 0.04);
    VehicleGeometry::solid(p, Vec3(0, h - 0.36, 0), Vec3(2.2, 0.48, 11.19), m.concrete, 0.04);
    for (double z : {-5.56, 5.56}) {
        const double out = z < 0 ? -1.0 : 1.0;
        VehicleGeometry::solid(p, Vec3(0, 0.48, z), Vec3(0.96, 0.62, 0.25), m.metal, 0.03);
        VehicleGeometry::solid(p, Vec3(0, 0.48, z + out * 0.15), Vec3(0.68, 0.38, 0.1), m.warm, 0.01);
        FleetParts::ellipsoid(p, Vec3(0.2, -h + 0.4, out * 5.58), Vec3(1.12, 0.51, 0.81), m.snow);
    }
    VehicleGeometry::merge_solids(p);
    const Transform3D pose = box->get_global_transform();
    // Picks the pier face turned towards the world origin. A pier at x = 12 with its axis along +X
    // gives a dot product of -12, so the light goes to -1.25 on that axis, the origin's side.
    const double toward = glm::dot(pose.basis[0], -pose.origin) >= 0.0 ? 1.0 : -1.0;
    auto* l = p->create_child<OmniLight3D>("Pfeilerlicht");
    l->set_position(Vec3(toward * 1.25, 0.35, 0));
    l->set_color(Color::html("ffd196"));
    l->set_param_energy(2.05);
    l->omni_range = 14.0;
}

Vec3 floodlight(Node3D* holder, const Transform3D& F, double side, const Looks& m) {
    // 20 m beside the finish line and 7 m behind it, since -Z is ahead; the aim point is 8 m past
    // the line. The tower is moved but not turned, so its children's directions stay in the
    // holder's axes.
    const Vec3 at = F.xform(Vec3(20.0 * side, 0.0, 7.0));
    const Vec3 aim = F.origin - F.basis[2] * 8.0;
    auto* tower = holder->create_child<Node3D>("Flutlicht");
    tower->set_position(at);
    for (double x : {-0.76, 0.76})
        for (double z : {-0.76, 0.76}) FleetParts::cylinder(tower, Vec3(x, 0.1, z), Vec3(x, 13.5, z), 0.075, m.metal);
    for (int s = 0; s < 5; ++s) {
        const double y0 = 0.4 + 2.55 * s, y1 = y0 + 2.55;
        // The diagonals change direction from storey to storey, which gives a zigzag. Five storeys
        // of 2.55 from 0.4 end at 13.15, just below the leg tops at 13.5.
        const double flip = s % 2 ? -1.0 : 1.0;
        for (int face = 0; face < 4; ++face) {
            // The face's two corners, counter-clockwise round the tower.
            const double ang0 = face * PI / 2 + PI / 4, ang1 = ang0 + PI / 2;
            // The distance from the axis to a corner leg. At 45 degrees it gives (0.76, 0.76), so
            // the braces meet the legs.
            const double r = 0.76 * std::sqrt(2.0);
            const Vec3 c0(std::cos(ang0) * r, 0, std::sin(ang0) * r), c1(std::cos(ang1) * r, 0, std::sin(ang1) * r);
            VehicleGeometry::bar(tower, c0 + UP * y0, c1 + UP * y0, 0.084, m.metal);
            if (flip > 0) VehicleGeometry::bar(tower, c0 + UP * y0, c1 + UP * y1, 0.08, m.metal);
            else VehicleGeometry::bar(tower, c1 + UP * y0, c0 + UP * y1, 0.08, m.metal);
        }
    }
    VehicleGeometry::solid(tower, Vec3(0, 0.245, 0), Vec3(2.35, 0.49, 2.35), m.concrete, 0.04);
    VehicleGeometry::merge_solids(tower);

    auto* bank = tower->create_child<Node3D>("Lichtbank");
    const Vec3 bank_at = at + UP * 13.33;
    // The look direction is worked out from the bank's place in the holder, while the position is
    // relative to the tower. This fits only because the tower has no rotation.
    bank->set_transform(Transform3D(basis_looking_at(aim - bank_at), UP * 13.33));
    VehicleGeometry::solid(bank, Vec3(0.0), Vec3(3.91, 2.08, 0.55), m.metal, 0.04);
    VehicleGeometry::solid(bank, Vec3(0, 1.165, 0), Vec3(3.84, 0.25, 0.62), m.snow, 0.06);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col)
            VehicleGeometry::solid(bank, Vec3((col - 1.5) * 0.91, (row - 0.5) * 0.82, -0.3), Vec3(0.79, 0.67, 0.2), m.cold, 0.02);
    VehicleGeometry::merge_solids(bank);
    auto* spot = bank->create_child<SpotLight3D>("Flutlichtkegel");
    // In front of the panes, whose faces end at z = -0.4, so the cone does not start inside the
    // housing. One light stands for all eight panes.
    spot->set_position(Vec3(0, 0, -0.55));
    spot->set_color(Color::html("a9dbff"));
    spot->set_param_energy(4.4);
    spot->spot_range = 52.0;
    spot->spot_angle = 49.0;
    return at;
}

}  // namespace

// Measured from 6 m above the origin, so that where the two roads cross the upper one is the
// nearer.
double SnowCourse::overpass_offset(const RaceTrack& track) { return track.closest_offset(Vec3(0, 6, 0)); }

std::vector<Vec3> SnowCourse::build(RaceTrack* track) {
    if (!track) return {};
    // Removing the old holder first lets build run again without doubling the scenery.
    track->_remove(HOLDER);
    auto* holder = track->create_child<Node3D>(HOLDER);
    mountains(holder);

    Looks m;
    m.snow = VehicleGeometry::material(Color::html("e3efff"), 0.84);
    m.metal = VehicleGeometry::material(Color::html("284457"), 0.55);
    m.warm = glow("ffc16f", 2.2);
    m.cold = glow("92d8ff", 3.0);
    m.stone = WorldTextures::wall_material(Color::html("879dbb"), 0.0, true);
    m.concrete = WorldTextures::textured_material(WorldTextures::CONCRETE, Color::html("657e9c"), 0.27, 0.48);

    auto* bridge = holder->create_child<Node3D>("Eisüberfahrt");
    girders(bridge, *track, overpass_offset(*track), m.concrete);
    for (const char* letter : {"A", "B"})
        if (auto* box = track->find_child_as<MeshInstance3D>(std::string("BridgePillar") + letter, false))
            pier(bridge, box, letter, m);

    std::vector<Vec3> keep = Lake::build(track, holder);
    const Transform3D F = track->transform_at(track->finish_offset());
    for (double side : {-1.0, 1.0}) keep.push_back(floodlight(holder, F, side, m));
    return keep;
}

void SnowCourse::light_stand(Node3D* stand) {
    // The rig becomes a sibling of the stand, so a stand without a parent cannot be lit.
    if (!stand || !stand->get_parent()) return;
    const Aabb box = Kit::_bounds(stand, Transform3D());
    // The roof: the top 15 % of the stand. Its front edge is the largest z, its underside the lowest y.
    const double roof_floor = box.end().y - 0.15 * box.size.y;
    double roof_front = -std::numeric_limits<double>::infinity();
    double roof_low = std::numeric_limits<double>::infinity();
    bool found = false;
    each_vertex(stand, Transform3D(), [&](const Vec3& p) {
        if (p.y <= roof_floor) return;
        found = true;
        roof_front = std::max(roof_front, p.z);
        roof_low = std::min(roof_low, p.y);
    });
    // Without a vertex above the limit the extremes are still infinite and would place the lamps
    // nowhere, so it stops before creating the rig.
    if (!found) return;

    const Transform3D stand_pose = stand->get_global_transform();
    auto* rig = stand->get_parent()->create_child<Node3D>("Tribünenlicht");
    // Unscaled, so the lamps keep their sizes in metres on a scaled stand.
    const Transform3D rig_pose(basis_orthonormalized(stand_pose.basis), stand_pose.origin);
    rig->set_global_transform(rig_pose);
    // Goes through world space, so the stand's scale ends up in the position: on a stand scaled by
    // 2, a point 3 units from its origin is 6 m away in the rig.
    auto in_rig = [&](const Vec3& stand_point) { return rig_pose.xform_inv(stand_pose.xform(stand_point)); };

    auto housing = VehicleGeometry::material(Color::html("3a4149"), 0.61);
    auto pane = VehicleGeometry::material(Color::html("ffd098"), 0.37);
    pane->emission_enabled = true;
    pane->emission = pane->albedo_color;
    pane->emission_energy = 2.1;
    const double cx = box.center().x;
    for (double side : {-1.0, 1.0}) {
        Vec3 at = in_rig(Vec3(cx + side * 0.24 * box.size.x, roof_low, roof_front - 0.024));
        VehicleGeometry::solid(rig, at - Vec3(0, 0.09, 0), Vec3(1.12, 0.26, 0.64), housing, 0.02);
        VehicleGeometry::solid(rig, at - Vec3(0, 0.23, 0), Vec3(0.91, 0.085, 0.49), pane, 0.01);
    }
    VehicleGeometry::merge_solids(rig);

    auto* light = rig->create_child<OmniLight3D>("Tribünenlampe");
    light->set_color(Color::html("ffcc94"));
    light->set_param_energy(1.55);
    light->omni_range = 14.0;
    // The 1.05 is subtracted after the conversion, so it is metres below the roof edge at any
    // stand scale.
    light->set_position(in_rig(Vec3(cx, roof_low, roof_front)) - Vec3(0, 1.05, 0));
}

void SnowCourse::mountains(Node3D* parent, double inner_radius, double spacing, double scale, double width_scale) {
    if (!parent) return;
    Rng rng(235);
    SurfaceBuilder sb;
    sb.begin();
    // Set before any vertex is added, so generate_normals gives each facet its own normal and the
    // rock looks angular.
    sb.set_smooth_group(SurfaceBuilder::FLAT);
    const Color rock[2] = {Color::html("55739e"), Color::html("7591b4")};
    const Color snow[2] = {Color::html("d8edff"), Color::html("a8c7eb")};
    auto paint = [&](const Color& c) { sb.set_color(WheatField::linear(c)); };
    for (int ring = 0; ring < 2; ++ring)
        for (int i = 0; i < 13; ++i) {
            // The second ring is turned by 0.46 of a step, about 12.7 degrees, so its peaks show
            // in the gaps of the first. It is also wider and 34 higher before scaling.
            const double angle = TAU * (i + 0.46 * ring) / 13.0;
            const double radius = inner_radius + ring * spacing + rng.randf_range(-14.0, 19.0);
            // `width_scale` changes only the breadth, `scale` breadth and height; neither moves
            // the rings, which depend on `inner_radius` and `spacing`.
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
                // The ridge lies at 29 to 50 % of the height and the snow line below at 58 to 76
                // %. These ranges must not overlap, or the rock bands could fold over each other.
                ridge[k] = glm::mix(foot, summit, rng.randf_range(0.29, 0.5)) + d * (0.59 * spread);
                line[k] = glm::mix(foot, summit, rng.randf_range(0.58, 0.76)) + d * (0.28 * spread);
            }
            for (int k = 0; k < 8; ++k) {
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
    white->vertex_color_use_as_albedo = true;
    sb.generate_normals();
    VehicleGeometry::mesh_instance(parent, sb.commit(), white, "Alpengipfel");
}
