// Beach life on the lagoon's sand: parasols with loungers, surfboard racks, barrels and crates,
// chests with bottles, sand rocks and beach plants.
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/node_3d.h"
#include "toolkit/asset_paths/asset_entry.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/race_track.h"
#include "worlds/lagoon/lagoon.h"

#include <cmath>

namespace {

constexpr Vec3 UP(0.0, 1.0, 0.0);
// Top of the parasol's pole and apex of its canopy, so pole and cloth meet at one height.
constexpr double POLE_TOP = 3.23;
constexpr int PANELS = 8;
// Distance from a board's origin to its tail. It must match the first entry of AT in
// `_surfboards`, or the tails no longer land where they are computed.
constexpr double BOARD_TAIL = 1.23;

Color hex(const char* text) { return Color::html(text); }

std::string pirate(const char* name) { return asset_path(Lagoon::PIRATE, name); }

Vec3 right_of(const Transform3D& pose) { return normalized(flat(pose.basis[0])); }

// A box turned about its own centre.
MeshInstance3D* posed_box(Node3D* parent, const Vec3& size, const Transform3D& pose, std::shared_ptr<Material> look) {
    // The zero centre leaves the whole placement to `pose`, which both turns and moves the box.
    auto* b = VehicleGeometry::solid(parent, Vec3(0.0), size, std::move(look), 0.01);
    b->set_transform(pose);
    return b;
}

// One lounger at sideways offset `x`, its feet at the set's y = 0. The seat pad is 1.72 long, so
// the hinge of the backrest lies half of that behind its centre: 0.25 - 0.86 = -0.61.
void lounger(Node3D* set, double x, const Color& towel, const std::shared_ptr<Material>& frame) {
    auto pad = Lagoon::_look(towel);
    auto seam = Lagoon::_look(towel.lerp(hex("fff1d4"), 0.55));
    const double seat_y = 0.37, seat_z = 0.25, hinge_z = seat_z - 0.86;
    posed_box(set, Vec3(0.8, 0.085, 1.72), Transform3D(Basis(1.0), Vec3(x, seat_y, seat_z)), pad);
    const Basis tilt = basis_from_axis_angle(Vec3(1, 0, 0), 0.7);
    // The tilted pad has to start at the hinge, so its centre lies half its 0.78 length away along
    // the slope: 0.39 * sin(0.7) = 0.25 up and 0.39 * cos(0.7) = 0.30 back.
    const Vec3 back_centre(x, seat_y + 0.39 * std::sin(0.7), hinge_z - 0.39 * std::cos(0.7));
    posed_box(set, Vec3(0.8, 0.085, 0.78), Transform3D(tilt, back_centre), pad);
    for (double s : {-0.2, 0.2}) {
        // A stripe is 5 mm thicker than the pad and raised by 5 mm, so its top stands 7.5 mm proud
        // and the two surfaces do not flicker against each other.
        posed_box(set, Vec3(0.05, 0.09, 1.72), Transform3D(Basis(1.0), Vec3(x + s, seat_y + 0.005, seat_z)), seam);
        posed_box(set, Vec3(0.05, 0.09, 0.78), Transform3D(tilt, back_centre + Vec3(s, 0.005, 0.0)), seam);
    }
    // Rails under the pads, legs and the back's props.
    for (double s : {-0.38, 0.38}) {
        FleetParts::cylinder(set, Vec3(x + s, seat_y - 0.07, hinge_z), Vec3(x + s, seat_y - 0.07, seat_z + 0.86), 0.042,
                             frame);
        for (double z : {hinge_z + 0.1, seat_z + 0.76})
            FleetParts::cylinder(set, Vec3(x + s, 0.0, z), Vec3(x + s, seat_y - 0.07, z), 0.044, frame);
        FleetParts::cylinder(set, Vec3(x + s, seat_y - 0.07, hinge_z + 0.3),
                             back_centre + Vec3(s, -0.06, -0.05), 0.041, frame);
    }
}

}  // namespace

const std::vector<Color>& Lagoon::BEACH_COLORS() {
    static const std::vector<Color> table = {Color(0.98f, 0.25f, 0.25f), Color(1.0f, 0.75f, 0.1f),
                                             Color(0.1f, 0.65f, 0.95f), Color(0.95f, 0.4f, 0.7f),
                                             Color(0.2f, 0.8f, 0.5f)};
    return table;
}

// `u` runs from 0 to 1 across a panel and `t` from 0 at the apex to 1 at the rim. The sag `s` is
// zero at both seams, so neighbouring panels share their edge points, and largest in the middle.
// At the rim a seam lies 1.88 out at height 3.23 - 0.68 = 2.55, while the middle of the panel lies
// 1.78 out at 2.45.
Vec3 Lagoon::_canopy_point(int panel, double u, double t) {
    const double angle = (panel + u) * TAU / PANELS;
    const double s = std::sin(PI * u) * t * t;
    const double r = (1.88 - 0.1 * s) * t;
    return Vec3(std::cos(angle) * r, POLE_TOP - 0.68 * std::pow(t, 1.55) - 0.1 * s, std::sin(angle) * r);
}

