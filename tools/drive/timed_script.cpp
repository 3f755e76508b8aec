#include "tools/drive/timed_script.h"

#include "vehicle/arcade_car.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

std::optional<TimedScript> TimedScript::parse(const std::string& text, std::string* error) {
    TimedScript script;
    std::stringstream all(text);
    std::string part;
    while (std::getline(all, part, ';')) {
        if (part.empty()) continue;
        Entry e;
        int drift = 0;
        char tail = 0;
        int n = std::sscanf(part.c_str(), "%lf:%lf,%lf,%d%c", &e.from, &e.throttle, &e.steer, &drift, &tail);
        if ((n != 3 && n != 4) || !std::isfinite(e.from) || !std::isfinite(e.throttle) || !std::isfinite(e.steer) ||
            e.from < 0.0 || std::abs(e.throttle) > 1.0 || std::abs(e.steer) > 1.0) {
            if (error) *error = "ungültiger Skriptteil '" + part + "' (erwartet ZEIT:GAS,LENKUNG[,DRIFT])";
            return std::nullopt;
        }
        e.drift = drift != 0;
        script._entries.push_back(e);
    }
    if (script._entries.empty()) {
        if (error) *error = "leeres Skript";
        return std::nullopt;
    }
    std::stable_sort(script._entries.begin(), script._entries.end(),
                     [](const Entry& a, const Entry& b) { return a.from < b.from; });
    return script;
}

void TimedScript::drive(ArcadeCar& car, double delta) {
    const Entry* now = nullptr;
    for (const Entry& e : _entries)
        if (e.from <= _time + 1e-9) now = &e;
    _time += delta;
    if (now) car.set_ai_input(now->throttle, now->steer, now->drift);
    else car.set_ai_input(0.0, 0.0);
}
