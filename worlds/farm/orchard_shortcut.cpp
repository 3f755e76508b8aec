/*
 * Builds the dirt lane that leaves the road, crosses the orchard and joins the road again, with
 * its gate posts, fruit trees and colliders on one static body. The caller first gets the centre
 * line from `route_for` and passes the same curve to `build`. `pose_at` turns a distance along it
 * into a level frame, from which the ribbon, gates and trees are placed. The ribbon is cut where
 * it would overlap the main road and fades out towards that cut. The centre points returned let
 * the caller keep the corridor clear.
 */
#include "worlds/farm/orchard_shortcut.h"

#include "engine/core/rng.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/curve_3d.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/forest_trees.h"
#include "track/race_track.h"
#include "track/wheat_field.h"
#include "worlds/common/fade_surface.h"

#include <cmath>

namespace {

constexpr int COLUMNS = 9;
// Positions across the lane as shares of its half width, rising from one edge to the other.
// COLUMN_COLORS is read with the same index, so both tables must change together.
constexpr double FRACTIONS[COLUMNS] = {-1, -0.74, -0.48, -0.29, 0, 0.29, 0.48, 0.74, 1};
constexpr const char* COLUMN_COLORS[COLUMNS] = {"928257", "b09264", "9d6e47", "b09264", "9a9457",
                                                "b09264", "9d6e47", "b09264", "928257"};

// One road end of the lane: 3.5 m left of the centre line, its handle along the road.
void add_road_end(Curve3D& c, const RaceTrack& track, double offset) {
    const Transform3D t = track.transform_at(offset, 1.0, OrchardShortcut::SIDE);
    const Vec3 forward = -t.basis[2];
    // The handle follows the road's direction, so the lane leaves and rejoins it at a tangent
    // instead of at a corner.
    const Vec3 h(forward.x * 4.2, 0.0, forward.z * 4.2);
    c.add_point(Vec3(t.origin.x, 0.046, t.origin.z), -h, h);
}

Vec3 on_ground(const Vec3& p) { return Vec3(p.x, 0.0, p.z); }

}  // namespace

std::shared_ptr<Curve3D> OrchardShortcut::route_for(const RaceTrack* track) {
    auto c = Curve3D::create();
    c->set_closed(false);
    // Without a usable track the curve comes back empty, not null. `is_near_lane` and `build` both
    // take that to mean there is no lane.
    if (!track || !track->path || !(track->length() > 0.0)) return c;
    const double F = track->finish_offset();
    // Points are added in driving order: entry, three field points, exit. Distances along the lane
    // are therefore counted from the entry.
    add_road_end(*c, *track, F + ENTRY);
    for (int i = 0; i < 3; ++i) c->add_point(FIELD_POINTS[i], -FIELD_HANDLES[i], FIELD_HANDLES[i]);
    add_road_end(*c, *track, F + EXIT);
    return c;
}

bool OrchardShortcut::is_near_lane(const Curve3D& route, const Vec3& spot) {
    // With no lane nothing is near it, so the fences keep all their posts.
    if (route.get_point_count() < 2 || !(route.get_baked_length() > 0.0)) return false;
    return glm::length(route.get_closest_point(spot) - spot) < HALF_WIDTH + 1.5;
}

Transform3D OrchardShortcut::pose_at(const Curve3D& route, double d) {
    const double L = route.get_baked_length();
    const Vec3 origin = route.sample_baked(d);
    // Measured over 1 m round the point, or half a metre at the ends, and flattened so the frame
    // stays upright on a slope.
    Vec3 forward = flat(route.sample_baked(std::min(d + 0.5, L)) - route.sample_baked(std::max(d - 0.5, 0.0)));
    // Where the two samples coincide there is no direction to normalise, so a constant heading is
    // used.
    forward = glm::length(forward) > 1e-9 ? normalized(forward) : Vec3(0, 0, -1);
    // Both vectors have length 1 and are perpendicular, so the product needs no normalising.
    const Vec3 right = glm::cross(forward, Vec3(0, 1, 0));
    return Transform3D(Basis(right, Vec3(0, 1, 0), -forward), origin);
}

