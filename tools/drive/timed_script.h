#pragma once
// Scripted input by time: "0:1,0;3:1,0.5;6:-1,0" - from second 0 full throttle straight, from
// second 3 full throttle half left, from second 6 full brake. A third value 1 holds drift; a
// fourth value 1 asks for a reset (the tow drone) once, when its part begins: "9:0,0,0,1".
#include "vehicle/autopilot.h"

#include <optional>
#include <string>
#include <vector>

class TimedScript : public Autopilot {
public:
    struct Entry {
        double from = 0.0;
        double throttle = 0.0;
        double steer = 0.0;
        bool drift = false;
        bool reset = false;
    };

    // Nothing (and an error text) when the text is malformed.
    static std::optional<TimedScript> parse(const std::string& text, std::string* error = nullptr);

    void drive(ArcadeCar& car, double delta) override;
    const std::vector<Entry>& entries() const { return _entries; }

private:
    std::vector<Entry> _entries;
    double _time = 0.0;
    int _current = -1;  // the part driven last
};
