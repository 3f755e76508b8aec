/*
 * Builds the horse in its own frame, with +Z ahead and +X to its left. A palette is chosen first;
 * trunk, legs, tail and saddle are then hung on the horse node and merged, and only after that are
 * neck and head modelled in a second node and merged on their own. The helpers add geometry to the
 * node they are given and share nothing but the Coat. The order in build matters, since whatever
 * is added before a merge belongs to that part.
 */
#include "worlds/castle/castle_horse.h"

#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "worlds/castle/castle_figures.h"

#include <cmath>

namespace {

using Mat = std::shared_ptr<StandardMaterial>;

// A horse's palette. coat_for fills all ten materials, including the blaze that the grey does not
// use.
struct Coat {
    Mat coat, mane, mane_light, hoof, tack, blanket, brass, muzzle, eye, blaze;
};

// Hoof, tack, brass, eye and blaze are the same for both horses; the other colours depend on grey.
Coat coat_for(bool grey) {
    auto m = [](const char* hex, double rough) { return Figures::cloth(Color::html(hex), rough); };
    Coat c;
    c.coat = grey ? m("d9d6cf", 0.88) : m("9a5a2e", 0.88);
    c.mane = grey ? m("8f8c88", 0.92) : m("3b2416", 0.92);
    c.mane_light = grey ? m("b5b1aa", 0.92) : m("5a3a24", 0.92);
    c.hoof = m("2c2622", 0.9);
    c.tack = m("3a2417", 0.86);
    c.blanket = Figures::cloth(Color::html(grey ? "6b7040" : "5e4566"), 0.92, true);
    c.brass = m("c9a04a", 0.6);
    c.brass->metallic = 0.6;
    c.muzzle = grey ? m("c7a9a2", 0.88) : m("6e3e22", 0.88);
    c.eye = m("1a1410", 0.6);
    c.blaze = m("eadfcf", 0.9);
    return c;
}

// Sweeps each leg from hip to foot as one tube through seven points, so its list of radii must
// keep seven pairs as well. The hoof is a tube of its own that starts 0.128 below the foot point,
// at height 0.007, just clear of the ground.
void legs(Node3D* body, const Coat& c) {
    for (double side : {-1.0, 1.0})
        for (double z : {-0.49, 0.48}) {
            const bool front = z > 0.0;
            // Left legs step forward and right legs back, and the shift grows down the leg: 0.23
            // of it at the elbow, 0.65 at the knee, all of it at the foot. The front feet thus
            // stand at z 0.562 on the left and 0.414 on the right.
            const double stride = 0.074 * side;
            const Vec3 hip(0.145 * side, 1.29, front ? z - 0.05 : z);
            const Vec3 shoulder(0.192 * side, 1.075, z);
            // On a hind leg this point lies 0.11 ahead of z and the knee 0.15 behind it, which
            // gives the angled hock; a front leg stays almost straight.
            const Vec3 elbow(0.206 * side, 0.87, z + (front ? 0.014 : 0.11) + 0.23 * stride);
            const Vec3 knee(0.228 * side, 0.52, z + (front ? 0.016 : -0.15) + 0.65 * stride);
            const Vec3 fetlock(0.239 * side, 0.205, z + stride - 0.024);
            const Vec3 foot(0.241 * side, 0.135, z + stride + 0.008);
            const Vec3 cannon = knee + (fetlock - knee) * 0.58;
            Meshes::tube(body, {hip, shoulder, elbow, knee, cannon, fetlock, foot},
                         {{0.114, 0.13}, {0.137, 0.156}, {0.1, 0.115}, {0.066, 0.078}, {0.05, 0.06}, {0.062, 0.07},
                          {0.058, 0.066}},
                         c.coat, 16, 2);
            Meshes::tube(body, {foot + Vec3(0, -0.128, 0.041), foot + Vec3(0, -0.06, 0.02), foot},
                         {{0.089, 0.116}, {0.078, 0.098}, {0.06, 0.07}}, c.hoof, 12, 1);
        }
}

void saddle(Node3D* body, const Coat& c) {
    std::vector<std::vector<Vec3>> sections;
    for (double z : {-0.57, -0.47, -0.17, 0.13, 0.28}) {
        // Half the width at the blanket's lower edge, widest below the seat: 0.397 at z -0.17,
        // about 0.376 at z 0.28.
        const double e = 0.35 + 0.047 * (1.0 - std::abs(z + 0.17));
        sections.push_back({{-e, 1.19, z}, {-0.28, 1.43, z}, {0, 1.495 + 0.025 * std::cos(5.6 * z), z},
                            {0.28, 1.43, z}, {e, 1.19, z}});
    }
    FleetParts::loft(body, sections, c.blanket, false);
    // Points 0 and 4 are the right and left ends of each five-point section, so the bars bind the
    // two hems. A section with more points needs a new last index here.
    for (size_t end : {size_t(0), size_t(4)})
        for (size_t k = 0; k + 1 < sections.size(); ++k)
            VehicleGeometry::bar(body, sections[k][end], sections[k + 1][end], 0.03, c.tack);
    Meshes::tube(body, {{0, 1.53, -0.49}, {0, 1.574, -0.38}, {0, 1.55, 0.17}},
                 {{0.16, 0.03}, {0.241, 0.04}, {0.18, 0.03}}, c.tack, 12, 3);
    for (double side : {-1.0, 1.0}) {
        VehicleGeometry::bar(body, Vec3(side * 0.17, 1.51, -0.02), Vec3(side * 0.338, 1.1, -0.01), 0.039, c.tack);
        VehicleGeometry::bar(body, Vec3(side * 0.31, 1.46, -0.13), Vec3(side * 0.39, 1.01, -0.14), 0.048, c.tack);
        FleetParts::ring(body, Vec3(side * 0.39, 0.94, -0.14), Vec3(1, 0, 0), 0.11, 0.142, c.brass);
    }
}

void neck_and_head(Node3D* neck, const Coat& c, bool grey) {
    Meshes::tube(neck, {{0, -0.18, -0.075}, {0, 0.07, 0.035}, {0, 0.26, 0.16}, {0, 0.45, 0.28}, {0, 0.59, 0.44}},
                 {{0.284, 0.31}, {0.24, 0.26}, {0.19, 0.21}, {0.15, 0.17}, {0.127, 0.14}}, c.coat, 20, 3);
    Meshes::tube(neck, {{0, 0.12, -0.21}, {0, 0.4, 0.06}, {0, 0.62, 0.3}, {0, 0.7, 0.38}},
                 {{0.05, 0.06}, {0.045, 0.05}, {0.04, 0.045}, {0.02, 0.02}}, c.mane, 10, 2);
    const Vec3 r0(-0.032, 0.18, -0.184), r1(-0.032, 0.683, 0.335);
    for (int i = 0; i < 6; ++i) {
        // Dividing by 5 puts the first of the six locks on r0 and the last on r1; the third starts
        // at height 0.381. They fall toward -X, the right side.
        const Vec3 root = r0 + (r1 - r0) * (i / 5.0);
        Meshes::tube(neck, {root, root + Vec3(-0.07, -0.12, -0.02), root + Vec3(-0.1, -0.26, -0.05)},
                     {{0.04, 0.03}, {0.03, 0.022}, {0.006, 0.006}}, i % 2 == 0 ? c.mane : c.mane_light, 8, 2);
    }
    Meshes::tube(neck, {{0, 0.64, 0.373}, {0, 0.58, 0.5}, {0, 0.45, 0.7}, {0, 0.255, 0.913}},
                 {{0.13, 0.14}, {0.185, 0.18}, {0.14, 0.13}, {0.1, 0.09}}, c.coat, 22, 3);
    auto* muzzle = FleetParts::ellipsoid(neck, Vec3(0, 0.242, 0.846), Vec3(0.145, 0.109, 0.112), c.muzzle);
    muzzle->set_rotation(Vec3(0.21, 0, 0));
    Meshes::tube(neck, {{0, 0.74, 0.4}, {0, 0.7, 0.5}, {0, 0.62, 0.56}},
                 {{0.05, 0.03}, {0.06, 0.03}, {0.01, 0.01}}, c.mane, 8, 2);
    if (!grey)
        Meshes::tube(neck, {{0, 0.61, 0.53}, {0, 0.45, 0.73}, {0, 0.32, 0.88}},
                     {{0.03, 0.01}, {0.025, 0.01}, {0.015, 0.006}}, c.blaze, 8, 2);
    for (double side : {-1.0, 1.0}) {
        Meshes::tube(neck, {{side * 0.09, 0.68, 0.4}, {side * 0.12, 0.79, 0.42}, {side * 0.147, 0.886, 0.437}},
                     {{0.04, 0.03}, {0.035, 0.025}, {0.004, 0.004}}, c.coat, 10, 2);
        FleetParts::ellipsoid(neck, Vec3(side * 0.12, 0.78, 0.435), Vec3(0.012, 0.05, 0.016), c.muzzle);
        FleetParts::ellipsoid(neck, Vec3(side * 0.125, 0.55, 0.55), Vec3(0.04, 0.04, 0.05), c.coat);
        FleetParts::ellipsoid(neck, Vec3(side * 0.152, 0.55, 0.56), Vec3(0.02, 0.024, 0.028), c.eye);
        FleetParts::ellipsoid(neck, Vec3(side * 0.07, 0.24, 0.93), Vec3(0.025, 0.03, 0.02), c.eye);
        FleetParts::ring(neck, Vec3(side * 0.07, 0.24, 0.935), Vec3(0, 0, 1), 0.026, 0.036, c.muzzle);
        VehicleGeometry::bar(neck, Vec3(side * 0.11, 0.68, 0.43), Vec3(side * 0.151, 0.276, 0.829), 0.025, c.tack);
        // On the left side this centre equals BIT_RING, where build puts the marker. Change both
        // together, or the ropes end beside the ring.
        FleetParts::ring(neck, Vec3(side * 0.151, 0.276, 0.829), Vec3(1, 0, 0), 0.035, 0.054, c.brass);
    }
    VehicleGeometry::bar(neck, Vec3(-0.16, 0.37, 0.8), Vec3(0.16, 0.37, 0.8), 0.032, c.tack);
}

}  // namespace

