/*
 * Decides which worlds, tuning places, liveries and vehicles are open. While `online` holds a
 * state, that state alone answers; otherwise the cups and wins in Highscores do, unless the locks
 * are off. Nothing is stored here, so a newly booked cup counts at the next query. snapshot() and
 * new_since() turn the difference between two moments into reward texts. export_state() packs the
 * local answers into a Dictionary, and clean_state() brings received data into that same form.
 */
#include "core/game/unlocks.h"

#include "core/game/ai_driver_levels.h"
#include "core/game/game.h"
#include "core/game/highscores.h"

#include <algorithm>
#include <cstdio>

// Indexed by world; snapshot() uses the first three as the rewards for gold on all difficulties.
const std::array<std::string, 4> Unlocks::VEHICLE_SOON = {"Traktor", "Monstertruck", "Motorrad", ""};

Dictionary Unlocks::online;

namespace {

bool flag(const Dictionary& state, const char* key) { return state.get(key, false).as_bool(); }

// A list entry of the state; empty when missing or of another kind.
const VariantArray& list_of(const Dictionary& state, const char* key) {
    // Static, because the caller gets a reference that must outlive this call.
    static const VariantArray NONE;
    const Variant* v = state.find(key);
    return v ? v->as_array() : NONE;
}

// Sets `online` aside for the length of a scope.
class OnlineAside {
public:
    // A moved-from Dictionary need not be empty, yet emptiness is what sends the queries to the
    // local records; hence the explicit clear.
    OnlineAside() : _saved(std::move(Unlocks::online)) { Unlocks::online.clear(); }
    ~OnlineAside() { Unlocks::online = std::move(_saved); }

private:
    Dictionary _saved;
};

// Forces the locks on for the length of a scope.
class LocksForced {
public:
    LocksForced() : _saved(Game::instance().test_locks) { Game::instance().test_locks = true; }
    // Puts back the earlier value instead of false, so a run that already had test_locks on keeps
    // it.
    ~LocksForced() { Game::instance().test_locks = _saved; }

private:
    bool _saved;
};

}  // namespace

// Worlds count from 0 in code and from 1 on screen: world_text(1) starts with "Welt 2". An index
// outside the table gets no name.
std::string Unlocks::world_text(int w) {
    std::string name = (w >= 0 && w < int(Game::WORLDS.size())) ? Game::WORLDS[size_t(w)] : "";
    return "Welt " + std::to_string(w + 1) + ": " + name;
}

// Only rank 1 counts; a silver or bronze cup opens nothing here.
bool Unlocks::_gold(int world, int difficulty) { return Highscores::instance().cup_of(world, difficulty) == 1; }

bool Unlocks::_locks_off() { return !Game::instance().locks_active(); }

bool Unlocks::world_open(int w) {
    if (!online.empty()) {
        const VariantArray& worlds = list_of(online, "welten");
        // A world beyond the end of the received list counts as closed.
        return w >= 0 && size_t(w) < worlds.size() && worlds[size_t(w)].as_bool();
    }
    // The first world needs nothing, which also ends the recursion below.
    if (w <= 0 || _locks_off()) return true;
    int before = w - 1;
    // Worlds open as a chain: finishing all of world 1 does not open world 2 while world 1 itself
    // is still closed.
    if (!world_open(before)) return false;
    // Two ways forward: gold on the lowest difficulty, or every track of the previous world done.
    return _gold(before, 0) ||
           Game::world_done_count(before) >= int(Game::tracks_of_world(before).size());
}

// Places come in a fixed order, from golds on difficulty 1 in worlds 0, 1 and 3. A later gold does
// not skip a gap: with worlds 0 and 3 but not 1, the result is 1. World 2 is left out because its
// gold gives profi_parts() instead.
int Unlocks::tuning_places() {
    if (!online.empty()) return int(std::clamp<int64_t>(online.get("tuning", 0).as_int(), 0, 3));
    if (_locks_off()) return 3;
    if (!_gold(0, 1)) return 0;
    if (!_gold(1, 1)) return 1;
    return _gold(3, 1) ? 3 : 2;
}

