// The landmarks of the prop library: the large set pieces beside a track or on an arena's horizon,
// built from primitives, bevelled boxes and a few kit models with the library's shared materials.
#include "engine/core/log.h"
#include "engine/core/stable_hash.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/torus_mesh.h"
#include "engine/render/surface_builder.h"
#include "toolkit/asset_paths/asset_entry.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/kit.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/props.h"

#include <cmath>
#include <functional>

namespace {

using M = std::shared_ptr<Material>;

// Fetches from the library's shared material cache, so parts with the same colour and glow can
// hold the same object. Treat the result as read-only: changing it in place could recolour other
// props.
M mat(const char* hex, double glow = 0.0) { return Props::_material(Color::html(hex), glow); }

// The parent takes ownership through `add_child`; the returned pointer is only a handle and stays
// usable as long as the parent keeps the light.
OmniLight3D* point_light(Node* parent, const Vec3& at, const Color& color, double energy, double range) {
    auto l = std::make_unique<OmniLight3D>("Licht");
    l->set_color(color);
    l->set_param_energy(energy);
    l->omni_range = range;
    l->set_position(at);
    return parent->add_child(std::move(l));
}

// A box whose long axis (Z) runs from a to b.
MeshInstance3D* beam(Node* parent, const Vec3& a, const Vec3& b, double width, double thickness, M m) {
    Vec3 d = b - a;
    auto mi = Props::_part(parent, Props::_box(Vec3(width, thickness, length(d))), std::move(m), (a + b) * 0.5);
    // The second argument is the up hint, which must not run parallel to the beam, or the basis
    // has no defined sideways axis. A nearly vertical beam (normalized y beyond 0.99) therefore
    // takes X instead of the usual Y.
    mi->set_basis(basis_looking_at(d, std::abs(normalized(d).y) > 0.99 ? Vec3(1, 0, 0) : Vec3(0, 1, 0)));
    return mi;
}

// Cylinders are centred on their position, so the 80 high cone at y 40 stands on the ground and
// its crater rim lies at y 80 with radius 14. Heights further down build on those two numbers.
void volcano(Node3D* n) {
    M rock = mat("5a4a42");
    Props::_part(n, Props::_cylinder(75, 14, 80, 28), rock, Vec3(0, 40, 0));
    Props::_part(n, Props::_cylinder(30, 20, 20, 28), rock, Vec3(25, 10, 30));
    auto lava = Props::_shader_material("materials/lava");
    // The disc is 1 thick around 79.8, so its surface ends at 80.3, just above the rim, and its
    // radius of 12.5 leaves a ring of rock visible around it.
    Props::_part(n, Props::_cylinder(12.5, 12.5, 1.0, 28), lava, Vec3(0, 79.8, 0))->set_cast_shadow(false);
    for (double bearing : {20.0, 140.0, 250.0}) {
        double b = deg_to_rad(bearing);
        Vec3 dir(std::sin(b), 0, std::cos(b));
        Vec3 centre = dir * 44.0 + Vec3(0, 40, 0);
        // Only the direction from `centre` to this point matters: 31 outwards and 39 down for each
        // bearing. It turns the long Z axis of the box down the mountainside, while the length of
        // 70 is fixed by the box itself.
        Vec3 aim = dir * 75.0 + Vec3(0, 1, 0);
        auto flow = Props::_part(n, Props::_box(Vec3(5, 0.6, 70)), lava, centre);
        flow->set_basis(basis_looking_at(aim - centre));
        flow->set_name("Lavastrom");
    }
    point_light(n, Vec3(0, 86, 0), Color(1.0f, 0.4f, 0.1f), 6.0, 60.0);
    Props::_smoke(n, Vec3(0, 84, 0), Color(0.25f, 0.24f, 0.24f, 0.6f), 8.0, 40);
}

void crane(Node3D* n) {
    M yellow = mat("e5b52b");
    for (double x : {-6.0, 6.0})
        for (double z : {-5.0, 5.0}) Props::_part(n, Props::_box(Vec3(1, 30, 1)), yellow, Vec3(x, 15, z));
    Props::_part(n, Props::_box(Vec3(14, 2, 12)), yellow, Vec3(0, 30, 0));
    // The boom is 60 long around z -12 and so runs from -42 to 18, far out over the -Z side of the
    // legs. The cable, container and beacon below all hang on that end.
    Props::_part(n, Props::_box(Vec3(3, 2.5, 60)), yellow, Vec3(0, 33, -12));
    Props::_part(n, Props::_box(Vec3(4, 3, 4)), mat("f2f2ee"), Vec3(0, 30, 6));
    Props::_part(n, Props::_box(Vec3(0.15, 14, 0.15)), mat("2a2c30"), Vec3(0, 25, -30));
    // The cable is 14 long around y 25 and ends at 18. A container 2.6 high with its middle at
    // 16.7 has its top at 18 too, so changing the cable or `CARGO_SIZE` means recalculating this
    // height.
    Props::cargo_container(n, Vec3(0, 16.7, -30), Color::html("3164a0"));
    Props::_part(n, Props::_sphere(0.5), mat("ff2a1a", 6.0), Vec3(0, 35, -41))->set_cast_shadow(false);
}

// The hull is lofted through cross-sections from the bow at -Z to the stern at +Z. Height 0 is the
// seam between the two hull colours, and the bottom lies 3.8 below it, so the node belongs at
// water level rather than on the ground.
void ship(Node3D* n) {
    struct Station {
        double z, w, d;
    };
    // Each row holds z, half the deck width and the deck height. The row at z -23 gives deck edges
    // at x ±7.85 and y 6.5, seam points at ±6.91 and bottom corners at ±5.18. Rows must stay in
    // order along z, because neighbouring sections are joined.
    const Station st[7] = {{-41, 0.17, 8.0}, {-38, 2.9, 7.5}, {-32, 5.8, 6.85}, {-23, 7.85, 6.5},
                           {22, 8.0, 6.5},   {34, 7.6, 6.5},  {39, 5.8, 6.55}};
    std::vector<std::vector<Vec3>> below, above;
    for (const Station& s : st) {
        // Listed from +X round the bottom to -X: the loop then closes over the top and faces out.
        below.push_back({Vec3(0.88 * s.w, 0, s.z), Vec3(0.66 * s.w, -3.8, s.z), Vec3(-0.66 * s.w, -3.8, s.z),
                         Vec3(-0.88 * s.w, 0, s.z)});
        // The two points at height 0 repeat those of the lower hull exactly. Both factors of 0.88
        // must change together, or a gap opens between the two lofts.
        above.push_back({Vec3(s.w, s.d, s.z), Vec3(0.88 * s.w, 0, s.z), Vec3(-0.88 * s.w, 0, s.z),
                         Vec3(-s.w, s.d, s.z)});
    }
    FleetParts::loft(n, below, mat("914033"), true)->set_name("Unterwasserschiff");
    FleetParts::loft(n, above, mat("3d5971"), true)->set_name("Rumpf");

    Node3D* house = n->create_child<Node3D>("Deckshaus");
    // The superstructure is stacked by half heights: this block spans y 6.5 (the deck) to 14.2,
    // the bridge starts slightly inside it at 14.125 and ends at 16.375, and the roof slab begins
    // exactly there. Moving one block means moving those above it.
    VehicleGeometry::solid(house, Vec3(0, 10.35, 30), Vec3(11.6, 7.7, 9.5), mat("ece4cf"), 0.65);
    VehicleGeometry::solid(house, Vec3(0, 15.25, 29), Vec3(13.6, 2.25, 7.15), mat("ece4cf"), 0.42);
    VehicleGeometry::solid(house, Vec3(0, 16.635, 29), Vec3(13.9, 0.52, 7.55), mat("30353b"), 0.22);
    M window = mat("bfe3f0", 0.8);
    for (int i = 0; i < 6; ++i)
        Props::_part(house, Props::_box(Vec3(1.45, 0.84, 0.06)), window, Vec3(-5 + 2 * i, 15.35, 29 - 3.6));
    for (double s : {-1.0, 1.0})
        for (int i = 0; i < 4; ++i)
            Props::_part(house, Props::_box(Vec3(0.06, 0.84, 1.2)), window, Vec3(s * 6.83, 15.35, 26.8 + 1.5 * i));
    // Looking towards the bow at -Z, +X is starboard. Red on -X and green on +X thus match real
    // navigation lights, and mirroring the ship would require swapping them.
    Props::_part(house, Props::_sphere(0.22), mat("ff3020", 3.0), Vec3(-6.95, 15.9, 27.0))->set_cast_shadow(false);
    Props::_part(house, Props::_sphere(0.22), mat("30ff60", 3.0), Vec3(6.95, 15.9, 27.0))->set_cast_shadow(false);
    Props::_part(house, Props::_cylinder(1.8, 1.4, 4.5, 16), mat("c9452f"), Vec3(0, 19.15, 31.2));
    Props::_part(house, Props::_cylinder(1.42, 1.4, 0.7, 16), mat("22252a"), Vec3(0, 21.05, 31.2));
    Props::_part(house, Props::_box(Vec3(0.22, 5.5, 0.22)), mat("e8e8e8"), Vec3(0, 19.65, 26.5));
    Props::_part(house, Props::_box(Vec3(4.9, 0.16, 0.16)), mat("e8e8e8"), Vec3(0, 21.4, 26.5));

    M rail = mat("d8d8d2");
    for (double s : {-1.0, 1.0}) {
        // The rail covers z -21.75 to 21.75, where the deck is at an even 6.5 and at least 7.85
        // wide to each side. The posts start at that deck height; a longer rail would run into the
        // tapering, rising bow.
        Props::_part(n, Props::_box(Vec3(0.08, 0.08, 43.5)), rail, Vec3(s * 7.7, 7.43, 0));
        for (int i = 0; i < 8; ++i)
            Props::_part(n, Props::_box(Vec3(0.08, 0.95, 0.08)), rail, Vec3(s * 7.7, 6.98, -21 + 6 * i));
        Props::_part(n, Props::_box(Vec3(0.05, 0.9, 2.2)), mat("e9e4d4"), Vec3(s * 3.9, 6.4, -35.5))
            ->set_basis(basis_from_axis_angle(Vec3(0, 1, 0), -s * 0.42));
    }
    M dark = mat("2c2f33");
    Props::_part(n, Props::_cylinder(1.1, 1.1, 0.9, 14), dark, Vec3(0, 7.9, -33));
    for (double x : {-2.2, 2.2}) Props::_part(n, Props::_cylinder(0.28, 0.24, 0.6, 10), dark, Vec3(x, 7.8, -30));

    const auto& colors = Props::CARGO_COLORS();
    Node3D* cargo = n->create_child<Node3D>("Ladung");
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 5; ++col) {
            // The hull is already narrowing here. The front corners of an outer container would be
            // at x 6.55 and z -30.05, where the deck is only about 6.24 wide to each side, so they
            // would hang over the water.
            if (row == 0 && (col == 0 || col == 4)) continue;
            // Stack height and colour follow from the indices without any random draw, so each
            // ship is loaded alike. Row 2, column 3 gives 5 % 3 + 1 = 3 containers with middles at
            // 7.8, 10.4 and 13.0, using colours 3, 0 and 1. The colour list needs at least four
            // entries.
            int height = (row + col) % 3 + 1;
            for (int k = 0; k < height; ++k)
                Props::cargo_container(cargo, Vec3((col - 2) * 2.65, 6.5 + 2.6 * (k + 0.5), -27 + 8 * row),
                                       Color::html(colors[size_t((2 * row + col + k) % 4)]));
        }
    }
}