// Returns null when there is no parent. Callers look up NECK and BIT by name below the returned
// node, so that nesting must stay.
Node3D* Horse::build(Node3D* parent, const Vec3& at, double turn, bool grey) {
    if (!parent) return nullptr;
    auto* horse = parent->create_child<Node3D>(grey ? "Schimmel mit Sattel und Zaumzeug"
                                                    : "Fuchs mit Sattel und Zaumzeug");
    horse->set_position(at);
    horse->set_rotation(Vec3(0, turn, 0));
    const Coat c = coat_for(grey);
    Meshes::tube(horse,
                 {{0, 1.16, -0.79}, {0, 1.14, -0.64}, {0, 1.14, -0.42}, {0, 1.08, -0.12}, {0, 1.12, 0.26},
                  {0, 1.17, 0.55}, {0, 1.13, 0.72}},
                 {{0.045, 0.065}, {0.27, 0.32}, {0.365, 0.375}, {0.355, 0.36}, {0.35, 0.37}, {0.27, 0.31},
                  {0.045, 0.09}},
                 c.coat, 24, 3);
    legs(horse, c);
    for (int i = 0; i < 5; ++i) {
        // Strands are 0.039 apart, from -0.078 to 0.078, and bunched to 0.35 of that at the root.
        // The outer ones end higher, at 0.538 against 0.46 in the middle, so the tail tapers.
        const double x = (i - 2) * 0.039;
        Meshes::tube(horse,
                     {{0.35 * x, 1.31, -0.74}, {x, 1.18, -0.88}, {x + 0.027, 0.87, -0.97 - 0.6 * std::abs(x)},
                      {x + 0.054, 0.46 + std::abs(x), -1.04}},
                     {{0.03, 0.03}, {0.035, 0.03}, {0.03, 0.026}, {0.006, 0.006}},
                     i == 0 || i == 3 ? c.mane_light : c.mane, 12, 2);
    }
    saddle(horse, c);
    VehicleGeometry::merge_solids(horse);

    // Created after the body's merge so that it remains a separate node that can turn.
    auto* neck = horse->create_child<Node3D>(NECK);
    neck->set_position(NECK_PIVOT);
    neck_and_head(neck, c, grey);
    VehicleGeometry::merge_solids(neck);
    // A child of the neck, so the marker follows each turn of the head.
    neck->create_child<Node3D>(BIT)->set_position(BIT_RING);
    VehicleGeometry::fold_flat_colours(horse);
    return horse;
}
