#include "track/track_scene_loader.h"

#include "engine/core/log.h"
#include "engine/io/assets.h"
#include "engine/io/files.h"
#include "engine/physics/area_3d.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/rigid_body_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/box_mesh.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/environment.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/shader_material.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "engine/render/world_environment.h"
#include "engine/scene/path_3d.h"
#include "engine/scene/scene_registry.h"
#include "track/decor.h"
#include "track/race_track.h"
#include "track/test_course.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

using json = nlohmann::json;

namespace {

// Bounds that no real scene comes near; past them a file is refused rather than read.
constexpr size_t MAX_FILE_BYTES = 16u << 20;
constexpr int MAX_DEPTH = 32;
constexpr int MAX_NODES = 50000;
constexpr size_t MAX_CURVE_POINTS = 10000;
constexpr double MAX_COORD = 100000.0;
constexpr double MAX_CURVE_SPAN = 50000.0;  // metres of control polygon round the loop
constexpr double MIN_BAKE = 0.05, MAX_BAKE = 5.0;
constexpr double MAX_SIZE = 100000.0;
constexpr size_t MAX_LIST = 4096;  // entries of one list setting

struct LoadError {
    std::string field;
    std::string problem;
};

[[noreturn]] void fail(const std::string& field, const std::string& problem) { throw LoadError{field, problem}; }

std::string kind_of(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "ein Wahrheitswert";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float: return "eine Zahl";
        case json::value_t::string: return "ein Text";
        case json::value_t::array: return "eine Liste";
        case json::value_t::object: return "ein Objekt";
        default: return "ein unbekannter Wert";
    }
}

[[noreturn]] void wrong(const std::string& field, const json& j, const char* wanted) {
    fail(field, std::string(wanted) + " erwartet, gefunden: " + kind_of(j));
}

// --- Plain values

double number(const json& j, const std::string& f) {
    if (!j.is_number()) wrong(f, j, "eine Zahl");
    double v = j.get<double>();
    if (!std::isfinite(v) || std::abs(v) > 1e9) fail(f, "Zahl außerhalb des erlaubten Bereichs");
    return v;
}

double number_in(const json& j, const std::string& f, double lo, double hi) {
    double v = number(j, f);
    if (v < lo || v > hi) fail(f, "Zahl muss zwischen " + std::to_string(lo) + " und " + std::to_string(hi) + " liegen");
    return v;
}

int64_t integer(const json& j, const std::string& f) {
    if (!j.is_number_integer() && !j.is_number_unsigned()) {
        if (j.is_number_float()) {
            double v = j.get<double>();
            if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 9e15) return int64_t(v);
        }
        fail(f, "eine ganze Zahl erwartet, gefunden: " + (j.is_number() ? j.dump() : kind_of(j)));
    }
    if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(INT64_MAX)) fail(f, "Zahl zu groß");
    return j.get<int64_t>();
}

bool flag(const json& j, const std::string& f) {
    if (!j.is_boolean()) wrong(f, j, "true oder false");
    return j.get<bool>();
}

std::string text(const json& j, const std::string& f) {
    if (!j.is_string()) wrong(f, j, "ein Text");
    return j.get<std::string>();
}

const json& array(const json& j, const std::string& f) {
    if (!j.is_array()) wrong(f, j, "eine Liste");
    return j;
}

const json& object(const json& j, const std::string& f) {
    if (!j.is_object()) wrong(f, j, "ein Objekt");
    return j;
}

std::string at(const std::string& f, size_t i) { return f + "[" + std::to_string(i) + "]"; }
std::string key(const std::string& f, const std::string& k) { return f.empty() ? k : f + "." + k; }

std::vector<double> numbers(const json& j, const std::string& f, size_t want = 0) {
    array(j, f);
    if (j.size() > MAX_LIST) fail(f, "zu viele Einträge");
    if (want && j.size() != want) fail(f, std::to_string(want) + " Zahlen erwartet, gefunden: " + std::to_string(j.size()));
    std::vector<double> out;
    out.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) out.push_back(number(j[i], at(f, i)));
    return out;
}

Vec2 vec2(const json& j, const std::string& f) {
    auto v = numbers(j, f, 2);
    return Vec2(v[0], v[1]);
}

Vec3 vec3(const json& j, const std::string& f) {
    auto v = numbers(j, f, 3);
    return Vec3(v[0], v[1], v[2]);
}

Vec3 coord(const json& j, const std::string& f) {
    Vec3 v = vec3(j, f);
    if (std::abs(v.x) > MAX_COORD || std::abs(v.y) > MAX_COORD || std::abs(v.z) > MAX_COORD)
        fail(f, "Koordinate außerhalb von ±100000 m");
    return v;
}

Color color(const json& j, const std::string& f) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        Color a = Color::html(s, Color(0, 0, 0, 0)), b = Color::html(s, Color(1, 1, 1, 1));
        if (a != b) fail(f, "keine Farbe: '" + s + "'");
        return a;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) wrong(f, j, "eine Farbe ([r, g, b], [r, g, b, a] oder \"#rrggbb\")");
    auto v = numbers(j, f);
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] < 0.0 || v[i] > 16.0) fail(at(f, i), "Farbanteil außerhalb von 0..16");
    return Color(float(v[0]), float(v[1]), float(v[2]), v.size() == 4 ? float(v[3]) : 1.0f);
}

std::vector<Vec2> spans(const json& j, const std::string& f) {
    array(j, f);
    if (j.size() > MAX_LIST) fail(f, "zu viele Einträge");
    std::vector<Vec2> out;
    for (size_t i = 0; i < j.size(); ++i) out.push_back(vec2(j[i], at(f, i)));
    return out;
}

std::vector<Vec3> triples(const json& j, const std::string& f) {
    array(j, f);
    if (j.size() > MAX_LIST) fail(f, "zu viele Einträge");
    std::vector<Vec3> out;
    for (size_t i = 0; i < j.size(); ++i) out.push_back(vec3(j[i], at(f, i)));
    return out;
}

