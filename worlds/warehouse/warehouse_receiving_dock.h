#pragma once
// The truck unloading at the hall's east gate: a semi-trailer backed up to the wall outside, its
// ramp into the hall, and a forklift that fetches a pallet from the trailer, sets it down in the
// hall and drives back, once every 23 s without end. Scenery only: nothing here collides.
#include "engine/core/math.h"

#include <memory>
#include <vector>

class Node3D;

class ReceivingDock {
public:
    static constexpr double BED = 1.26;
    static constexpr double FLOOR = 0.027;
    static constexpr double SILL = -0.35;
    static constexpr double RAMP_END = 6.3;
    static constexpr double PICKUP = -2.8;
    static constexpr double DROP = 14.0;
    static constexpr double CYCLE = 23.0;
    static constexpr double LOWER_BY = 0.49;
    // The loop starts a third into a cycle, the forklift on its way out.
    static constexpr double START = 6.5;
    static constexpr const char* DOCK = "Lkw-Entladung";

    // The moving parts the loop poses.
    struct Rig {
        Node3D* forklift = nullptr;
        Node3D* carrier = nullptr;
        Node3D* load = nullptr;
        Node3D* dropped = nullptr;
        std::vector<Node3D*> wheels;
    };

    // Builds the dock under the gate (+z into the hall) with a forklift from Warehouse::forklift(false)
    // and a load from Warehouse::forklift_load(), and starts the loop. Returns the dock node.
    static Node3D* build(Node3D* gate, std::unique_ptr<Node3D> forklift, std::unique_ptr<Node3D> load);

    // Height of what the forklift drives on at z: the trailer bed, the ramp, the hall floor.
    static double _deck_height(double z);
    // Poses the rig for time e (seconds, any value; the cycle repeats every CYCLE).
    static void _unload(const Rig& rig, double e);
    // The rig of a built dock node, found by its node names.
    static Rig _rig(Node3D* dock);

private:
    struct Looks;  // the materials the trailer and the ramp share
    static void _trailer(Node3D* dock, const Looks& l);
    static void _apron(Node3D* dock, const Looks& l);
};
