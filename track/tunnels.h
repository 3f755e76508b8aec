#pragma once
// Tunnels over the spans of a track's `tunnels` setting: an inner vault and an outer shell swept
// along the centre line, a portal at each end, ceiling lamps, and in long temple tunnels a broken
// roof opening over the rain chamber. Visual only: the side walls hold the cars.
#include "engine/core/math.h"

#include <vector>

class Node;
class Node3D;
class RaceTrack;

class Tunnels {
public:
    static constexpr const char* HOLDER = "Tunnels";
    static constexpr double WALL_X = 10.3;
    // A temple tunnel this long or longer has a roof opening over a chamber: the opening's half
    // length along the road and its left edge across it.
    static constexpr double CHAMBER_LENGTH = 38.0;
    static constexpr double SKYLIGHT_HALF_LENGTH = 4.8;
    static constexpr double SKYLIGHT_LEFT = -4.0;
    using Profile = std::vector<Vec2>;
    static const Profile INNER, ROCK_OUTLINE, TEMPLE_OUTLINE, CITY_OUTLINE;

    // Every span of the track's `tunnels` as a tunnel; nothing when there are none.
    static void build(RaceTrack* track);
    // Stations of a span (distances past the finish line) and, for temple tunnels of at least the
    // chamber length, the station indices (first, last) of the roof opening; (-1, -1) for none.
    static std::vector<double> stations(double start, double end, bool opening, int* first, int* last);
    // Lamps of a tunnel without roof opening: their distances past the finish line.
    static std::vector<double> lamp_spots(double start, double end, const std::string& style);
};
