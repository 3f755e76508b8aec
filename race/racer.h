#pragma once
// One participant of a race: who drives, the car and the player's view (the Entrant part), and
// the lap bookkeeping that the race rules read and write (the LapState part).
#include "mode/entrant.h"
#include "race/race_rules.h"

#include <limits>
#include <string>

class AiDriver;
class FollowedCourse;

struct Racer : Entrant, LapState {
    int number = 1;
    std::string paint = "standard";  // the paint job the car wears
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
