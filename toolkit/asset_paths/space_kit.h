#pragma once
// Space kit: for now the monorail cars of the inner-city rail; the body paint is "metalRed".
#include "toolkit/asset_paths/asset_entry.h"

struct SpaceKitAssets {
    static constexpr const char* PATTERN = "assets/space-kit/models/%s.glb";
    static const std::vector<ModelAsset>& models() {
        static const std::vector<ModelAsset> table = {
            {asset_path(PATTERN, "monorail_trainFront"), {"monorail_trainFront"}, {"metalRed"}, {}, {}},
            {asset_path(PATTERN, "monorail_trainPassenger"), {"monorail_trainPassenger"}, {"metalRed"}, {}, {}}};
        return table;
    }
};
