/*
 * Builds a round arena of sand, wall, stands, platform, cover and kickers, and answers where cars
 * start, how they get round the platform and what a map shows. The level is built once, on the
 * first entry into a tree, from the radius and platform fields, while the queries read those
 * fields at each call. The route and block tests work on flat geometry derived from the same
 * numbers, not on the colliders, so a change to the platform or its ramps has to be repeated
 * there. Bearings run from +X towards +Z, with the four ramps on the axes.
 */
#include "battle/arenas/battle_arena.h"

#include "battle/arenas/colosseum_art.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/box_mesh.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/ui/control.h"
#include "toolkit/kit.h"
#include "toolkit/surface.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"

#include <algorithm>
#include <cmath>

namespace {

const Vec3 UP(0, 1, 0);

// Unit vector in the ground plane: bearing 0 is +X and a quarter turn is +Z.
Vec3 dir_at(double a) { return Vec3(std::cos(a), 0.0, std::sin(a)); }

}  // namespace

BattleArena::BattleArena(std::string name) : Node3D(std::move(name)) {}

void BattleArena::_enter_tree() {
    // Built once: an arena built in a loading thread's tree keeps its level in the room's.
    if (_built) return;
    // Nothing here clears the flag, so the size fields have to be set before the first entry: a
    // later change would move the queries but leave the built level as it was.
    _built = true;
    _build();
}

Transform3D BattleArena::_facing(const Vec3& at, const Vec3& target) {
    Vec3 to = flat(target - at);
    // With both points above one another there is no direction to normalize, so the pose stays
    // unturned. In either case the origin keeps the height of `at`; only the heading is flattened.
    if (length(to) < 1e-9) return Transform3D(Basis(1.0), at);
    return Transform3D(basis_looking_at(normalized(to), UP), at);
}

// --- Queries

Transform3D BattleArena::spawn_transform(int index, int count) const {
    // The half step centres each slot in its share of the circle. With 8 slots, slot 0 stands at
    // 22.5 + 45 = 67.5 degrees, 60 m out for a radius of 75. A count of zero is treated as one to
    // keep the division valid.
    const double a = TAU * (index + 0.5) / std::max(count, 1) + PI / 4.0;
    return _facing(dir_at(a) * (radius - 15.0), Vec3(0.0));
}

std::vector<Transform3D> BattleArena::item_spots() const {
    std::vector<Transform3D> spots;
    // The four rows stand on the diagonals, between the ramps, at a fixed 36 m that does not
    // follow `radius` or the platform's size.
    for (int k = 0; k < 4; ++k) spots.push_back(_facing(dir_at(PI / 4.0 + k * PI / 2.0) * 36.0, Vec3(0.0)));
    spots.push_back(Transform3D(Basis(1.0), Vec3(0.0, platform_height, 0.0)));
    return spots;
}

// A platform 3 m high gives 3 / tan(12°), about 14.1 m. _build_platform() works the same length
// out again for the real ramps, so the angle has to change in both places.
double BattleArena::ramp_length() const { return platform_height / std::tan(deg_to_rad(12.0)); }

Vec3 BattleArena::_detour(const Vec3& from, const Vec3& to, const Vec2& half, double spread) {
    // Dividing by the half axes turns the ellipse into a unit circle, so bearings and tangents can
    // be worked out as on a circle; the return line scales the result back.
    const Vec2 f(from.x / half.x, from.z / half.y), t(to.x / half.x, to.z / half.y);
    const double d = length(f);
    const double cross = f.x * t.y - f.y * t.x;
    // A goal straight across counts as lying the way of growing bearings.
    const double side = cross < 0.0 ? -1.0 : 1.0;
    // From distance d the tangent touches the unit circle acos(1/d) further round: d = 2 gives 60
    // degrees. Near or inside the circle that angle shrinks to nothing, and the 25 degree minimum
    // keeps the point ahead of the car.
    const double lead = std::max(d > 1.0 ? std::acos(1.0 / d) : 0.0, deg_to_rad(25.0));
    const double a = std::atan2(f.y, f.x) + side * lead;
    return Vec3(std::cos(a) * spread * half.x, 0.0, std::sin(a) * spread * half.y);
}

