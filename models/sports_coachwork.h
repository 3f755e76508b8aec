#pragma once
// The four-door sports saloon: painted body shell, crowned cabin, flat lamp lenses, twin exhausts
// and a boot-lid wing. SportsCoachwork holds the recipe, SportsSedanModel the run-long template.
// Model metres, front +Z, left side +X, ground y = 0; `side` is -1 or +1 (+1 = left).
#include "engine/scene/node_3d.h"

#include <memory>
#include <string>

class SportsCoachwork {
public:
    static void populate(Node3D* root);
    // Body half width along z, where the door handles sit.
    static double width(double z);
};

class SportsSedanModel {
public:
    static constexpr double LENGTH = 4.5;
    static constexpr double HEADLIGHT_HEIGHT = 0.83;

    // The id is not used.
    static std::unique_ptr<Node3D> build(const std::string& vehicle_id = "");
};
