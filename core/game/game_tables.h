#pragma once
// Row types of the game's fixed tables (tracks and arenas).
#include <optional>
#include <string>

struct TrackRow {
    std::string id;     // also the record board key
    int world = 0;      // 0..3
    std::string name;
    std::string scene;  // path of the track scene; its file name picks the world builders
    std::optional<int> laps;  // only where it differs from Game::DEFAULT_LAPS
    std::string info;
};

struct ArenaRow {
    std::string id;
    std::string name;
    std::string scene;
    std::string info;
};
