#pragma once
// The fixed catalogue of the 16 drivable vehicles. Every other part names a vehicle by its id and asks
// here for its row; an unknown id always falls back to the racecar row.
#include "core/roster/car_params.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A race win that opens a vehicle.
struct UnlockRace {
    std::string track;   // track id
    int difficulty = 0;  // 0..2
};

// One catalogue row. Optional columns are empty when the row leaves them out; readers apply the
// defaults (the *_or helpers give them).
struct VehicleRow {
    std::string id;
    std::string name;
    std::string model;              // kit model path; the car fits it to `length`
    double length = 0.0;            // metres, nose to tail
    std::array<std::string, 2> wheels;  // front-left, front-right node names
    int speed = 5, accel = 5, grip = 5, weight = 5, offroad = 5;  // the five 1–10 stats
    std::optional<double> launch, pull, high_steer, downforce, tilt;
    std::optional<double> engine;
    std::optional<std::string> engine_recording;  // "honda", "boxer", "diesel", "motorcycle"; none = generic
    std::optional<double> engine_response;
    std::optional<double> engine_mix_db;
    std::optional<int> gears;
    std::string special;            // key of the vehicle's own special
    std::string trait;              // key into Vehicles::TRAITS
    std::optional<int> unlock;      // world index whose three gold cups open it
    std::optional<UnlockRace> unlock_race;

    double launch_or() const { return launch.value_or(1.0); }
    double pull_or() const { return pull.value_or(1.0); }
    double high_steer_or() const { return high_steer.value_or(0.75); }
    double downforce_or() const { return downforce.value_or(1.0); }
    double tilt_or() const { return tilt.value_or(6.0); }
    double engine_or() const { return engine.value_or(1.0); }
    double engine_response_or() const { return engine_response.value_or(1.0); }
    double engine_mix_db_or() const { return engine_mix_db.value_or(0.0); }
    int gears_or() const { return gears.value_or(5); }

    // A stat by its key ("speed", "accel", "grip", "weight", "offroad"); nullptr for any other key.
    int* stat(const std::string& key);
    const int* stat(const std::string& key) const;
};

struct Trait {
    std::string title;
    std::string text;
};

class Vehicles {
public:
    // Browsing order of the vehicle select; row 1 (racecar) is the fallback of every lookup.
    static const std::vector<VehicleRow> LIST;
    // Stat keys in display order with their labels.
    static const std::vector<std::pair<std::string, std::string>> STAT_NAMES;
    static const std::vector<std::pair<std::string, Trait>> TRAITS;

    static const VehicleRow& find(const std::string& id);
    static int index_of(const std::string& id);
    // The trait's title and text; an empty pair for an unknown key.
    static const Trait& trait(const std::string& key);
    // Writes the row's driving parameters into a car; each field from the row alone.
    static void apply(const VehicleRow& row, CarParams& car);
};
