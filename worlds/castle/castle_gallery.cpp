/*
 * Builds the balcony out of many small solids, seats three figures on it and drives their movement
 * from a single time value. build makes the gallery node, has _platform fill a child of it, adds
 * the figures as siblings of that child, poses the left arms once and keeps the right arms in a
 * Crowd. _animate then works out the whole pose from the elapsed time and that Crowd, with no
 * state carried from one call to the next, so it can be called for any moment and in any order.
 */
#include "worlds/castle/castle_gallery.h"

#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "worlds/castle/castle_courier.h"
#include "worlds/castle/castle_figures.h"

#include <cmath>

namespace {
using Mat = std::shared_ptr<Material>;

void box(Node3D* p, const Vec3& c, const Vec3& s, const Mat& m, double bevel = 0.02) {
    VehicleGeometry::solid(p, c, s, m, bevel);
}
}  // namespace

void Gallery::_platform(Node3D* gallery, const Mat& wood, const Mat& iron, const Mat& stone) {
    auto* p = gallery->create_child<Node3D>(PLATFORM);
    // Doorway in the wall: stone frame, iron-bound door of boards.
    box(p, Vec3(0, 1.165, 0.03), Vec3(1.64, 2.33, 0.12), stone, 0.03);
    // Six boards 0.2 wide at steps of 0.22 leave gaps of 0.02 and run from -0.65 to 0.65, inside
    // the 1.36 wide iron bands.
    for (int i = 0; i < 6; ++i) box(p, Vec3(-0.55 + 0.22 * i, 1.05, 0.1), Vec3(0.2, 2.0, 0.05), wood, 0.01);
    for (double y : {0.5, 1.6}) box(p, Vec3(0, y, 0.13), Vec3(1.36, 0.08, 0.02), iron, 0.005);
    FleetParts::ring(p, Vec3(0.4, 1.05, 0.15), Vec3(0, 0, 1), 0.04, 0.055, iron);
    // Floor planks, joists with struts and corbels, the front beam.
    for (int i = 0; i < 13; ++i) box(p, Vec3(-2.82 + 0.47 * i, -0.09, 1.74), Vec3(0.463, 0.18, 3.48), wood, 0.015);
    for (double x : {-2.69, 0.0, 2.69}) {
        box(p, Vec3(x, -0.3, 1.74), Vec3(0.22, 0.24, 3.5), wood);
        VehicleGeometry::bar(p, Vec3(x, -2.43, 0.15), Vec3(x, -0.42, 2.4), 0.18, wood);
        box(p, Vec3(x, -2.55, 0.2), Vec3(0.4, 0.4, 0.4), stone, 0.04);
        box(p, Vec3(x, -0.3, 3.5), Vec3(0.26, 0.28, 0.05), iron, 0.01);
    }
    box(p, Vec3(0, -0.25, 3.42), Vec3(6.25, 0.3, 0.2), wood);
    // Parapet: posts with iron finials, rails.
    for (double x : {-3.02, -1.53, 0.0, 1.53, 3.02}) {
        box(p, Vec3(x, 0.635, 3.38), Vec3(0.14, 1.27, 0.14), wood);
        FleetParts::ellipsoid(p, Vec3(x, 1.33, 3.38), Vec3(0.07, 0.07, 0.07), iron);
    }
    for (double x : {-3.02, 3.02}) box(p, Vec3(x, 0.635, 0.15), Vec3(0.14, 1.27, 0.14), wood);
    for (double y : {0.41, 1.1}) {
        box(p, Vec3(0, y, 3.38), Vec3(6.04, 0.08, 0.08), wood, 0.01);
        for (double x : {-3.02, 3.02}) box(p, Vec3(x, y, 1.76), Vec3(0.08, 0.08, 3.24), wood, 0.01);
    }
    // Two banners hanging from the front: red cloth, gold border and a gold diamond.
    auto red = VehicleGeometry::material(Color::html("8c1c22"), 0.86);
    auto gold = VehicleGeometry::material(Color::html("d6a836"), 0.5);
    gold->metallic = 0.4;
    for (double x : {-2.26, 2.26}) {
        // The layers are stacked in z: the gold plate ends at 3.536, the red cloth at 3.55 and the
        // crest at 3.57. The plate is 0.08 larger than the cloth each way, so it shows as a border
        // 0.04 wide.
        box(p, Vec3(x, -0.9, 3.54), Vec3(0.86, 1.65, 0.02), red, 0.005);
        box(p, Vec3(x, -0.9, 3.53), Vec3(0.94, 1.73, 0.012), gold, 0.003);
        auto* crest = VehicleGeometry::solid(p, Vec3(0), Vec3(0.3, 0.3, 0.02), gold, 0.004);
        // set_transform replaces the whole pose, so the crest is made at the origin and gets its
        // place here along with the 45 degree turn that makes a diamond of the square.
        crest->set_transform(Transform3D(basis_from_axis_angle(Vec3(0, 0, 1), PI / 4), Vec3(x, -0.8, 3.56)));
    }
    VehicleGeometry::merge_solids(p);
    VehicleGeometry::fold_flat_colours(p);
    // Squeezes the depth of the platform only; the parapet at 3.38 ends up at about 2.2. The
    // figures are not children of this node, so they keep their shape, and their z near 1.5 is
    // measured in the unsqueezed gallery frame.
    p->set_scale(Vec3(1, 1, 0.65));
}

