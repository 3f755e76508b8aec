/*
 * Sets a fishing cove beside the first bridge: a plank deck with a short pier, two huts, two
 * drying nets and a moored canoe. The build step fixes a level frame at deck height, and the
 * helpers place their parts in it, with posts reaching down to the seabed. The canoe and its rope
 * are found again by node name, posed once straight away and then moved by a looping tween if the
 * cove is in the tree. If a sea material is given, it also receives the cove's position and the
 * piers nearby.
 */
#include "worlds/lagoon/fishing_cove.h"

#include "engine/render/cylinder_mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/tween.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/race_track.h"
#include "worlds/lagoon/lagoon.h"

#include <cmath>

namespace {

constexpr Vec3 UP(0.0, 1.0, 0.0);
constexpr const char* CANOE = "Vertäutes Auslegerkanu";
constexpr const char* LINK = "Festmacher";

Color hex(const char* text) { return Color::html(text); }

// Made once per build and shared by all the helpers, so a change to one material shows on every
// part that uses it.
struct Looks {
    std::shared_ptr<Material> wood, dark, straw, reeds, rope, float_wood, hull, rim;
};

// The cove's frame and the seabed, for posts that stand on the ground below the water.
struct Site {
    // The cove's transform relative to its parent. Posts use its result as world x and z for the
    // seabed, so the parent has to stand untransformed at the origin.
    Transform3D frame;
    FishingCove::Seabed seabed;
};

// The bevel is capped at 30 percent of the thinnest side so it cannot eat up a thin board: a slat
// 0.04 thick gets 0.012 instead of 0.02.
void box(Node3D* group, const Vec3& centre, const Vec3& size, const std::shared_ptr<Material>& look, double bevel = 0.02) {
    VehicleGeometry::solid(group, centre, size, look, std::min(bevel, std::min({size.x, size.y, size.z}) * 0.3));
}

// A post of group `g` at (x, z) in the group's frame from `top` down to 0.28 m into the seabed,
// but at least 0.25 m below the deck.
void post(Node3D* g, const Site& site, double x, double z, double top, double section, const Looks& l) {
    const Vec3 world = site.frame.xform(g->get_transform().xform(Vec3(x, 0.0, z)));
    // Without a seabed function the ground is taken to lie 1 m below the water level.
    const double ground = site.seabed ? site.seabed(world.x, world.z) : Lagoon::WATER_Y - 1.0;
    // Turns the world height into one relative to the deck. With the deck at 0.5 and ground at
    // -1.0 the foot is at -1.78; with ground at 0.6 it would be -0.18, so the limit of -0.25
    // applies. This holds only for groups at height 0 in the cove, as the group's own height is
    // not subtracted.
    const double foot = std::min(ground - 0.28 - site.frame.origin.y, -0.25);
    box(g, Vec3(x, (top + foot) * 0.5, z), Vec3(section, top - foot, section), l.dark, 0.068);
}

void boardwalk(Node3D* cove, const Site& site, const Looks& l) {
    auto* g = cove->create_child<Node3D>("Bohlenstege");
    // Planks 0.471 wide every 0.49 leave gaps of 19 mm. Their centre lies half a thickness below
    // zero, so the walking surface is the zero height of the cove.
    for (int i = 0; i < 48; ++i)
        box(g, Vec3(0.49 * (i - 23.5), -0.09, 0.87), Vec3(0.471, 0.18, 3.0 + 0.08 * std::sin(3.17 * i)), l.wood);
    for (double x : {-10.8, -6.1, -1.5, 3.2, 7.9, 11.0}) {
        for (double z : {-0.35, 2.09}) post(g, site, x, z, 0.12, 0.26, l);
        box(g, Vec3(x, -0.3, 0.87), Vec3(0.2, 0.2, 2.7), l.dark);
    }
    for (int i = 0; i < 11; ++i) box(g, Vec3(2.76, -0.12, 2.6 + 0.47 * i), Vec3(2.04, 0.19, 0.455), l.wood);
    for (double z : {2.72, 5.16, 7.36}) {
        // The post at x 1.85, z 7.36 also holds the canoe's rope. The anchor in _rock repeats its
        // position, so move both together.
        for (double x : {1.85, 3.64}) post(g, site, x, z, 0.32, 0.24, l);
        box(g, Vec3(2.745, -0.32, z), Vec3(2.0, 0.18, 0.2), l.dark);
    }
    for (int i = 0; i < 3; ++i) box(g, Vec3(1.98, -0.37 - 0.35 * i, 7.63 + 0.25 * i), Vec3(1.11, 0.14, 0.32), l.wood);
    for (double x : {1.5, 2.46}) VehicleGeometry::bar(g, Vec3(x, -0.29, 7.47), Vec3(x, -1.13, 8.21), 0.09, l.dark);
    VehicleGeometry::merge_solids(g);
}

void hut(Node3D* cove, const Site& site, const Vec3& where, const Color& shutters, const Looks& l) {
    auto* g = cove->create_child<Node3D>("Fischerhütte auf Pfählen");
    g->set_position(where);
    for (double x : {-2.86, 0.0, 2.86})
        for (double z : {-2.62, 2.62}) post(g, site, x, z, 0.28, 0.34, l);
    for (double z : {-2.62, 2.62}) box(g, Vec3(0, 0.12, z), Vec3(6.1, 0.22, 0.26), l.dark);
    // The boards' top lies at 0.37, where the walls and the door also begin. The door reaches up
    // to 2.37, exactly the underside of the panel above it.
    for (int i = 0; i < 13; ++i) box(g, Vec3(-2.76 + 0.46 * i, 0.32, -0.45), Vec3(0.44, 0.1, 5.6), l.wood);
    // Walls: back, two sides, and the front with its door.
    box(g, Vec3(0, 1.77, -3.5), Vec3(5.3, 2.8, 0.14), l.wood);
    for (double s : {-1.0, 1.0}) box(g, Vec3(s * 2.6, 1.77, -0.45), Vec3(0.14, 2.8, 6.1), l.wood);
    for (double s : {-1.0, 1.0}) box(g, Vec3(s * 1.75, 1.77, 2.6), Vec3(1.8, 2.8, 0.14), l.wood);
    box(g, Vec3(0, 2.77, 2.6), Vec3(1.7, 0.8, 0.14), l.wood);
    box(g, Vec3(0, 1.37, 2.64), Vec3(1.5, 2.0, 0.1), l.dark);
    auto shutter = StandardMaterial::create(shutters, 0.8);
    for (double s : {-1.0, 1.0}) {
        auto* w = g->create_child<Node3D>();
        w->set_position(Vec3(s * 1.75, 1.9, 2.7));
        // The sign of s turns the two shutters opposite ways, so they mirror each other about the
        // door.
        w->set_rotation(Vec3(0, s * 0.25, 0));
        box(w, Vec3(0, 0, 0), Vec3(0.9, 0.95, 0.06), shutter);
        for (int k = 0; k < 4; ++k) box(w, Vec3(0, -0.36 + 0.24 * k, 0.04), Vec3(0.86, 0.04, 0.03), l.dark);
        box(g, Vec3(s * 1.75, 1.38, 2.74), Vec3(1.0, 0.06, 0.18), l.dark);
        VehicleGeometry::merge_solids(w);
    }
    for (double s : {-1.0, 1.0}) box(g, Vec3(s * 1.1 + 0.1, 0.67, 3.25), Vec3(0.6, 0.6, 0.6), l.wood);
    // Roof: gables up to the apex, two thatch panels, reed tufts at the eaves and a ridge roll.
    for (double z : {-3.57, 2.66}) {
        std::vector<Vec3> gable = {Vec3(-2.61, 2.8, z), Vec3(2.61, 2.8, z), Vec3(0, 4.57, z)};
        VehicleGeometry::polygon(g, gable, l.wood, Vec3(0, 0, z < 0 ? -1 : 1));
    }
    for (double s : {-1.0, 1.0}) {
        const Vec3 eave(s * 3.44, 2.7, -0.44), ridge(0, 4.68, -0.44);
        // Five reed courses, each overlapping the one below.
        const double slope = std::atan2(ridge.y - eave.y, std::abs(ridge.x - eave.x));
        // Counts from the eave up to the ridge. The roof slope is about 3.97 long, so each course
        // covers 0.79 plus 0.12 of overlap, and the odd ones lie 2 cm higher so the overlapping
        // faces do not coincide.
        for (int c = 0; c < 5; ++c) {
            const Vec3 mid = glm::mix(eave, ridge, (c + 0.5) / 5.0) + Vec3(0, 0.08 + 0.02 * (c % 2), 0);
            auto* course = g->create_child<Node3D>();
            course->set_position(mid);
            // The slope is about 30 degrees. The sign makes the right panel fall towards +x and
            // the left one towards -x.
            course->set_rotation(Vec3(0, 0, s * -slope));
            box(course, Vec3(0, 0, 0), Vec3(glm::length(ridge - eave) / 5.0 + 0.12, 0.14, 6.83), c % 2 ? l.straw : l.reeds);
            VehicleGeometry::merge_solids(course);
        }
        for (int k = 0; k < 37; ++k) {
            const double z = -3.8 + 6.72 * k / 36.0;
            VehicleGeometry::bar(g, Vec3(s * 3.3, 2.78, z), Vec3(s * 3.62, 2.55, z + 0.05), 0.09, l.reeds);
        }
    }
    FleetParts::cylinder(g, Vec3(0, 4.71, -3.94), Vec3(0, 4.71, 3.07), 0.132, l.reeds);
    VehicleGeometry::merge_solids(g);
}

// Takes x from -1.5 to 1.5 and y from 0 at the top to 1 at the bottom. The factor g is 1 in the
// middle and 0 at the side edges, so the net hangs down to 0.73 in the middle but only to 1.03 at
// the sides, and bulges forward most at its centre.
Vec3 net_point(double x, double y) {
    const double g = 1.0 - (x / 1.5) * (x / 1.5);
    return Vec3(x, 2.41 - y * (1.38 + 0.3 * g), 0.055 + 0.24 * std::sin(PI * y) * g);
}

void net(Node3D* cove, const Vec3& where, double turn, const Looks& l) {
    auto* g = cove->create_child<Node3D>("Trocknendes Fischernetz");
    g->set_position(where);
    g->set_rotation(Vec3(0, turn, 0));
    for (double x : {-1.65, 1.65}) box(g, Vec3(x, 1.235, 0), Vec3(0.1, 2.47, 0.1), l.dark);
    box(g, Vec3(0, 2.43, 0), Vec3(3.5, 0.08, 0.08), l.dark);
    for (int c = 0; c <= 12; ++c)
        for (int r = 0; r <= 6; ++r) {
            // Each of the 13 by 7 knots starts one strand down and one sideways. The lowest row
            // starts at y 6/7, so its downward strands end exactly at 1.
            const double x = -1.5 + 0.23 * c, y = r / 7.0;
            VehicleGeometry::bar(g, net_point(x, y), net_point(x, y + 1.0 / 7.0), 0.022, l.rope);
            VehicleGeometry::bar(g, net_point(x, y), net_point(x + 0.23, y), 0.022, l.rope);  // to 1.49 m, in the net
        }
    const double radii[5] = {0.092, 0.072, 0.064, 0.072, 0.092};
    const double xs[5] = {-1.33, -0.71, 0.0, 0.71, 1.33};
    for (int k = 0; k < 5; ++k) FleetParts::ellipsoid(g, net_point(xs[k], 0.18), Vec3(radii[k]), l.float_wood);
    VehicleGeometry::merge_solids(g);
}

void canoe(Node3D* cove, const Looks& l) {
    auto* g = cove->create_child<Node3D>(CANOE);
    struct Section {
        double z, w, h;
    };
    const Section S[7] = {{-3.53, 0.06, 0.65}, {-2.99, 0.29, 0.46}, {-1.99, 0.5, 0.35}, {0.0, 0.57, 0.31},
                          {1.98, 0.5, 0.35},   {2.99, 0.28, 0.48},  {3.69, 0.045, 0.73}};
    std::vector<std::vector<Vec3>> rings;
    // Each ring runs from one rim over the keel to the other with five points, the same number in
    // every ring so that they can be joined. The keel follows the rim height: it lies at -0.13
    // amidships and rises to 0.02 at the last section.
    for (const Section& s : S)
        rings.push_back({Vec3(-s.w, s.h, s.z), Vec3(-0.8 * s.w, 0.44 * s.h, s.z), Vec3(0, -0.24 + 0.36 * s.h, s.z),
                         Vec3(0.8 * s.w, 0.44 * s.h, s.z), Vec3(s.w, s.h, s.z)});
    FleetParts::loft(g, rings, l.hull);
    for (double side : {-1.0, 1.0})
        for (int k = 0; k + 1 < 7; ++k)
            VehicleGeometry::bar(g, Vec3(side * S[k].w, S[k].h, S[k].z), Vec3(side * S[k + 1].w, S[k + 1].h, S[k + 1].z), 0.05, l.rim);
    for (double z : {-1.4, 0.0, 1.4}) box(g, Vec3(0, 0.3, z), Vec3(1.05, 0.04, 0.14), l.wood);
    for (double z : {-1.58, 1.52}) VehicleGeometry::bar(g, Vec3(0.3, 0.34, z), Vec3(-2.15, 0.2, z), 0.07, l.wood);
    // The float reaches from z -2.77 to 2.47 and so lies under the outer ends of both booms.
    FleetParts::ellipsoid(g, Vec3(-2.15, 0.04, -0.15), Vec3(0.19, 0.17, 2.62), l.wood);
    VehicleGeometry::bar(g, Vec3(-0.5, 0.36, 0.6), Vec3(0.6, 0.4, -0.9), 0.05, l.dark);
    box(g, Vec3(0.62, 0.42, -1.05), Vec3(0.16, 0.02, 0.42), l.dark);
    VehicleGeometry::merge_solids(g);
}

}  // namespace

