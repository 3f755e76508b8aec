/*
 * Finds the track's bridge nearest to the gate and, when it lies within REACH, adds one works node
 * under the castle. build places that node first and then fills it in its own frame: the arch, two
 * chains from the wall to the bridge's outer end, a fire on each side and the courier scene. The
 * flicker of the fires and the courier's loop start only if the castle is already in the tree.
 */
#include "worlds/castle/castle_drawbridge.h"

#include "engine/render/cpu_particles_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/tween.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/special_fx.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/edges.h"
#include "track/race_track.h"
#include "worlds/castle/castle_courier.h"

#include <cmath>
#include <limits>

namespace {

using Mat = std::shared_ptr<Material>;

Mat arch_stone(int i) {
    static const char* COLORS[3] = {"c2b3a0", "a59a8c", "c9c0ad"};
    static const double STRENGTH[3] = {0.6, 0.59, 0.53}, RELIEF[3] = {0.6, 0.62, 0.57};
    return WorldTextures::textured_material(WorldTextures::CASTLE_STONE, Color::html(COLORS[i]), 0.34, STRENGTH[i],
                                            RELIEF[i]);
}

}  // namespace

int Drawbridge::nearest_bridge(const RaceTrack& track, const Vec2& gate) {
    const double finish = track.finish_offset();
    int best = -1;
    double best_d = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < track.bridges.size(); ++i) {
        const Vec2 b = track.bridges[i];
        // Bridge spans are offsets from the finish, so it is added before the track is asked for
        // the middle. The distance is taken on plan, where gate.y holds a z coordinate.
        const Vec3 mid = track.transform_at(finish + (b.x + b.y) / 2.0).origin;
        const double d = std::hypot(mid.x - gate.x, mid.z - gate.y);
        if (d < best_d) best_d = d, best = int(i);
    }
    // With no bridges best is still -1; a middle exactly 42 m away counts.
    return best >= 0 && best_d <= REACH ? best : -1;
}

int Drawbridge::link_count(const Vec3& from, const Vec3& to) {
    // Rounding up keeps the spacing at or under LINK_PITCH: 10 m gives 23.3, so 24 links 0.417 m
    // apart.
    return int(std::ceil(glm::length(to - from) / LINK_PITCH));
}

Vec3 Drawbridge::deck_point(const Transform3D& outer, double side) {
    const Vec3 right = outer.basis[0];
    // The track's right vector may point to either x side. With right = (-1, 0, 0) and side = 1,
    // sigma is -1, the two signs cancel and the point still lands on +x.
    const double sigma = right.x < 0.0 ? -1.0 : 1.0;
    return outer.origin + right * (side * sigma * (Edges::TIMBER_DECK_HALF_WIDTH - 0.15)) + Vec3(0, 0.8, 0);
}

bool Drawbridge::build(RaceTrack* track, Node3D* castle, const Vec2& gate, double opening) {
    if (!track || !castle) return false;
    const int bridge = nearest_bridge(*track, gate);
    if (bridge < 0) return false;
    auto* works = castle->create_child<Node3D>(NODE);
    works->set_position(Vec3(gate.x, 0.0, gate.y - 4.16));
    _build_arch(works, opening - 0.33);

    const double finish = track->finish_offset();
    const Vec2 span = track->bridges[size_t(bridge)];
    const Transform3D a = track->transform_at(finish + span.x + 3.5), b = track->transform_at(finish + span.y - 3.5);
    // Both points lie 3.5 m inside the bridge's ends. The smaller z is the outer one, as the works
    // stand on the -z side of the gate.
    const Transform3D outer = a.origin.z < b.origin.z ? a : b;

    auto iron = VehicleGeometry::material(Color::html("514a42"), 0.61);
    iron->metallic = 0.57;
    auto joint = VehicleGeometry::material(Color::html("6d5642"), 0.57);
    joint->metallic = 0.41;
    auto* chains = works->create_child<Node3D>("Zugketten und Beschläge");
    for (double side : {-1.0, 1.0}) {
        const Vec3 upper(side * (opening + 0.65), 8.45, -1.78);
        // deck_point answers in world space and only the works' own transform is undone, so the
        // castle's frame has to coincide with the world's.
        const Vec3 deck = works->get_transform().xform_inv(deck_point(outer, side));
        _chain(chains, deck, upper, iron);
        _shackle(chains, upper, iron, joint);
        _shackle(chains, deck, iron, joint);
        _wall_fire(works, Vec3(side * (opening + 2.9), 4.35, -1.02), iron);
    }
    VehicleGeometry::merge_solids(chains);
    Courier::build(works);
    return true;
}

