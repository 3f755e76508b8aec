#pragma once
// The glazed quality-control cabin that takes a stretch of the warehouse's left-hand rack line: a
// packing bench along its back wall and a camera rig over an open sample box turning on a table.
// Scenery only: nothing here collides.
#include "engine/core/math.h"

class Node3D;
class RaceTrack;

class QualityBay {
public:
    // Metres after the finish line that the cabin takes from the rack line, and its side.
    static inline const Vec2 SPAN{380.0, 406.0};
    static constexpr double SIDE = -1.0;
    static constexpr double TURN_PERIOD = 9.0;
    static constexpr const char* NAME = "Qualitätskontrolle";

    // Builds the cabin under the holder; `start` is the finish line's curve offset, `front` the
    // street-front distance. Returns the cabin node.
    static Node3D* build(const RaceTrack& track, Node3D* holder, double start, double front);
    // The sample box's yaw `seconds` after the build.
    static double _box_yaw(double seconds);

private:
    struct Looks;  // the materials the groups share
    static void _build_shell(Node3D* bay, const Looks& l);
    static void _build_workstation(Node3D* bay, const Looks& l);
    static void _build_inspection(Node3D* bay, const Looks& l);
    static Node3D* _sample_box(Node3D* rig, const Looks& l);
};
