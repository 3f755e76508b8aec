#pragma once
// The watercraft kit: ships far out at sea, sailing and speed boats and a flag buoy of the
// south-sea world. Material names start with the words the restyling looks for ("paint", "wood",
// "metal", "glass", "cloth").
#include "toolkit/asset_paths/asset_entry.h"

struct WatercraftKitAssets {
    static constexpr const char* PATTERN = "assets/watercraft-kit/models/%s.glb";
    static std::string path(const std::string& name) { return asset_path(PATTERN, name); }

    static const std::vector<std::string>& names() {
        static const std::vector<std::string> n = {"ship-ocean-liner", "ship-cargo-a", "boat-sail-a", "boat-sail-b",
                                                   "boat-speed-a",     "boat-speed-e", "buoy-flag"};
        return n;
    }
    static std::string main_material(const std::string& name) {
        if (name == "ship-ocean-liner") return "paintNavy";
        if (name == "ship-cargo-a" || name == "buoy-flag") return "paintRed";
        if (name == "boat-speed-e") return "paintYellow";
        return "paintWhite";
    }
    static const std::vector<ModelAsset>& models() {
        static const std::vector<ModelAsset> table = simple_kit(PATTERN, names(), main_material);
        return table;
    }
};