bool BattleArena::_segment_hits_box(const Vec3& a, const Vec3& b, const Vec3& centre, const Vec3& axis,
                                    const Vec2& half) {
    // Into the box's own frame: u along `axis`, v across it.
    const Vec2 ax = normalized(Vec2(axis.x, axis.z)), across(-ax.y, ax.x);
    const Vec2 pa(a.x - centre.x, a.z - centre.z), pb(b.x - centre.x, b.z - centre.z);
    const Vec2 p(glm::dot(pa, ax), glm::dot(pa, across)), q(glm::dot(pb, ax), glm::dot(pb, across));
    // t0..t1 is the part of the segment still inside the box, cut down by one axis at a time. For
    // h = 2, a start of -5 and a step of 10 leave 0.3..0.7. A segment that only touches the edge
    // counts as a hit.
    double t0 = 0.0, t1 = 1.0;
    for (int i = 0; i < 2; ++i) {
        const double start = p[i], step = q[i] - p[i], h = half[i];
        // Parallel to this pair of sides there is nothing to divide by: the segment is either
        // outside for its whole length or not limited by this axis at all.
        if (std::abs(step) < 1e-12) {
            if (std::abs(start) > h) return false;
            continue;
        }
        double lo = (-h - start) / step, hi = (h - start) / step;
        // A segment running towards the negative side meets the far side first, which turns the
        // two values round.
        if (lo > hi) std::swap(lo, hi);
        t0 = std::max(t0, lo);
        t1 = std::min(t1, hi);
        if (t0 > t1) return false;
    }
    return true;
}

namespace {

// Shortest distance from the centre to the segment a-b in the ground plane.
double centre_distance(const Vec3& a, const Vec3& b) {
    const Vec2 p(a.x, a.z), q(b.x, b.z), d = q - p;
    const double len2 = glm::dot(d, d);
    // Clamping keeps the nearest point between the ends, so a segment that points away from the
    // centre is measured from its start. A segment without length counts as its start point.
    const double t = len2 < 1e-12 ? 0.0 : std::clamp(-glm::dot(p, d) / len2, 0.0, 1.0);
    return length(p + d * t);
}

}  // namespace

Vec3 BattleArena::route(const Vec3& from, const Vec3& to) const {
    const Vec3 f = flat(from), t = flat(to);
    const double pr = platform_radius;
    // Up on the platform every way down is open (the block ring does not collide).
    if (length(f) < pr) return to;
    // The ramps lie on the axes: the one whose axis is nearest the car's bearing, and where the
    // car is in its frame (along the axis, across it).
    const double bearing = std::atan2(f.z, f.x);
    // Rounding to quarter turns picks the axis: a bearing of 50 degrees goes to the one at 90, 40
    // degrees to the one at 0.
    const Vec3 axis = dir_at(std::round(bearing / (PI / 2.0)) * (PI / 2.0));
    const double along = glm::dot(f, axis), across = std::abs(axis.x * f.z - axis.z * f.x);
    // With the default sizes the foot lies at 14 - 0.5 + 14.1 = 27.6 m. The half metre matches the
    // place where _build_platform() sets the ramp's high edge.
    const double foot = pr - 0.5 + ramp_length();
    const double lane = 3.4;  // the ramp's half width less half a car
    const bool on_ramp = across < lane && along > pr - 1.0 && along < foot + 1.0;
    const bool goal_up = length(t) < pr + 0.5;
    if (goal_up) {
        // A funnel in front of the ramp, wide far out and as narrow as the ramp at its foot, so
        // a car that comes in at an angle still lines up.
        const double funnel = lane + 0.5 * std::max(0.0, along - foot - 2.0);
        if (on_ramp || (across < funnel && along < foot + 22.0)) {
            // Close to the top the car may turn straight to its goal. Before that it aims 12 m
            // ahead on the axis, but never at a point nearer the centre than pr - 4: from 40 m out
            // it aims at 28 m, from 20 m at 10 m.
            if (along < pr + 2.0) return to;
            // A point on the ramp's axis some way ahead: the car eases onto the axis as it goes.
            return axis * std::max(along - 12.0, pr - 4.0);
        }
    } else if (on_ramp) {
        if (!_platform_blocks(f, t)) return to;
        return axis * (foot + 5.0);  // down the ramp first: its side walls close it in
    }
    // A goal on the platform is swapped for a point in front of the nearest ramp. At foot + 20 it
    // lies inside the funnel's limit of foot + 22, so a car that gets there is taken over by the
    // funnel branch on a later call.
    const Vec3 goal = goal_up ? axis * (foot + 20.0) : t;
    if (!_platform_blocks(f, goal)) return goal_up ? goal : to;
    const double ring = foot + 1.4;  // round the platform beyond the ramps' feet
    if (length(f) < ring) {
        // Between two ramps: out along the middle of the gap, clear of both side walls.
        const Vec3 gap = dir_at(std::floor(bearing / (PI / 2.0)) * (PI / 2.0) + PI / 4.0);
        return gap * (ring + 5.0);
    }
    // The spread puts the waypoint on a circle 5 m outside the ring, at about 34 m with the
    // default sizes, while the tangent is still taken to the ring itself.
    return _detour(f, goal, Vec2(ring), (ring + 5.0) / ring);
}

