#pragma once
// One participant of a race: who drives, the car, the player's HUD, and the lap bookkeeping that
// the race rules read and write (the LapState part).
#include "engine/core/math.h"
#include "race/race_rules.h"

#include <limits>
#include <string>

class ArcadeCar;
class AiDriver;
class FollowedCourse;
class SubViewport;

struct Racer : LapState {
    int number = 1;
    bool is_ai = false;
    std::string display_name;  // "name  (vehicle)": the results table
    std::string short_name;    // the driver's name: HUD, messages, records
    Color color{1.0f, 1.0f, 1.0f};
    std::string paint = "standard";  // the paint job the car wears
    ArcadeCar* car = nullptr;
    SubViewport* hud = nullptr;  // the player's view; null for AI
    double lap_start = 0.0;
    double last_lap = std::numeric_limits<double>::infinity();
    double best_lap = std::numeric_limits<double>::infinity();
    bool finished = false;
    double finish_time = 0.0;
    int place = 0;
    double road_offset = 0.0;  // curve offset of the last position on the road; base of a respawn
    double wrong_way_time = 0.0;
    double off_track_time = 0.0;
    double gas_since = -1.0;
    int gp_index = -1;

    // Bookkeeping: the autopilot of an AI racer, and the curve offset of the car's last position
    // (the centre-line search starts there, so a crossing road never captures the car).
    AiDriver* driver = nullptr;
    FollowedCourse* course = nullptr;
    double curve_offset = 0.0;
};