Gallery::Crowd Gallery::build(Node3D* castle, const Vec3& at) {
    Crowd c;
    if (!castle) return c;
    c.gallery = castle->create_child<Node3D>(NODE);
    c.gallery->set_position(at);
    // A quarter turn about the vertical takes the gallery's +Z, the way the figures and banners
    // face, to the holder's +X.
    c.gallery->set_rotation(Vec3(0, PI / 2, 0));
    auto wood = WorldTextures::textured_material(WorldTextures::CASTLE_TIMBER, Color::html("8a5e3a"), 0.56, 0.62, 0.57);
    auto stone = WorldTextures::textured_material(WorldTextures::CASTLE_STONE, Color::html("c9c0b0"), 0.29, 0.69, 0.6);
    auto iron = VehicleGeometry::material(Color::html("34333a"), 0.55);
    iron->metallic = 0.6;
    _platform(c.gallery, wood, iron, stone);

    auto skin = Figures::cloth(Color::html("e5b795"), 0.8);
    auto boots = Figures::cloth(Color::html("2a1c12"), 0.7);
    struct Seat {
        const char* label;
        const char* look;
        const char* coat;
        Vec3 at;
        double turn;
    };
    const Seat seats[3] = {{"Zuschauer nach Karl", "karl", "2e4f8f", {-1.84, 0, 1.5}, -0.27},
                           {"Zuschauer nach Spiegelberg", "spiegelberg", "b5892f", {0.04, 0, 1.43}, 0.0},
                           {"Zuschauer nach Roller", "roller", "3f6b3a", {1.82, 0, 1.54}, 0.27}};
    for (int i = 0; i < 3; ++i) {
        auto coat = Figures::cloth(Color::html(seats[i].coat), 0.86);
        c.figures[size_t(i)] = People::_figure(c.gallery, seats[i].label, seats[i].at, seats[i].turn, coat, skin,
                                               boots, seats[i].look);
        // The left arm is posed here once and not stored; only the right arm goes into the Crowd
        // for _animate to move.
        const auto left = People::_arm(c.figures[size_t(i)], coat, skin);
        People::_pose_arm(left, 1.0, Vec3(0.29, 1.045, i == 0 ? 0.49 : 0.39));
        c.arms[size_t(i)] = People::_arm(c.figures[size_t(i)], coat, skin);
    }
    _animate(START, c);
    // The callback holds its own copy of the Crowd because `c` goes out of scope here. The copy
    // holds plain node pointers, so the figures and arms must live as long as the loop runs.
    People::_loop(c.gallery, [c](double t) { _animate(t, c); }, START, CYCLE, CYCLE);
    return c;
}

void Gallery::_animate(double elapsed, const Crowd& c) {
    if (!c.figures[0] || !c.figures[1] || !c.figures[2]) return;
    const double t = fposmod(elapsed, CYCLE);
    // An envelope from 0 to 1: it rises from 2.3 to 3.72 s, stays at 1 until 5.95 and is back at 0
    // by 7.06. At 3.01 s it is 0.5. Being 0 at both ends of the cycle, it wraps without a jump.
    const double wave = smoothstep(2.3, 3.72, t) * (1.0 - smoothstep(5.95, 7.06, t));
    // The sine is shifted to pass through zero at 3.72, just as the arm is fully up; one swing
    // takes about 0.84 s.
    const double swing = std::sin(7.5 * (t - 3.72)) * wave;
    const Vec3 raised(-0.47 + 0.16 * swing, 1.98 + 0.07 * swing, 0.18);
    People::_pose_arm(c.arms[1], -1.0, glm::mix(Vec3(-0.32, 1.11, 0.37), raised, wave));
    People::_pose_arm(c.arms[0], -1.0, Vec3(-0.28, 1.05, 0.51));
    // set_rotation writes all three angles, so -0.27 repeats the first seat's turn; change both
    // together.
    c.figures[0]->set_rotation(Vec3(0.04 + 0.08 * wave, -0.27, 0));
    const double cycle = TAU * t / CYCLE;
    People::_pose_arm(c.arms[2], -1.0, Vec3(-0.3, 0.97, 0.09 + 0.13 * std::sin(cycle)));
    // One sine period per cycle, so the heads meet their starting pose at the wrap. At t = 3 the
    // yaws are 0.09, 0 and -0.32.
    const double yaw[3] = {-0.16 + 0.25 * std::sin(cycle), 0.17 * std::cos(cycle), -0.32 * std::sin(cycle)};
    for (int i = 0; i < 3; ++i)
        if (auto* head = dynamic_cast<Node3D*>(c.figures[size_t(i)]->get_node_or_null(Figures::HEAD)))
            head->set_rotation(Vec3(0, yaw[i], 0));
}
