#pragma once
// Drift, hops, tricks and boosts: the drift side and its charge, the hop and trick timers, the
// mini-turbo, the boost pad and the boost with its ramming list. ArcadeCar starts and ends them
// and turns them into pushes, sparks and sounds.
#include "vehicle/car_constants.h"

#include <set>
#include <string>

class Node;

class CarDrift : public CarConstants {
public:
    int dir = 0;  // drift side: +1 left, -1 right, 0 not drifting
    double charge = 0.0;
    int level = 0;
    bool was_held = false;  // drift button in the last step, for the hop on the press
    double hop_time = 0.0;
    double hop_wait = 0.0;
    bool jump_boosted = false;
    bool trick_ready = false;
    double trick_spin = 0.0;
    double turbo = 0.0;  // the mini-turbo of a drift or trick
    double pad = 0.0;
    double boost = 0.0;
    bool ram_active = false;
    std::set<const Node*> rammed;

    // Charges a running drift for `delta` seconds, faster the tighter it is steered.
    void add_charge(double delta, double steer, const std::string& trait);
    // Moves the level up to what the charge has reached; true when it rose.
    bool raise_level();
    // Ends the drift; returns the level it had (0 for none).
    int end();
    double boost_factor() const { return boost > 0.0 ? BOOST_FACTOR : 1.0; }
};