Node3D* Lagoon::_umbrella(Node3D* holder, const Vec3& place, double turn, const Color& color, const Color& towel) {
    auto* set = holder->create_child<Node3D>("Strandset");
    set->set_transform(Transform3D(basis_from_axis_angle(UP, deg_to_rad(turn)), place));
    auto frame = _look(hex("e8dfc3"));
    FleetParts::cylinder(set, Vec3(0.0, -0.08, 0.0), Vec3(0.0, POLE_TOP, 0.0), 0.046, frame);
    for (double x : {-1.05, 1.05}) lounger(set, x, towel, frame);
    // The canopy does not exist yet at this point, so the merge covers only the pole and the two
    // loungers.
    VehicleGeometry::merge_solids(set);

    constexpr int AROUND = 5, OUT = 4;
    SurfaceBuilder shade[2];
    for (auto& sb : shade) sb.begin();
    // Even and odd panels go to separate builders because each builder becomes one mesh with one
    // tone. PANELS has to stay even, or two panels of the same tone would meet where the circle
    // closes. In the innermost ring t0 is 0, so both upper corners fall on the apex and the quad
    // narrows to a triangle.
    for (int k = 0; k < PANELS; ++k) {
        SurfaceBuilder& sb = shade[k % 2];
        for (int a = 0; a < AROUND; ++a)
            for (int r = 0; r < OUT; ++r) {
                const double u0 = a / double(AROUND), u1 = (a + 1) / double(AROUND);
                const double t0 = r / double(OUT), t1 = (r + 1) / double(OUT);
                VehicleGeometry::face(sb, _canopy_point(k, u0, t0), _canopy_point(k, u1, t0), _canopy_point(k, u1, t1),
                                      _canopy_point(k, u0, t1));
            }
    }
    auto* canopy = set->create_child<Node3D>("Schirmstoff");
    const Color tones[2] = {color, color.lerp(hex("fff4da"), 0.74)};
    for (int i = 0; i < 2; ++i) {
        shade[i].generate_normals();
        VehicleGeometry::mesh_instance(canopy, shade[i].commit(), _look(tones[i]), "Bahn");
    }
    VehicleGeometry::fold_flat_colours(set);
    return set;
}

// `turn` is in degrees. `place` seats the rack, but each board finds the ground under its own
// tail, so the rack can stand on sloping sand.
Node3D* Lagoon::_surfboards(Node3D* holder, const Vec3& place, double turn, const std::vector<Color>& shades, Rng& rng,
                            const Land& land) {
    auto* rack = holder->create_child<Node3D>("Surfbrettständer");
    const Basis facing = basis_from_axis_angle(UP, deg_to_rad(turn));
    rack->set_transform(Transform3D(facing, place));
    auto wood = WorldTextures::textured_material(WorldTextures::PLANKS, hex("9f7350"), 0.7, 0.4, 0.8);
    for (double x : {-1.25, 1.25}) {
        VehicleGeometry::solid(rack, Vec3(x, 0.81, 0.0), Vec3(0.09, 1.62, 0.09), wood, 0.01);
        VehicleGeometry::solid(rack, Vec3(x, 0.03, 0.0), Vec3(0.16, 0.06, 0.7), wood, 0.01);
    }
    VehicleGeometry::solid(rack, Vec3(0.0, 1.46, 0.0), Vec3(2.64, 0.08, 0.08), wood, 0.01);

    // The board lies along +Z, deck up, tail at -1.23 m; seven oval sections of ten points.
    static const double AT[7] = {-1.23, -1.04, -0.64, -0.02, 0.5, 0.94, 1.22};
    static const double HALF[7] = {0.155, 0.235, 0.312, 0.345, 0.306, 0.223, 0.064};
    std::vector<std::vector<Vec3>> sections;
    for (int s = 0; s < 7; ++s) {
        std::vector<Vec3> ring;
        for (int k = 0; k < 10; ++k) {
            const double a = PI - TAU * k / 10.0;
            ring.push_back(Vec3(std::cos(a) * HALF[s], std::sin(a) * 0.056, AT[s]));
        }
        sections.push_back(std::move(ring));
    }
    auto stringer = _look(hex("fff3cd"));
    auto fin = _look(hex("414c54"));
    const double tip = PI / 2.0 + 0.21;
    for (double x : {-0.79, 0.0, 0.79}) {
        // An empty palette gives white boards and takes no colour draw, so it also shifts the
        // random stream for what follows.
        const Color colour = shades.empty() ? Color(1, 1, 1) : shades[rng.randi() % shades.size()];
        const double roll = rng.randf_range(-0.085, 0.085);
        // Tips the board past upright by 0.21 rad, about 12 degrees, towards the bar. The roll is
        // applied first and about the board's own long axis, so it leaves `axis` the same for the
        // three boards.
        const Basis tilt = basis_from_axis_angle(Vec3(1, 0, 0), -tip) * basis_from_axis_angle(Vec3(0, 0, 1), roll);
        // Leaning back against the bar from the front; the tail rests on the sand.
        const Vec3 axis = tilt * Vec3(0, 0, 1);
        // Works back from the bar: at its height of 1.46 the board's centre line should pass 0.14
        // in front of it. Going down to the sand the lean adds 1.46 * tan(0.21) = 0.31, so the
        // tail stands at z = 0.45.
        const Vec3 tail_local(x, 0.0, 0.14 + (1.46 / axis.y) * -axis.z);
        const Vec3 tail_world = place + facing * tail_local;
        const double ground = _ground_height_at(land, tail_world.x, tail_world.z);
        Vec3 tail = tail_local;
        // Rack coordinates are relative to `place`, hence the subtraction; the 0.028 sinks the
        // tail slightly into the sand.
        tail.y = ground - 0.028 - place.y;
        const Transform3D board(tilt, tail + axis * BOARD_TAIL);
        auto* shell = FleetParts::loft(rack, sections, _look(colour), true);
        shell->set_transform(board);
        posed_box(rack, Vec3(0.03, 0.012, 2.3), board * Transform3D(Basis(1.0), Vec3(0.0, 0.056, 0.0)), stringer);
        // The fin reaches from 0.04 to 0.20 below the board's middle plane. The underside is at
        // 0.056, so its root is buried in the shell and no gap shows.
        posed_box(rack, Vec3(0.012, 0.16, 0.16), board * Transform3D(Basis(1.0), Vec3(0.0, -0.12, -1.02)), fin);
    }
    VehicleGeometry::merge_solids(rack);
    VehicleGeometry::fold_flat_colours(rack);
    return rack;
}