// Cuts one quad along the edge of the main road, where clearance is 0, and adds what lies outside
// to mesh and collider. The corners must run round the quad, because each is joined to the next.
void OrchardShortcut::_add_lane_quad(SurfaceBuilder& surface, std::vector<Vec3>& faces, const Corner (&q)[4]) {
    struct Kept {
        Vec3 at;
        Color color;
    };
    std::vector<Kept> outline;
    for (int i = 0; i < 4; ++i) {
        const Corner& a = q[i];
        const Corner& b = q[(i + 1) % 4];
        if (a.clearance >= 0.0) {
            Color c = a.color;
            // Opacity rises from 0 at the road's edge to 1 at JOIN_FADE_WIDTH, so the lane blends
            // into the road.
            c.a = float(smoothstep(0.0, JOIN_FADE_WIDTH, a.clearance));
            outline.push_back({a.at, c});
        }
        if ((a.clearance < 0.0) != (b.clearance < 0.0)) {
            // The point on the side where clearance reaches 0: from 0.5 to -1.5 it lies at t =
            // 0.25. The signs differ here, so the divisor cannot be 0.
            const double t = a.clearance / (a.clearance - b.clearance);
            Color c = a.color.lerp(b.color, t);
            c.a = 0.0f;
            outline.push_back({glm::mix(a.at, b.at, t), c});
        }
    }
    // A quad wholly on the road has no corners left and adds nothing.
    if (outline.size() < 3) return;
    // A fan from the first corner. With one corner on the road, three kept corners and two cuts
    // give five points and so three triangles.
    for (size_t i = 1; i + 1 < outline.size(); ++i) {
        const Kept* k[3] = {&outline[0], &outline[i], &outline[i + 1]};
        if (glm::cross(k[1]->at - k[0]->at, k[2]->at - k[0]->at).y < 0.0) std::swap(k[1], k[2]);
        // Counter-clockwise from above; `triangle` emits a, c, b.
        surface.set_color(k[0]->color);
        surface.add_vertex(k[0]->at);
        surface.set_color(k[2]->color);
        surface.add_vertex(k[2]->at);
        surface.set_color(k[1]->color);
        surface.add_vertex(k[1]->at);
        // The collider takes the clipped triangles too, so it ends where the drawn lane ends and
        // does not lie over the road.
        faces.insert(faces.end(), {k[0]->at, k[1]->at, k[2]->at});
    }
}

