/*
 * Sets up a tethering place beside the track, with two horses, two grooms and the ropes between
 * rail and bridles, and keeps it moving. build takes the place from a track pose, gathers the
 * moving nodes in a Line, poses them once and hands a copy of that Line to a loop. _animate
 * derives the whole pose from the phase alone and keeps nothing between calls. Within a call the
 * necks turn first, because _bind_rein reads the bit's position from the scene to lay the rope.
 */
#include "worlds/castle/castle_tourney.h"

#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/race_track.h"
#include "worlds/castle/castle_courier.h"
#include "worlds/castle/castle_figures.h"
#include "worlds/castle/castle_horse.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using Mat = std::shared_ptr<Material>;

void fittings(Node3D* turnout, const Mat& timber, const Mat& dark) {
    auto* f = turnout->create_child<Node3D>("Anbindebalken und Futter");
    for (double z : {-4.95, 0.0, 4.95}) {
        VehicleGeometry::solid(f, Vec3(-0.99, 0.645, z), Vec3(0.16, 1.29, 0.16), timber, 0.02);
        VehicleGeometry::solid(f, Vec3(-0.99, 1.31, z), Vec3(0.2, 0.05, 0.2), dark, 0.01);
    }
    VehicleGeometry::solid(f, Vec3(-0.99, 1.11, 0), Vec3(0.12, 0.12, 10.05), timber, 0.02);
    // The ropes are tied at these two z values, 0.05 in front of the rings. The tie points are
    // written out again in _animate and must move along with them.
    for (double z : {-0.91, 1.03}) FleetParts::ring(f, Vec3(-0.87, 1.1, z), Vec3(1, 0, 0), 0.04, 0.06, dark);
    auto hay = VehicleGeometry::material(Color::html("d8b65a"), 0.95);
    for (double z : {-5.25, 4.94}) {
        VehicleGeometry::solid(f, Vec3(-2.16, 0.28, z), Vec3(0.92, 0.55, 1.3), hay, 0.06);
        // The bands are 0.02 wider and taller than the bale, so they stand out 0.01 on each face
        // instead of vanishing inside it.
        for (double dz : {-0.35, 0.35})
            VehicleGeometry::solid(f, Vec3(-2.16, 0.28, z + dz), Vec3(0.94, 0.57, 0.05), timber, 0.01);
    }
    VehicleGeometry::solid(f, Vec3(-2.1, 0.3, 1.2), Vec3(0.8, 0.4, 2.35), timber, 0.04);
    // The feet reach from the ground to 0.1, exactly the underside of the trough.
    for (double dz : {-0.9, 0.9}) VehicleGeometry::solid(f, Vec3(-2.1, 0.05, 1.2 + dz), Vec3(0.9, 0.1, 0.14), dark, 0.02);
    auto water = VehicleGeometry::material(Color::html("5d7686"), 0.26);
    VehicleGeometry::solid(f, Vec3(-2.1, 0.48, 1.2), Vec3(0.66, 0.01, 2.12), water, 0.002);
    VehicleGeometry::merge_solids(f);
    VehicleGeometry::fold_flat_colours(f);
}

// Makes the four pieces of a rope. Each is a cylinder of length one centred on its own node, and
// lies unplaced until _bind_rein spans it between two points. The name follows from the horse's
// side of the middle: negative z is the grey.
std::vector<Node3D*> rope(Node3D* turnout, const Node3D* horse, const Mat& leather) {
    auto* r = turnout->create_child<Node3D>(std::string("Anbindestrick am ") +
                                            (horse->get_position().z < 0.0 ? "Schimmel" : "Fuchs"));
    std::vector<Node3D*> segments;
    for (int i = 0; i < 4; ++i) {
        auto* s = r->create_child<Node3D>("Strick");
        FleetParts::cylinder(s, Vec3(0, -0.5, 0), Vec3(0, 0.5, 0), 0.018, leather);
        segments.push_back(s);
    }
    return segments;
}

// A groom's resting left arm; returns his new right arm.
std::vector<Node3D*> stable_arm(Node3D* keeper, const Courier::Mat& coat, const Courier::Mat& skin) {
    // The left arm is posed once and its pieces are not kept, so it stays still; the arm returned
    // below is the one that _animate moves.
    People::_pose_arm(People::_arm(keeper, coat, skin), 1.0, Vec3(0.34, 0.99, 0.12));
    return People::_arm(keeper, coat, skin);
}

}  // namespace

// Lays the rope from tie to the bit as four straight pieces, each starting where the last one
// ended. Does nothing without a neck, a bit marker or four pieces.
void TourneyHorses::_bind_rein(Node3D* turnout, Node3D* neck, const std::vector<Node3D*>& segments, const Vec3& tie) {
    if (!neck || segments.size() < 4) return;
    auto* bit = dynamic_cast<Node3D*>(neck->get_node_or_null(Horse::BIT));
    if (!bit) return;
    // The bit is brought into the turnout's frame, in which the tie point is given.
    const Vec3 jaw = turnout->get_global_transform().xform_inv(bit->get_global_position());
    Vec3 from = tie;
    for (int k = 1; k <= 4; ++k) {
        Vec3 to = glm::mix(tie, jaw, k / 4.0);
        // The sag is 0.184, 0.26 and 0.184 at the inner points and vanishes at the fourth, so the
        // rope still meets the bit.
        to.y -= 0.26 * std::sin(PI * k / 4.0);
        People::_span(segments[size_t(k - 1)], from, to);
        from = to;
    }
}

