/*
 * Expands short names such as "male-a" into model entries that all ask for the same skin material,
 * four clips and seven joints. One set of animation code can therefore drive any of the figures.
 */
#pragma once
// Mini characters: the twelve skinned spectators, looking along +Z.
#include "toolkit/asset_paths/asset_entry.h"

struct MiniCharacterAssets {
    static constexpr const char* PATTERN = "assets/mini-characters/models/character-%s.glb";

    static std::string path(const std::string& name) { return asset_path(PATTERN, name); }

    static const std::vector<std::string>& names() {
        static const std::vector<std::string> n = {"female-a", "female-b", "female-c", "female-d",
                                                   "female-e", "female-f", "male-a",   "male-b",
                                                   "male-c",   "male-d",   "male-e",   "male-f"};
        return n;
    }

    static const std::vector<ModelAsset>& models() {
        static const std::vector<ModelAsset> table = [] {
            std::vector<ModelAsset> t;
            // The prefix "character-" stands both in PATTERN and here: "male-a" needs the file
            // "character-male-a.glb" and in it a node "character-male-a".
            for (const std::string& n : names())
                t.push_back({path(n), {"character-" + n}, {"skin"}, {"idle", "walk", "emote-yes", "jump"},
                             {"root", "torso", "head", "arm-left", "arm-right", "leg-left", "leg-right"}});
            return t;
        }();
        return table;
    }
};
