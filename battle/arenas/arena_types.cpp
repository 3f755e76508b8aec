#include "battle/arenas/arena_types.h"

#include "battle/arenas/battle_arena.h"
#include "battle/arenas/crater_arena.h"
#include "battle/arenas/harbor_arena.h"
#include "track/track_scene_loader.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>

namespace {

// One setting: reads the value into the arena, or answers what was wrong with it.
template <class A>
using Setter = std::function<std::string(A&, const Variant&)>;

template <class A>
Setter<A> real(double A::*field) {
    return [field](A& a, const Variant& v) -> std::string {
        if (!v.is_number() || !std::isfinite(v.as_real())) return "eine Zahl erwartet";
        a.*field = v.as_real();
        return "";
    };
}

template <class A>
Setter<A> whole(int A::*field) {
    return [field](A& a, const Variant& v) -> std::string {
        if (!v.is_int()) return "eine ganze Zahl erwartet";
        a.*field = int(v.as_int());
        return "";
    };
}

template <class A>
Setter<A> pair(Vec2 A::*field) {
    return [field](A& a, const Variant& v) -> std::string {
        const VariantArray& items = v.as_array();
        if (!v.is_array() || items.size() != 2 || !items[0].is_number() || !items[1].is_number())
            return "zwei Zahlen erwartet";
        a.*field = Vec2(items[0].as_real(), items[1].as_real());
        return "";
    };
}

template <class A>
void add(const char* type, std::map<std::string, Setter<A>> setters) {
    TrackSceneLoader::register_type(
        type, [] { return std::make_unique<A>(); },
        [setters = std::move(setters)](Node& node, const Dictionary& settings) -> std::string {
            A* arena = dynamic_cast<A*>(&node);
            if (!arena) return "kein Arena-Knoten";
            for (const auto& [key, value] : settings.items()) {
                auto it = setters.find(key);
                if (it == setters.end()) return key + ": unbekannte Einstellung";
                std::string error = it->second(*arena, value);
                if (!error.empty()) return key + ": " + error;
            }
            return "";
        });
}

template <class A>
std::map<std::string, Setter<A>> arena_settings() {
    return {{"radius", real<A>(&A::radius)},
            {"platform_height", real<A>(&A::platform_height)},
            {"platform_radius", real<A>(&A::platform_radius)}};
}

}  // namespace

void ArenaTypes::install() {
    add<BattleArena>("BattleArena", arena_settings<BattleArena>());

    auto crater = arena_settings<CraterArena>();
    crater["lava_width"] = real<CraterArena>(&CraterArena::lava_width);
    crater["bridge_distance"] = real<CraterArena>(&CraterArena::bridge_distance);
    crater["island_radius"] = real<CraterArena>(&CraterArena::island_radius);
    crater["island_height"] = real<CraterArena>(&CraterArena::island_height);
    crater["eruption_pause"] = pair<CraterArena>(&CraterArena::eruption_pause);
    crater["eruption_rocks"] = whole<CraterArena>(&CraterArena::eruption_rocks);
    crater["warning_time"] = real<CraterArena>(&CraterArena::warning_time);
    crater["impact_radius"] = real<CraterArena>(&CraterArena::impact_radius);
    add<CraterArena>("CraterArena", std::move(crater));

    auto harbor = arena_settings<HarborArena>();
    harbor["half_x"] = real<HarborArena>(&HarborArena::half_x);
    harbor["half_z"] = real<HarborArena>(&HarborArena::half_z);
    harbor["basin_half"] = pair<HarborArena>(&HarborArena::basin_half);
    harbor["basin_depth"] = real<HarborArena>(&HarborArena::basin_depth);
    harbor["pier_x"] = real<HarborArena>(&HarborArena::pier_x);
    harbor["pier_width"] = real<HarborArena>(&HarborArena::pier_width);
    add<HarborArena>("HarborArena", std::move(harbor));
}