// Returns an empty rectangle and leaves out untouched when track or castle is null or the track is
// too short.
GroundRect TourneyHorses::build(RaceTrack* track, Node3D* castle, Line* out) {
    if (!track || !castle || track->length() < DISTANCE + 20.0) return {};
    const Transform3D pose = track->transform_at(track->finish_offset() + DISTANCE, 1.0, SIDE);
    const Vec3 forward = normalized(flat(-pose.basis[2]));
    Line l;
    l.turnout = castle->create_child<Node3D>(NODE);
    // Only the heading and the x and z of the pose are used; height is fixed and the heading
    // flattened, so the place stays level even where the track slopes.
    l.turnout->set_transform(Transform3D(basis_looking_at(forward), Vec3(pose.origin.x, 0.012, pose.origin.z)));

    auto timber = WorldTextures::textured_material(WorldTextures::CASTLE_TIMBER, Color::html("8b6038"), 0.58, 0.47, 0.53);
    auto dark = VehicleGeometry::material(Color::html("2d2a28"), 0.6);
    auto leather = Figures::cloth(Color::html("4a2f1c"), 0.8);
    auto skin = Figures::cloth(Color::html("dfae88"), 0.8);
    auto ochre = Figures::cloth(Color::html("b8862f"), 0.86);
    auto olive = Figures::cloth(Color::html("5f6434"), 0.86);
    fittings(l.turnout, timber, dark);
    // The horses face each other across the middle: the chestnut stands at positive z and is
    // turned by about half a circle, which brings both heads near their rings.
    Node3D* chestnut = Horse::build(l.turnout, Vec3(0.33, 0, 2.63), PI + 0.18, false);
    Node3D* grey = Horse::build(l.turnout, Vec3(0.55, 0, -2.58), -0.24, true);
    l.necks = {dynamic_cast<Node3D*>(chestnut->get_node_or_null(Horse::NECK)),
               dynamic_cast<Node3D*>(grey->get_node_or_null(Horse::NECK))};
    l.grooms[0] = People::_figure(l.turnout, "Stallmann am Fuchs", Vec3(1.11, 0, 1.44), -0.88, ochre, skin, leather,
                                  "stallmann");
    l.grooms[1] = People::_figure(l.turnout, "Stallmann am Schimmel", Vec3(1.63, 0, -2.67), -1.5, olive, skin, leather,
                                  "daniel");
    l.arms[0] = stable_arm(l.grooms[0], ochre, skin);
    l.arms[1] = stable_arm(l.grooms[1], olive, skin);
    l.comb = l.turnout->create_child<Node3D>("Striegel");
    VehicleGeometry::solid(l.comb, Vec3(0), Vec3(0.15, 0.081, 0.105), timber, 0.015);
    l.ropes[0] = rope(l.turnout, chestnut, leather);
    l.ropes[1] = rope(l.turnout, grey, leather);
    Figures::no_shadow(l.comb);
    for (const auto& r : l.ropes)
        for (Node3D* s : r) Figures::no_shadow(s);

    _animate(START, l);
    // The loop holds its own copy of the node pointers, so the Line must be complete by now.
    People::_loop(l.turnout, [l](double p) { _animate(p, l); }, START, TAU, PERIOD);
    if (out) *out = l;

    // The footprint as an axis-aligned box round the origin and the four corners.
    const Transform3D frame = l.turnout->get_transform();
    // The origin lies within the four corners and does not enlarge the box. Unturned it measures
    // 6.8 by 13.6; turned by 45 degrees, about 14.4 each way.
    double x0 = frame.origin.x, x1 = x0, z0 = frame.origin.z, z1 = z0;
    for (const Vec3& c : {Vec3(-3.8, 0, -6.8), Vec3(-3.8, 0, 6.8), Vec3(3.0, 0, -6.8), Vec3(3.0, 0, 6.8)}) {
        const Vec3 p = frame.xform(c);
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
    }
    return {Vec2(x0, z0), Vec2(x1 - x0, z1 - z0)};
}

// The phase is multiplied only by whole numbers, so the pose repeats after TAU without a jump.
void TourneyHorses::_animate(double phase, const Line& l) {
    if (!l.turnout) return;
    const double p = phase;
    if (l.necks[0]) l.necks[0]->set_rotation(Vec3(0.17 + 0.12 * std::sin(p), 0.13 * std::cos(p), 0));
    if (l.necks[1]) l.necks[1]->set_rotation(Vec3(0.28 + 0.1 * std::cos(2.0 * p), 0.13 * std::sin(p), 0));
    _bind_rein(l.turnout, l.necks[0], l.ropes[0], Vec3(-0.82, 1.1, 1.03));
    _bind_rein(l.turnout, l.necks[1], l.ropes[1], Vec3(-0.82, 1.1, -0.91));
    if (l.grooms[0]) {
        // Height swings twice for each swing in z, so the hand draws a flat figure of eight. It is
        // given in the turnout's frame and converted to the groom's own for the arm.
        const Vec3 hand(0.45, 1.39 + 0.065 * std::sin(2.0 * p), 1.83 + 0.15 * std::cos(p));
        People::_pose_arm(l.arms[0], -1.0, l.grooms[0]->get_transform().xform_inv(hand));
    }
    if (l.grooms[1]) {
        // Three brush strokes per cycle, with z running between -2.92 and -2.36; the comb is set
        // from the same hand point and so stays in the grip.
        const double stroke = 0.28 * std::sin(3.0 * p);
        const Vec3 hand(0.91, 1.47 + 0.08 * stroke, -2.64 + stroke);
        People::_pose_arm(l.arms[1], -1.0, l.grooms[1]->get_transform().xform_inv(hand));
        if (l.comb) {
            l.comb->set_position(hand + Vec3(-0.05, 0.005, 0.018));
            l.comb->set_rotation(Vec3(0.13 * std::cos(3.0 * p), 0, 0));
        }
    }
}