void lighthouse(Node3D* n) {
    Props::_part(n, Props::_sphere(8, 16), mat("7a7368"), Vec3(0), Vec3(0.0), Vec3(1, 0.5, 1));
    for (int i = 0; i < 6; ++i) {
        // Each segment narrows by 0.18 and the next one starts with that smaller radius, so the
        // tower tapers without steps, from 3.2 down to 2.12. The segments span y 2 to 26, with the
        // lowest sunk into the flattened rock.
        double foot = 3.2 - 0.18 * i;
        Props::_part(n, Props::_cylinder(foot, foot - 0.18, 4, 20), mat(i % 2 == 0 ? "c8372d" : "f4f1ea"),
                     Vec3(0, 4 + 4 * i, 0));
    }
    Props::_part(n, Props::_cylinder(3, 3, 0.4, 20), mat("2a2d31"), Vec3(0, 26.2, 0));
    // The point light below sits at the centre of this glowing cylinder, so the mesh is kept from
    // casting a shadow around its own lamp.
    Props::_part(n, Props::_cylinder(1.8, 1.8, 3, 16), mat("fff2b0", 5.0), Vec3(0, 28, 0))->set_cast_shadow(false);
    Props::_part(n, Props::_cylinder(2.2, 0.0, 2, 20), mat("c8372d"), Vec3(0, 30.5, 0));
    point_light(n, Vec3(0, 28, 0), Color(1.0f, 0.93f, 0.75f), 5.0, 50.0);
}

