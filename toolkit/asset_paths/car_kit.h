#pragma once
// Car kit: the road vehicles of the catalogue and the parked cars, plus the two vehicles of our own
// ("assets/custom/"). Every vehicle faces +Z with its left side towards +X and stands on y = 0.
#include "toolkit/asset_paths/asset_entry.h"

struct CarKitAssets {
    static constexpr const char* PATTERN = "assets/car-kit/models/%s.glb";
    static constexpr const char* MONSTERTRUCK = "assets/custom/monstertruck.glb";
    static constexpr const char* MOTORRAD = "assets/custom/motorrad.glb";
    static constexpr const char* WHEEL_FRONT_LEFT = "wheel-front-left";
    static constexpr const char* WHEEL_FRONT_RIGHT = "wheel-front-right";

    static std::string path(const std::string& name) { return asset_path(PATTERN, name); }

    // Catalogue vehicles first, then the parked-car models.
    static const std::vector<std::string>& names() {
        static const std::vector<std::string> n = {
            "kart-oodi", "race-future", "race", "sedan-sports", "hatchback-sports", "taxi", "police", "suv",
            "delivery",  "firetruck",   "tractor", "sedan",     "truck",            "van"};
        return n;
    }

    static const std::vector<ModelAsset>& models() {
        static const std::vector<ModelAsset> table = [] {
            std::vector<ModelAsset> t;
            const std::vector<std::string> wheels = {"wheel-front-left", "wheel-front-right", "wheel-back-left",
                                                     "wheel-back-right"};
            for (const std::string& n : names()) {
                ModelAsset m{path(n), wheels, {"carTire", "carRim", "paint"}, {}, {}};
                if (n == "kart-oodi") m.nodes.push_back("character");
                t.push_back(m);
            }
            t.push_back({MONSTERTRUCK, wheels, {"carTire", "carRim", "paint"}, {}, {}});
            t.push_back({MOTORRAD, {"wheel-front-left", "wheel-back-left", "fork"}, {"carTire", "carRim", "paint"}, {}, {}});
            return t;
        }();
        return table;
    }
};
