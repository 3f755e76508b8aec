#pragma once
// Drivable strips and faded paving over every gap in the road along the centre line. The probe
// runs two physics steps after the build, once every collider (and the cars on the grid) is in
// place: cells every 1.5 m whose vertical ray finds nothing, or off-road ground, are gaps.
class Node;
class Node3D;
class RaceTrack;

class RoadPatches {
public:
    static constexpr const char* HOLDER = "RoadPatches";
    static constexpr double CELL = 1.5;
    // Starts the patching: it runs two physics steps later, once every collider is in place.
    static void start(RaceTrack* track);
    // The probe and the build at once (start calls it; tools and tests may too).
    static void patch(RaceTrack* track);
};