// Gives the distance past the finish line, 47.5 percent of the way along the first bridge: a
// bridge from 100 to 140 gives 119. Both build and _surf use it, so the scenery and the water
// effect refer to the same spot.
double FishingCove::_distance(const RaceTrack& track) {
    if (track.bridges.empty()) return 0.0;
    const Vec2& b = track.bridges.front();
    return lerp(b.x, b.y, 0.475);
}

void FishingCove::build(RaceTrack* track, Node3D* lagoon, std::shared_ptr<ShaderMaterial> sea,
                        const std::vector<Vec2>& piers, const Seabed& seabed) {
    if (!track || !lagoon || track->bridges.empty()) return;
    const Transform3D pose = track->transform_at(track->finish_offset() + _distance(*track));
    // Dropping the vertical part keeps the deck level where the road is banked.
    const Vec3 right = normalized(flat(pose.basis[0]));
    // -Z away from the road, +Z back towards it.
    const Vec3 z = -right, x = glm::cross(UP, z);
    Vec3 at = pose.origin + right * 33.0;
    at.y = Lagoon::WATER_Y + DECK_HEIGHT;
    auto* cove = lagoon->create_child<Node3D>(NAME);
    cove->set_transform(Transform3D(Basis(x, UP, z), at));
    const Site site{cove->get_transform(), seabed};

    Looks l;
    l.wood = WorldTextures::textured_material(WorldTextures::PLANKS, hex("957352"), 0.76, 0.53, 0.55);
    l.dark = WorldTextures::textured_material(WorldTextures::PLANKS, hex("665137"), 0.65, 0.52, 0.56);
    l.straw = StandardMaterial::create(hex("9c8050"), 0.92);
    l.reeds = StandardMaterial::create(hex("b59863"), 0.95);
    l.rope = StandardMaterial::create(hex("8c6d4b"), 0.9);
    l.float_wood = StandardMaterial::create(hex("c7a171"), 0.8);
    auto hull = StandardMaterial::create(hex("957352"), 0.8);
    // The hull is a single open skin, so its inside has to be drawn as well.
    hull->cull_mode = StandardMaterial::CullMode::DISABLED;
    l.hull = hull;
    l.rim = StandardMaterial::create(hex("567a70"), 0.8);

    boardwalk(cove, site, l);
    hut(cove, site, Vec3(-7.45, 0, -3.65), hex("5e7970"), l);
    hut(cove, site, Vec3(7.65, 0, -3.65), hex("817253"), l);
    net(cove, Vec3(-2.2, 0, 0.1), -0.19, l);
    net(cove, Vec3(9.9, 0, 2.0), 0.26, l);
    canoe(cove, l);
    auto rope = StandardMaterial::create(hex("675439"), 0.9);
    // The rope links start without a mesh, and _rock gives them one along with their place. It
    // divides the rope by 3, so the number of links made here must match.
    for (int k = 1; k <= 3; ++k) VehicleGeometry::mesh_instance(cove, nullptr, rope, LINK);
    // Poses the canoe and rope at once, so they are in place even when the cove is outside the
    // tree and gets no tween.
    _rock(cove, 0.0);
    if (cove->is_inside_tree()) {
        auto tween = cove->create_tween();
        tween->set_loops(0);
        // All motion depends on the sine and cosine of the phase, so a full turn ends where it
        // began and the loop does not jump. Any added motion must use whole multiples of the
        // phase.
        tween->tween_method<double>([cove](const double& phi) { _rock(cove, phi); }, 0.0, TAU, ROCK_PERIOD);
    }
    if (sea) _surf(*track, *sea, piers);
}

