/*
 * Keeps the registered world builders, models and dressers in one static table and hands them out
 * by step or name. Builders sit in a list per step because their order matters; the rest are
 * looked up by name in maps. Registration has to come before the track is built, as `run` uses
 * only what is there by then.
 */
#include "track/track_worlds.h"

#include <array>
#include <map>
#include <utility>

namespace {

struct Steps {
    // Indexed by the value of `Step`, so the 5 has to grow with that enum.
    std::array<std::vector<std::pair<std::string, TrackWorlds::Builder>>, 5> builders;
    std::map<std::string, TrackWorlds::Landmark> landmarks;
    std::map<std::string, TrackWorlds::Scenery> scenery;
    std::map<std::string, TrackWorlds::StandDresser> stands;
};

// Built on first use, so registration from any start-up code finds it ready.
Steps& steps() {
    static Steps s;
    return s;
}

template <class F>
const F* find(const std::map<std::string, F>& table, const std::string& key) {
    auto it = table.find(key);
    // An entry holding an empty function counts as not registered, since calling it would throw.
    return it == table.end() || !it->second ? nullptr : &it->second;
}

}  // namespace

void TrackWorlds::add(Step step, const std::string& name, Builder builder) {
    auto& list = steps().builders[size_t(step)];
    for (auto& entry : list)
        if (entry.first == name) {
            entry.second = std::move(builder);
            return;
        }
    list.emplace_back(name, std::move(builder));
}

void TrackWorlds::run(Step step, RaceTrack& track, std::vector<Vec3>& blocked) {
    // Walks the live list, so a builder must not add to its own step while running.
    for (const auto& [name, builder] : steps().builders[size_t(step)]) {
        if (!builder) continue;
        std::vector<Vec3> more = builder(track);
        blocked.insert(blocked.end(), more.begin(), more.end());
    }
}

void TrackWorlds::add_landmark(const std::string& name, Landmark make) { steps().landmarks[name] = std::move(make); }
void TrackWorlds::add_scenery(const std::string& kind, Scenery make) { steps().scenery[kind] = std::move(make); }
void TrackWorlds::add_stand_dresser(const std::string& weather, StandDresser dress) {
    steps().stands[weather] = std::move(dress);
}

const TrackWorlds::Landmark* TrackWorlds::landmark(const std::string& name) { return find(steps().landmarks, name); }
const TrackWorlds::Scenery* TrackWorlds::scenery(const std::string& kind) { return find(steps().scenery, kind); }
const TrackWorlds::StandDresser* TrackWorlds::stand_dresser(const std::string& weather) {
    return find(steps().stands, weather);
}
