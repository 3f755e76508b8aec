#pragma once
// The plain values of a scene file (see track_scene_loader.h), each read strictly: a value of the
// wrong kind or out of its bounds throws a LoadError naming the field, which the loader turns
// into the one error line of the file.
#include "engine/core/variant.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

namespace track_scene {

using json = nlohmann::json;

// Bounds that no real scene comes near; past them a file is refused rather than read.
inline constexpr size_t MAX_FILE_BYTES = 16u << 20;
inline constexpr int MAX_DEPTH = 32;
inline constexpr int MAX_NODES = 50000;
inline constexpr size_t MAX_CURVE_POINTS = 10000;
inline constexpr double MAX_COORD = 100000.0;
inline constexpr double MAX_CURVE_SPAN = 50000.0;  // metres of control polygon round the loop
inline constexpr double MIN_BAKE = 0.05, MAX_BAKE = 5.0;
inline constexpr double MAX_SIZE = 100000.0;
inline constexpr size_t MAX_LIST = 4096;  // entries of one list setting

struct LoadError {
    std::string field;
    std::string problem;
};

[[noreturn]] void fail(const std::string& field, const std::string& problem);
// What a value is, in words for an error line.
std::string kind_of(const json& j);
[[noreturn]] void wrong(const std::string& field, const json& j, const char* wanted);

double number(const json& j, const std::string& f);
double number_in(const json& j, const std::string& f, double lo, double hi);
int64_t integer(const json& j, const std::string& f);
bool flag(const json& j, const std::string& f);
std::string text(const json& j, const std::string& f);
const json& array(const json& j, const std::string& f);
const json& object(const json& j, const std::string& f);

// Field names: "f[i]" and "f.k".
std::string at(const std::string& f, size_t i);
std::string key(const std::string& f, const std::string& k);

// `want` numbers exactly, or any count up to the list bound when it is 0.
std::vector<double> numbers(const json& j, const std::string& f, size_t want = 0);
Vec2 vec2(const json& j, const std::string& f);
Vec3 vec3(const json& j, const std::string& f);
// A position: within ±MAX_COORD on every axis.
Vec3 coord(const json& j, const std::string& f);
Color color(const json& j, const std::string& f);
std::vector<Vec2> spans(const json& j, const std::string& f);
std::vector<Vec3> triples(const json& j, const std::string& f);
std::vector<std::string> texts(const json& j, const std::string& f);
Variant variant(const json& j, const std::string& f, int depth);

void only_keys(const json& j, const std::string& f, const std::set<std::string>& allowed);
const json& required(const json& j, const std::string& f, const char* k);

}  // namespace track_scene