bool BattleArena::_platform_blocks(const Vec3& a, const Vec3& b) const {
    // The margin of 1.5 m belongs to the drum. An end point inside that circle blocks as well,
    // which is why route() deals with goals on the platform separately.
    if (centre_distance(a, b) < platform_radius + 1.5) return true;
    const double start = platform_radius - 0.5, length_along = ramp_length();
    for (int k = 0; k < 4; ++k) {
        const Vec3 axis = dir_at(k * PI / 2.0), across(-axis.z, 0.0, axis.x);
        for (double s : {-1.0, 1.0}) {
            // A side wall (1.1 m wide, 4.56 m off the axis) with half a car's room round it.
            const Vec3 centre = axis * (start + length_along / 2.0) + across * (s * 4.56);
            // Half the wall plus the margin is 1.15 m, so the box begins 4.56 - 1.15 = 3.41 m off
            // the axis, just outside the 3.4 m lane in route(). Widening the lane alone would make
            // cars on a ramp count its side walls as in their way.
            if (_segment_hits_box(a, b, centre, axis, Vec2(length_along / 2.0 + 0.6, 0.55 + 0.6))) return true;
        }
    }
    return false;
}

Vec3 BattleArena::edge_turn(const Vec3& position, const Vec3& forward) const {
    const Vec3 f = flat(position);
    const double distance = length(f);
    // At a radius of 75 this starts 61 m out, just beyond the spawn circle at 60. With `forward`
    // of unit length, 0.2 covers headings within about 78 degrees of straight outwards. The answer
    // is not normalized: its length is the car's distance from the centre.
    if (distance > radius - 14.0 && glm::dot(forward, f / distance) > 0.2) return -f;
    return Vec3(0.0);
}

bool BattleArena::is_hazard(const Vec3&) const { return false; }

void BattleArena::draw_map(Control& map, const ToMap& to_map, double scale) const {
    const Vec2 c = to_map(Vec3(0.0));
    // Drawn from the largest disc to the smallest, each covering the middle of the one before. The
    // rim is 2 map units wide at any scale.
    map.draw_circle(c, radius * scale + 2.0, Color(1, 1, 1, 0.85f));
    map.draw_circle(c, radius * scale, Color(0.22f, 0.24f, 0.28f));
    map.draw_circle(c, platform_radius * scale, Color(0.45f, 0.42f, 0.38f));
}

// --- Shared building operations

void BattleArena::_map_rect(Control& map, const ToMap& to_map, const Vec3& center, const Vec2& size,
                            const Color& color) {
    const Vec2 a = to_map(center - Vec3(size.x, 0.0, size.y) / 2.0);
    const Vec2 b = to_map(center + Vec3(size.x, 0.0, size.y) / 2.0);
    // to_map may mirror an axis, so the corners are sorted again to keep the rectangle's size
    // positive.
    const Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    map.draw_rect(Rect2(lo, hi - lo), color);
}