void waterfall(Node3D* n) {
    // The block is 24 deep around z 12, which puts its cliff face at z 0. The water sheet lies
    // directly against that face, and the pool reaches 6 under the rock so that no gap shows at
    // the foot.
    Props::_part(n, Props::_box(Vec3(60, 32, 24)), mat("6e675e"), Vec3(0, 16, 12));
    Props::_part(n, Props::_box(Vec3(30, 12, 20)), mat("4f7a3e"), Vec3(-12, 38, 12));
    auto water = Props::_shader_material("materials/water");
    Props::_part(n, Props::_box(Vec3(12, 32, 0.6)), water, Vec3(0, 16, -0.3))->set_name("Wasserfall");
    Props::_part(n, Props::_cylinder(16, 16, 0.2, 32), water, Vec3(0, 0.1, -10))->set_name("Becken");
    Props::_smoke(n, Vec3(0, 1, -3), Color(1, 1, 1, 0.35f), 5.0, 30);
}

void temple(Node3D* n) {
    for (int i = 0; i < 5; ++i) {
        // The tiers are 34, 28, 22, 16 and 10 wide, each 5 high, leaving a ledge of 3 all round
        // and a top at y 25 for the shrine. A sixth tier would be only 4 wide, narrower than the
        // shrine.
        double w = 34 - 6 * i;
        Props::_part(n, Props::_box(Vec3(w, 5, w)), mat(i % 2 == 0 ? "a49c88" : "6f8a52"), Vec3(0, 2.5 + 5 * i, 0));
    }
    Props::_part(n, Props::_box(Vec3(8, 7, 8)), mat("a49c88"), Vec3(0, 28.5, 0));
    Props::_part(n, Props::_box(Vec3(3, 4.5, 0.1)), mat("1f1b17"), Vec3(0, 27.25, -4.02));
    // Turning by a negative angle about X lifts the +Z end, so the ramp climbs towards the shrine
    // door on the -Z side.
    Props::_part(n, Props::_box(Vec3(6, 15, 25)), mat("958d79"), Vec3(0, 12.5, -14), Vec3(-40, 0, 0));
    for (double x : {-5.0, 5.0})
        Props::_part(n, Props::_sphere(0.6), mat("ff8a2a", 5.0), Vec3(x, 33, -4))->set_cast_shadow(false);
}

