#pragma once
// A whole grand prix without a window: round after round the race scene runs with self-driving
// players, its results' "Weiter" opens the standings and the next "Weiter" leads on, until the
// grand prix leaves the race scene (the ceremony or the track select).
#include "race/grand_prix.h"
#include "tools/drive/race_starter.h"

#include <functional>
#include <string>
#include <vector>

class RaceController;
class SceneTree;

struct GrandPrixChoices {
    int world = 0;
    int rounds = 0;   // play only the last N rounds (0: all); the skipped ones score nothing
    RaceChoices race; // laps, players, difficulty, vehicle, seed
    double round_limit = 900.0;  // seconds a round may take before the run gives up
};

struct GrandPrixOutcome {
    bool complete = false;           // every round reached its standings
    int rounds_run = 0;
    std::string next_scene;          // where the last "Weiter" leads
    std::vector<StandingRow> standings;
};

class GrandPrixRun {
public:
    using Watch = std::function<void(const RaceController&)>;
    // `frame` runs one frame of the tree; `results` hears each round once its results show,
    // `standings` once its standings show.
    static GrandPrixOutcome run(SceneTree& tree, const std::function<void()>& frame, const GrandPrixChoices& choices,
                                const Watch& standings = nullptr, const Watch& results = nullptr);
};