std::vector<Vec3> OrchardShortcut::_build_lane(StaticBody3D* shortcut, const Curve3D& route, double L,
                                               const Curve3D& main_road) {
    std::vector<Vec3> corridor;
    const int n = int(std::ceil(L / 0.65));
    std::vector<Corner> last(COLUMNS), row(COLUMNS);
    SurfaceBuilder sb;
    sb.begin();
    std::vector<Vec3> faces;
    for (int k = 0; k <= n; ++k) {
        const double d = L * k / n;
        const Transform3D pose = pose_at(route, d);
        // The lane starts 0.85 m wide to each side and reaches its full half width 10 m in, the
        // same at both ends. At 5 m it is halfway between.
        const double w = lerp(0.85, HALF_WIDTH, smoothstep(0.0, 10.0, std::min(d, L - d)));
        for (int j = 0; j < COLUMNS; ++j) {
            const double f = FRACTIONS[j];
            // Only the two outermost columns drop, by 2.7 cm; at 0.74 the step is still 0.
            const double drop = smoothstep(0.74, 1.0, std::abs(f)) * 0.027;
            Vec3 p = pose.origin + pose.basis[0] * (f * w) - Vec3(0, drop, 0);
            const Vec3 near = main_road.get_closest_point(p);
            // Level distance beyond the main road's edge, negative on the road. It steers both the
            // height below and the cut in `_add_lane_quad`.
            const double c = glm::length(flat(p - near)) - MAIN_ROAD_HALF_WIDTH;
            const double h = std::max(0.03, near.y + 0.02);
            // At the road's edge the lane takes the road's height plus 2 cm, but at least 3 cm.
            // Over the next 2 m it passes to its own height, with the halfway value at 1 m.
            p.y = lerp(h, p.y, smoothstep(0.0, 2.0, c));
            Color col = Color::html(COLUMN_COLORS[j]).lightened(0.032 * std::sin(0.43 * k + 0.91 * j));
            col = WheatField::linear(col);
            row[size_t(j)] = {p, col, c};
        }
        // Every eighth row gives a kept point, so they are at most 5.2 m apart.
        if (k % 8 == 0) corridor.push_back(pose.origin);
        if (k > 0)
            for (int j = 0; j + 1 < COLUMNS; ++j) {
                const Corner quad[4] = {last[size_t(j)], row[size_t(j)], row[size_t(j + 1)], last[size_t(j + 1)]};
                _add_lane_quad(sb, faces, quad);
            }
        // The old row's storage is used again; the next pass overwrites all nine entries.
        std::swap(last, row);
    }
    // If every quad was cut away there is nothing to draw or collide with, but the corridor is
    // still returned.
    if (faces.empty()) return corridor;
    sb.generate_normals();
    auto lane = FadeSurface::vertex_colored(WorldTextures::MUD, 0.37, 0.46, 0.54);
    VehicleGeometry::mesh_instance(shortcut, sb.commit(), lane, "Feldweg mit Fahrspuren")->set_cast_shadow(false);
    shortcut->create_child<CollisionShape3D>("Feldwegform")->set_shape(Shape3D::concave(std::move(faces)));
    return corridor;
}

void OrchardShortcut::_solid_trunk(StaticBody3D* body, const Vec3& point, double radius, double height) {
    auto* shape = body->create_child<CollisionShape3D>("Stamm");
    shape->set_shape(Shape3D::cylinder(radius, height));
    // `point` is the foot; the cylinder is centred on its position and so is lifted by half its
    // height.
    shape->set_position(point + Vec3(0, height / 2.0, 0));
}

