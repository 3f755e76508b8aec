#pragma once
// The volcano island: the erupting volcano near the middle, every lava trench carried off both road
// edges as a glowing side channel with rocks, palms and a glow light, three islets of lava rock
// out at sea, and the shore with its lava estuary. Looks only: the trenches' lava bodies are the
// track's own.
#include "engine/core/math.h"

#include <vector>

class Node3D;
class RaceTrack;

class VolcanoCourse {
public:
    static constexpr const char* HOLDER = "VolcanoCourse";
    static constexpr Vec3 CENTER{5.0, 0.0, 14.0};
    static constexpr int SECTORS = 120;
    static constexpr int COURSES = 34;
    static constexpr uint64_t SEED = 5947;
    // The six corners of a quad as (across, along) pairs.
    static constexpr int QUAD[6][2] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};

    // Replaces the holder child "VolcanoCourse" of the track; returns the ground points the scatterer keeps clear.
    static std::vector<Vec3> build(RaceTrack* track);
    // The volcano alone (cone, crater lake, flank flows and eruption) in the holder's frame at unit scale.
    static void build_landmark(Node3D* holder);
    // A point of a side channel in its trench's frame (right bank side): t 0 at the road edge to 1
    // at the tip, side 0 and 1 the banks and 0.5 the middle, half_width the half width at the mouth.
    static Vec3 _channel_point(double t, double side, double half_width);
    // A point on the volcano's flank at t (0 rim, 1 foot) and angle a about the axis.
    static Vec3 flank_point(double t, double a);
};