bool Unlocks::profi_parts() {
    if (!online.empty()) return flag(online, "profi");
    return _locks_off() || _gold(2, 1);
}

bool Unlocks::special_livery() {
    if (!online.empty()) return flag(online, "sonder");
    return _locks_off() || _gold(3, 0);
}

bool Unlocks::second_livery() {
    if (!online.empty()) return flag(online, "zweite");
    return _locks_off() || _gold(3, 1);
}

bool Unlocks::gold_livery() {
    if (!online.empty()) return flag(online, "gold");
    // Each difficulty is asked separately, since a gold on the highest does not include the lower
    // ones.
    return _locks_off() || (_gold(3, 0) && _gold(3, 1) && _gold(3, 2));
}

bool Unlocks::vehicle_open(const VehicleRow& row) {
    if (!online.empty()) {
        // The received list must name every usable vehicle, even those without a lock, which is
        // why export_state() and clean_state() include them.
        for (const Variant& id : list_of(online, "fahrzeuge"))
            if (id.is_string() && id.as_string() == row.id) return true;
        return false;
    }
    if (!lockable(row) || _locks_off()) return true;
    if (row.unlock) {
        int w = *row.unlock;
        return _gold(w, 0) && _gold(w, 1) && _gold(w, 2);
    }
    // unlock_race must be set here: the row is lockable and has no `unlock`.
    return Highscores::instance().has_win(row.unlock_race->track, row.unlock_race->difficulty);
}

bool Unlocks::lockable(const VehicleRow& row) { return row.unlock.has_value() || row.unlock_race.has_value(); }

// Meant for lockable rows; one without any lock would get the text for world 1.
std::string Unlocks::vehicle_hint(const VehicleRow& row) {
    char buf[200];
    if (row.unlock_race) {
        // The id stands in for the name if the table has no such track.
        std::string track_name = row.unlock_race->track;
        for (const TrackRow& t : Game::TRACKS)
            if (t.id == row.unlock_race->track) {
                track_name = t.name;
                break;
            }
        std::snprintf(buf, sizeof(buf), "Gewinne „%s“ auf „%s“", track_name.c_str(),
                      AiDriverLevels::difficulty_name(row.unlock_race->difficulty).c_str());
        return buf;
    }
    int w = row.unlock.value_or(0);
    std::string name = (w >= 0 && w < int(Game::WORLDS.size())) ? Game::WORLDS[size_t(w)] : "";
    std::snprintf(buf, sizeof(buf), "Grand-Prix-Gold auf allen 3 Stärken in Welt %d: %s", w + 1, name.c_str());
    return buf;
}

// The locks are forced because with them off world_open() and vehicle_open() say yes to
// everything, and the lists before and after a race would not differ.
std::vector<std::string> Unlocks::snapshot() {
    LocksForced forced;
    std::vector<std::string> out;
    // One row per world, holding the rewards for gold on difficulty 0, on difficulty 1 and on all
    // three.
    static const std::array<std::array<std::string, 3>, 4> REWARDS = {{
        {world_text(1), "Tuning-Platz 1", VEHICLE_SOON[0]},
        {world_text(2), "Tuning-Platz 2", VEHICLE_SOON[1]},
        {world_text(3), "Profi-Tuning", VEHICLE_SOON[2]},
        {"Sonder-Design", "Tuning-Platz 3 + zweite Lackierung", "Gold-Lackierung"},
    }};
    for (int w = 0; w < 4; ++w) {
        const auto& rewards = REWARDS[size_t(w)];
        bool easy = _gold(w, 0), medium = _gold(w, 1), hard = _gold(w, 2);
        if (easy) out.push_back(rewards[0]);
        if (medium) out.push_back(rewards[1]);
        if (easy && medium && hard) out.push_back(rewards[2]);
        // A world can also open through finished tracks, without a gold. After a gold its text is
        // in the list twice, which new_since() evens out.
        if (w > 0 && world_open(w)) out.push_back(world_text(w));
    }
    // Vehicles won by cups are already covered by the third reward of a row, so only those won in
    // a race are added.
    for (const VehicleRow& row : Vehicles::LIST)
        if (row.unlock_race && vehicle_open(row)) out.push_back(row.name);
    return out;
}

