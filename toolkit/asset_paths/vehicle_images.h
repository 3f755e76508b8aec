#pragma once
// Vehicle images (SVG): lens images, panel images and the painted words of the signs.
#include "toolkit/asset_paths/asset_entry.h"

struct VehicleImageAssets {
    static constexpr const char* PATTERN = "assets/vehicles/fleet/%s.svg";

    static std::string path(const std::string& name) { return asset_path(PATTERN, name); }

    static const std::vector<std::string>& names() {
        static const std::vector<std::string> n = {"headlamp", "taillamp", "round_lamp", "grille",
                                                   "shutter",  "taxi_word", "feuerwehr_word"};
        return n;
    }

    static const std::vector<ImageAsset>& images() {
        static const std::vector<ImageAsset> table = [] {
            std::vector<ImageAsset> t;
            for (const std::string& n : names()) t.push_back({path(n), 0, 0});
            return t;
        }();
        return table;
    }
};