// Both bodies are centred on the node's origin, unlike the pieces that stand on the ground, so the
// lower half hangs below y 0 unless the caller raises the node.
void planet(Node3D* n) {
    Props::_part(n, Props::_sphere(30, 32), mat("8a4fc9", 0.4), Vec3(0));
    auto ring = std::make_shared<TorusMesh>(40, 52, 48, 4);
    auto r = Props::_part(n, ring, mat("d6b8ff", 0.8), Vec3(0));
    // The factors apply from right to left: the ring is first flattened to 4 percent along its own
    // axis, then tilted about X, then about Z. Scaling after the turns would shear the tilted ring
    // instead of flattening it.
    r->set_basis(basis_from_axis_angle(Vec3(0, 0, 1), deg_to_rad(12)) *
                 basis_from_axis_angle(Vec3(1, 0, 0), deg_to_rad(18)) * basis_from_scale(Vec3(1, 0.04, 1)));
}

// A prism with its ridge along X, `width` long, `depth` across, from y0 to y0 + height.
std::shared_ptr<Mesh> gable_prism(double width, double height, double depth) {
    SurfaceBuilder sb;
    sb.begin();
    // Without smoothing, each face keeps its own normal and the ridge and eaves stay sharp. The
    // group has to be set before the faces are added.
    sb.set_smooth_group(SurfaceBuilder::FLAT);
    // The vertices are centred on the origin in all three directions, so callers place the prism
    // by its middle: the chalet roof, 4 high at y 9, spans 7 to 11 and rests on walls ending at 7.
    double x = width / 2, z = depth / 2, h = height / 2;
    Vec3 fl(-x, -h, -z), fr(x, -h, -z), bl(-x, -h, z), br(x, -h, z), tl(-x, h, 0), tr(x, h, 0);
    // Corners run counter-clockwise as seen from outside, here and in the faces below. Reversing a
    // list turns that face inwards.
    VehicleGeometry::face(sb, fl, tl, tr, fr);  // front slope
    VehicleGeometry::face(sb, br, tr, tl, bl);  // back slope
    VehicleGeometry::triangle(sb, bl, tl, fl);  // gable ends
    VehicleGeometry::triangle(sb, fr, tr, br);
    VehicleGeometry::face(sb, fl, fr, br, bl);  // underside
    sb.generate_normals();
    return sb.commit();
}