std::shared_ptr<Material> BattleArena::_material(const Color& color, double roughness) {
    // The key is the colour's text alone, so parts of the same colour share one object, and
    // changing a returned material changes them all.
    const std::string key = color.to_html(false);
    auto it = _materials.find(key);
    if (it != _materials.end()) return it->second;
    auto m = StandardMaterial::create(color, roughness);
    _materials[key] = m;
    return m;
}

StaticBody3D* BattleArena::_body(Node* parent, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                                 std::shared_ptr<Shape3D> shape, const Transform3D& pose) {
    auto* body = parent->create_child<StaticBody3D>("Koerper");
    body->set_transform(pose);
    // The mesh node is created even without a mesh, so child 0 is always the look and never the
    // collider; _build_cover() removes it by that index.
    auto* look = body->create_child<MeshInstance3D>("Form");
    if (mesh) look->set_mesh(std::move(mesh));
    look->set_material_override(std::move(material));
    if (shape) body->create_child<CollisionShape3D>("Kollision")->set_shape(std::move(shape));
    return body;
}

void BattleArena::_quad(SurfaceBuilder& sb, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    VehicleGeometry::face(sb, a, b, c, d);
}

StaticBody3D* BattleArena::_wedge(Node* parent, const Transform3D& pose, double width, double length,
                                  double height, std::shared_ptr<Material> material) {
    const double w = width / 2.0;
    const Vec3 bl(-w, 0, 0), br(w, 0, 0), tl(-w, height, 0), tr(w, height, 0), fl(-w, 0, length), fr(w, 0, length);
    // Centre of the triangular cross-section, a point surely inside the wedge, from which outward
    // can be told.
    const Vec3 centroid(0, height / 3.0, length / 3.0);
    SurfaceBuilder sb;
    sb.begin();
    auto tri = [&](Vec3 a, Vec3 b, Vec3 c) {
        Vec3 n = glm::cross(b - a, c - a);
        // A normal that points towards the inside means the corners run the wrong way round.
        // Swapping two of them turns winding and normal together, so the faces below can be listed
        // in either order. This works because the wedge is convex.
        if (glm::dot(n, (a + b + c) / 3.0 - centroid) < 0.0) {
            std::swap(b, c);
            n = -n;
        }
        sb.set_normal(normalized(n));
        VehicleGeometry::triangle(sb, a, b, c);
    };
    tri(tl, tr, fr);
    tri(tl, fr, fl);  // slope
    tri(bl, br, tr);
    tri(bl, tr, tl);  // back
    tri(bl, fl, fr);
    tri(bl, fr, br);  // bottom
    tri(bl, tl, fl);
    tri(br, fr, tr);  // sides
    return _body(parent, sb.commit(), std::move(material), Shape3D::convex({bl, br, tl, tr, fl, fr}), pose);
}

Node3D* BattleArena::_fresh_built() {
    if (Node* old = get_node_or_null("Built")) remove_child(old);
    return create_child<Node3D>("Built");
}

// --- The colosseum

void BattleArena::_build() {
    Node3D* built = _fresh_built();
    _build_floor(built);
    _build_wall(built);
    _build_stands(built);
    _build_platform(built);
    _build_cover(built);
    _build_kickers(built);
    // Both passes come after the builders, so that the nodes they are handed already hold the
    // whole level.
    WorldTextures::apply(this);
    Dictionary style;
    style.set("textures", 1.0);
    Surface::apply(built, style);
}