std::vector<std::string> texts(const json& j, const std::string& f) {
    array(j, f);
    if (j.size() > MAX_LIST) fail(f, "zu viele Einträge");
    std::vector<std::string> out;
    for (size_t i = 0; i < j.size(); ++i) out.push_back(text(j[i], at(f, i)));
    return out;
}

Variant variant(const json& j, const std::string& f, int depth) {
    if (depth > 16) fail(f, "zu tief verschachtelt");
    switch (j.type()) {
        case json::value_t::null: return Variant();
        case json::value_t::boolean: return Variant(j.get<bool>());
        case json::value_t::number_integer: return Variant(j.get<int64_t>());
        case json::value_t::number_unsigned: return Variant(int64_t(integer(j, f)));
        case json::value_t::number_float: return Variant(number(j, f));
        case json::value_t::string: return Variant(j.get<std::string>());
        case json::value_t::array: {
            VariantArray a;
            for (size_t i = 0; i < j.size(); ++i) a.push_back(variant(j[i], at(f, i), depth + 1));
            return Variant(std::move(a));
        }
        case json::value_t::object: {
            Dictionary d;
            for (auto it = j.begin(); it != j.end(); ++it) d.set(it.key(), variant(it.value(), key(f, it.key()), depth + 1));
            return Variant(std::move(d));
        }
        default: fail(f, "unbekannter Wert");
    }
}

void only_keys(const json& j, const std::string& f, const std::set<std::string>& allowed) {
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!allowed.count(it.key())) fail(key(f, it.key()), "unbekannter Schlüssel");
}

const json& required(const json& j, const std::string& f, const char* k) {
    auto it = j.find(k);
    if (it == j.end()) fail(key(f, k), "fehlt");
    return *it;
}

// --- Settings tables: a name and how to read it into the settings struct

template <class S>
using Setter = std::function<void(S&, const json&, const std::string&)>;