void chalet(Node3D* n) {
    Props::_part(n, Props::_box(Vec3(12, 3, 9)), mat("ece3d2"), Vec3(0, 1.5, 0));
    Props::_part(n, Props::_box(Vec3(12, 4, 9)), mat("8a5a35"), Vec3(0, 5, 0));
    Props::_part(n, gable_prism(14, 4, 11), mat("4a3326"), Vec3(0, 9, 0));
    for (double x : {-3.2, 3.2})
        Props::_part(n, Props::_box(Vec3(1.6, 1.4, 0.08)), Props::_window(Color::html("ffd9a0"), 1.0), Vec3(x, 5.2, -4.53));
    Props::_part(n, Props::_box(Vec3(1.6, 2.2, 0.08)), mat("6b4424"), Vec3(0, 1.1, -4.53));
}

void fountain(Node3D* n) {
    M stone = mat("bdb5a6");
    Props::_part(n, Props::_cylinder(7, 7, 1, 32), stone, Vec3(0, 0.5, 0));
    // The water disc is 0.05 thick around y 1.0, so its surface lies 0.025 above the basin's top
    // face. Level with it, the two would flicker.
    Props::_part(n, Props::_cylinder(6.2, 6.2, 0.05, 32), Props::_shader_material("materials/water"), Vec3(0, 1.0, 0));
    Props::_part(n, Props::_cylinder(1.1, 0.7, 3, 16), stone, Vec3(0, 2.5, 0));
    Props::_part(n, Props::_cylinder(2.2, 2.2, 0.35, 24), stone, Vec3(0, 4.1, 0));
    auto jet = std::make_unique<CpuParticles3D>("Springbrunnen");
    jet->set_mesh(Props::_sphere(0.12, 6));
    jet->set_material_override(mat("bfe6ff", 0.4));
    jet->set_cast_shadow(false);
    jet->set_amount(60);
    // A drop rising straight up at 8 against gravity 9 would need about 1.8 seconds to return to
    // the nozzle. With a lifetime of 1.1 the drops vanish in the air, so none need to collide with
    // the bowl.
    jet->set_lifetime(1.1);
    jet->set_direction(Vec3(0, 1, 0));
    jet->set_spread(14.0);
    jet->set_initial_velocity_min(6.0);
    jet->set_initial_velocity_max(8.0);
    jet->set_gravity(Vec3(0, -9.0, 0));
    jet->set_position(Vec3(0, 4.3, 0));
    jet->set_emitting(true);
    n->add_child(std::move(jet));
}

void cafe(Node3D* n) {
    const Vec2 spots[5] = {{-5, -3}, {0, 3}, {5, -3}, {-5, 4}, {5, 4}};
    for (int i = 0; i < 5; ++i) {
        std::string file = i == 1 ? "detail-parasol-a" : "detail-parasol-b";
        auto parasol = Kit::spawn_height(asset_path(Props::CITY, file), 3.2);
        // The spots are ground coordinates: the second component of each Vec2 is used as z.
        // Parasol and table top share one spot, so they stay centred on each other.
        parasol->set_position(Vec3(spots[i].x, 0, spots[i].y));
        n->add_child(std::move(parasol));
        Props::_part(n, Props::_cylinder(0.75, 0.75, 0.05, 16), mat("f7f7f2"), Vec3(spots[i].x, 0.85, spots[i].y));
    }
}

