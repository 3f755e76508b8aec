#pragma once
// Drivable strips and faded paving over every gap in the road along the centre line.
class Node;
class Node3D;
class RaceTrack;

class RoadPatches {
public:
    static constexpr const char* HOLDER = "RoadPatches";
    // Starts the patching: it runs two physics steps later, once every collider is in place.
    static void start(RaceTrack* track);
};