void Drawbridge::_build_arch(Node3D* works, double width) {
    auto* arch = works->create_child<Node3D>("Gemauerter Torbogen");
    Mat stones[3] = {arch_stone(0), arch_stone(1), arch_stone(2)};
    for (double side : {-1.0, 1.0}) {
        const double x = side * (width + RIM / 2.0);
        for (int row = 0; row < 4; ++row) {
            const int stone = (side > 0 ? row + 1 : row) % 3;
            // A course is 4.16 / 4 = 1.04 high and its block 1.006, which leaves a 34 mm joint.
            // The +x pier starts one tint later, so facing blocks differ.
            VehicleGeometry::solid(arch, Vec3(x, (row + 0.5) * SPRING / 4.0, -0.26),
                                   Vec3(RIM, SPRING / 4.0 - 0.034, 0.83), stones[stone], 0.052);
        }
        VehicleGeometry::solid(arch, Vec3(x, 0.22, -0.29), Vec3(1.14, 0.44, 1.02), stones[1], 0.072);
    }
    for (int k = 0; k < 17; ++k) {
        // Each stone takes PI / 17 of the half ellipse, less 0.0036 rad at both ends for the
        // joints. Stone 8 straddles the crown as the keystone, 0.29 thicker and 0.11 further
        // forward than the others.
        const double a0 = PI * k / 17.0 + 0.0036, a1 = PI * (k + 1) / 17.0 - 0.0036;
        const bool key = k == 8;
        const double t = RIM + (key ? 0.29 : 0.0), zf = key ? -0.76 : -0.65, zb = zf + 0.95;
        auto in = [&](double a, double z) { return Vec3(width * std::cos(a), SPRING + RISE * std::sin(a), z); };
        auto out = [&](double a, double z) {
            return Vec3((width + t) * std::cos(a), SPRING + (RISE + t) * std::sin(a), z);
        };
        SurfaceBuilder sb;
        sb.begin();
        // Front, inner curve, outer curve and the two joint sides. The order of the corners
        // decides which way each face's normal points, so keep it when editing.
        VehicleGeometry::face(sb, in(a0, zf), in(a1, zf), out(a1, zf), out(a0, zf));
        VehicleGeometry::face(sb, in(a0, zf), in(a0, zb), in(a1, zb), in(a1, zf));
        VehicleGeometry::face(sb, out(a0, zf), out(a1, zf), out(a1, zb), out(a0, zb));
        VehicleGeometry::face(sb, in(a0, zf), out(a0, zf), out(a0, zb), in(a0, zb));
        VehicleGeometry::face(sb, in(a1, zf), in(a1, zb), out(a1, zb), out(a1, zf));
        sb.generate_normals();
        VehicleGeometry::mesh_instance(arch, sb.commit(), stones[(2 * k + 1) % 3], "Keilstein");
    }
    SurfaceBuilder back;
    back.begin();
    for (int k = 0; k < 17; ++k) {
        const double a0 = PI * k / 17.0, a1 = PI * (k + 1) / 17.0;
        // The wall sheet starts 0.16 above the inner curve at z -0.44, within the stones' depth of
        // -0.65 to 0.30, so the ring hides its lower edge. Its top at 11.93 just clears the ring's
        // crown at 4.16 + 6.85 + 0.87 = 11.88.
        const Vec3 p0(width * std::cos(a0), SPRING + RISE * std::sin(a0) + 0.16, -0.44);
        const Vec3 p1(width * std::cos(a1), SPRING + RISE * std::sin(a1) + 0.16, -0.44);
        VehicleGeometry::face(back, p0, p1, Vec3(p1.x, 11.93, -0.44), Vec3(p0.x, 11.93, -0.44));
    }
    back.generate_normals();
    auto backing = WorldTextures::textured_material(WorldTextures::CASTLE_STONE, Color::html("b5ab9b"), 0.22, 0.76, 0.69);
    VehicleGeometry::mesh_instance(arch, back.commit(), backing, "Mauerwerk hinter den Keilsteinen");
    VehicleGeometry::merge_solids(arch);
}

void Drawbridge::_link(Node3D* holder, const Vec3& at, const Vec3& tangent, const Vec3& width_axis, const Mat& iron) {
    // A link is a hand's breadth of iron seen from the road at metres: 12 steps round it and 7
    // round its bar keep its outline round there.
    auto* link = FleetParts::ring(holder, Vec3(0), Vec3(0, 1, 0), 0.122, 0.204, iron, 12, 7);
    if (!link) return;
    link->set_name("Kettenglied");
    // width_axis, second and tangent form a right-handed set, so the link is not mirrored. The
    // ring's axis goes to second and its z is stretched along the chain: radius 0.204 * 1.62 * 2 =
    // 0.66 long, more than the pitch, so neighbours overlap.
    const Vec3 second = glm::cross(tangent, width_axis);
    link->set_transform(Transform3D(Basis(width_axis * 0.78, second, tangent * 1.62), at));
}

