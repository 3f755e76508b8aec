#pragma once
// The respawn sequence: a reset asked for, the bench (hidden at the target, lowered by the tow
// drone) and the ghost time after it, when the car passes through the others.
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "vehicle/car_constants.h"

#include <vector>

class TowDrone;

class CarRespawn : public CarConstants {
public:
    bool reset_requested = false;
    double bench = 0.0;  // seconds left on the bench
    double ghost = 0.0;  // seconds left of the ghost time
    bool tow_shown = false;
    bool ghosting = false;
    TowDrone* tow = nullptr;
    std::vector<ObjectId> ghost_balls;  // the balls this one passes through
    // The frame's pose when the car entered the tree (the reset pose with nobody answering).
    Transform3D start_mesh_transform;
    // Height of the model over the frame, for the tow drone's rope.
    double visual_height = 1.2;

    bool benched() const { return bench > 0.0; }
    // Share of the bench time gone, 0..1.
    double bench_progress() const { return 1.0 - bench / BENCH_TIME; }
    // Height of the body over the frame at bench progress t: up at TOW_HEIGHT, down by TOW_DROP.
    static double body_height(double t);
    // The drone's pose over a body at `body_y` at bench progress t (it flies off after the drop),
    // and its rope length.
    static Transform3D tow_pose(double t, double body_y, double visual_height);
    static double rope_length(double t);
    // Whether the body shows at this moment of the ghost time (it flickers).
    bool ghost_shows() const;
};