void BattleArena::_build_floor(Node3D* built) {
    // Reaches 1 m past the wall's outer face at radius + 2, so the sand runs on under the whole
    // wall.
    const double r = radius + 3.0;
    auto sand = ShaderMaterial::create("materials/ground");
    sand->set_shader_parameter("color_a", sand_a);
    sand->set_shader_parameter("color_b", sand_b);
    sand->set_shader_parameter("ripples", 0.04);
    // The slab is 1 m thick and centred at -0.5, which puts its top at y = 0, the height the
    // ramps, pillars and walls are built from.
    auto* floor = _body(built, CylinderMesh::create(r, r, 1.0, SEGMENTS), sand, Shape3D::cylinder(r, 1.0),
                        Transform3D(Basis(1.0), Vec3(0, -0.5, 0)));
    floor->set_name("Sandboden");
    ColosseumArt::sand_trails(built, radius);
    // The land around lies under the sand and behind the walls almost everywhere: drawn after
    // everything solid, the depth test turns its hidden pixels away before they are shaded (drawn
    // first it shaded two thirds of the picture, all of it covered again). It is the lowest thing
    // in the arena, so its shadow would fall on nothing anyone sees.
    auto* grass = built->create_child<MeshInstance3D>("Umland");
    grass->set_mesh(PlaneMesh::create(Vec2(900.0)));
    auto grass_look = StandardMaterial::create(Color(0.36f, 0.5f, 0.28f), 0.9);
    grass_look->render_priority = 1;
    grass->set_material_override(grass_look);
    grass->set_cast_shadow(false);
    grass->set_position(Vec3(0, -0.6, 0));
}

void BattleArena::_build_wall(Node3D* built) {
    SurfaceBuilder sb;
    sb.begin();
    std::vector<Vec3> faces;
    const double r0 = radius, r1 = radius + 2.0, h = WALL_HEIGHT;
    for (int i = 0; i < SEGMENTS; ++i) {
        const Vec3 a = dir_at(TAU * i / SEGMENTS), b = dir_at(TAU * (i + 1) / SEGMENTS);
        // Inner face (seen from the centre), top, outer face; the bearing runs from +X towards +Z,
        // so a to b is clockwise seen from above.
        _quad(sb, a * r0, b * r0, b * r0 + Vec3(0, h, 0), a * r0 + Vec3(0, h, 0));
        _quad(sb, a * r0 + Vec3(0, h, 0), b * r0 + Vec3(0, h, 0), b * r1 + Vec3(0, h, 0), a * r1 + Vec3(0, h, 0));
        _quad(sb, a * r1, a * r1 + Vec3(0, h, 0), b * r1 + Vec3(0, h, 0), b * r1);
        // The collider is not the drawn wall: it is the inner face only, from 1 m below the floor
        // up to BARRIER_HEIGHT, almost twice the height of the visible stone. Each segment adds
        // two triangles.
        const Vec3 lo(0, -1.0, 0), hi(0, BARRIER_HEIGHT, 0);
        faces.insert(faces.end(), {a * r0 + lo, b * r0 + lo, b * r0 + hi, a * r0 + lo, b * r0 + hi, a * r0 + hi});
    }
    sb.generate_normals();
    auto stone_mat = WorldTextures::textured_material(WorldTextures::CASTLE_STONE, Color::html("#5a4235"), 0.3, 0.38,
                                                      0.45);
    auto* wall = _body(built, sb.commit(), stone_mat, Shape3D::concave(std::move(faces)), Transform3D());
    wall->set_name("Arenamauer");
    ColosseumArt::arcades(built, radius, WALL_HEIGHT);
}

