/*
 * Pairs each short name with a main material and lets simple_kit() build the table from both. The
 * name also serves as file name and node name, so "clam" yields "assets/sea-life/clam.glb" with
 * node "clam" and material "shellCream".
 */
#pragma once
// The sea-life pack: shells, a starfish, two crabs and three monkeys of the south-sea beaches.
#include "toolkit/asset_paths/asset_entry.h"

struct SeaLifeAssets {
    static constexpr const char* PATTERN = "assets/sea-life/%s.glb";
    static std::string path(const std::string& name) { return asset_path(PATTERN, name); }

    static const std::vector<std::string>& names() {
        static const std::vector<std::string> n = {"clam",     "nautilus",  "seashell",      "starfish",  "crab_red",
                                                   "crab_sand", "capuchin", "spider_monkey", "chimpanzee"};
        return n;
    }
    static std::string main_material(const std::string& name) {
        if (name == "clam" || name == "nautilus") return name == "clam" ? "shellCream" : "shellStripe";
        if (name == "seashell") return "shellPink";
        if (name == "starfish") return "shellOrange";
        if (name == "crab_red") return "crabRed";
        if (name == "crab_sand") return "crabSand";
        if (name == "capuchin") return "furDark";
        // Reached by "spider_monkey" and "chimpanzee", and by any name without a case above, so a
        // new animal gets black fur until it has its own line.
        return "furBlack";
    }
    static const std::vector<ModelAsset>& models() {
        static const std::vector<ModelAsset> table = simple_kit(PATTERN, names(), main_material);
        return table;
    }
};