void barn(Node3D* n) {
    auto planks = WorldTextures::textured_material(WorldTextures::PLANKS, Color::html("b72b23"), 0.57, 0.26, 0.29);
    M red = mat("b72b23"), dark_red = mat("6e1b17"), white = mat("f2efe6"), metal = mat("3c4147"),
      glass = Props::_window(Color::html("1d2226"));
    VehicleGeometry::solid(n, Vec3(0, 4.1, 0), Vec3(20, 8.2, 13), planks, 0.08);
    VehicleGeometry::solid(n, Vec3(0, 0.19, 0), Vec3(20.28, 0.38, 13.25), mat("6b6660"), 0.07);
    // The roof outline in the XY plane, from the left eave over the ridge to the right eave. It
    // must run from -X to +X, because the outward direction `up` is derived from the direction of
    // travel and would otherwise point into the barn.
    const Vec2 profile[5] = {{-10.72, 7.42}, {-7.6, 11.15}, {0, 13.5}, {7.6, 11.15}, {10.72, 7.42}};
    for (int i = 0; i < 4; ++i) {
        Vec2 a = profile[i], b = profile[i + 1];
        Vec2 d = b - a;
        double len = glm::length(d);
        double slope = std::atan2(d.y, d.x);
        Vec2 mid = (a + b) * 0.5;
        // The unit normal of the roof segment. For the first one d is (3.12, 3.73) with length
        // 4.86, which gives (-0.77, 0.64), outwards and up. Offsetting the 0.2 thick panel by 0.1
        // along it rests the underside on the outline; the seams at 0.23 then sit on top of the
        // panel.
        Vec2 up(-d.y / len, d.x / len);
        Basis turn = basis_from_axis_angle(Vec3(0, 0, 1), slope);
        auto panel = Props::_part(n, Props::_box(Vec3(len + 0.13, 0.2, 14.55)), metal,
                                  Vec3(mid.x + up.x * 0.1, mid.y + up.y * 0.1, 0));
        panel->set_basis(turn);
        for (int j = 0; j < 13; ++j) {
            auto seam = Props::_part(n, Props::_box(Vec3(len + 0.13, 0.06, 0.07)), mat("565c63"),
                                     Vec3(mid.x + up.x * 0.23, mid.y + up.y * 0.23, -6.54 + 1.09 * j));
            seam->set_basis(turn);
        }
        for (double z : {-7.24, 7.24})
            VehicleGeometry::bar(n, Vec3(a.x, a.y, z), Vec3(b.x, b.y, z), 0.23, white);
    }
    // One pass per sign builds a gable end at z ±6.51 and the windows of one long wall at x ±10.
    // Every outward offset is multiplied by `s`, so a new detail appears mirrored on both sides
    // only if it does the same.
    for (double s : {-1.0, 1.0}) {
        double z = s * 6.51;
        VehicleGeometry::polygon(n,
                                 {Vec3(-10, 8.2, z), Vec3(-7.6, 11.0, z), Vec3(0, 13.35, z), Vec3(7.6, 11.0, z),
                                  Vec3(10, 8.2, z)},
                                 red, Vec3(0, 0, s));
        for (int i = 0; i < 21; ++i)
            Props::_part(n, Props::_box(Vec3(0.12, 8.0, 0.06)), red, Vec3(-9.1 + 0.91 * i, 4.3, z + s * 0.03));
        for (double x : {-9.95, 9.95}) Props::_part(n, Props::_box(Vec3(0.3, 8.2, 0.1)), white, Vec3(x, 4.1, z + s * 0.05));
        double dz = z + s * 0.08;
        Props::_part(n, Props::_box(Vec3(7.65, 5.5, 0.08)), dark_red, Vec3(0, 3.13, dz));
        // The front is layered outwards: boards, door leaf, then the white frame, each a few
        // hundredths further out. Keep this order and spacing, or layers vanish behind one another
        // or flicker where they coincide.
        double fz = dz + s * 0.06;
        for (double x : {-3.825, 0.0, 3.825}) Props::_part(n, Props::_box(Vec3(0.22, 5.5, 0.08)), white, Vec3(x, 3.13, fz));
        for (double y : {0.49, 5.77}) Props::_part(n, Props::_box(Vec3(7.87, 0.22, 0.08)), white, Vec3(0, y, fz));
        for (double leaf : {-1.9125, 1.9125}) {
            VehicleGeometry::bar(n, Vec3(leaf - 1.8, 0.6, fz), Vec3(leaf + 1.8, 5.66, fz), 0.18, white);
            VehicleGeometry::bar(n, Vec3(leaf + 1.8, 0.6, fz), Vec3(leaf - 1.8, 5.66, fz), 0.18, white);
        }
        Props::_part(n, Props::_box(Vec3(2.45, 2.45, 0.08)), white, Vec3(0, 9.05, z + s * 0.05));
        Props::_part(n, Props::_box(Vec3(2.05, 2.05, 0.08)), glass, Vec3(0, 9.05, z + s * 0.1));
        Props::_part(n, Props::_box(Vec3(2.05, 0.14, 0.08)), white, Vec3(0, 9.05, z + s * 0.14));
        Props::_part(n, Props::_box(Vec3(0.14, 2.05, 0.08)), white, Vec3(0, 9.05, z + s * 0.14));
        for (double wz : {-3.7, 0.0, 3.7}) {
            double x = s * 10.0;
            Props::_part(n, Props::_box(Vec3(0.08, 1.45, 1.84)), white, Vec3(x + s * 0.04, 5.62, wz));
            Props::_part(n, Props::_box(Vec3(0.08, 1.15, 1.54)), glass, Vec3(x + s * 0.08, 5.62, wz));
        }
    }
    // Over 150 separate parts exist by now, so merging comes last; anything added after this call
    // would not take part in it.
    VehicleGeometry::merge_solids(n);
}

