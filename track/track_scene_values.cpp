/*
 * Turns JSON values into checked C++ values. Each reader takes a value and its field name `f`; the
 * readers for lists, vectors and colours build on those for single values and lengthen the name
 * with `at` and `key` as they go down, so an error points at the innermost entry. A reader either
 * returns a complete value or throws a LoadError through `fail`, so callers need no checks of
 * their own. No state is kept between calls.
 */
#include "track/track_scene_values.h"

#include <cmath>

namespace track_scene {

// LoadError does not derive from std::exception, so it has to be caught by its own type.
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
    // The test for finite values is needed on its own, as NaN compares false with everything and
    // would pass the size check.
    if (!std::isfinite(v) || std::abs(v) > 1e9) fail(f, "Zahl außerhalb des erlaubten Bereichs");
    return v;
}

double number_in(const json& j, const std::string& f, double lo, double hi) {
    double v = number(j, f);
    // Both ends are allowed. `std::to_string` writes six decimals, so a limit of 0.05 reads
    // "0.050000" in the error.
    if (v < lo || v > hi) fail(f, "Zahl muss zwischen " + std::to_string(lo) + " und " + std::to_string(hi) + " liegen");
    return v;
}

int64_t integer(const json& j, const std::string& f) {
    if (!j.is_number_integer() && !j.is_number_unsigned()) {
        if (j.is_number_float()) {
            double v = j.get<double>();
            // A whole number written as a float counts as an integer: 3.0 gives 3, 3.5 does not.
            // The limit lies just under 2^53 (about 9.007e15), up to which a double holds every
            // integer exactly.
            if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 9e15) return int64_t(v);
        }
        // A number is quoted itself ("3.5"), since being told that a number was found would not
        // explain the error.
        fail(f, "eine ganze Zahl erwartet, gefunden: " + (j.is_number() ? j.dump() : kind_of(j)));
    }
    // The parser stores non-negative integers as unsigned, so values above INT64_MAX can arrive
    // here and would turn negative in the conversion below.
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

// Hands back the same value, not a copy, so the result lives only as long as the document it came
// from.
const json& array(const json& j, const std::string& f) {
    if (!j.is_array()) wrong(f, j, "eine Liste");
    return j;
}

const json& object(const json& j, const std::string& f) {
    if (!j.is_object()) wrong(f, j, "ein Objekt");
    return j;
}

std::string at(const std::string& f, size_t i) { return f + "[" + std::to_string(i) + "]"; }
// An empty `f` stands for the top of the file: key("", "root") is "root", key("root", "name") is
// "root.name".
std::string key(const std::string& f, const std::string& k) { return f.empty() ? k : f + "." + k; }

std::vector<double> numbers(const json& j, const std::string& f, size_t want) {
    array(j, f);
    // The length is checked before memory is reserved and entries are read. With `want` 0 an empty
    // list is fine and gives an empty vector.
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
        // The text is parsed twice with different fallback colours. A readable colour gives the
        // same result both times, while an unreadable one gives each fallback in turn and so
        // differs. With one fallback, bad text could not be told from a text that really means
        // that colour.
        Color a = Color::html(s, Color(0, 0, 0, 0)), b = Color::html(s, Color(1, 1, 1, 1));
        if (a != b) fail(f, "keine Farbe: '" + s + "'");
        return a;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) wrong(f, j, "eine Farbe ([r, g, b], [r, g, b, a] oder \"#rrggbb\")");
    auto v = numbers(j, f);
    // Parts may go above 1, up to 16, for colours brighter than white; this holds for alpha as
    // well.
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] < 0.0 || v[i] > 16.0) fail(at(f, i), "Farbanteil außerhalb von 0..16");
    // Without a fourth number the colour is opaque: [0.85, 0.12, 0.1] gets alpha 1.
    return Color(float(v[0]), float(v[1]), float(v[2]), v.size() == 4 ? float(v[3]) : 1.0f);
}

std::vector<Vec2> spans(const json& j, const std::string& f) {
    array(j, f);
    if (j.size() > MAX_LIST) fail(f, "zu viele Einträge");
    std::vector<Vec2> out;
    // Each entry must be a pair: [[10, 40]] gives one Vec2(10, 40), while [[10, 40, 5]] fails at
    // "[0]".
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
    // Bounds the recursion, so deep nesting ends in an error line instead of exhausting the stack.
    // Depth 16 is still read, 17 is not.
    if (depth > 16) fail(f, "zu tief verschachtelt");
    switch (j.type()) {
        case json::value_t::null: return Variant();
        case json::value_t::boolean: return Variant(j.get<bool>());
        case json::value_t::number_integer: return Variant(j.get<int64_t>());
        // Goes through `integer` for its check against INT64_MAX; a signed value always fits.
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
            // The field name grows with each level, so a bad number deep in a dictionary is still
            // named in full.
            for (auto it = j.begin(); it != j.end(); ++it) d.set(it.key(), variant(it.value(), key(f, it.key()), depth + 1));
            return Variant(std::move(d));
        }
        default: fail(f, "unbekannter Wert");
    }
}

// `j` must already be known to be an object, as only objects have keys to iterate.
void only_keys(const json& j, const std::string& f, const std::set<std::string>& allowed) {
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!allowed.count(it.key())) fail(key(f, it.key()), "unbekannter Schlüssel");
}

const json& required(const json& j, const std::string& f, const char* k) {
    // A key whose value is null counts as present; the reader of the value then decides about it.
    // The result refers into `j`.
    auto it = j.find(k);
    if (it == j.end()) fail(key(f, k), "fehlt");
    return *it;
}

}  // namespace track_scene
