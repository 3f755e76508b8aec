#pragma once
// The weights of a race's item draw from a racer's situation: cars at the back get more attack
// and catch-up items, the leader fewer rockets (and fewer shields once it runs away), and the
// drone, which hunts the leader, only goes to third place and back while the leader is clear.
// Plain functions: the race and the online room server both call them. Times are seconds of
// racing; owners turn progress metres into seconds with METERS_PER_SECOND.
#include "vehicle/item_weights.h"

#include <array>
#include <string>

class ArcadeCar;

class ItemOdds {
public:
    static constexpr double METERS_PER_SECOND = 30.0;
    static constexpr double NEED_PLACE_SHARE = 0.55;
    static constexpr double NEED_FULL_GAP = 10.0;
    static constexpr double SHIELD = 1.4;
    static constexpr double SHIELD_NEED = 0.9;
    static constexpr double SHIELD_RUNAWAY_CUT = 0.4;
    static constexpr double FLAMES = 1.0;
    static constexpr double ROCKET = 0.8;
    static constexpr double ROCKET_NEED = 1.0;
    static constexpr double ROCKET_LEADER = 0.4;
    static constexpr double BOMB = 0.7;
    static constexpr double BOMB_NEED = 0.4;
    static constexpr double ROCKET3_FROM = 0.35;
    static constexpr double ROCKET3 = 1.6;
    static constexpr double TURBO5_FROM = 0.15;
    static constexpr double TURBO5 = 0.9;
    static constexpr std::array<double, 3> DRONE_FROM_LEAD = {5.0, 2.5, 2.0};
    static constexpr double DRONE_LEAD_RANGE = 6.0;
    static constexpr std::array<double, 3> DRONE_LEVEL = {0.5, 1.0, 1.2};
    static constexpr std::array<double, 3> DRONE_PAUSE_SHORT = {35.0, 20.0, 20.0};
    static constexpr double DRONE_PAUSE_LONG = 45.0;
    static constexpr std::array<double, 3> CATCH_UP_LEVEL = {1.0, 1.0, 1.2};
    static constexpr int DRONE_FROM_PLACE = 3;
    static constexpr double DRONE = 1.2;
    static constexpr double DRONE_MIN_SHARE = 0.15;
    static constexpr double DRONE_NEED_FLOOR = 0.3;

    // How much a car needs help, 0..1 (place 1-based among `count` running cars, gap in seconds).
    static double need(int place, int count, double gap);
    // How far the leader has run away, 0..1.
    static double runaway(double lead, int level);
    // Seconds after the last drone before another may be drawn.
    static double drone_pause(double lead, int level);
    // The draw for a car: item keys in a fixed order, then the car's own special.
    static ItemWeights weights(const ArcadeCar& car, int place, int count, double gap, double lead, bool drone_free,
                               int level, bool weapons = true);
    // The same for a special key and trait given directly (no car at hand).
    static ItemWeights weights(const std::string& special, const std::string& trait, int place, int count, double gap,
                               double lead, bool drone_free, int level, bool weapons = true);

private:
    static int _level(int level) { return level < 0 ? 0 : (level > 2 ? 2 : level); }
};
