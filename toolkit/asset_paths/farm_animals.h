#pragma once
// Farm animals: skinned, animated models. The files carry the kit's original ".fbx" names, but
// their content is binary glTF (the game's importer reads it by content, not by extension).
#include "toolkit/asset_paths/asset_entry.h"

struct FarmAnimalAssets {
    static constexpr const char* PATTERN = "assets/farm-animals/%s.fbx";
    static constexpr const char* IDLE = "Armature|Idle";
    static constexpr const char* WALK = "Armature|Walk";
    static constexpr const char* WALK_SLOW = "Armature|WalkSlow";
    static constexpr const char* NECK = "Neck";

    static std::string path(const std::string& name) { return asset_path(PATTERN, name); }

    static const std::vector<std::string>& names() {
        static const std::vector<std::string> n = {"Cow", "Sheep", "Horse", "Pig", "Llama"};
        return n;
    }

    static const std::vector<ModelAsset>& models() {
        static const std::vector<ModelAsset> table = [] {
            std::vector<ModelAsset> t;
            for (const std::string& n : names())
                t.push_back({path(n), {"Armature", n}, {}, {IDLE, WALK, WALK_SLOW},
                             {"Root", "Body", "Neck", "Head", "LegFrontLeft", "LegFrontRight", "LegBackLeft",
                              "LegBackRight", "Tail"}});
            return t;
        }();
        return table;
    }
};