void BattleArena::_build_stands(Node3D* built) {
    SurfaceBuilder sb;
    sb.begin();
    for (int s = 0; s < 7; ++s) {
        // Each tier starts where the last one ended, 3 m further out and 1.6 m higher. For a
        // radius of 75 the first covers 77 to 80 m at a height of 7.4, the seventh 95 to 98 m at
        // 17.
        const double r0 = radius + 2.0 + 3.0 * s, r1 = r0 + 3.0, y = WALL_HEIGHT + 1.6 * s;
        sb.set_color(s % 2 == 0 ? stone : stone_dark);
        for (int i = 0; i < SEGMENTS; ++i) {
            const Vec3 a = dir_at(TAU * i / SEGMENTS), b = dir_at(TAU * (i + 1) / SEGMENTS);
            // The tread, then the riser up to the next tier, facing the arena.
            _quad(sb, a * r0 + Vec3(0, y, 0), b * r0 + Vec3(0, y, 0), b * r1 + Vec3(0, y, 0), a * r1 + Vec3(0, y, 0));
            _quad(sb, a * r1 + Vec3(0, y, 0), b * r1 + Vec3(0, y, 0), b * r1 + Vec3(0, y + 1.6, 0),
                  a * r1 + Vec3(0, y + 1.6, 0));
        }
    }
    sb.generate_normals();
    auto tiers = VehicleGeometry::mesh_instance(
        built, sb.commit(),
        WorldTextures::textured_material(WorldTextures::CONCRETE, Color(1, 1, 1), 0.3, 0.4, 0.5, true), "Ränge");
    (void)tiers;
    ColosseumArt::spectators(built, radius, WALL_HEIGHT);
    for (int k = 0; k < 12; ++k) {
        const double a = TAU * k / 12.0;
        auto flag = Kit::spawn("flagRed", 6.0);
        // Turning by -a points the flag's X axis outwards along its own bearing; the 0.6 on top
        // gives all twelve the same slant to the ring.
        flag->set_transform(Transform3D(basis_from_axis_angle(UP, -a + 0.6),
                                        dir_at(a) * (radius + 11.5) + Vec3(0, WALL_HEIGHT + 12.0, 0)));
        built->add_child(std::move(flag));
    }
    for (int k = 0; k < 4; ++k) {
        const Vec3 at = dir_at(k * PI / 2.0) * (radius + 21.0);
        // The target lies further out on the same bearing, so the tower's -Z looks away from the
        // arena, and the flag's offset of -0.7 moves it outwards.
        Node3D* tower = ColosseumArt::stair_tower(built, _facing(at, at * 2.0), WALL_HEIGHT);
        auto flag = Kit::spawn("flagRed", 7.0);
        flag->set_position(Vec3(0, WALL_HEIGHT + 18.1, -0.7));
        tower->add_child(std::move(flag));
    }
    ColosseumArt::canopies(built, radius, WALL_HEIGHT);
}

void BattleArena::_build_platform(Node3D* built) {
    const double pr = platform_radius, ph = platform_height;
    auto* drum = _body(built, CylinderMesh::create(pr, pr, ph, 48), WorldTextures::wall_material(stone_dark),
                       Shape3D::cylinder(pr, ph), Transform3D(Basis(1.0), Vec3(0, ph / 2.0, 0)));
    drum->set_name("Podest");
    auto* cap = built->create_child<MeshInstance3D>("Podestdeckel");
    // The cap reaches from 1 cm below the drum's top to 5 cm above it, so the two surfaces never
    // share a plane. It has no collider: cars stand on the drum.
    cap->set_mesh(CylinderMesh::create(pr - 1.0, pr - 1.0, 0.06, 48));
    cap->set_material_override(
        WorldTextures::textured_material(WorldTextures::CASTLE_ROAD, Color::html("#c9ad83"), 0.3, 0.58, 0.55));
    cap->set_position(Vec3(0, ph + 0.02, 0));
    ColosseumArt::podium_trim(built, pr, ph);
    auto road = WorldTextures::textured_material(WorldTextures::CASTLE_ROAD, Color::html("#d1b58b"), 0.26, 0.6, 0.5);
    const double ramp_length = ph / std::tan(deg_to_rad(12.0));
    // The columns stand on the diagonals at 0.72 pr, so b is their offset along each axis. A
    // banner placed b out and 2b long spans exactly from one column to the next: about 14.3 m for
    // a platform radius of 14.
    const double b = 0.72 * pr / std::sqrt(2.0);
    for (int k = 0; k < 4; ++k) {
        const double a = k * PI / 2.0;
        const Vec3 d = dir_at(a);
        const Transform3D pose = _facing(d * (pr - 0.5), Vec3(0.0));
        // Facing the centre puts +Z outward, the way the ramp falls.
        _wedge(built, pose, 8.0, ramp_length, ph, road)->set_name("Podestrampe");
        ColosseumArt::ramp_steps(built, pose, 8.0, ramp_length, ph);
        ColosseumArt::podium_column(built, dir_at(a + PI / 4.0) * (0.72 * pr) + Vec3(0, ph, 0), k + 1);
        ColosseumArt::podium_banner(built, d * b + Vec3(0, ph + 6.65, 0), std::atan2(d.x, d.z), 4.5, 2.0 * b);
    }
}

