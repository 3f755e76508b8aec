#pragma once
// The sixteen vehicle specials: their table (draw weights, AI range and side, uses, titles) and
// the rule by which an AI driver fires its special.
#include "engine/core/math.h"
#include "vehicle/autopilot.h"
#include "vehicle/item_weights.h"

#include <map>
#include <string>
#include <vector>

class ArcadeCar;

class Specials {
public:
    struct Info {
        double base = 0.0;   // draw weight at the front
        double back = 0.0;   // weight added at the very back
        double range = 0.0;  // m; 0: the AI uses it on its own
        int side = 0;        // 1 ahead, -1 behind, 0 anywhere
        int uses = 1;
        std::string title;
        std::string text;
    };
    // In the vehicle select's order.
    static const std::vector<std::string> KEYS;
    static const std::map<std::string, Info> INFO;
    static constexpr double AI_SELF_DELAY = 1.5;
    // Specials whose back weight follows the need instead of the place.
    static const std::vector<std::string> CATCH_UP;
    // Specials never offered in battle draws.
    static const std::vector<std::string> NOT_IN_BATTLE;
    static constexpr double BATTLE_BACK = 0.5;

    // Uses one drawn item of that key gives (1 for keys without a row).
    static int uses_of(const std::string& kind);
    // Adds the car's own special to a race draw: base + f x back-weight, where f is the need for
    // the catch-up specials and the place share `back` for the others; x1.7 for the trait
    // "ortskenntnis". A key outside the table adds nothing.
    static void add_to_weights(ItemWeights& weights, const ArcadeCar& car, double back, double need);
    static void add_to_weights(ItemWeights& weights, const std::string& kind, const std::string& trait, double back,
                               double need);
    // The same for a battle draw: back share 0.5, no need; the NOT_IN_BATTLE keys add nothing.
    static void add_to_battle_weights(ItemWeights& weights, const ArcadeCar& car);
    // Whether an autopilot should fire the special now. `heading` is the car's horizontal unit
    // heading; `hold_time` the seconds it has held its items.
    static bool ai_wants(const std::string& kind, const ArcadeCar& car, const Vec3& heading,
                         const CarRefs& targets, double hold_time);
};
