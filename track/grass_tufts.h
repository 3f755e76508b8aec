#pragma once
// Grass tufts along the road's edges.
class Node;
class Node3D;
class RaceTrack;

class GrassTufts {
public:
    static constexpr const char* HOLDER = "Tufts";
    // Removes the old tufts; plants new ones beside the road when `road_tufts` is on.
    static void build(RaceTrack* track);
};
