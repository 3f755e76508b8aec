/*
 * Turns a "settings" object into the fields of a track's or a decor node's settings struct. Two
 * tables map each setting name to a setter, a closure that holds a pointer to the member and any
 * limits. `apply_settings` walks the object's keys, looks up the setter and hands it the value
 * with its field name; the setter reads it through the strict readers of track_scene_values. A
 * setting that is not in the object keeps the value the struct came with, so defaults belong to
 * the caller's struct. The first bad entry throws a LoadError, and settings read before it have
 * already been written by then.
 */
#include "track/decor.h"
#include "track/race_track.h"
#include "track/track_scene_reader.h"

#include <cmath>
#include <functional>
#include <map>

namespace track_scene {

namespace {

// --- Settings tables: a name and how to read it into the settings struct

template <class S>
using Setter = std::function<void(S&, const json&, const std::string&)>;

template <class S>
Setter<S> num(double S::*m) {
    return [m](S& s, const json& j, const std::string& f) { s.*m = number(j, f); };
}
template <class S>
Setter<S> num_in(double S::*m, double lo, double hi) {
    // Both limits are allowed values. The pointer and the limits are captured by copy because the
    // setter lives on in a static table long after this call has returned.
    return [m, lo, hi](S& s, const json& j, const std::string& f) { s.*m = number_in(j, f, lo, hi); };
}
template <class S>
Setter<S> whole_in(int64_t S::*m, int64_t lo, int64_t hi) {
    return [m, lo, hi](S& s, const json& j, const std::string& f) {
        // `integer` also takes a float without a fraction, so for "max_herds" (0 to 64) both 8 and
        // 8.0 give 8, while 8.5 and 65 stop the load.
        int64_t v = integer(j, f);
        if (v < lo || v > hi) fail(f, "Zahl muss zwischen " + std::to_string(lo) + " und " + std::to_string(hi) + " liegen");
        s.*m = v;
    };
}
template <class S>
Setter<S> whole(int64_t S::*m) {
    // Takes the full int64 range; used for the random seed, where no value is out of bounds.
    return [m](S& s, const json& j, const std::string& f) { s.*m = integer(j, f); };
}
template <class S>
Setter<S> yes_no(bool S::*m) {
    return [m](S& s, const json& j, const std::string& f) { s.*m = flag(j, f); };
}
template <class S>
Setter<S> words(std::string S::*m) {
    // Checks only that the value is text. Style and model names are stored as written, with no
    // list of known words to compare them to here.
    return [m](S& s, const json& j, const std::string& f) { s.*m = text(j, f); };
}
template <class S>
Setter<S> colour(Color S::*m) {
    return [m](S& s, const json& j, const std::string& f) { s.*m = color(j, f); };
}
// Lists whose every entry builds something get a count that fits that cost.
void at_most(const json& j, const std::string& f, size_t n) {
    // The kind has to be checked before the size: `size()` of a JSON object counts its members and
    // that of a plain number is 1, so either could slip under the limit.
    array(j, f);
    if (j.size() > n) fail(f, "zu viele Einträge (höchstens " + std::to_string(n) + ")");
}
template <class S>
Setter<S> span_list(std::vector<Vec2> S::*m, size_t max_count) {
    return [m, max_count](S& s, const json& j, const std::string& f) {
        // Counting first refuses an overlong list before any entry is converted. The limits in the
        // tables are all below the MAX_LIST that `spans` applies by itself, so this is the one
        // that decides.
        at_most(j, f, max_count);
        s.*m = spans(j, f);
    };
}
template <class S>
Setter<S> one_span(Vec2 S::*m) {
    // Exactly two numbers are needed. The length of the track is not known here, so distances are
    // held only to the general bounds of `number`.
    return [m](S& s, const json& j, const std::string& f) { s.*m = vec2(j, f); };
}
template <class S>
Setter<S> distance_list(std::vector<double> S::*m, size_t max_count) {
    return [m, max_count](S& s, const json& j, const std::string& f) {
        at_most(j, f, max_count);
        s.*m = numbers(j, f);
    };
}

const std::map<std::string, Setter<RaceTrackSettings>>& track_settings() {
    using S = RaceTrackSettings;
    // Built once, on the first call, and only read afterwards. The names are the exact keys of the
    // file, and a name without an entry is refused, so a new field of the struct can be set from a
    // file only once it has a line here. The count given to a list setting limits its entries, not
    // the length of a span.
    static const std::map<std::string, Setter<S>> table = {
        {"grip_factor", num_in(&S::grip_factor, 0.05, 5.0)},
        {"offroad_max_speed", num_in(&S::offroad_max_speed, 0.0, 200.0)},
        {"curb_color_a", colour(&S::curb_color_a)},
        {"curb_color_b", colour(&S::curb_color_b)},
        {"hill_color", colour(&S::hill_color)},
        {"hill_height", num_in(&S::hill_height, 0.0, 500.0)},
        {"dust_color", colour(&S::dust_color)},
        {"weather", words(&S::weather)},
        {"night", yes_no(&S::night)},
        {"horizon", words(&S::horizon)},
        {"hill_radius", num_in(&S::hill_radius, 10.0, 5000.0)},
        {"horizon_cut_z", num_in(&S::horizon_cut_z, -MAX_COORD, MAX_COORD)},
        {"markings", yes_no(&S::markings)},
        {"edge_style", words(&S::edge_style)},
        {"barriers", yes_no(&S::barriers)},
        {"barrier_spans", span_list(&S::barrier_spans, 256)},
        {"road_tufts", yes_no(&S::road_tufts)},
        {"off_track_limit", num_in(&S::off_track_limit, 1.0, 1000.0)},
        {"barrier_height", num_in(&S::barrier_height, 0.0, 50.0)},
        {"lava", distance_list(&S::lava, 32)},
        {"lava_length", num_in(&S::lava_length, 0.5, 50.0)},
        {"mud", span_list(&S::mud, 64)},
        {"wet_leaf_span", one_span(&S::wet_leaf_span)},
        {"street_sections", span_list(&S::street_sections, 64)},
        {"street_style", words(&S::street_style)},
        {"city_walls", yes_no(&S::city_walls)},
        {"cow_crossings", distance_list(&S::cow_crossings, 16)},
        {"crossing_model", words(&S::crossing_model)},
        {"tunnels", span_list(&S::tunnels, 16)},
        {"tunnel_style", words(&S::tunnel_style)},
        {"tunnel_color", colour(&S::tunnel_color)},
        {"tunnel_graffiti", num_in(&S::tunnel_graffiti, 0.0, 1.0)},
        {"bridges", span_list(&S::bridges, 16)},
        {"lagoon", yes_no(&S::lagoon)},
        {"lagoon_islets",
         [](S& s, const json& j, const std::string& f) {
             at_most(j, f, 64);
             s.lagoon_islets = triples(j, f);
             // The third number of an islet is its size, which must be above 0 and may reach 500.
             // [10, -20, 0] as the first entry fails with the field name ending in "[0]"; the
             // position has only the bounds of `number`.
             for (size_t i = 0; i < s.lagoon_islets.size(); ++i)
                 if (s.lagoon_islets[i].z <= 0.0 || s.lagoon_islets[i].z > 500.0) fail(at(f, i), "Größe außerhalb von 0..500");
         }},
        {"caves", span_list(&S::caves, 8)},
        {"cave_lake_side", num_in(&S::cave_lake_side, -1.0, 1.0)},
        {"castle_rect",
         [](S& s, const json& j, const std::string& f) {
             at_most(j, f, 4);
             s.castle_rect = numbers(j, f);
             // The first two numbers are a position, -2000 to 2000, and those from index 2 on are
             // sizes, above 0 and up to 2000. [-50, 120, 80, 0] passes three checks and then fails
             // at "[3]" with the size message. An empty list skips the loop and is accepted.
             for (size_t i = 0; i < s.castle_rect.size(); ++i)
                 if (std::abs(s.castle_rect[i]) > 2000.0 || (i >= 2 && s.castle_rect[i] <= 0.0))
                     fail(at(f, i), i >= 2 ? "Größe außerhalb von 0..2000" : "Lage außerhalb von -2000..2000");
         }},
        {"moonbase", yes_no(&S::moonbase)},
        {"tubes", span_list(&S::tubes, 8)},
        {"gravity_factor", num_in(&S::gravity_factor, 0.05, 5.0)},
        {"patch_texture", words(&S::patch_texture)},
        {"patch_tint", colour(&S::patch_tint)},
        {"river_width", num_in(&S::river_width, -1000.0, 500.0)},
        {"river_length", num_in(&S::river_length, 0.0, 2000.0)},
        {"jumps", distance_list(&S::jumps, 32)},
        {"jump_height", num_in(&S::jump_height, 0.1, 10.0)},
        {"jump_length", num_in(&S::jump_length, 1.0, 60.0)},
    };
    return table;
}

const std::map<std::string, Setter<DecorSettings>>& decor_settings() {
    using S = DecorSettings;
    // Works like the track's table. The landmarks need a setter of their own because their entries
    // mix text, a position and numbers.
    static const std::map<std::string, Setter<S>> table = {
        {"landmarks",
         [](S& s, const json& j, const std::string& f) {
             at_most(j, f, 64);
             // Filled on the side and moved into the settings at the end, so a bad entry leaves
             // the landmarks already there untouched.
             VariantArray out;
             for (size_t i = 0; i < j.size(); ++i) {
                 std::string fi = at(f, i);
                 const json& e = array(j[i], fi);
                 // The count must be right before e[0] to e[3] are read, since indexing a const
                 // JSON array past its end is undefined.
                 if (e.size() != 4) fail(fi, "vier Werte erwartet: Modell, [x, y, z], Drehung, Größe");
                 // Each landmark becomes a nested array in the fixed order model, position,
                 // rotation, size, which whoever reads `landmarks` has to follow. ["@werkkran",
                 // [10, 0, -5], 90, 2] is accepted; with a size of 0 the first entry would fail at
                 // "[0][3]".
                 out.push_back(VariantArray{text(e[0], at(fi, 0)), coord(e[1], at(fi, 1)), number(e[2], at(fi, 2)),
                                            number_in(e[3], at(fi, 3), 0.01, 1000.0)});
             }
             s.landmarks = std::move(out);
         }},
        {"random_seed", whole(&S::random_seed)},
        {"finish_gantry", yes_no(&S::finish_gantry)},
        {"scenery",
         [](S& s, const json& j, const std::string& f) {
             at_most(j, f, 64);
             s.scenery = texts(j, f);
         }},
        {"scenery_spacing", num_in(&S::scenery_spacing, 2.0, 1000.0)},
        {"scenery_min_distance", num_in(&S::scenery_min_distance, 0.0, 2000.0)},
        {"scenery_max_distance", num_in(&S::scenery_max_distance, 0.0, 2000.0)},
        {"scenery_size", num_in(&S::scenery_size, 0.01, 200.0)},
        {"scenery_tint", colour(&S::scenery_tint)},
        {"scenery_tint_strength", num_in(&S::scenery_tint_strength, 0.0, 1.0)},
        {"rock_color", colour(&S::rock_color)},
        {"scenery_float", num_in(&S::scenery_float, -100.0, 100.0)},
        {"world_half_size", num_in(&S::world_half_size, 10.0, 5000.0)},
        {"solid_scenery", yes_no(&S::solid_scenery)},
        {"landmark_clearance", num_in(&S::landmark_clearance, 0.0, 500.0)},
        {"max_herds", whole_in(&S::max_herds, 0, 64)},
        {"snow_cover", num_in(&S::snow_cover, 0.0, 1.0)},
        {"moss", num_in(&S::moss, 0.0, 1.0)},
        {"wetness", num_in(&S::wetness, 0.0, 1.0)},
        {"lights", yes_no(&S::lights)},
        {"light_spacing", num_in(&S::light_spacing, 5.0, 1000.0)},
        {"light_distance", num_in(&S::light_distance, 0.0, 500.0)},
        {"light_size", num_in(&S::light_size, 0.01, 100.0)},
    };
    return table;
}

template <class S>
void apply_settings(S& s, const json& j, const std::string& f, const std::map<std::string, Setter<S>>& table) {
    // Needed before the loop: a null would look like an empty object and pass, and asking a list's
    // iterator for its key throws the JSON library's own exception instead of a LoadError.
    object(j, f);
    // nlohmann::json keeps object keys sorted, so settings are applied in alphabetical order, not
    // in that of the file. A setter must therefore not depend on another setting having been read.
    for (auto it = j.begin(); it != j.end(); ++it) {
        auto found = table.find(it.key());
        // `fail` does not return, so `found` is valid below. A misspelt "nigth" ends the load with
        // its own name in the error instead of being ignored.
        if (found == table.end()) fail(key(f, it.key()), "unbekannte Einstellung");
        found->second(s, it.value(), key(f, it.key()));
    }
}

}  // namespace

void read_track_settings(RaceTrackSettings& s, const json& j, const std::string& f) {
    apply_settings<RaceTrackSettings>(s, j, f, track_settings());
}

void read_decor_settings(DecorSettings& s, const json& j, const std::string& f) {
    apply_settings<DecorSettings>(s, j, f, decor_settings());
}

}  // namespace track_scene
