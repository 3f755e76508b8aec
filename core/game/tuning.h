#pragma once
// Tuning: up to three parts per vehicle, each raising one stat; the places per vehicle, the limits by
// difficulty and progress, the raised row, the automatic choice and the tuning of AI vehicles.
#include "core/roster/vehicles.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

struct TuningPart {
    std::string title;
    std::string stat;   // stat key it raises
    std::string text;
    std::string icon;   // menu icon kind
    std::vector<std::pair<std::string, double>> extra;  // further columns raised by every copy
};

class Tuning {
public:
    static const std::vector<std::pair<std::string, TuningPart>> PARTS;
    static const std::array<std::string, 3> ORDER;
    static constexpr int BOOST = 2;
    static constexpr int BOOST_AGAIN = 1;
    static constexpr int MAX_SLOTS = 3;
    static constexpr int SPEED_FIRST_UNTIL = 10;
    // Tuning places per vehicle id; unlisted vehicles have none.
    static const std::vector<std::pair<std::string, int>> SLOTS;

    static const TuningPart* part(const std::string& key);  // nullptr for an unknown key
    static int slots_of(const std::string& vehicle_id);
    static int unlocked();
    static int boost(bool again);
    static int limit_of(int difficulty);
    static int usable(const std::string& vehicle_id, int difficulty);
    static VehicleRow tuned(const VehicleRow& row, const std::vector<std::string>& parts);
    static std::string next_part(const VehicleRow& row, const std::vector<std::string>& parts);
    static std::vector<std::string> default_parts(const VehicleRow& row, int count);
    static std::vector<std::string> ai_parts(const std::string& vehicle_id, int difficulty);
    static std::vector<std::string> of_player(int index, const std::string& vehicle_id);
    static std::string place_hint(const std::string& vehicle_id, int place, int difficulty);
};