namespace {

// Appends to `arrays` the corners of a coarse ellipsoid of `segments` around and `rings` from pole
// to pole with the given half sizes (its normals those of the ellipsoid), returns its triangles.
std::vector<uint32_t> coarse_ellipsoid(SurfaceArrays& arrays, double r, double hh, int segments, int rings) {
    // The new corners go behind those already in the arrays, so existing indices stay valid and
    // the new ones start here.
    const uint32_t base = uint32_t(arrays.positions.size());
    auto add = [&](const glm::vec3& p, const glm::vec3& n) {
        arrays.positions.push_back(p);
        // Optional streams grow only when already in use, so each filled one keeps one entry per
        // corner.
        if (!arrays.normals.empty()) arrays.normals.push_back(n);
        if (!arrays.tangents.empty()) arrays.tangents.push_back(glm::vec4(1, 0, 0, 1));
        if (!arrays.uvs.empty()) arrays.uvs.push_back(glm::vec2(0.5f));
        if (!arrays.uv2s.empty()) arrays.uv2s.push_back(glm::vec2(0.0f));
        if (!arrays.colors.empty()) arrays.colors.push_back(glm::vec4(1.0f));
    };
    add(glm::vec3(0, hh, 0), glm::vec3(0, 1, 0));
    for (int k = 1; k < rings; ++k) {
        const double phi = PI * k / rings;
        for (int j = 0; j < segments; ++j) {
            const double a = TAU * j / segments;
            const glm::vec3 p(std::sin(phi) * r * std::sin(a), std::cos(phi) * hh, std::sin(phi) * r * std::cos(a));
            // The normal is the gradient of the ellipsoid's equation; the direction from the
            // centre would be wrong for a flattened shape.
            add(p, glm::normalize(glm::vec3(p.x / (r * r), p.y / (hh * hh), p.z / (r * r))));
        }
    }
    add(glm::vec3(0, -hh, 0), glm::vec3(0, -1, 0));
    const uint32_t bottom = uint32_t(arrays.positions.size() - 1);
    auto at = [&](int ring, int j) {
        // Each pole is a single corner whatever j is, and on the rings j wraps round to close the
        // shape.
        return ring == 0 ? base : ring == rings ? bottom : base + 1 + uint32_t((ring - 1) * segments + j % segments);
    };
    std::vector<uint32_t> out;
    // Outward as the engine turns a face: (p2 - p0) x (p1 - p0) along the outside.
    auto face = [&](uint32_t i0, uint32_t i1, uint32_t i2) {
        const glm::vec3 &p0 = arrays.positions[i0], &p1 = arrays.positions[i1], &p2 = arrays.positions[i2];
        // The ellipsoid is centred on the origin, so the sum of the three corners points outward
        // and shows whether the face must be turned.
        if (glm::dot(glm::cross(p2 - p0, p1 - p0), p0 + p1 + p2) < 0.0f) std::swap(i1, i2);
        out.insert(out.end(), {i0, i1, i2});
    };
    for (int k = 0; k < rings; ++k)
        for (int j = 0; j < segments; ++j) {
            // Next to a pole one triangle of each cell would collapse and is left out. That gives
            // 24 triangles for 6 segments and 3 rings, and 8 for 4 and 2.
            if (k > 0) face(at(k, j), at(k + 1, j), at(k, j + 1));
            if (k + 1 < rings) face(at(k, j + 1), at(k + 1, j), at(k + 1, j + 1));
        }
    return out;
}

// An apple: a sphere of eight segments and four rings. Apples a few pixels across take coarser
// shapes on corners of their own, grown to the sphere's outline area (an inscribed polygon has
// less): 24 triangles from about six pixels wide, then an octahedron from about three (their
// errors put the sphere's radius at 6 / 2 and 6 / 1 pixels: the renderer allows 6 of error).
std::shared_ptr<Mesh> apple_mesh() {
    constexpr double RADIUS = 0.13, HALF_HEIGHT = 0.12;
    SphereMesh sphere(RADIUS, 2.0 * HALF_HEIGHT, 8, 4);
    SurfaceArrays arrays = sphere.surface_get_arrays(0);
    // Hexagons in both directions hold 0.79 of the circle's area, the octahedron 0.55.
    std::vector<uint32_t> six = coarse_ellipsoid(arrays, RADIUS * 1.125, HALF_HEIGHT * 1.125, 6, 3);
    // The growth is one over the root of the area share: 1 / sqrt(0.79) is 1.125 and 1 /
    // sqrt(0.55) is 1.35.
    std::vector<uint32_t> four = coarse_ellipsoid(arrays, RADIUS * 1.35, HALF_HEIGHT * 1.35, 4, 2);
    auto mesh = Mesh::create();
    // Both coarse shapes must be appended before this move, since their index lists point into the
    // same corner arrays as the sphere.
    mesh->add_surface(std::move(arrays), sphere.get_material());
    mesh->surface_set_lods(0, {{std::move(six), float(3.0 * RADIUS)}, {std::move(four), float(6.0 * RADIUS)}});
    return mesh;
}

}  // namespace