void FishingCove::_rock(Node3D* cove, double phi) {
    auto* boat = dynamic_cast<Node3D*>(cove->get_node_or_null(CANOE));
    if (!boat) return;
    // The cove stands DECK_HEIGHT above the water, so -DECK_HEIGHT is the water level in its
    // frame. The canoe's origin moves between 0.135 below and 0.085 above it.
    boat->set_position(Vec3(5.35 + 0.2 * std::sin(phi), -DECK_HEIGHT - 0.025 + 0.11 * std::sin(phi), 9.04 + 0.13 * std::cos(phi)));
    boat->set_rotation(Vec3(0.033 * std::cos(phi), 1.52 + 0.055 * std::sin(phi), 0.063 * std::sin(phi)));
    const Vec3 anchor(1.85, 0.23, 7.36);
    // Read after the canoe has been posed, so the rope follows within the same step. The point
    // lies at about rim height near the canoe's narrow end.
    const Vec3 bow = boat->get_transform().xform(Vec3(0, 0.55, -3.23));
    // Kept across calls, so the animation does not build a new mesh on each step.
    static const std::shared_ptr<Mesh> link_mesh = std::make_shared<CylinderMesh>(0.03, 0.03, 1.0, 8, 1);
    Vec3 from = anchor;
    int k = 0;
    for (Node* child : cove->get_children()) {
        // Accepts any name that begins with LINK, which also covers siblings whose names carry a
        // suffix. Their order among the children decides which stretch of rope each one becomes.
        auto* link = dynamic_cast<MeshInstance3D*>(child);
        if (!link || link->get_name().rfind(LINK, 0) != 0) continue;
        ++k;
        const double t = k / 3.0;
        // The sag is 0.35 at one third and two thirds of the way and zero at the end, so the last
        // link meets the canoe.
        const Vec3 to = glm::mix(anchor, bow, t) - UP * (0.4 * std::sin(PI * t));
        const Vec3 d = to - from;
        // The extra 0.04 lets neighbouring links overlap by 2 cm at each end and closes the bends.
        // The mesh is 1 high, so this length serves directly as its scale.
        const double len = glm::length(d) + 0.04;
        link->set_mesh(link_mesh);
        link->set_transform(Transform3D(VehicleGeometry::basis_from_up(normalized(d)) * basis_from_scale(Vec3(1, len, 1)),
                                        (from + to) * 0.5));
        from = to;
    }
}

void FishingCove::_surf(const RaceTrack& track, ShaderMaterial& sea, const std::vector<Vec2>& piers) {
    const Transform3D pose = track.transform_at(track.finish_offset() + _distance(track));
    const Vec2 centre(pose.origin.x, pose.origin.z);
    const Vec3 right = normalized(flat(pose.basis[0]));
    std::vector<glm::vec4> near;
    for (const Vec2& p : piers) {
        // Takes the piers in the order given until the limit is reached, not the nearest ones
        // first. Distance is measured from the road on the bridge, not from the deck.
        if (int(near.size()) >= PIER_LIMIT) break;
        if (glm::length(p - centre) <= PIER_REACH) near.push_back(glm::vec4(float(p.x), float(p.y), 0.0f, 0.0f));
    }
    // Counted before the list is padded with zeros to its fixed length, so the padding is not
    // counted as piers at the origin.
    const int count = int(near.size());
    near.resize(PIER_LIMIT, glm::vec4(0.0f));
    sea.set_shader_parameter("cove_center", centre);
    sea.set_shader_parameter("cove_flow", Vec2(-right.x, -right.z));
    sea.set_shader_parameter("cove_pier_count", count);
    sea.set_shader_parameter("cove_piers", near);
}
