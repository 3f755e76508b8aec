#pragma once
// The pirate kit: the beach props of the south-sea world (barrels, crates, chests, bottles, sand
// rocks and beach plant patches), its ships, wreck, watch tower, flags and rowing boat. Material names start with the words the restyling looks for
// ("wood", "rock", "dirt", "leaf", "grass").
#include "toolkit/asset_paths/asset_entry.h"

struct PirateKitAssets {
    static constexpr const char* PATTERN = "assets/pirate-kit/models/%s.glb";
    static std::string path(const std::string& name) { return asset_path(PATTERN, name); }

    static const std::vector<std::string>& names() {
        static const std::vector<std::string> n = {"barrel",       "crate",        "chest",
                                                   "bottle-large", "rocks-sand-a", "rocks-sand-b",
                                                   "patch-sand-foliage", "ship-pirate-large", "ship-medium",
                                                   "ship-wreck", "tower-watch", "flag-pirate-high",
                                                   "flag-high-pennant", "boat-row-small"};
        return n;
    }
    // The material each model's main part carries.
    static std::string main_material(const std::string& name) {
        if (name == "barrel" || name == "crate" || name == "chest") return "woodPlanks";
        if (name == "bottle-large") return "glassBottle";
        if (name.rfind("rocks-", 0) == 0) return "rockSand";
        if (name.rfind("ship-", 0) == 0) return "woodHull";
        if (name == "boat-row-small") return "woodPlanks";
        if (name == "tower-watch" || name.rfind("flag-", 0) == 0) return "woodDark";
        return "dirtSand";
    }
    static const std::vector<ModelAsset>& models() {
        static const std::vector<ModelAsset> table = simple_kit(PATTERN, names(), main_material);
        return table;
    }
};