// `before` has to be a snapshot() taken before the results are booked. Comparison is by text, so
// rewording a reward between the two calls would make it look new.
std::vector<std::string> Unlocks::new_since(const std::vector<std::string>& before) {
    std::vector<std::string> out;
    for (const std::string& text : snapshot()) {
        if (std::find(before.begin(), before.end(), text) != before.end()) continue;
        if (std::find(out.begin(), out.end(), text) != out.end()) continue;
        out.push_back(text);
    }
    return out;
}

Dictionary Unlocks::export_state() {
    // Without this, a filled `online` would answer the queries below and the export would repeat
    // that state instead of the local one. It is put back on leaving the function.
    OnlineAside aside;
    Dictionary state;
    VariantArray worlds;
    for (int w = 0; w < 4; ++w) worlds.push_back(world_open(w));
    state.set("welten", worlds);
    state.set("tuning", tuning_places());
    state.set("profi", profi_parts());
    state.set("sonder", special_livery());
    state.set("zweite", second_livery());
    state.set("gold", gold_livery());
    VariantArray vehicles;
    for (const VehicleRow& row : Vehicles::LIST)
        if (vehicle_open(row)) vehicles.push_back(row.id);
    state.set("fahrzeuge", vehicles);
    return state;
}

// Starts from the least a player can have and takes over only entries of the expected kind. The
// result has every key whatever came in, so it is not empty and, placed in `online`, switches the
// queries to it.
Dictionary Unlocks::clean_state(const Variant& data) {
    VariantArray worlds = {true, false, false, false};
    int64_t tuning = 0;
    bool flags[4] = {false, false, false, false};
    static const char* FLAG_KEYS[4] = {"profi", "sonder", "zweite", "gold"};
    const VariantArray* received_vehicles = nullptr;

    if (data.is_dictionary()) {
        const Dictionary& d = data.as_dictionary();
        if (const Variant* w = d.find("welten"); w && w->is_array()) {
            const VariantArray& list = w->as_array();
            // World 0 stays open even if the data says otherwise; missing worlds stay closed and
            // those past the fourth are ignored.
            for (size_t i = 0; i < std::min<size_t>(list.size(), 4); ++i) worlds[i] = i == 0 || list[i].as_bool();
        }
        if (const Variant* t = d.find("tuning"); t && t->is_number())
            tuning = std::clamp<int64_t>(t->as_int(), 0, 3);
        for (int i = 0; i < 4; ++i) {
            const Variant* f = d.find(FLAG_KEYS[i]);
            // Only booleans and numbers count; a text such as "true" leaves the flag off.
            flags[i] = f && (f->is_bool() || f->is_number()) && f->as_bool();
        }
        if (const Variant* v = d.find("fahrzeuge"); v && v->is_array()) received_vehicles = &v->as_array();
    }

    VariantArray vehicles;
    // Goes through the game's own list instead of the received one, so unknown ids and repeats
    // drop out and the order is fixed. Vehicles without a lock are added even if the data leaves
    // them out.
    for (const VehicleRow& row : Vehicles::LIST) {
        bool open = !lockable(row);
        if (!open && received_vehicles)
            for (const Variant& id : *received_vehicles)
                if (id.is_string() && id.as_string() == row.id) open = true;
        if (open) vehicles.push_back(row.id);
    }

    Dictionary state;
    state.set("welten", worlds);
    state.set("tuning", tuning);
    for (int i = 0; i < 4; ++i) state.set(FLAG_KEYS[i], flags[i]);
    state.set("fahrzeuge", vehicles);
    return state;
}