void Lagoon::_build_beach_life(const RaceTrack& track, Node3D* holder, const Land& land, Rng& rng) {
    const double L = track.length();
    const auto& colours = BEACH_COLORS();
    for (double d = 20.0; d < L;) {
        const double here = d;
        // Advances before the tests below, so a rejected spot still moves the loop on.
        d += rng.randf_range(14.0, 26.0);
        const Transform3D pose = _station(track, here);
        // Skips raised road such as bridges, road lower than 0.25 above the sea, and anything
        // within 12 m of a cave.
        if (pose.origin.y > 0.5 || pose.origin.y < WATER_Y + 0.25 || _in_cave(track, here, 12.0)) continue;
        const double side = rng.randf() < 0.5 ? -1.0 : 1.0;
        const Vec3 p = pose.origin + right_of(pose) * (rng.randf_range(14.5, 27.0) * side);
        // The sideways offset only clears the road at this station. The distance field also
        // catches a spot that lands beside another stretch of the route.
        if (_height_at(land, p.x, p.z) < WATER_Y + 0.15 || _rock_at(land, p.x, p.z) || _near_at(land, p.x, p.z) < 13.5)
            continue;
        // The tests use the cheap vertex height, but the object is seated on the drawn surface so
        // that it neither floats nor sinks between grid points.
        const Vec3 at(p.x, _ground_height_at(land, p.x, p.z), p.z);
        const double turn = rng.randf_range(0.0, 360.0);
        switch (rng.randi() % 7) {
            case 0:
            case 1: {
                // Two statements fix the order of the draws; as arguments of one call, C++ would
                // leave it open which colour is drawn first.
                const Color parasol = colours[rng.randi() % colours.size()];
                const Color towel = colours[rng.randi() % colours.size()];
                _umbrella(holder, at, turn, parasol, towel);
                break;
            }
            case 2:
                _surfboards(holder, at, turn, colours, rng, land);
                break;
            case 3:
                _prop_tall(holder, pirate("barrel"), 1.5, at, turn);
                // These offsets follow the world axes and not `turn`, so the pieces keep their
                // layout and only spin on the spot.
                _prop_tall(holder, pirate("barrel"), 1.5, at + Vec3(1.5, 0.0, 0.6), turn);
                _prop_tall(holder, pirate("crate"), 1.4, at + Vec3(-0.4, 0.0, 1.7), turn);
                break;
            case 4:
                _prop(holder, pirate("chest"), 1.7, at, turn);
                _prop_tall(holder, pirate("bottle-large"), 0.8, at + Vec3(1.5, 0.0, 0.0), turn);
                break;
            case 5: {
                const char* rocks = rng.randf() < 0.5 ? "rocks-sand-a" : "rocks-sand-b";
                _prop(holder, pirate(rocks), rng.randf_range(5.0, 9.0), at - UP * 0.2, turn);
                break;
            }
            default:
                _prop(holder, pirate("patch-sand-foliage"), rng.randf_range(5.0, 8.0), at - UP * 0.1, turn);
                break;
        }
    }
}
