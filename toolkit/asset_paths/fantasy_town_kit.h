#pragma once
// The fantasy-town kit of the castle village and yard: house tiles one unit wide (a cell with its
// wall on the +X side facing out; the roof tile rises from -X to the ridge at +X), the chimney, the
// water and wind mill wheels (turning about X), lantern, trees and market pieces.
#include "toolkit/asset_paths/asset_entry.h"

struct FantasyTownKitAssets {
    static constexpr const char* PATTERN = "assets/fantasy-town-kit/models/%s.glb";
    static std::string path(const std::string& name) { return asset_path(PATTERN, name); }

    static const std::vector<std::string>& names() {
        static const std::vector<std::string> n = {
            "wall", "wall-door", "wall-window-shutters", "wall-window-small", "wall-wood-window-shutters",
            "wall-wood-window-small", "wall-wood-detail-cross", "wall-wood-detail-diagonal", "roof", "chimney",
            "watermill", "windmill", "lantern", "tree", "tree-high", "tree-high-round", "tree-high-crooked",
            "stall", "stall-red", "stall-green", "stall-bench", "cart", "fountain-round-detail"};
        return n;
    }
    static const std::vector<ModelAsset>& models() {
        static const std::vector<ModelAsset> table = [] {
            std::vector<ModelAsset> t;
            for (const std::string& n : names()) t.push_back({path(n), {n}, {}, {}, {}});
            return t;
        }();
        return table;
    }
};
