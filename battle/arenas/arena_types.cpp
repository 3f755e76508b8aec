/*
 * Registers three arena types with TrackSceneLoader, each with a factory and a callback that
 * applies a dictionary of settings. The callback looks keys up in a table of setters; a setter
 * holds a member pointer and its bounds, and writes the field only once its checks have passed.
 * Errors travel back as text, with an empty string for success, and the first one ends the run
 * through the dictionary.
 */
#include "battle/arenas/arena_types.h"

#include "battle/arenas/battle_arena.h"
#include "battle/arenas/crater_arena.h"
#include "battle/arenas/harbor_arena.h"
#include "track/track_scene_loader.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

// One setting: reads the value into the arena, or answers what was wrong with it.
template <class A>
using Setter = std::function<std::string(A&, const Variant&)>;

// %g drops trailing zeros, so the bounds 0.5 and 100.0 read "außerhalb von 0.5..100".
std::string range_text(double lo, double hi) {
    char buf[96];
    std::snprintf(buf, sizeof(buf), "außerhalb von %g..%g", lo, hi);
    return buf;
}

template <class A>
Setter<A> real(double A::*field, double lo, double hi) {
    return [field, lo, hi](A& a, const Variant& v) -> std::string {
        // The finite test has to stay: NaN compares false with lo and hi alike and would slip
        // through the range check below, which lets both bounds themselves pass.
        if (!v.is_number() || !std::isfinite(v.as_real())) return "eine Zahl erwartet";
        if (v.as_real() < lo || v.as_real() > hi) return range_text(lo, hi);
        a.*field = v.as_real();
        return "";
    };
}

template <class A>
Setter<A> whole(int A::*field, int lo, int hi) {
    return [field, lo, hi](A& a, const Variant& v) -> std::string {
        if (!v.is_int()) return "eine ganze Zahl erwartet";
        if (v.as_int() < lo || v.as_int() > hi) return range_text(lo, hi);
        // Narrowed only after the range check, so a value too large for int is reported instead of
        // being cut down.
        a.*field = int(v.as_int());
        return "";
    };
}

// Two numbers within lo..hi; `ordered` asks for first <= second (a from-to pair).
template <class A>
Setter<A> pair(Vec2 A::*field, double lo, double hi, bool ordered) {
    return [field, lo, hi, ordered](A& a, const Variant& v) -> std::string {
        const VariantArray& items = v.as_array();
        if (!v.is_array() || items.size() != 2 || !items[0].is_number() || !items[1].is_number())
            return "zwei Zahlen erwartet";
        double x = items[0].as_real(), y = items[1].as_real();
        if (!std::isfinite(x) || !std::isfinite(y) || x < lo || x > hi || y < lo || y > hi) return range_text(lo, hi);
        // Equal values pass: with `ordered`, 4 and 4 is a valid pair, 9 and 4 is not.
        if (ordered && x > y) return "der erste Wert darf nicht größer als der zweite sein";
        a.*field = Vec2(x, y);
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
            // Settings are written one at a time, so when one fails, those handled before it are
            // already in the arena.
            for (const auto& [key, value] : settings.items()) {
                auto it = setters.find(key);
                if (it == setters.end()) return key + ": unbekannte Einstellung";
                std::string error = it->second(*arena, value);
                if (!error.empty()) return key + ": " + error;
            }
            return "";
        });
}

// Instantiated per arena class, so that these setters take that class and can share a table with
// the ones for its own fields.
template <class A>
std::map<std::string, Setter<A>> arena_settings() {
    return {{"radius", real<A>(&A::radius, 10.0, 500.0)},
            {"platform_height", real<A>(&A::platform_height, 0.0, 50.0)},
            {"platform_radius", real<A>(&A::platform_radius, 0.0, 200.0)}};
}

}  // namespace

void ArenaTypes::install() {
    add<BattleArena>("BattleArena", arena_settings<BattleArena>());

    // The shared entries come first and the type's own are added by key; reusing a shared name
    // would replace its setter and bounds.
    auto crater = arena_settings<CraterArena>();
    crater["lava_width"] = real<CraterArena>(&CraterArena::lava_width, 0.5, 100.0);
    crater["bridge_distance"] = real<CraterArena>(&CraterArena::bridge_distance, 0.0, 500.0);
    crater["island_radius"] = real<CraterArena>(&CraterArena::island_radius, 1.0, 200.0);
    crater["island_height"] = real<CraterArena>(&CraterArena::island_height, 0.0, 50.0);
    crater["eruption_pause"] = pair<CraterArena>(&CraterArena::eruption_pause, 0.5, 600.0, true);
    crater["eruption_rocks"] = whole<CraterArena>(&CraterArena::eruption_rocks, 0, 20);
    crater["warning_time"] = real<CraterArena>(&CraterArena::warning_time, 0.0, 30.0);
    crater["impact_radius"] = real<CraterArena>(&CraterArena::impact_radius, 0.1, 50.0);
    add<CraterArena>("CraterArena", std::move(crater));

    auto harbor = arena_settings<HarborArena>();
    harbor["half_x"] = real<HarborArena>(&HarborArena::half_x, 10.0, 500.0);
    harbor["half_z"] = real<HarborArena>(&HarborArena::half_z, 10.0, 500.0);
    // The two numbers are independent here, so 30 and 12 is accepted, unlike in the ordered
    // eruption_pause.
    harbor["basin_half"] = pair<HarborArena>(&HarborArena::basin_half, 1.0, 200.0, false);
    harbor["basin_depth"] = real<HarborArena>(&HarborArena::basin_depth, 0.0, 50.0);
    harbor["pier_x"] = real<HarborArena>(&HarborArena::pier_x, -500.0, 500.0);
    harbor["pier_width"] = real<HarborArena>(&HarborArena::pier_width, 0.5, 100.0);
    add<HarborArena>("HarborArena", std::move(harbor));
}
