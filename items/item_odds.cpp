/*
 * Turns a racer's place and time gaps into draw weights. `need` and `runaway` reduce the situation
 * to shares from 0 to 1, and `weights` scales the item constants by them. Nothing is remembered
 * between calls, and levels outside 0..2 are clamped before they index a table.
 */
#include "items/item_odds.h"

#include "vehicle/arcade_car.h"
#include "vehicle/specials.h"

#include <algorithm>

double ItemOdds::need(int place, int count, double gap) {
    // Also keeps the division below from meeting count = 1. Third of five with a 4 s gap gives
    // 0.55 * 0.5 + 0.45 * 0.4 = 0.455.
    if (place <= 1 || count < 2) return 0.0;
    const double back = double(place - 1) / double(count - 1);
    const double gap_part = std::clamp(gap / NEED_FULL_GAP, 0.0, 1.0);
    return std::clamp(NEED_PLACE_SHARE * back + (1.0 - NEED_PLACE_SHARE) * gap_part, 0.0, 1.0);
}

double ItemOdds::runaway(double lead, int level) {
    return std::clamp((lead - DRONE_FROM_LEAD[size_t(_level(level))]) / DRONE_LEAD_RANGE, 0.0, 1.0);
}

double ItemOdds::drone_pause(double lead, int level) {
    const int lv = _level(level);
    // At level 1 a lead of 5.5 s is a runaway of 0.5, so the pause is 45 - 25 * 0.5 = 32.5 s.
    return DRONE_PAUSE_LONG + (DRONE_PAUSE_SHORT[size_t(lv)] - DRONE_PAUSE_LONG) * runaway(lead, lv);
}

ItemWeights ItemOdds::weights(const ArcadeCar& car, int place, int count, double gap, double lead, bool drone_free,
                              int level, bool weapons) {
    return weights(car.special_id(), car.vehicle_trait, place, count, gap, lead, drone_free, level, weapons);
}

ItemWeights ItemOdds::weights(const std::string& special, const std::string& trait, int place, int count, double gap,
                              double lead, bool drone_free, int level, bool weapons) {
    const size_t lv = size_t(_level(level));
    const double back = count < 2 ? 0.5 : double(std::max(place, 1) - 1) / double(count - 1);
    const double n = need(place, count, gap);
    const double run = runaway(lead, int(lv));
    const bool leader = place <= 1;

    ItemWeights w;
    double shield = SHIELD - SHIELD_NEED * n;
    if (leader) shield *= 1.0 - SHIELD_RUNAWAY_CUT * run;
    w.set("shield", shield);
    w.set("flames", FLAMES);
    // Without weapons the car's special is left out too.
    if (!weapons) return w;
    w.set("rocket", leader ? ROCKET_LEADER : ROCKET + ROCKET_NEED * n);
    w.set("bomb", BOMB + BOMB_NEED * n);
    w.set("rocket3", std::max(n - ROCKET3_FROM, 0.0) * ROCKET3 * CATCH_UP_LEVEL[lv]);
    w.set("turbo5", std::max(n - TURBO5_FROM, 0.0) * TURBO5 * CATCH_UP_LEVEL[lv]);
    double drone = 0.0;
    if (drone_free && place >= DRONE_FROM_PLACE && lead >= DRONE_FROM_LEAD[lv])
        drone = DRONE * DRONE_LEVEL[lv] * (DRONE_MIN_SHARE + (1.0 - DRONE_MIN_SHARE) * run) *
                (DRONE_NEED_FLOOR + (1.0 - DRONE_NEED_FLOOR) * n);
    // Set even at 0, so the order of keys stays fixed.
    w.set("drohne", drone);
    Specials::add_to_weights(w, special, trait, back, n);
    return w;
}
