#pragma once
// The dressing of the road's two outer edges: rails, walls, posts, reflectors and lamps.
class Node;
class Node3D;
class RaceTrack;

class Edges {
public:
    // Steel guard rail and stone wall of a mountain road.
    static void mountain(RaceTrack* track);
    // The route-styled edges of every other track.
    static void for_route(RaceTrack* track);
};