void Drawbridge::_chain(Node3D* holder, const Vec3& from, const Vec3& to, const Mat& iron) {
    const Vec3 tau = normalized(to - from);
    Vec3 across = glm::cross(tau, Vec3(0, 1, 0));
    // A vertical chain has no cross product with y, so x stands in.
    across = glm::length(across) > 1e-9 ? normalized(across) : Vec3(1, 0, 0);
    const Vec3 up = glm::cross(across, tau);
    const int count = link_count(from, to);
    for (int k = 0; k < count; ++k) {
        const double f = (k + 0.5) / count;
        // The sag is half a sine, nil at the anchors and 0.19 in the middle. Odd links are turned
        // a quarter about the chain so that they seem to interlock.
        const Vec3 at = glm::mix(from, to, f) - Vec3(0, 0.19 * std::sin(PI * f), 0);
        _link(holder, at, tau, k % 2 == 0 ? across : up, iron);
    }
}

void Drawbridge::_shackle(Node3D* holder, const Vec3& at, const Mat& iron, const Mat& joint) {
    // The plate spans z 0.225 to 0.455 and the studs 0.14 to 0.29, so they sink 65 mm into it and
    // stand out in front.
    VehicleGeometry::solid(holder, at + Vec3(0, 0, 0.34), Vec3(0.94, 1.06, 0.23), iron, 0.11);
    FleetParts::ring(holder, at, Vec3(1, 0, 0), 0.18, 0.29, joint, 16, 6);
    for (double x : {-0.31, 0.31})
        for (double y : {-0.34, 0.34})
            FleetParts::cylinder(holder, at + Vec3(x, y, 0.14), at + Vec3(x, y, 0.29), 0.081, joint);
}

void Drawbridge::_wall_fire(Node3D* works, const Vec3& at, const Mat& iron) {
    auto* basket = works->create_child<Node3D>("Feuerkorb mit Glut");
    basket->set_position(at);
    auto embers = VehicleGeometry::material(Color::html("91492e"), 0.8);
    embers->emission_enabled = true;
    embers->emission = Color::html("ff681f");
    embers->emission_energy = 1.8;
    VehicleGeometry::bar(basket, Vec3(0, -0.59, 0.92), Vec3(0, -0.38, 0), 0.22, iron);
    FleetParts::cylinder(basket, Vec3(0, -0.37, 0), Vec3(0, -0.21, 0), 0.36, iron);
    FleetParts::ring(basket, Vec3(0, 0.19, 0), Vec3(0, 1, 0), 0.38, 0.45, iron);
    for (int k = 0; k < 7; ++k) {
        const double a = TAU * k / 7.0;
        const Vec3 d(std::cos(a), 0, std::sin(a));
        VehicleGeometry::bar(basket, d * 0.28 + Vec3(0, -0.24, 0), d * 0.41 + Vec3(0, 0.22, 0), 0.072, iron);
    }
    FleetParts::cylinder(basket, Vec3(0, -0.21, 0), Vec3(0, -0.16, 0), 0.29, embers);
    VehicleGeometry::merge_solids(basket);

    auto sparks = SpecialFx::particles("spark_02", 0.095, Color::html("ffd58b"), Color(0.91f, 0.21f, 0.06f, 0.0f), 10,
                                       0.83, true);
    sparks->set_position(Vec3(0, 0.04, 0));
    sparks->set_direction(Vec3(0, 1, 0));
    sparks->set_spread(28.0);
    sparks->set_initial_velocity_min(0.56);
    sparks->set_initial_velocity_max(1.53);
    sparks->set_gravity(Vec3(0.29, 0.3, 0));
    sparks->set_name("Funken");
    // Ownership passes to the basket here, so the sparks have to be set up before this line and
    // not touched through this variable after it.
    basket->add_child(std::move(sparks));

    auto* light = basket->create_child<OmniLight3D>("Glutschein");
    light->set_position(Vec3(0, 0.34, -0.27));
    light->set_color(Color::html("ffae56"));
    light->set_param_energy(2.0);
    light->omni_range = 10.5;
    if (basket->is_inside_tree()) {
        auto tween = basket->create_tween();
        tween->set_loops(0);
        auto set = [light](const double& e) { light->set_param_energy(e); };
        // The three steps begin and end at 2.0 and last 1.11 s together, so the loop repeats
        // without a jump in brightness.
        tween->tween_method<double>(set, 2.0, 2.5, 0.34);
        tween->tween_method<double>(set, 2.5, 1.66, 0.49);
        tween->tween_method<double>(set, 1.66, 2.0, 0.28);
    }
}
