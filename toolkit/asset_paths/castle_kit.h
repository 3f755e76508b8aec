#pragma once
// The castle kit: masonry in kit units (tower pieces one unit across, stacking flush; wall pieces
// two units long), the portcullis (its grid across Z), flags, siege engines and yard greenery. The
// siege ram's wheels are direct children of the model root named "wheel_*", centred at their
// radius above the ground, so that turning them by distance over height rolls them.
#include "toolkit/asset_paths/asset_entry.h"

struct CastleKitAssets {
    static constexpr const char* PATTERN = "assets/castle-kit/models/%s.glb";
    static std::string path(const std::string& name) { return asset_path(PATTERN, name); }

    static const std::vector<std::string>& wheels() {
        static const std::vector<std::string> w = {"wheel_front_left", "wheel_front_right", "wheel_back_left",
                                                   "wheel_back_right"};
        return w;
    }
    static const std::vector<ModelAsset>& models() {
        static const std::vector<ModelAsset> table = [] {
            std::vector<ModelAsset> t = {{path("siege-ram"), wheels(), {}, {}, {}}};
            for (const char* n : {"wall", "wall-half", "tower-square-base", "tower-square-mid-windows",
                                  "tower-square-mid", "tower-square-top", "tower-hexagon-base", "tower-hexagon-mid",
                                  "tower-hexagon-top", "tower-hexagon-roof", "metal-gate", "flag", "flag-banner-long",
                                  "flag-wide", "flag-pennant", "siege-catapult", "siege-ballista", "siege-trebuchet",
                                  "siege-tower", "tree-small", "rocks-small"})
                t.push_back({path(n), {n}, {}, {}, {}});
            return t;
        }();
        return table;
    }
};
