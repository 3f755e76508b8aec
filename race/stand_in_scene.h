#pragma once
// A scene that is not built yet (the track select, the leaderboard): it goes
// straight on to the main menu, so the results' buttons always lead somewhere.
#include "engine/scene/node.h"

#include <string>
#include <vector>

class StandInScene : public Node {
public:
    explicit StandInScene(std::string path);
    // Registers a stand-in for each path that has no scene of its own yet.
    static void register_missing(const std::vector<std::string>& paths);
    const std::string& stands_for() const { return _path; }

    void _ready() override;

private:
    std::string _path;
};
