#pragma once
// Starts the race scene from choices given by a tool or a test (until the menus start races):
// writes them into Game and Controls, builds the scene, and gives self-driving players a
// centre-line pilot.
#include "tools/drive/line_pilot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RaceController;

struct RaceChoices {
    std::string track = "level1";  // a track id of Game's table
    int laps = 0;                  // 0: the track's own
    bool reverse = false;
    int opponents = 7;
    int difficulty = 1;
    std::string vehicle = "racecar";
    std::string paint = "standard"; // the players' paint job (the tool's players may race a locked one)
    int players = 1;               // 1 or 2
    bool self_driving = false;     // the players' cars follow the centre line by themselves
    bool touch = false;            // the last player drives by touch (the on-screen pad shows)
    uint64_t seed = 0;             // every chance the race takes (0: a fresh one at random)
    bool items = true;             // item boxes and weapons (Game's surprises and weapons)
    bool grand_prix_round = false; // a round of the running grand prix: Game keeps track and field
};

class RaceStarter {
public:
    // The track's index in Game's table, -1 when unknown.
    static int track_index(const std::string& id);
    // Writes the choices into Game and Controls; false for an unknown track.
    static bool choose(const RaceChoices& choices);
    // The players' devices: the keyboard, a pad for player 2, the touch screen for the last one.
    static std::vector<std::string> devices_of(const RaceChoices& choices);

    explicit RaceStarter(const RaceChoices& choices);
    ~RaceStarter();

    // The scene until it is handed to the tree; `race` stays valid while the scene lives.
    std::unique_ptr<RaceController> scene;
    RaceController* race = nullptr;
    std::vector<std::unique_ptr<LinePilot>> pilots;

    // Once the scene is set up: points each pilot at its player's car on the race's centre line.
    void bind_pilots();
};
