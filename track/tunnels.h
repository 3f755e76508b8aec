#pragma once
// Tunnels over the spans of a track's `tunnels` setting. Visual only: the side walls hold the cars.
class Node;
class Node3D;
class RaceTrack;

class Tunnels {
public:
    static constexpr const char* HOLDER = "Tunnels";
    // Every span of the track's `tunnels` as a tunnel; nothing when there are none.
    static void build(RaceTrack* track);
};