void silo(Node3D* n) {
    auto metallic = [](const char* hex, double rough, double metal) {
        // `material` takes only colour and roughness, so the metallic value is written onto the
        // returned object afterwards.
        auto m = VehicleGeometry::material(Color::html(hex), rough);
        m->metallic = metal;
        return m;
    };
    auto shell = metallic("a5adb6", 0.36, 0.47), dome = metallic("d5d9d9", 0.42, 0.38),
         trim = VehicleGeometry::material(Color::html("646e77"), 0.53);
    Props::_part(n, Props::_cylinder(3.04, 3.04, 0.38, 32), trim, Vec3(0, 0.19, 0));
    Props::_part(n, Props::_cylinder(3, 3, 15, 32), shell, Vec3(0, 7.5, 0));
    for (int i = 0; i < 8; ++i) Props::_part(n, Props::_cylinder(3.055, 3.055, 0.105, 32), trim, Vec3(0, 1 + 2 * i, 0));
    // The sphere's centre lies on the shell's top edge, so its lower half is hidden inside.
    // Squashed to 0.68, the visible half rises 2.04 and ends at y 17.04.
    Props::_part(n, Props::_sphere(3, 24), dome, Vec3(0, 15, 0), Vec3(0.0), Vec3(1, 0.68, 1));
    // The 6.825 is half the rail length, so the rails start at y 1.08, level with the first rung.
    // At z 3.15 the ladder clears the hoops, whose radius is 3.055.
    for (double x : {-0.3, 0.3}) Props::_part(n, Props::_box(Vec3(0.06, 13.65, 0.06)), trim, Vec3(x, 1.08 + 6.825, 3.15));
    for (int i = 0; i < 25; ++i) Props::_part(n, Props::_box(Vec3(0.6, 0.05, 0.05)), trim, Vec3(0, 1.08 + 0.55 * i, 3.15));
    VehicleGeometry::merge_solids(n);
}

void crop_field(Node3D* n, const std::string& file, double height, int count, double spacing) {
    // Seeding from the file name gives a crop the same layout on every run, independent of the
    // caller's generator. Renaming the model changes the layout.
    Rng rng{uint64_t(stable_hash(file))};
    std::vector<Transform3D> plants;
    // Centres the grid on the node: 7 plants at 2.1 apart run from -6.3 to 6.3 before the jitter
    // of up to 0.25 each way.
    double start = -(count - 1) * spacing / 2;
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            // The three draws are separate statements on purpose: C++ leaves the evaluation order
            // of function arguments open, so drawing them inside the constructor call could give
            // different fields on different compilers.
            double dx = rng.randf_range(-0.25, 0.25);
            double dz = rng.randf_range(-0.25, 0.25);
            double turn = rng.randf_range(0.0, TAU);
            plants.push_back(Transform3D(basis_from_axis_angle(Vec3(0, 1, 0), turn),
                                         Vec3(start + i * spacing + dx, 0, start + j * spacing + dz)));
        }
    }
    Props::scatter(n, file, height, plants);
}

void ploughed(Node3D* n) {
    Props::_part(n, Props::_box(Vec3(40, 0.02, 34)), mat("6b4a2e"), Vec3(0, 0.03, 0))->set_cast_shadow(false);
    M furrow = mat("4a321f");
    // The last furrow lies at z 16 and the next would be at 17.6. A bound of 17 is well away from
    // both, so rounding in the repeated 1.6 steps cannot add or drop a row.
    for (double z = -16; z < 17; z += 1.6) Props::_part(n, Props::_box(Vec3(39, 0.1, 0.55)), furrow, Vec3(0, 0.05, z));
}

