#pragma once
// The lava pits and mud patches of a track (one static body each, groups "lava" and "mud").
class Node;
class Node3D;
class RaceTrack;

class TrackHazards {
public:
    static constexpr const char* HOLDER = "Hazards";
    // Lava pits and mud patches; no holder when the track has neither.
    static void build(RaceTrack* track);
};
