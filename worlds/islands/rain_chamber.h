#pragma once
// The rain chamber in the middle of a long temple tunnel: a skylight in the vault, stone paving,
// a shallow pool on the left half of the road whose floor counts as shallow water where the
// chamber's flood cycle says it is covered, daylight and a shaft of light, roots and ferns at the
// hole's edges, lit niches in the walls, and the rain.
#include "engine/core/math.h"
#include "track/tunnels.h"

#include <vector>

class Node;
class RaceTrack;
class RainCycle;

class RainChamber {
public:
    static constexpr double CHAMBER_LENGTH = Tunnels::CHAMBER_LENGTH;
    static constexpr double SKYLIGHT_HALF_LENGTH = Tunnels::SKYLIGHT_HALF_LENGTH;
    static constexpr double SKYLIGHT_LEFT = Tunnels::SKYLIGHT_LEFT;
    // Lateral stops of the pool's cross-section, left to right.
    static const std::vector<double>& POOL_STOPS();

    // `from` and `to` are absolute centre-line offsets of the tunnel span; the chamber
    // "Regenkammer" goes under `parent` (the tunnels' holder).
    static RainCycle* build(RaceTrack* track, Node* parent, double from, double to);
};
