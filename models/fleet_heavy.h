#pragma once
// The heavy vehicles: the green farm tractor (long bonnet, glazed cab, small steered front wheels
// under steered cycle fenders, big rear wheels under fixed ones) and the blue monster truck
// (pick-up body on a high frame, four giant wheels on exposed axle beams with coil-overs, a roof
// light bar). Model metres, +Y up, nose +Z, left side +X.
#include "engine/core/math.h"
#include "engine/scene/node_3d.h"

#include <string>

class FleetHeavy {
public:
    static void tractor(Node3D* root);
    static void monstertruck(Node3D* root);
    // A pair of wheel pivots "wheel-front-*" or "wheel-back-*" with their rolling radius.
    static void _wheels(Node3D* root, bool front, double radius, double width, double track, double z, const Color& color);
};
