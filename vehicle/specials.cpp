/*
 * Holds the table of vehicle specials and answers three questions from it: how many uses an item
 * gives, how heavily a car's own special counts in a draw, and whether an AI driver should fire it
 * now. Everything is looked up by string key, so the key lists must match the table's spelling.
 * The functions keep no state between calls; draw results go into the caller's ItemWeights.
 */
#include "vehicle/specials.h"

#include "vehicle/arcade_car.h"

#include <algorithm>

// A separate list because the std::map below sorts by key and would lose this order.
const std::vector<std::string> Specials::KEYS = {
    "probierboxen", "wheelie", "plattmacher", "heuballen", "oelspur", "sandfontaene", "qualm", "korken",
    "wasserwerfer", "blitzer", "hupkonzert", "emp", "kuhfaenger", "haken", "turbo", "sprungfeder",
};

// Rows fill Info by position, so reordering its fields would silently shift the numbers. "haken"
// reads: base 0.5, back 1.0, range 28 m, target ahead, one use.
const std::map<std::string, Specials::Info> Specials::INFO = {
    {"probierboxen", {0.9, 0.4, 18.0, -1, 3, "Probierboxen", "3 Boxen zum Ablegen: Wer reinfährt, schleudert"}},
    {"wheelie", {0.5, 1.0, 0.0, 0, 1, "Wheelie-Sprint", "2,5 s auf dem Hinterrad: schneller, Öl und Bremsen wirken nicht"}},
    {"plattmacher", {0.8, 0.4, 12.0, 0, 1, "Plattmacher", "5 Sekunden: Wen du berührst, den drückst du platt"}},
    {"heuballen", {0.9, 0.4, 18.0, -1, 2, "Heuballen", "2 Heuballen zum Abwerfen: Wer reinfährt, schleudert"}},
    {"oelspur", {0.9, 0.4, 18.0, -1, 1, "Ölspur", "Öl hinter dir: Wer darüber fährt, rutscht"}},
    {"sandfontaene", {0.9, 0.4, 20.0, -1, 1, "Sandfontäne", "Wirbelt Sand hinter dir auf: Gegner rutschen und sehen kurz schlechter"}},
    {"qualm", {0.9, 0.4, 18.0, -1, 1, "Reifenqualm", "Rauchwand hinter dir nimmt die Sicht"}},
    {"korken", {0.9, 0.4, 35.0, 1, 1, "Sektkorken", "3 Korken geradeaus: Treffer schleudern"}},
    {"wasserwerfer", {0.9, 0.4, 15.0, 1, 1, "Wasserwerfer", "Strahl nach vorn: schiebt, bremst, löscht Flammen"}},
    {"blitzer", {0.8, 0.5, 35.0, 1, 1, "Blitzer", "Blitzt alle vor dir: geblendet und langsamer"}},
    {"hupkonzert", {0.9, 0.2, 7.0, 0, 1, "Hupkonzert", "Schallwelle schiebt alle um dich herum weg"}},
    {"emp", {0.8, 0.4, 12.0, 0, 1, "EMP-Impuls", "Im Umkreis: Mantel weg und kurz langsamer"}},
    {"kuhfaenger", {0.8, 0.4, 20.0, 1, 1, "Kuhfänger", "Rammbügel: Wen du von vorn triffst, der schleudert"}},
    {"haken", {0.5, 1.0, 28.0, 1, 1, "Abschlepphaken", "Zieht dich schnell zum nächsten Auto vor dir"}},
    {"turbo", {0.5, 1.0, 0.0, 0, 1, "Boxenstopp-Turbo", "3 Sekunden deutlich schneller."}},
    {"sprungfeder", {0.5, 1.0, 0.0, 0, 1, "Sprungfeder", "Großer Sprung nach vorn, schubst beim Landen"}},
};

// These four rows carry a back weight of 1.0, against 0.2 to 0.5 for the rest, so they react most
// strongly to their factor.
const std::vector<std::string> Specials::CATCH_UP = {"turbo", "haken", "sprungfeder", "wheelie"};
const std::vector<std::string> Specials::NOT_IN_BATTLE = {"turbo"};

int Specials::uses_of(const std::string& kind) {
    auto it = INFO.find(kind);
    return it == INFO.end() ? 1 : it->second.uses;
}

void Specials::add_to_weights(ItemWeights& weights, const ArcadeCar& car, double back, double need) {
    add_to_weights(weights, car.special_id(), car.vehicle_trait, back, need);
}

void Specials::add_to_weights(ItemWeights& weights, const std::string& kind, const std::string& trait, double back,
                              double need) {
    auto it = INFO.find(kind);
    if (it == INFO.end()) return;
    // A negative need means there is none to go by, and catch-up specials then follow back like
    // the others.
    const bool catch_up = need >= 0.0 && std::ranges::find(CATCH_UP, kind) != CATCH_UP.end();
    // "haken" with need 0.8 weighs 0.5 + 0.8 x 1.0 = 1.3, and 2.21 with the trait.
    double w = it->second.base + (catch_up ? need : back) * it->second.back;
    if (trait == "ortskenntnis") w *= 1.7;
    weights.set(kind, w);
}

void Specials::add_to_battle_weights(ItemWeights& weights, const ArcadeCar& car) {
    const std::string kind = car.special_id();
    if (std::ranges::find(NOT_IN_BATTLE, kind) != NOT_IN_BATTLE.end()) return;
    // The -1.0 switches need off, so "haken" gets 0.5 + 0.5 x 1.0 = 1.0.
    add_to_weights(weights, kind, car.vehicle_trait, BATTLE_BACK, -1.0);
}

bool Specials::ai_wants(const std::string& kind, const ArcadeCar& car, const Vec3& heading,
                        const CarRefs& targets, double hold_time) {
    auto it = INFO.find(kind);
    if (it == INFO.end()) return false;
    const Info& info = it->second;
    // Rows with range 0 need no target, only a short wait, so this comes before the ball is asked
    // for.
    if (info.range <= 0.0) return hold_time > AI_SELF_DELAY;
    if (!car.ball) return false;
    const Vec3 here = car.ball->get_global_position();
    for (const NodeRef<ArcadeCar>& ref : targets) {
        const ArcadeCar* target = ref.get();
        if (!target || target == &car || !target->ball || !target->is_visible()) continue;
        const Vec3 offset = flat(target->ball->get_global_position() - here);
        const double d2 = length_squared(offset);
        // Comparing squares saves the root for targets out of range. Skipping those closer than
        // 0.1 m keeps the division below away from zero.
        if (d2 < 0.01 || d2 > info.range * info.range) continue;
        // The cosine of the angle to the target, provided heading has unit length. Above 0.9 means
        // within about 26 degrees of straight ahead, below -0.7 within about 46 degrees of
        // straight behind. A car 10 m ahead and 3 m aside gives 0.96 and counts; at 6 m aside it
        // gives 0.86 and does not.
        const double f = glm::dot(heading, offset / std::sqrt(d2));
        if (info.side == 0 || (info.side == 1 && f > 0.9) || (info.side == -1 && f < -0.7)) return true;
    }
    return false;
}