void pasture(Node3D* n) {
    M white = mat("f2efe6");
    const double hx = 18, hz = 13;
    struct Side {
        Vec3 a, b;
    };
    const Side sides[4] = {{{-hx, 0, -hz}, {hx, 0, -hz}},
                           {{hx, 0, -hz}, {hx, 0, hz}},
                           {{hx, 0, hz}, {-hx, 0, hz}},
                           {{-hx, 0, hz}, {-hx, 0, -hz}}};
    Node3D* fence = n->create_child<Node3D>("Zaun");
    for (const Side& s : sides) {
        double len = length(s.b - s.a);
        // Posts stand at least 3 apart: 36 gives 12 intervals of 3, while 26 gives 8 of 3.25. A
        // side must be at least 3 long, otherwise the count is 0 and the division below has no
        // valid result.
        int intervals = int(len / 3.0);
        for (int i = 0; i <= intervals; ++i) {
            Vec3 p = s.a + (s.b - s.a) * (double(i) / intervals);
            Props::_part(fence, Props::_box(Vec3(0.28, 1.4, 0.28)), white, p + Vec3(0, 0.7, 0));
        }
        for (double y : {0.65, 1.15}) beam(fence, s.a + Vec3(0, y, 0), s.b + Vec3(0, y, 0), 0.1, 0.14, white);
    }
    // One generator with a fixed seed runs through both herds, so the second continues where the
    // first stopped. Each pasture repeats the same animals, and swapping the two positions would
    // swap the herds.
    Rng rng{uint64_t(23)};
    const Props::KitRow& farm = Props::KIT_SCENERY().at("farm");
    for (Vec3 at : {Vec3(-8, 0, -4), Vec3(6, 0, 5)}) {
        auto herd = Props::_herd(farm, rng);
        herd->set_position(at);
        n->add_child(std::move(herd));
    }
}

const std::map<std::string, std::function<void(Node3D*)>>& builders() {
    // The single table behind both `landmark` and `LANDMARKS`, so a new entry is buildable and
    // listed at once. Being a map, it keeps the names in alphabetical order.
    static const std::map<std::string, std::function<void(Node3D*)>> b = {
        {"volcano", volcano},
        {"crane", crane},
        {"ship", ship},
        {"lighthouse", lighthouse},
        {"waterfall", waterfall},
        {"temple", temple},
        {"planet", planet},
        {"chalet", chalet},
        {"pillar",
         [](Node3D* n) { Props::_part(n, Props::_box(Vec3(2.4, 1, 2.4)), mat("8d9096"), Vec3(0, 0.5, 0)); }},
        {"fountain", fountain},
        {"cafe", cafe},
        {"barn", barn},
        {"silo", silo},
        {"tractor",
         [](Node3D* n) { n->add_child(Kit::spawn_fitted(asset_path(Props::CAR, "tractor"), 5.0)); }},
        {"cornfield", [](Node3D* n) { crop_field(n, "crops_cornStageD", 3.0, 7, 2.1); }},
        {"pumpkins", [](Node3D* n) { crop_field(n, "crop_pumpkin", 1.0, 11, 2.6); }},
        {"ploughed", ploughed},
        {"wheat", [](Node3D* n) { Props::Wheat::field(n, Vec2(38, 32), 41); }},
        {"pasture", pasture},
    };
    return b;
}

}  // namespace

std::unique_ptr<Node3D> Props::landmark(const std::string& model, double size) {
    auto node = std::make_unique<Node3D>(model);
    auto it = builders().find(model);
    if (it == builders().end()) {
        // An unknown name is not fatal: the node is still textured, scaled and returned, so the
        // caller gets an empty node and never null.
        log_warn("Props: unbekanntes Wahrzeichen '%s'", model.c_str());
    } else {
        it->second(node.get());
    }
    // Runs after the builder because it is handed the node with its parts already attached.
    WorldTextures::texture_landmark(node.get(), model);
    // For the pillar `size` is a height: its block is 1 high and stands on y 0, so size 12 gives
    // 12 units with the 2.4 footprint unchanged. For the others it is a uniform factor on the
    // dimensions used in the builders.
    node->set_scale(model == "pillar" ? Vec3(1, size, 1) : Vec3(size));
    return node;
}

const std::vector<std::string>& Props::LANDMARKS() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [name, fn] : builders()) out.push_back(name);
        return out;
    }();
    return names;
}
