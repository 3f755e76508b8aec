#pragma once
// Jump humps on the road; their look follows the track. Each ramp is a static body whose curved
// deck is also its collider: natural humps (rock, sand, earth) span the whole corridor and melt
// into the ground at their flanks, built ramps (steel, timber, stone, panels) stand on a frame and
// leave the corridor beside them free.
#include <string>

class Node;
class Node3D;
class RaceTrack;

class RaceRamps {
public:
    static constexpr int SEGMENTS = 48;
    static constexpr double WIDTH = 9.9;

    // The style of the track's ramps, from its scene base name ("stunt" for any other).
    static std::string style_for(const RaceTrack* track);
    static bool is_natural(const std::string& style);
    // Height of the hump `z` metres from its crest; 0 beyond half the length.
    static double profile(double z, double length, double height);
    // The jump hump for one entry of the track's `jumps` (metres past the finish line): a static
    // body "Ramp_<style>" whose transform is the ramp's centre frame, added under `holder` (which
    // must sit untransformed under the track root).
    static Node3D* build(RaceTrack* track, Node* holder, double distance);
};
