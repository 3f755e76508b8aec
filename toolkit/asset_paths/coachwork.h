#pragma once
// Body shells of the road vehicles and the GT, and the motorcycle rider's suit: built in the model
// frame (metres, front +Z, left +X, ground y = 0), one surface per mesh, so the builders can merge
// them into their bodies as they are.
#include "toolkit/asset_paths/asset_entry.h"

struct CoachworkAssets {
    static constexpr const char* SHELL_PATTERN = "assets/vehicles/coachwork/%s_shell.glb";
    static constexpr const char* GT_SHELL = "assets/vehicles/gt/muscle_gt_shell.glb";
    static constexpr const char* SUIT = "assets/vehicles/quimo/motorcycle_suit.glb";
    static constexpr const char* SUIT_NODE = "Rennkombi";

    static const std::vector<std::string>& kinds() {
        static const std::vector<std::string> k = {"police", "sedan", "hatchback", "taxi", "suv", "delivery", "firetruck"};
        return k;
    }

    // Pictures outside the fleet folder, as "folder/name" below assets/vehicles/ (SVG).
    static const std::vector<std::string>& pictures() {
        static const std::vector<std::string> p = {
            "police/headlamp_refined", "police/taillamp_refined", "police/grille", "police/wordmark", "gt/gt_badge",
            "quimo/dino", "quimo/face_features", "quimo/flames", "quimo/kart_side_flames", "quimo/motorcycle_flames"};
        return p;
    }
    static std::string picture_path(const std::string& picture) { return "assets/vehicles/" + picture + ".svg"; }
    static const std::vector<ImageAsset>& images() {
        static const std::vector<ImageAsset> table = [] {
            std::vector<ImageAsset> t;
            for (const std::string& p : pictures()) t.push_back({picture_path(p), 0, 0});
            return t;
        }();
        return table;
    }

    static const std::vector<ModelAsset>& models() {
        static const std::vector<ModelAsset> table = [] {
            std::vector<ModelAsset> t;
            for (const std::string& k : kinds()) t.push_back({asset_path(SHELL_PATTERN, k), {}, {"paint"}, {}, {}});
            t.push_back({GT_SHELL, {}, {"paint"}, {}, {}});
            t.push_back({SUIT, {SUIT_NODE}, {"leather"}, {}, {}});
            return t;
        }();
        return table;
    }
};
