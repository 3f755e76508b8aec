#pragma once
// The desert buggy: an amber tub and nose in a tube roll cage with four roof lamps, an open engine
// behind the seat, long-travel coil-overs with wishbones at every wheel, knobbly tyres (bigger at
// the rear), an upright spare wheel, and the title character at the wheel.
// Model metres, +Y up, nose +Z, left side +X.
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/scene/node_3d.h"

#include <memory>

class FleetBuggy {
public:
    static constexpr double FRONT_AXLE = 1.18;
    static constexpr double REAR_AXLE = -1.08;
    static constexpr double FRONT_RADIUS = 0.37;
    static constexpr double REAR_RADIUS = 0.47;
    static constexpr double FRONT_TRACK = 0.84;
    static constexpr double REAR_TRACK = 0.88;
    static constexpr double FRONT_WIDTH = 0.27;
    static constexpr double REAR_WIDTH = 0.36;
    static constexpr double CAGE_TOP = 1.8;
    static Vec3 seat() { return Vec3(0, 0.2, -0.18); }

    static void populate(Node3D* root);
    // Two chevron rows of cleats "Stollenprofil" under a wheel pivot, merged into one tyre mesh.
    static Node3D* treads(Node3D* pivot, double radius, double width, std::shared_ptr<Material> rubber);
    // A coil of 4.5 turns from p0 to p1.
    static void coil(Node3D* parent, const Vec3& p0, const Vec3& p1, std::shared_ptr<Material> material);
};