void BattleArena::_build_cover(Node3D* built) {
    auto pillar_mat = WorldTextures::wall_material(stone, 0.4);
    for (int k = 0; k < 4; ++k) {
        const Vec3 at = dir_at(PI / 4.0 + k * PI / 2.0) * 50.0;
        // The collider is a straight cylinder with the larger of the two radii, so it is slightly
        // wider than the tapered pillar at the narrow end.
        auto* pillar = _body(built, CylinderMesh::create(2.2, 2.6, 8.0, 16), pillar_mat, Shape3D::cylinder(2.6, 8.0),
                             Transform3D(Basis(1.0), at + Vec3(0, 4.0, 0)));
        pillar->set_name("Pfeiler");
        auto* capital = pillar->create_child<MeshInstance3D>("Kapitell");
        capital->set_mesh(BoxMesh::create(Vec3(6.0, 1.0, 6.0)));
        capital->set_material_override(_material(stone_dark));
        // Relative to the pillar's middle: 4 m to its top plus half the capital's height, so the
        // block rests on it.
        capital->set_position(Vec3(0, 4.5, 0));
    }
    auto pale = WorldTextures::textured_material(WorldTextures::CASTLE_STONE, Color::html("#d0b188"), 0.3, 0.45, 0.5);
    auto red = WorldTextures::textured_material(WorldTextures::CASTLE_STONE, Color::html("#ad392b"), 0.3, 0.45, 0.5);
    for (int k = 0; k < 4; ++k) {
        const Vec3 at = dir_at(k * PI / 2.0) * 58.0;
        Transform3D pose = _facing(at, at * 2.0);
        // Half the box's height, so the wall stands on the floor; _facing() alone would leave its
        // centre at y = 0.
        pose.origin.y = 1.2;
        auto* wall = _body(built, nullptr, nullptr, Shape3D::box(Vec3(12.0, 2.4, 1.6)), pose);
        wall->set_name("Deckungsmauer");
        // Drops the empty look node that _body() puts first. It has to go before the blocks are
        // added, while the order of the children is still known.
        wall->remove_child(wall->get_child(0));
        for (int c = 0; c < 2; ++c)
            for (int b = 0; b < 5; ++b) {
                const bool end = c == 0 && (b == 0 || b == 4);
                // Five blocks at 2.4 m steps, each 2.35 m long, leave 5 cm joints and stay within
                // the 12 m collider. The pale ones are the two ends of the lower row.
                VehicleGeometry::solid(wall, Vec3((b - 2) * 2.4, 1.2 * c - 0.61, 0), Vec3(2.35, 1.16, 1.55),
                                       end ? pale : red, 0.15);
            }
        VehicleGeometry::merge_solids(wall);
    }
}

void BattleArena::_build_kickers(Node3D* built) {
    for (int k = 0; k < 4; ++k) {
        // 22.5 degrees past each axis, which keeps the kickers clear of the bearings of the ramps
        // and cover walls as well as of the pillars on the diagonals.
        const double a = PI / 8.0 + k * PI / 2.0;
        const Vec3 at = dir_at(a) * (radius - 12.0);
        const Vec3 t(-std::sin(a), 0.0, std::cos(a));
        // Looking against the tangent t puts +Z, the falling side, along it. The ramp therefore
        // rises towards smaller bearings, and a car has to come from the larger ones to jump.
        const Transform3D pose = _facing(at, at - t);
        _wedge(built, pose, 7.0, 7.0, 1.5, _material(accent))->set_name("Sprungschanze");
        ColosseumArt::ramp_chevrons(built, pose, 7.0, 7.0, 1.5);
    }
}
