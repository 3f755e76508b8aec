/*
 * Works out how many tuning parts a vehicle may carry and what they do to its stats. The number is
 * the smallest of three limits: the vehicle's places, the player's progress and the difficulty.
 * tuned() applies a list of parts to a copy of a row, and the automatic choice calls it again
 * after each pick to see which stat lags behind. Progress comes from Unlocks and the players'
 * picks from Game.
 */
#include "core/game/tuning.h"

#include "core/game/game.h"
#include "core/game/unlocks.h"

#include <algorithm>
#include <cstdio>

// The extra columns must be ones that tuned() knows by name; it passes over others silently.
const std::vector<std::pair<std::string, TuningPart>> Tuning::PARTS = {
    {"motor", {"Motor", "speed", "Mehr Höchsttempo", "speed", {}}},
    {"getriebe",
     {"Getriebe", "accel", "Zieht schneller hoch – nach Kurven, Treffern und Rempeleien", "accel",
      {{"pull", 0.12}, {"launch", 0.1}}}},
    {"fahrwerk", {"Fahrwerk", "grip", "Mehr Grip und Lenkung, weniger Bremsen im Gelände", "grip", {{"offroad", 2.0}}}},
};

const std::array<std::string, 3> Tuning::ORDER = {"motor", "getriebe", "fahrwerk"};

// Counts must stay within 3, as place_hint() knows a world for three places only.
const std::vector<std::pair<std::string, int>> Tuning::SLOTS = {
    {"sports", 1},    {"sedan_sports", 1}, {"police", 1},    {"motorrad", 1},  {"buggy", 1},
    {"hatchback", 2}, {"taxi", 2},         {"suv", 2},       {"monstertruck", 2},
    {"kart", 3},      {"delivery", 3},     {"firetruck", 3}, {"tractor", 3},
};

const TuningPart* Tuning::part(const std::string& key) {
    for (const auto& [k, p] : PARTS)
        if (k == key) return &p;
    return nullptr;
}

int Tuning::slots_of(const std::string& vehicle_id) {
    for (const auto& [id, n] : SLOTS)
        if (id == vehicle_id) return n;
    return 0;
}

int Tuning::unlocked() { return Unlocks::tuning_places(); }

// First copy 2, further copies 1, each one higher with the Profi parts (3 and 2). The unlock is
// asked on every call, so the same parts can give other stats later.
int Tuning::boost(bool again) { return (again ? BOOST_AGAIN : BOOST) + (Unlocks::profi_parts() ? 1 : 0); }

int Tuning::limit_of(int difficulty) {
    static constexpr std::array<int, 3> LIMITS = {0, 1, 3};
    // Out-of-range difficulties take the nearest limit: -1 counts as 0, and 7 as 2.
    return LIMITS[size_t(std::clamp(difficulty, 0, 2))];
}

int Tuning::usable(const std::string& vehicle_id, int difficulty) {
    return std::min({slots_of(vehicle_id), unlocked(), limit_of(difficulty)});
}

VehicleRow Tuning::tuned(const VehicleRow& row, const std::vector<std::string>& parts) {
    VehicleRow out = row;
    std::vector<std::string> seen;
    for (const std::string& key : parts) {
        const TuningPart* p = part(key);
        if (!p) continue;
        // Looked up before the key is added, or the first copy would already count as a repeat.
        bool again = std::find(seen.begin(), seen.end(), key) != seen.end();
        seen.push_back(key);
        if (int* stat = out.stat(p->stat)) *stat = std::min(*stat + boost(again), 10);
        // Extras are added in full for every copy, unlike the stat: two "getriebe" give 0.24 pull
        // and 0.2 launch. Only offroad is capped at 10.
        for (const auto& [column, raise] : p->extra) {
            if (column == "offroad") out.offroad = std::min(out.offroad + int(raise), 10);
            else if (column == "pull") out.pull = out.pull_or() + raise;
            else if (column == "launch") out.launch = out.launch_or() + raise;
        }
    }
    return out;
}

std::string Tuning::next_part(const VehicleRow& row, const std::vector<std::string>& parts) {
    VehicleRow t = tuned(row, parts);
    if (t.speed < SPEED_FIRST_UNTIL) return "motor";
    // A tie goes to "getriebe".
    return t.grip < t.accel ? "fahrwerk" : "getriebe";
}

// Without Profi parts, speed 8, accel 6 and grip 5 with three places give motor (speed 10),
// fahrwerk (grip 7), then getriebe. A count of zero or less gives none.
std::vector<std::string> Tuning::default_parts(const VehicleRow& row, int count) {
    std::vector<std::string> parts;
    while (int(parts.size()) < count) parts.push_back(next_part(row, parts));
    return parts;
}

// Leaves out unlocked(), so the number of AI parts does not depend on the player's progress.
std::vector<std::string> Tuning::ai_parts(const std::string& vehicle_id, int difficulty) {
    return default_parts(Vehicles::find(vehicle_id), std::min(slots_of(vehicle_id), limit_of(difficulty)));
}

std::vector<std::string> Tuning::of_player(int index, const std::string& vehicle_id) {
    const Game& game = Game::instance();
    if (index < 0 || size_t(index) >= game.tunings.size()) return {};
    std::vector<std::string> parts = game.tunings[size_t(index)];
    // Surplus picks are cut from the copy only; the stored choice returns when the limit rises.
    // The max keeps a negative count from becoming a huge size_t.
    size_t n = size_t(std::max(0, usable(vehicle_id, game.difficulty)));
    if (parts.size() > n) parts.resize(n);
    return parts;
}

// `place` counts from 0. A place the vehicle lacks or can already use gives no hint, and the
// difficulty is named before progress.
std::string Tuning::place_hint(const std::string& vehicle_id, int place, int difficulty) {
    if (place < 0 || place >= slots_of(vehicle_id) || place < usable(vehicle_id, difficulty)) return "";
    char buf[160];
    if (place >= limit_of(difficulty)) {
        std::snprintf(buf, sizeof(buf), "Platz %d ab Stärke „%s“", place + 1, place == 0 ? "Mittel" : "Schwer");
    } else {
        // Mirrors the golds asked for in Unlocks::tuning_places(), counted from 1; change both
        // together.
        static constexpr std::array<int, 3> WORLD_OF_PLACE = {1, 2, 4};
        std::snprintf(buf, sizeof(buf), "Platz %d: Grand-Prix-Gold auf „Mittel“ in Welt %d", place + 1,
                      WORLD_OF_PLACE[size_t(std::min(place, 2))]);
    }
    return buf;
}
