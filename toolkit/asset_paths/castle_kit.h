#pragma once
// The castle kit: for now the siege ram that crosses the castle track. Its wheels are direct
// children of the model root named "wheel_*", centred at their radius above the ground, so that
// turning them by distance over height rolls them.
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
        static const std::vector<ModelAsset> table = {{path("siege-ram"), wheels(), {}, {}, {}}};
        return table;
    }
};
