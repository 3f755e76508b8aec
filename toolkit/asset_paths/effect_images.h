/*
 * Lists the effect pictures by short name, with the path and the format expected of each. The
 * water drop is the one vector image among them, so both path() and images() treat it apart.
 */
#pragma once
// Effect images: soft particle sprites with alpha ("assets/vfx/%s.png"), the water drop as SVG.
#include "toolkit/asset_paths/asset_entry.h"

struct EffectImageAssets {
    static constexpr const char* PATTERN = "assets/vfx/%s.png";
    static constexpr const char* WATER_DROP = "assets/vfx/water_drop.svg";
    static constexpr int SIZE = 256;

    static std::string path(const std::string& name) {
        // Without this case the pattern would lead to "water_drop.png", which is not in the table.
        return name == "water_drop" ? std::string(WATER_DROP) : asset_path(PATTERN, name);
    }

    static const std::vector<std::string>& names() {
        static const std::vector<std::string> n = {"circle_02", "circle_05", "dirt_02",  "flare_01",
                                                   "muzzle_02", "smoke_01",  "smoke_04", "smoke_07",
                                                   "spark_02",  "star_06",   "water_drop"};
        return n;
    }

    static const std::vector<ImageAsset>& images() {
        static const std::vector<ImageAsset> table = [] {
            std::vector<ImageAsset> t;
            // "smoke_07" becomes "assets/vfx/smoke_07.png" with 256 pixels and 4 channels.
            for (const std::string& n : names())
                t.push_back(n == "water_drop" ? ImageAsset{WATER_DROP, 0, 0} : ImageAsset{path(n), SIZE, 4});
            return t;
        }();
        return table;
    }
};
