#pragma once
// The timber bridges of a track: decks over the road, railings, supports, rails and water.
class Node;
class Node3D;
class RaceTrack;

class TrackBridges {
public:
    static constexpr const char* HOLDER = "Bridges";
    // Decks, railings, supports, rail colliders and water of every bridge span.
    static void build(RaceTrack* track);
};