void OrchardShortcut::_plant_rows(StaticBody3D* shortcut, const Curve3D& route, double L) {
    Rng rng(1127);
    struct Planted {
        Vec3 at;
        double size;
    };
    std::vector<Planted> planted;
    for (double fraction : TREE_FRACTIONS)
        for (double side : {-1.0, 1.0}) {
            const Transform3D pose = pose_at(route, fraction * L);
            // Trees stand 5.04 to 5.62 m from the centre line, in pairs facing each other across
            // the lane.
            const Vec3 at = on_ground(pose.origin + pose.basis[0] * (side * (5.3 + rng.randf_range(-0.26, 0.32))));
            const double s = rng.randf_range(4.1, 5.1);
            auto tree = ForestTrees::create("treeSmall", s, rng);
            const double heading = rng.randf_range(0.0, TAU);
            tree->set_transform(Transform3D(basis_from_axis_angle(Vec3(0, 1, 0), heading) * tree->get_basis(), at));
            shortcut->add_child(std::move(tree));
            _solid_trunk(shortcut, at, 0.32, 2.8);
            // Apples are drawn after all the trees, so changing their number leaves the trees as
            // they were.
            planted.push_back({at, s});
        }
    // Then the apples, tree by tree.
    std::vector<Transform3D> apples;
    for (const Planted& p : planted)
        for (int i = 0; i < APPLES_PER_TREE; ++i) {
            // Each apple has its own slot round the trunk and strays at most 0.31 of a slot, so
            // two neighbours stay at least 0.38 of a slot apart.
            const double a = (i + rng.randf_range(-0.31, 0.31)) * TAU / APPLES_PER_TREE;
            // Offsets are shares of the tree's size: at size 5 an apple hangs 1.05 m from the axis
            // and 2.85 to 3.75 m up.
            const Vec3 offset(0.21 * std::cos(a), rng.randf_range(0.57, 0.75), 0.21 * std::sin(a));
            apples.push_back(Transform3D(Basis(1.0), p.at + offset * p.size));
        }
    auto mm = MultiMesh::create();
    mm->set_mesh(apple_mesh());
    mm->set_instance_count(int(apples.size()));
    for (size_t i = 0; i < apples.size(); ++i) mm->set_instance_transform(int(i), apples[i]);
    auto* node = shortcut->create_child<MultiMeshInstance3D>("Rote Äpfel");
    node->set_multimesh(mm);
    node->set_material_override(VehicleGeometry::material(Color::html("ce3f28"), 0.59));
}

std::vector<Vec3> OrchardShortcut::build(RaceTrack* track, Node3D* farm, const Curve3D& route) {
    if (!track || !farm || !track->path || !track->path->get_curve()) return {};
    auto* shortcut = farm->create_child<StaticBody3D>(BODY);
    const double L = route.get_baked_length();
    if (!(L > 0.0)) return {};
    std::vector<Vec3> corridor = _build_lane(shortcut, route, L, *track->path->get_curve());

    auto red = WorldTextures::textured_material(WorldTextures::PLANKS, Color::html("c53c28"), 0.48, 0.27, 0.42);
    auto cream = VehicleGeometry::material(Color::html("f7e4bd"), 0.83);
    // The posts and caps fold into one mesh; their colliders stay on the body.
    auto* gates = shortcut->create_child<Node3D>("Hoftore");
    for (double g : GATES) {
        // A negative gate position counts back from the lane's end: -6 on a lane of 100 m means
        // 94.
        const Transform3D pose = pose_at(route, g >= 0.0 ? g : L + g);
        for (double side : {-1.0, 1.0}) {
            const Vec3 at = on_ground(pose.origin + pose.basis[0] * (side * (HALF_WIDTH + 0.45)));
            VehicleGeometry::solid(gates, at + Vec3(0, 1.24, 0), Vec3(0.39, 2.48, 0.39), red, 0.055);
            // The cap spans 2.41 to 2.57 m and so sits 7 cm over the post's top at 2.48 m, leaving
            // no gap.
            VehicleGeometry::solid(gates, at + Vec3(0, 2.49, 0), Vec3(0.5, 0.16, 0.5), cream, 0.045);
            // A radius of 0.27 m nearly reaches the square post's corners, which are 0.276 m from
            // its axis.
            _solid_trunk(shortcut, at, 0.27, 2.5);
        }
    }
    VehicleGeometry::merge_solids(gates);
    _plant_rows(shortcut, route, L);
    return corridor;
}
