#pragma once
// Nature kit: rocks, cacti, bushes, grass tufts, logs, ruins and crops. Material names start with
// the words the restyling looks for ("rock", "stone", "wood", "leaf", "grass", "flower", "plant", "dirt").
#include "toolkit/asset_paths/asset_entry.h"

struct NatureKitAssets {
    static constexpr const char* PATTERN = "assets/nature-kit/models/%s.glb";

    static std::string path(const std::string& name) { return asset_path(PATTERN, name); }

    static const std::vector<std::string>& names() {
        static const std::vector<std::string> n = {
            "rock_largeA", "rock_largeB", "rock_largeC", "rock_largeD", "rock_largeE",
            "rock_tallA", "rock_tallB", "rock_tallC", "rock_tallE", "rock_tallF",
            "cactus_tall", "cactus_short",
            "plant_bushLarge", "plant_bushDetailed", "plant_bush", "grass_large", "grass",
            "flower_redA", "flower_yellowB", "flower_purpleA", "flower_yellowA", "canoe",
            "log_stack", "log_stackLarge", "stump_oldTall", "stump_roundDetailed", "mushroom_redGroup",
            "statue_column", "statue_columnDamaged", "statue_block", "statue_obelisk", "statue_head", "statue_ring",
            "crops_cornStageD", "crop_pumpkin"};
        return n;
    }

    // The material each model's main part carries (the restyling picks its detail texture by it).
    static std::string main_material(const std::string& name) {
        if (name.rfind("rock_", 0) == 0) return "rock";
        if (name.rfind("cactus_", 0) == 0) return "leafsCactus";
        if (name.rfind("plant_", 0) == 0) return "leafsGreen";
        if (name.rfind("grass", 0) == 0) return "grass";
        if (name.rfind("flower_", 0) == 0) return "flowerStem";
        if (name.rfind("log_", 0) == 0 || name.rfind("stump_", 0) == 0 || name == "canoe") return "woodBark";
        if (name.rfind("mushroom_", 0) == 0) return "plantMushroom";
        if (name.rfind("statue_", 0) == 0) return "stone";
        if (name.rfind("crops_corn", 0) == 0) return "plantCorn";
        return "plantPumpkin";
    }

    static const std::vector<ModelAsset>& models() {
        static const std::vector<ModelAsset> table = simple_kit(PATTERN, names(), main_material);
        return table;
    }
};
