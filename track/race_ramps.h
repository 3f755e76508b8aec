#pragma once
// Jump humps on the road; their look follows the track.
class Node;
class Node3D;
class RaceTrack;

class RaceRamps {
public:
    // The jump hump for one entry of the track's `jumps` (metres past the finish line): a static
    // body whose curved deck is its collider, added under `holder`. Null until the ramps land.
    static Node3D* build(RaceTrack* track, Node* holder, double distance);
};