template <class S>
Setter<S> num(double S::*m) {
    return [m](S& s, const json& j, const std::string& f) { s.*m = number(j, f); };
}
template <class S>
Setter<S> num_in(double S::*m, double lo, double hi) {
    return [m, lo, hi](S& s, const json& j, const std::string& f) { s.*m = number_in(j, f, lo, hi); };
}
template <class S>
Setter<S> whole_in(int64_t S::*m, int64_t lo, int64_t hi) {
    return [m, lo, hi](S& s, const json& j, const std::string& f) {
        int64_t v = integer(j, f);
        if (v < lo || v > hi) fail(f, "Zahl muss zwischen " + std::to_string(lo) + " und " + std::to_string(hi) + " liegen");
        s.*m = v;
    };
}
template <class S>
Setter<S> whole(int64_t S::*m) {
    return [m](S& s, const json& j, const std::string& f) { s.*m = integer(j, f); };
}
template <class S>
Setter<S> yes_no(bool S::*m) {
    return [m](S& s, const json& j, const std::string& f) { s.*m = flag(j, f); };
}
template <class S>
Setter<S> words(std::string S::*m) {
    return [m](S& s, const json& j, const std::string& f) { s.*m = text(j, f); };
}
template <class S>
Setter<S> colour(Color S::*m) {
    return [m](S& s, const json& j, const std::string& f) { s.*m = color(j, f); };
}
// Lists whose every entry builds something get a count that fits that cost.
void at_most(const json& j, const std::string& f, size_t n) {
    array(j, f);
    if (j.size() > n) fail(f, "zu viele Einträge (höchstens " + std::to_string(n) + ")");
}
template <class S>
Setter<S> span_list(std::vector<Vec2> S::*m, size_t max_count) {
    return [m, max_count](S& s, const json& j, const std::string& f) {
        at_most(j, f, max_count);
        s.*m = spans(j, f);
    };
}
template <class S>
Setter<S> one_span(Vec2 S::*m) {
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
             for (size_t i = 0; i < s.lagoon_islets.size(); ++i)
                 if (s.lagoon_islets[i].z <= 0.0 || s.lagoon_islets[i].z > 500.0) fail(at(f, i), "Größe außerhalb von 0..500");
         }},
        {"caves", span_list(&S::caves, 8)},
        {"cave_lake_side", num_in(&S::cave_lake_side, -1.0, 1.0)},
        {"castle_rect",
         [](S& s, const json& j, const std::string& f) {
             at_most(j, f, 4);
             s.castle_rect = numbers(j, f);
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
    static const std::map<std::string, Setter<S>> table = {
        {"landmarks",
         [](S& s, const json& j, const std::string& f) {
             at_most(j, f, 64);
             VariantArray out;
             for (size_t i = 0; i < j.size(); ++i) {
                 std::string fi = at(f, i);
                 const json& e = array(j[i], fi);
                 if (e.size() != 4) fail(fi, "vier Werte erwartet: Modell, [x, y, z], Drehung, Größe");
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
    object(j, f);
    for (auto it = j.begin(); it != j.end(); ++it) {
        auto found = table.find(it.key());
        if (found == table.end()) fail(key(f, it.key()), "unbekannte Einstellung");
        found->second(s, it.value(), key(f, it.key()));
    }
}

struct ExtraType {
    TrackSceneLoader::Factory factory;
    TrackSceneLoader::SettingsApplier apply;
};

std::map<std::string, ExtraType>& extra_types() {
    static std::map<std::string, ExtraType> types;
    return types;
}

// --- The reader of one file

class SceneReader {
public:
    explicit SceneReader(std::string base_name) : _base(std::move(base_name)) {}

    std::unique_ptr<Node> read(const json& doc) {
        object(doc, "(Datei)");
        only_keys(doc, "", {"version", "materials", "root"});
        int64_t version = integer(required(doc, "", "version"), "version");
        if (version != TrackSceneLoader::VERSION) fail("version", "nur Version 1 wird gelesen");
        if (auto it = doc.find("materials"); it != doc.end()) {
            object(*it, "materials");
            for (auto m = it->begin(); m != it->end(); ++m)
                _materials[m.key()] = material(m.value(), key("materials", m.key()), false);
        }
        std::unique_ptr<Node> root = node(required(doc, "", "root"), "root", 0, nullptr);
        if (auto* track = cast<RaceTrack>(root.get())) check_track(*track, doc["root"]);
        return root;
    }

private:
    std::shared_ptr<Material> material(const json& j, const std::string& f, bool by_name) {
        if (by_name && j.is_string()) {
            auto it = _materials.find(j.get<std::string>());
            if (it == _materials.end()) fail(f, "kein Material dieses Namens: '" + j.get<std::string>() + "'");
            return it->second;
        }
        object(j, f);
        std::shared_ptr<Material> out;
        if (j.contains("shader")) {
            only_keys(j, f, {"shader", "params", "metas"});
            std::string program = text(j["shader"], key(f, "shader"));
            if (program.rfind("materials/", 0) != 0 || program.size() <= 10 || program.find("..") != std::string::npos)
                fail(key(f, "shader"), "ein Programm unter \"materials/\" erwartet");
            auto sm = ShaderMaterial::create(program);
            if (auto it = j.find("params"); it != j.end()) {
                std::string fp = key(f, "params");
                object(*it, fp);
                for (auto p = it->begin(); p != it->end(); ++p) sm->set_shader_parameter(p.key(), param(p.value(), key(fp, p.key())));
            }
            out = sm;
        } else {
            only_keys(j, f, {"color", "roughness", "metallic", "vertex_color", "double_sided", "unshaded", "emission",
                             "emission_energy", "metas"});
            auto m = std::make_shared<StandardMaterial>();
            if (auto it = j.find("color"); it != j.end()) m->albedo_color = color(*it, key(f, "color"));
            if (auto it = j.find("roughness"); it != j.end()) m->roughness = number_in(*it, key(f, "roughness"), 0, 1);
            if (auto it = j.find("metallic"); it != j.end()) m->metallic = number_in(*it, key(f, "metallic"), 0, 1);
            if (auto it = j.find("vertex_color"); it != j.end()) m->vertex_color_use_as_albedo = flag(*it, key(f, "vertex_color"));
            if (auto it = j.find("double_sided"); it != j.end())
                m->cull_mode = flag(*it, key(f, "double_sided")) ? StandardMaterial::CullMode::DISABLED : StandardMaterial::CullMode::BACK;
            if (auto it = j.find("unshaded"); it != j.end())
                m->shading_mode = flag(*it, key(f, "unshaded")) ? StandardMaterial::ShadingMode::UNSHADED : StandardMaterial::ShadingMode::PER_PIXEL;
            if (auto it = j.find("emission"); it != j.end()) {
                m->emission_enabled = true;
                m->emission = color(*it, key(f, "emission"));
            }
            if (auto it = j.find("emission_energy"); it != j.end()) m->emission_energy = number_in(*it, key(f, "emission_energy"), 0, 100);
            out = m;
        }
        if (auto it = j.find("metas"); it != j.end()) {
            std::string fm = key(f, "metas");
            object(*it, fm);
            for (auto m = it->begin(); m != it->end(); ++m) out->set_meta(m.key(), variant(m.value(), key(fm, m.key()), 0));
        }
        return out;
    }

    ShaderParam param(const json& j, const std::string& f) {
        if (j.is_boolean()) return ShaderParam(j.get<bool>());
        if (j.is_number_integer() || j.is_number_unsigned()) return ShaderParam(double(integer(j, f)));
        if (j.is_number()) return ShaderParam(number(j, f));
        if (j.is_string()) return ShaderParam(color(j, f));
        if (j.is_array() && j.size() >= 2 && j.size() <= 4) {
            auto v = numbers(j, f);
            if (v.size() == 2) return ShaderParam(Vec2(v[0], v[1]));
            if (v.size() == 3) return ShaderParam(Vec3(v[0], v[1], v[2]));
            return ShaderParam(Vec4(v[0], v[1], v[2], v[3]));
        }
        wrong(f, j, "eine Zahl, true/false, 2 bis 4 Zahlen oder \"#rrggbb\"");
    }

    // One built-in node type: how it is built from its entry and the keys it adds to the common ones.
    struct Where {
        const json& j;
        const std::string& here;
        const std::string& name;
        const std::string& type;
        Node* parent;
    };
    struct NodeType {
        std::unique_ptr<Node> (*build)(SceneReader&, const Where&);
        std::vector<std::string> keys;
        bool is_3d = true;  // takes position, rotation, scale and visibility
    };

    static const std::map<std::string, NodeType>& node_types() {
        static const std::vector<std::string> BODY = {"friction", "bounce", "collision_layer", "collision_mask"};
        static const std::vector<std::string> LIGHT = {"color", "energy", "shadow"};
        auto with = [](std::vector<std::string> a, const char* b) {
            a.push_back(b);
            return a;
        };
        auto body = [](SceneReader& r, const Where& w) { return r.body(w.j, w.here, w.name, w.type); };
        auto light = [](SceneReader& r, const Where& w) { return r.light(w.j, w.here, w.name, w.type == "OmniLight3D"); };
        static const std::map<std::string, NodeType> types = {
            {"Node", {[](SceneReader&, const Where& w) { return std::make_unique<Node>(w.name); }, {}, false}},
            {"Node3D", {[](SceneReader&, const Where& w) -> std::unique_ptr<Node> { return std::make_unique<Node3D>(w.name); }}},
            {"RaceTrack", {[](SceneReader& r, const Where& w) { return r.race_track<RaceTrack>(w); }, {"settings"}}},
            {"TestCourse", {[](SceneReader& r, const Where& w) { return r.race_track<TestCourse>(w); }, {"settings"}}},
            {"Decor", {[](SceneReader& r, const Where& w) { return r.decor(w); }, {"settings"}}},
            {"Path3D", {[](SceneReader& r, const Where& w) -> std::unique_ptr<Node> {
                            auto p = std::make_unique<Path3D>(w.name);
                            p->set_curve(r.curve(required(w.j, w.here, "curve"), key(w.here, "curve")));
                            return p;
                        },
                        {"curve"}}},
            // Placed by its curve, no transform of its own.
            {"Road", {[](SceneReader& r, const Where& w) { return r.road(w.j, w.here, w.name, w.parent); },
                      {"curve", "width", "width_profile", "segment_length", "skirt", "skirt_profile", "uv_length", "material"},
                      false}},
            {"MeshInstance3D", {[](SceneReader& r, const Where& w) { return r.mesh_instance(w.j, w.here, w.name); },
                                {"mesh", "material", "cast_shadow"}}},
            {"StaticBody3D", {body, BODY}},
            {"RigidBody3D", {body, with(BODY, "mass")}},
            {"Area3D", {body, BODY}},
            {"CollisionShape3D", {[](SceneReader& r, const Where& w) -> std::unique_ptr<Node> {
                                      auto s = std::make_unique<CollisionShape3D>(w.name);
                                      s->set_shape(r.shape(required(w.j, w.here, "shape"), key(w.here, "shape")));
                                      return s;
                                  },
                                  {"shape"}}},
            {"DirectionalLight3D", {light, LIGHT}},
            {"OmniLight3D", {light, with(LIGHT, "range")}},
            {"WorldEnvironment", {[](SceneReader& r, const Where& w) -> std::unique_ptr<Node> {
                                      auto e = std::make_unique<WorldEnvironment>(w.name);
                                      e->set_environment(r.environment(required(w.j, w.here, "environment"), key(w.here, "environment")));
                                      return e;
                                  },
                                  {"environment"},
                                  false}},
        };
        return types;
    }

    template <class Track>
    std::unique_ptr<Node> race_track(const Where& w) {
        auto t = std::make_unique<Track>(w.name);
        RaceTrack& track = *t;
        track.scene_name = _base;
        if (auto it = w.j.find("settings"); it != w.j.end())
            apply_settings<RaceTrackSettings>(track, *it, key(w.here, "settings"), track_settings());
        return t;
    }

    std::unique_ptr<Node> decor(const Where& w) {
        auto d = std::make_unique<Decor>(w.name);
        if (auto it = w.j.find("settings"); it != w.j.end())
            apply_settings<DecorSettings>(*d, *it, key(w.here, "settings"), decor_settings());
        return d;
    }

    std::unique_ptr<Node> node(const json& j, const std::string& f, int depth, Node* parent) {
        if (depth > MAX_DEPTH) fail(f, "zu tief verschachtelt");
        if (++_count > MAX_NODES) fail(f, "zu viele Knoten");
        object(j, f);
        std::string type = text(required(j, f, "type"), key(f, "type"));
        std::string name = text(required(j, f, "name"), key(f, "name"));
        if (name.empty()) fail(key(f, "name"), "leerer Name");
        if (name.find_first_of("/:@%.\"*?") != std::string::npos || name.size() > 200)
            fail(key(f, "name"), "Name mit unerlaubten Zeichen: '" + name + "'");
        std::string here = f + "(" + name + ")";

        std::set<std::string> allowed = {"type", "name", "groups", "metas", "children"};
        const std::set<std::string> spatial = {"position", "rotation_degrees", "scale", "visible"};
        std::unique_ptr<Node> n;
        bool is_3d = true;
        if (auto t = node_types().find(type); t != node_types().end()) {
            n = t->second.build(*this, Where{j, here, name, type, parent});
            allowed.insert(t->second.keys.begin(), t->second.keys.end());
            is_3d = t->second.is_3d;
        } else if (auto it = extra_types().find(type); it != extra_types().end()) {
            n = it->second.factory ? it->second.factory() : nullptr;
            if (!n) fail(key(here, "type"), "Typ '" + type + "' ließ sich nicht bauen");
            n->set_name(name);
            if (it->second.apply) {
                Dictionary settings;
                if (auto s = j.find("settings"); s != j.end()) {
                    object(*s, key(here, "settings"));
                    settings = variant(*s, key(here, "settings"), 0).as_dictionary();
                }
                std::string problem = it->second.apply(*n, settings);
                if (!problem.empty()) fail(key(here, "settings"), problem);
                allowed.insert("settings");
            }
            is_3d = n->as_node_3d() != nullptr;
        } else {
            fail(key(f, "type"), "unbekannter Knotentyp '" + type + "'");
        }
        if (is_3d) allowed.insert(spatial.begin(), spatial.end());
        only_keys(j, here, allowed);

        if (Node3D* n3 = is_3d ? n->as_node_3d() : nullptr) {
            Vec3 pos(0.0), rot(0.0), scl(1.0);
            if (auto it = j.find("position"); it != j.end()) pos = coord(*it, key(here, "position"));
            if (auto it = j.find("rotation_degrees"); it != j.end()) rot = vec3(*it, key(here, "rotation_degrees"));
            if (auto it = j.find("scale"); it != j.end()) {
                scl = vec3(*it, key(here, "scale"));
                for (int k = 0; k < 3; ++k)
                    if (std::abs(scl[k]) < 1e-6 || std::abs(scl[k]) > 1e4) fail(key(here, "scale"), "Maßstab außerhalb von 1e-6..1e4");
            }
            n3->set_transform(Transform3D(basis_from_euler(Vec3(deg_to_rad(rot.x), deg_to_rad(rot.y), deg_to_rad(rot.z))) *
                                              basis_from_scale(scl),
                                          pos));
            if (auto it = j.find("visible"); it != j.end()) n3->set_visible(flag(*it, key(here, "visible")));
        }
        if (auto it = j.find("groups"); it != j.end())
            for (const std::string& g : texts(*it, key(here, "groups"))) n->add_to_group(g);
        if (auto it = j.find("metas"); it != j.end()) {
            std::string fm = key(here, "metas");
            object(*it, fm);
            for (auto m = it->begin(); m != it->end(); ++m) n->set_meta(m.key(), variant(m.value(), key(fm, m.key()), 0));
        }
        if (auto it = j.find("children"); it != j.end()) {
            std::string fc = key(here, "children");
            array(*it, fc);
            for (size_t i = 0; i < it->size(); ++i) {
                std::unique_ptr<Node> child = node((*it)[i], at(fc, i), depth + 1, n.get());
                std::string wanted = child->get_name();
                Node* added = n->add_child(std::move(child));
                if (!added || added->get_name() != wanted) fail(at(fc, i), "doppelter Name '" + wanted + "'");
            }
        }
        return n;
    }

    std::shared_ptr<Curve3D> curve(const json& j, const std::string& f) {
        object(j, f);
        only_keys(j, f, {"bake_interval", "points"});
        auto c = Curve3D::create();
        if (auto it = j.find("bake_interval"); it != j.end()) c->set_bake_interval(number_in(*it, key(f, "bake_interval"), MIN_BAKE, MAX_BAKE));
        std::string fp = key(f, "points");
        const json& pts = array(required(j, f, "points"), fp);
        if (pts.size() < 3) fail(fp, "ein geschlossener Kurvenzug braucht mindestens 3 Punkte");
        if (pts.size() > MAX_CURVE_POINTS) fail(fp, "zu viele Punkte");
        double span = 0.0;
        Vec3 prev(0.0);
        for (size_t i = 0; i < pts.size(); ++i) {
            std::string fi = at(fp, i);
            object(pts[i], fi);
            only_keys(pts[i], fi, {"position", "in", "out"});
            Vec3 p = coord(required(pts[i], fi, "position"), key(fi, "position"));
            Vec3 in(0.0), out(0.0);
            if (auto it = pts[i].find("in"); it != pts[i].end()) in = coord(*it, key(fi, "in"));
            if (auto it = pts[i].find("out"); it != pts[i].end()) out = coord(*it, key(fi, "out"));
            span += glm::length(in) + glm::length(out) + (i ? glm::length(p - prev) : 0.0);
            prev = p;
            c->add_point(p, in, out);
        }
        span += glm::length(c->get_point(0).position - prev);
        if (span > MAX_CURVE_SPAN) fail(fp, "Kurvenzug länger als 50 km");
        if (!(c->get_baked_length() > 1.0)) fail(fp, "Kurvenzug ohne Länge");
        return c;
    }

    std::unique_ptr<Node> road(const json& j, const std::string& f, const std::string& name, Node* parent) {
        std::string curve_name = text(required(j, f, "curve"), key(f, "curve"));
        Path3D* path = parent ? cast<Path3D>(parent->find_child(curve_name, false)) : nullptr;
        if (!path || path->get_name() != curve_name || !path->get_curve())
            fail(key(f, "curve"), "kein früherer Path3D-Geschwisterknoten '" + curve_name + "'");
        double width = 12.0, seg = 1.0, skirt = 0.4, uv_length = 12.0;
        if (auto it = j.find("width"); it != j.end()) width = number_in(*it, key(f, "width"), 0.5, 200);
        if (auto it = j.find("segment_length"); it != j.end()) seg = number_in(*it, key(f, "segment_length"), 0.25, 5);
        if (auto it = j.find("skirt"); it != j.end()) skirt = number_in(*it, key(f, "skirt"), 0, 50);
        if (auto it = j.find("uv_length"); it != j.end()) uv_length = number_in(*it, key(f, "uv_length"), 0.1, 1000);
        const Curve3D& c = *path->get_curve();
        const double L = c.get_baked_length();
        // (curve offset, value) pairs with ascending offsets on the curve, each value in lo..hi.
        auto profile_of = [&](const char* field, double lo, double hi, const char* range) {
            std::vector<Vec2> out;
            auto it = j.find(field);
            if (it == j.end()) return out;
            std::string fp = key(f, field);
            out = spans(*it, fp);
            for (size_t i = 0; i < out.size(); ++i) {
                if (out[i].x < 0 || out[i].x > L) fail(at(fp, i), "Versatz außerhalb der Kurvenlänge");
                if (out[i].y < lo || out[i].y > hi) fail(at(fp, i), range);
                if (i && out[i].x < out[i - 1].x) fail(at(fp, i), "Versätze müssen aufsteigen");
            }
            return out;
        };
        const std::vector<Vec2> profile = profile_of("width_profile", 0.5, 200, "Breite außerhalb von 0.5..200");
        // Depth of the side walls and the underside below the road edge, per curve offset: down to
        // the ground on an embankment, a deck's thickness on a bridge over another road.
        const std::vector<Vec2> skirt_profile = profile_of("skirt_profile", 0, 50, "Tiefe außerhalb von 0..50");
        const bool skirted = skirt > 0.0 || !skirt_profile.empty();
        auto width_at = [&](double d) { return RaceTrack::profile_at(profile, width, d, L); };
        auto skirt_at = [&](double d) { return RaceTrack::profile_at(skirt_profile, skirt, d, L); };
        if (auto* track = dynamic_cast<RaceTrack*>(parent)) {
            track->road_width = width;
            track->road_width_profile = profile;
        }

        // Frames as the track's queries make them: forward 2 m ahead, X horizontal, no banking.
        const Transform3D pt = path->get_transform();
        auto frame = [&](double d, Vec3& origin, Vec3& x, Vec3& up) {
            origin = pt.xform(c.sample_baked(d));
            Vec3 ahead = pt.xform(c.sample_baked(d + 2.0));
            Vec3 back = normalized(origin - ahead);
            if (glm::length(back) < 0.5) back = Vec3(0, 0, 1);
            x = glm::cross(Vec3(0, 1, 0), back);
            x = glm::length(x) > 1e-9 ? normalized(x) : Vec3(1, 0, 0);
            up = glm::cross(back, x);
        };
        int steps = std::max(3, int(std::ceil(L / seg)));
        SurfaceBuilder top, sides;
        top.begin();
        sides.begin();
        sides.set_smooth_group(SurfaceBuilder::FLAT);
        std::vector<Vec3> faces;
        faces.reserve(size_t(steps) * 6);
        Vec3 o0, x0, u0;
        frame(0.0, o0, x0, u0);
        double w0 = width_at(0.0), s0 = skirt_at(0.0);
        for (int i = 1; i <= steps; ++i) {
            double d1 = L * i / steps;
            Vec3 o1, x1, u1;
            frame(i == steps ? 0.0 : d1, o1, x1, u1);
            double w1 = width_at(i == steps ? 0.0 : d1), s1 = skirt_at(i == steps ? 0.0 : d1);
            Vec3 l0 = o0 - x0 * (w0 * 0.5), r0 = o0 + x0 * (w0 * 0.5);
            Vec3 l1 = o1 - x1 * (w1 * 0.5), r1 = o1 + x1 * (w1 * 0.5);
            double v0 = L * (i - 1) / steps / uv_length, v1 = d1 / uv_length;
            // Counter-clockwise from above: l0, r0, r1, l1; emitted clockwise for the renderer.
            auto vert = [&](const Vec3& p, const Vec3& n, double u, double v) {
                top.set_normal(n);
                top.set_uv(Vec2(u, v));
                top.add_vertex(p);
            };
            vert(l0, u0, 0, v0);
            vert(r1, u1, 1, v1);
            vert(r0, u0, 1, v0);
            vert(l0, u0, 0, v0);
            vert(l1, u1, 0, v1);
            vert(r1, u1, 1, v1);
            faces.insert(faces.end(), {l0, r0, r1, l0, r1, l1});
            if (skirted) {
                const Vec3 down0(0, -s0, 0), down1(0, -s1, 0);
                // Right side faces outwards along +X, left side along -X, the underside down
                // (counter-clockwise from outside), so a raised road is solid from every side.
                auto quad = [&](const Vec3& a, const Vec3& b, const Vec3& cc, const Vec3& d) {
                    sides.add_vertex(a);
                    sides.add_vertex(cc);
                    sides.add_vertex(b);
                    sides.add_vertex(a);
                    sides.add_vertex(d);
                    sides.add_vertex(cc);
                };
                quad(r0 + down0, r1 + down1, r1, r0);
                quad(l1 + down1, l0 + down0, l0, l1);
                quad(l0 + down0, l1 + down1, r1 + down1, r0 + down0);
            }
            o0 = o1;
            x0 = x1;
            u0 = u1;
            w0 = w1;
            s0 = s1;
        }
        auto body = std::make_unique<StaticBody3D>(name);
        auto* mesh_node = body->create_child<MeshInstance3D>("RoadMesh");
        auto mesh = top.commit();
        if (skirted) {
            sides.generate_normals();
            sides.commit(mesh);
        }
        mesh_node->set_mesh(mesh);
        if (auto it = j.find("material"); it != j.end()) mesh_node->set_material_override(material(*it, key(f, "material"), true));
        auto* shape = body->create_child<CollisionShape3D>("RoadShape");
        shape->set_shape(Shape3D::concave(std::move(faces)));
        return body;
    }

    std::unique_ptr<Node> mesh_instance(const json& j, const std::string& f, const std::string& name) {
        auto mi = std::make_unique<MeshInstance3D>(name);
        if (auto it = j.find("mesh"); it != j.end()) {
            std::string fm = key(f, "mesh");
            object(*it, fm);
            const json& m = *it;
            if (m.contains("box")) {
                only_keys(m, fm, {"box"});
                mi->set_mesh(BoxMesh::create(size3(m["box"], key(fm, "box"))));
            } else if (m.contains("plane")) {
                only_keys(m, fm, {"plane", "subdivide"});
                Vec2 s = vec2(m["plane"], key(fm, "plane"));
                if (s.x <= 0 || s.y <= 0 || s.x > MAX_SIZE || s.y > MAX_SIZE) fail(key(fm, "plane"), "Größe außerhalb von 0..100000");
                auto plane = std::make_shared<PlaneMesh>(s);
                if (auto sub = m.find("subdivide"); sub != m.end()) {
                    Vec2 d = vec2(*sub, key(fm, "subdivide"));
                    if (d.x < 0 || d.y < 0 || d.x > 256 || d.y > 256) fail(key(fm, "subdivide"), "Unterteilung außerhalb von 0..256");
                    plane->set_subdivisions(int(d.x), int(d.y));
                }
                mi->set_mesh(plane);
            } else if (m.contains("cylinder")) {
                only_keys(m, fm, {"cylinder"});
                auto [r, h] = radius_height(m["cylinder"], key(fm, "cylinder"));
                mi->set_mesh(std::make_shared<CylinderMesh>(r, r, h));
            } else if (m.contains("sphere")) {
                only_keys(m, fm, {"sphere"});
                std::string fs = key(fm, "sphere");
                object(m["sphere"], fs);
                only_keys(m["sphere"], fs, {"radius"});
                mi->set_mesh(SphereMesh::create(number_in(required(m["sphere"], fs, "radius"), key(fs, "radius"), 1e-3, MAX_SIZE)));
            } else {
                fail(fm, "\"box\", \"plane\", \"cylinder\" oder \"sphere\" erwartet");
            }
        }
        if (auto it = j.find("material"); it != j.end()) mi->set_material_override(material(*it, key(f, "material"), true));
        if (auto it = j.find("cast_shadow"); it != j.end()) mi->set_cast_shadow(flag(*it, key(f, "cast_shadow")));
        return mi;
    }

    Vec3 size3(const json& j, const std::string& f) {
        Vec3 s = vec3(j, f);
        for (int k = 0; k < 3; ++k)
            if (s[k] <= 0 || s[k] > MAX_SIZE) fail(at(f, size_t(k)), "Größe außerhalb von 0..100000");
        return s;
    }

    std::pair<double, double> radius_height(const json& j, const std::string& f) {
        object(j, f);
        only_keys(j, f, {"radius", "height"});
        double r = number_in(required(j, f, "radius"), key(f, "radius"), 1e-3, MAX_SIZE);
        double h = number_in(required(j, f, "height"), key(f, "height"), 1e-3, MAX_SIZE);
        return {r, h};
    }

    std::shared_ptr<Shape3D> shape(const json& j, const std::string& f) {
        object(j, f);
        if (j.size() != 1) fail(f, "genau eine Form erwartet: \"box\", \"sphere\", \"capsule\" oder \"cylinder\"");
        if (j.contains("box")) return Shape3D::box(size3(j["box"], key(f, "box")));
        if (j.contains("sphere")) return Shape3D::sphere(number_in(j["sphere"], key(f, "sphere"), 1e-3, MAX_SIZE));
        if (j.contains("capsule")) {
            auto [r, h] = radius_height(j["capsule"], key(f, "capsule"));
            if (h < 2 * r) fail(key(f, "capsule"), "Höhe kleiner als der Durchmesser");
            return Shape3D::capsule(r, h);
        }
        if (j.contains("cylinder")) {
            auto [r, h] = radius_height(j["cylinder"], key(f, "cylinder"));
            return Shape3D::cylinder(r, h);
        }
        fail(f, "\"box\", \"sphere\", \"capsule\" oder \"cylinder\" erwartet");
    }

    std::unique_ptr<Node> body(const json& j, const std::string& f, const std::string& name, const std::string& type) {
        std::unique_ptr<CollisionObject3D> b;
        if (type == "StaticBody3D") b = std::make_unique<StaticBody3D>(name);
        else if (type == "RigidBody3D") b = std::make_unique<RigidBody3D>(name);
        else b = std::make_unique<Area3D>(name);
        if (auto* pb = dynamic_cast<PhysicsBody3D*>(b.get())) {
            if (auto it = j.find("friction"); it != j.end()) pb->set_friction(number_in(*it, key(f, "friction"), 0, 10));
            if (auto it = j.find("bounce"); it != j.end()) pb->set_bounce(number_in(*it, key(f, "bounce"), 0, 1));
        } else if (j.contains("friction") || j.contains("bounce")) {
            fail(f, "ein Area3D hat weder Reibung noch Rückprall");
        }
        if (auto* rb = dynamic_cast<RigidBody3D*>(b.get()))
            if (auto it = j.find("mass"); it != j.end()) rb->set_mass(number_in(*it, key(f, "mass"), 1e-3, 1e6));
        if (auto it = j.find("collision_layer"); it != j.end())
            b->set_collision_layer(uint32_t(std::clamp<int64_t>(integer(*it, key(f, "collision_layer")), 0, 0xFFFFFFFF)));
        if (auto it = j.find("collision_mask"); it != j.end())
            b->set_collision_mask(uint32_t(std::clamp<int64_t>(integer(*it, key(f, "collision_mask")), 0, 0xFFFFFFFF)));
        return b;
    }

    std::unique_ptr<Node> light(const json& j, const std::string& f, const std::string& name, bool omni) {
        std::unique_ptr<Light3D> l;
        if (omni) {
            auto o = std::make_unique<OmniLight3D>(name);
            if (auto it = j.find("range"); it != j.end()) o->omni_range = number_in(*it, key(f, "range"), 0, 10000);
            l = std::move(o);
        } else {
            l = std::make_unique<DirectionalLight3D>(name);
        }
        if (auto it = j.find("color"); it != j.end()) l->light_color = color(*it, key(f, "color"));
        if (auto it = j.find("energy"); it != j.end()) l->light_energy = number_in(*it, key(f, "energy"), 0, 100);
        if (auto it = j.find("shadow"); it != j.end()) l->shadow_enabled = flag(*it, key(f, "shadow"));
        return l;
    }

    std::shared_ptr<Environment> environment(const json& j, const std::string& f) {
        object(j, f);
        only_keys(j, f, {"sky_top_color", "sky_horizon_color", "ground_horizon_color", "ground_bottom_color",
                         "ambient_energy", "fog_color", "fog_density", "tonemap"});
        auto env = Environment::create();
        env->background_mode = Environment::Background::SKY;
        env->ambient_light_source = Environment::AmbientSource::SKY;
        if (auto it = j.find("sky_top_color"); it != j.end()) env->sky.sky_top_color = color(*it, key(f, "sky_top_color"));
        if (auto it = j.find("sky_horizon_color"); it != j.end()) env->sky.sky_horizon_color = color(*it, key(f, "sky_horizon_color"));
        if (auto it = j.find("ground_horizon_color"); it != j.end())
            env->sky.ground_horizon_color = color(*it, key(f, "ground_horizon_color"));
        if (auto it = j.find("ground_bottom_color"); it != j.end())
            env->sky.ground_bottom_color = color(*it, key(f, "ground_bottom_color"));
        if (auto it = j.find("ambient_energy"); it != j.end()) env->ambient_light_energy = number_in(*it, key(f, "ambient_energy"), 0, 16);
        if (auto it = j.find("fog_color"); it != j.end()) {
            env->fog_enabled = true;
            env->fog_light_color = color(*it, key(f, "fog_color"));
        }
        if (auto it = j.find("fog_density"); it != j.end()) {
            env->fog_enabled = true;
            env->fog_density = number_in(*it, key(f, "fog_density"), 0, 1);
        }
        if (auto it = j.find("tonemap"); it != j.end()) {
            std::string t = text(*it, key(f, "tonemap"));
            if (t == "linear") env->tonemap_mode = Environment::Tonemap::LINEAR;
            else if (t == "reinhard") env->tonemap_mode = Environment::Tonemap::REINHARD;
            else if (t == "filmic") env->tonemap_mode = Environment::Tonemap::FILMIC;
            else if (t == "aces") env->tonemap_mode = Environment::Tonemap::ACES;
            else fail(key(f, "tonemap"), "\"linear\", \"reinhard\", \"filmic\" oder \"aces\" erwartet");
        }
        return env;
    }

    void check_track(RaceTrack& track, const json& root_json) {
        const std::string f = "root.children";
        Node* p = track.get_node_or_null("TrackPath");
        if (!p) fail(f, "der Knoten \"TrackPath\" fehlt");
        if (!cast<Path3D>(p)) fail(f + "(TrackPath)", "muss ein Path3D sein");
        Node* fl = track.get_node_or_null("FinishLine");
        if (!fl) fail(f, "der Knoten \"FinishLine\" fehlt");
        if (!fl->as_node_3d()) fail(f + "(FinishLine)", "muss ein 3D-Knoten sein");
        if (!track.get_node_or_null("Road")) fail(f, "der Knoten \"Road\" fehlt");
        std::string name = root_json.is_object() && root_json.contains("name") && root_json["name"].is_string()
                               ? root_json["name"].get<std::string>()
                               : std::string();
        auto curve = cast<Path3D>(p)->get_curve();
        check_distances(track, curve ? curve->get_baked_length() : 0.0, "root(" + name + ").settings");
    }

    // Distances count from the finish line and wrap round the lap, so one lap either side is plenty;
    // what the builders lay along a span costs in proportion to its length, so each kind gets a budget.
    static void check_distances(const RaceTrack& t, double length, const std::string& f) {
        if (!(length > 1.0)) fail("root.children(TrackPath)", "die Strecke hat keine Länge");
        char lap[64];
        std::snprintf(lap, sizeof(lap), " (Streckenlänge %.0f m)", length);
        auto distance = [&](double d, const std::string& fd) {
            if (d < -length || d > 2.0 * length) fail(fd, "Abstand außerhalb von einer Runde vor bis nach der Strecke" + std::string(lap));
        };
        auto distances = [&](const std::vector<double>& list, const char* name) {
            for (size_t i = 0; i < list.size(); ++i) distance(list[i], at(key(f, name), i));
        };
        auto spans = [&](const std::vector<Vec2>& list, const char* name, double budget) {
            double total = 0.0;
            for (size_t i = 0; i < list.size(); ++i) {
                std::string fi = at(key(f, name), i);
                distance(list[i].x, at(fi, 0));
                distance(list[i].y, at(fi, 1));
                double len = list[i].y - list[i].x;
                if (len > length) fail(fi, "Abschnitt länger als die Strecke" + std::string(lap));
                total += std::max(len, 0.0);
            }
            if (total > budget) {
                char why[96];
                std::snprintf(why, sizeof(why), "zusammen %.0f m, erlaubt sind %.0f m", total, budget);
                fail(key(f, name), why);
            }
        };
        distances(t.lava, "lava");
        distances(t.cow_crossings, "cow_crossings");
        distances(t.jumps, "jumps");
        spans(t.barrier_spans, "barrier_spans", 4.0 * length);
        spans(t.mud, "mud", 3000.0);
        spans(t.street_sections, "street_sections", 8000.0);
        spans(t.tunnels, "tunnels", 3000.0);
        spans(t.bridges, "bridges", 2000.0);
        spans(t.caves, "caves", 1500.0);
        spans(t.tubes, "tubes", 2000.0);
        spans({t.wet_leaf_span}, "wet_leaf_span", 3000.0);
    }

    std::string _base;
    std::map<std::string, std::shared_ptr<Material>> _materials;
    int _count = 0;
};

std::string base_name_of(const std::string& file) {
    size_t slash = file.find_last_of('/');
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    if (base.size() > 5 && base.compare(base.size() - 5, 5, ".json") == 0) base.resize(base.size() - 5);
    return base;
}

bool ends_with_json(const std::string& s) { return s.size() > 5 && s.compare(s.size() - 5, 5, ".json") == 0; }

// The file for a registry path or a file path; empty when there is none.
std::string file_for(const std::string& path) {
    if (ends_with_json(path)) {
        std::string r = Assets::resolve(path);
        if (!r.empty()) return r;
        return Files::is_file(path) ? path : std::string();
    }
    return Assets::resolve(path + ".json");
}

}  // namespace

void TrackSceneLoader::install() {
    SceneRegistry::set_data_loader([](const std::string& path) { return load(path); },
                                   [](const std::string& path) { return can_load(path); });
}

bool TrackSceneLoader::can_load(const std::string& path) { return !path.empty() && !file_for(path).empty(); }

struct TrackSceneLoader::Document {
    json doc;
    std::string label;
};

std::shared_ptr<const TrackSceneLoader::Document> TrackSceneLoader::read(const std::string& path) {
    std::string file = file_for(path);
    std::string label = ends_with_json(path) ? path : path + ".json";
    if (file.empty()) {
        log_error("%s: Szenendatei nicht gefunden", label.c_str());
        return nullptr;
    }
    std::string text;
    switch (Files::read_all(file, text, MAX_FILE_BYTES)) {
        case Files::ReadResult::OK: break;
        case Files::ReadResult::TOO_LARGE: log_error("%s: Datei größer als 16 MiB", label.c_str()); return nullptr;
        default: log_error("%s: Datei nicht lesbar", label.c_str()); return nullptr;
    }
    std::string error;
    return parse_document(text, label, &error);
}

std::shared_ptr<const TrackSceneLoader::Document> TrackSceneLoader::parse_document(const std::string& text,
                                                                                   const std::string& file,
                                                                                   std::string* error) {
    auto d = std::make_shared<Document>();
    d->label = file;
    try {
        d->doc = json::parse(text);
    } catch (const json::exception& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without the tag.
        size_t tag = what.find("] ");
        std::string line = file + ": kein gültiges JSON: " + (tag == std::string::npos ? what : what.substr(tag + 2));
        log_error("%s", line.c_str());
        if (error) *error = line;
        return nullptr;
    }
    return d;
}

std::unique_ptr<Node> TrackSceneLoader::load(const std::string& path) {
    std::shared_ptr<const Document> d = read(path);
    return d ? build(*d) : nullptr;
}

std::unique_ptr<Node> TrackSceneLoader::parse(const std::string& text, const std::string& file, std::string* error) {
    std::shared_ptr<const Document> d = parse_document(text, file, error);
    return d ? build(*d, error) : nullptr;
}

std::unique_ptr<Node> TrackSceneLoader::build(const Document& d, std::string* error) {
    auto report = [&](const std::string& line) -> std::unique_ptr<Node> {
        log_error("%s", line.c_str());
        if (error) *error = line;
        return nullptr;
    };
    const std::string& file = d.label;
    try {
        SceneReader reader(base_name_of(file));
        return reader.read(d.doc);
    } catch (const LoadError& e) {
        std::string field = e.field.empty() ? std::string("(Datei)") : e.field;
        // A path through a deeply nested file is cut in the middle.
        if (field.size() > 200) field = field.substr(0, 80) + " … " + field.substr(field.size() - 100);
        return report(file + ": " + field + ": " + e.problem);
    } catch (const std::exception& e) {
        return report(file + ": " + e.what());
    }
}

void TrackSceneLoader::register_type(const std::string& type, Factory factory, SettingsApplier apply) {
    extra_types()[type] = {std::move(factory), std::move(apply)};
}
