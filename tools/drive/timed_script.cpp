/*
 * Parses a timed input script into entries sorted by start time and plays them back on a car.
 * parse() is all or nothing: one bad part gives no script at all. drive() keeps its own clock,
 * summed from the deltas it is given, and an entry holds until the next one begins, the last one
 * without end.
 */
#include "tools/drive/timed_script.h"

#include "vehicle/arcade_car.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

std::string trimmed(const std::string& text) {
    const size_t a = text.find_first_not_of(" \t");
    if (a == std::string::npos) return std::string();
    return text.substr(a, text.find_last_not_of(" \t") - a + 1);
}

// A whole field as a finite number ("1", " -0.5"; not "1x", "nan" or empty).
bool parse_number(const std::string& field, double* out) {
    const std::string text = trimmed(field);
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (!end || *end || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

bool parse_flag(const std::string& field, bool* out) {
    const std::string text = trimmed(field);
    if (text != "0" && text != "1") return false;
    *out = text == "1";
    return true;
}

bool parse_part(const std::string& part, TimedScript::Entry* e) {
    const size_t colon = part.find(':');
    if (colon == std::string::npos) return false;
    if (!parse_number(part.substr(0, colon), &e->from) || e->from < 0.0) return false;
    std::vector<std::string> values;
    std::stringstream rest(part.substr(colon + 1));
    std::string v;
    while (std::getline(rest, v, ',')) values.push_back(v);
    // getline gives no last empty field, so "0:1,0," would pass as two values; with the empty one
    // added, parse_flag refuses it.
    if (!part.empty() && part.back() == ',') values.push_back("");  // a trailing comma is an empty field
    if (values.size() < 2 || values.size() > 4) return false;
    if (!parse_number(values[0], &e->throttle) || std::abs(e->throttle) > 1.0) return false;
    if (!parse_number(values[1], &e->steer) || std::abs(e->steer) > 1.0) return false;
    if (values.size() > 2 && !parse_flag(values[2], &e->drift)) return false;
    if (values.size() > 3 && !parse_flag(values[3], &e->reset)) return false;
    return true;
}

}  // namespace

std::optional<TimedScript> TimedScript::parse(const std::string& text, std::string* error) {
    TimedScript script;
    std::stringstream all(text);
    std::string part;
    while (std::getline(all, part, ';')) {
        if (part.empty()) continue;
        Entry e;
        if (!parse_part(part, &e)) {
            if (error) *error = "ungültiger Skriptteil '" + part + "' (erwartet ZEIT:GAS,LENKUNG[,DRIFT[,RESET]])";
            return std::nullopt;
        }
        script._entries.push_back(e);
    }
    if (script._entries.empty()) {
        if (error) *error = "leeres Skript";
        return std::nullopt;
    }
    // Parts may be written in any order. Of two with the same time the later written one is
    // driven, because the sort is stable and drive() takes the last that has begun.
    std::stable_sort(script._entries.begin(), script._entries.end(),
                     [](const Entry& a, const Entry& b) { return a.from < b.from; });
    return script;
}

void TimedScript::drive(ArcadeCar& car, double delta) {
    // The time is read before delta is added, so the first call runs at 0. The 1e-9 lets a part
    // start on its step even when the summed deltas land a hair below its time.
    int now = -1;
    for (size_t i = 0; i < _entries.size(); ++i)
        if (_entries[i].from <= _time + 1e-9) now = int(i);
    _time += delta;
    if (now < 0) {
        car.set_ai_input(0.0, 0.0);
        return;
    }
    // Parts that began since the last call (a long frame may skip one) still get their reset.
    bool reset = false;
    // Once _current has caught up with now this range is empty, so a reset is asked for once and
    // not on every step. _current starts at -1, which gives the first part its reset too.
    for (int i = _current + 1; i <= now; ++i) reset = reset || _entries[i].reset;
    _current = std::max(_current, now);
    const Entry& e = _entries[now];
    car.set_ai_input(e.throttle, e.steer, e.drift);
    if (reset) car.request_respawn();
}
