#pragma once
// Hits and status effects: the timers of a spin-out, a blast, the grace after a hit, slow-down,
// shoves, slips, the spring and the wheelie, the shield and flame powers, and the warning of an
// incoming rocket. ArcadeCar checks the protections, moves the ball and plays the sounds.
#include "vehicle/car_constants.h"

#include <algorithm>
#include <limits>
#include <string>

class CarStatus : public CarConstants {
public:
    double spin = 0.0, spin_total = 0.0;
    double blast_stun = 0.0;
    double grace = 0.0;
    double slow = 0.0;
    double shove = 0.0, shove_cooldown = 0.0;
    double slip = 0.0;
    double spring = 0.0;
    double wheelie = 0.0;
    // The powers (seconds left) and the shield's flash when it stops something.
    double shield_time = 0.0;
    double fire_time = 0.0;
    double shield_flash = 0.0;
    // Flattened by a crusher: the car counts as heavy.
    double crush_time = 0.0;
    // An incoming rocket: seconds the warning still holds, its distance, time to the next beep.
    double incoming = 0.0;
    double incoming_distance = std::numeric_limits<double>::infinity();
    double beep_wait = 0.0;

    bool spinning() const { return spin > 0.0; }
    bool exploding() const { return blast_stun > 0.0; }
    bool shielded() const { return shield_time > 0.0; }
    bool burning() const { return fire_time > 0.0; }

    // One rendered frame of the effect timers.
    void count_down_frame(double delta);
    // A spin-out of a car of that trait and weight; returns the share of its speed it keeps.
    double spin_out(const std::string& trait, double weight);
    // Thrown up by an explosion.
    void blast();
    // The weight a shove sees: at least SHIELD_WEIGHT when crushed, exactly it with a shield.
    double effective_weight(double weight) const;
    // A power is shown while more than BLINK_TIME remains, then blinks in 0.3 s beats.
    static bool power_shown(double left);
};

// Counts a timer down to zero; returns what is left.
inline double count_down(double& timer, double delta) {
    timer = std::max(timer - delta, 0.0);
    return timer;
}
