#pragma once
// The temple's rain chamber in a long temple tunnel: the node "Regenkammer" under the tunnel
// holder. Until the jungle scenery lands it lays only the stone floor along the span.
#include "track/tunnels.h"

class Node;
class RaceTrack;

class RainChamber {
public:
    static constexpr double CHAMBER_LENGTH = Tunnels::CHAMBER_LENGTH;
    static constexpr double SKYLIGHT_HALF_LENGTH = Tunnels::SKYLIGHT_HALF_LENGTH;
    static constexpr double SKYLIGHT_LEFT = Tunnels::SKYLIGHT_LEFT;
    // `from` and `to` are absolute centre-line offsets of the tunnel span.
    static Node* build(RaceTrack* track, Node* parent, double from, double to);
};
