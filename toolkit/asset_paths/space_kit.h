/*
 * Builds the table that ties each space-kit model name to its file path and to the one material
 * name listed for it. Callers go through models(), which fills a function-local static on the
 * first call and returns a reference to that same table from then on. The reference holds until
 * the program's static objects are destroyed, so it can be kept without copying the table.
 */
#pragma once
// Space kit: the monorail cars of the inner-city rail (body paint "metalRed") and the moon base's
// craft, crew figures and station props.
#include "toolkit/asset_paths/asset_entry.h"

struct SpaceKitAssets {
    static constexpr const char* PATTERN = "assets/space-kit/models/%s.glb";
    static const std::vector<ModelAsset>& models() {
        // Each row names its model twice, in the path and in the first list, so a rename has to
        // change both.
        static const std::vector<ModelAsset> table = {
            {asset_path(PATTERN, "monorail_trainFront"), {"monorail_trainFront"}, {"metalRed"}, {}, {}},
            {asset_path(PATTERN, "monorail_trainPassenger"), {"monorail_trainPassenger"}, {"metalRed"}, {}, {}},
            {asset_path(PATTERN, "craft_racer"), {"craft_racer"}, {"accentBlue"}, {}, {}},
            {asset_path(PATTERN, "craft_speederA"), {"craft_speederA"}, {"metal"}, {}, {}},
            {asset_path(PATTERN, "craft_speederC"), {"craft_speederC"}, {"accent"}, {}, {}},
            {asset_path(PATTERN, "craft_speederD"), {"craft_speederD"}, {"accentBlue"}, {}, {}},
            {asset_path(PATTERN, "craft_cargoA"), {"craft_cargoA"}, {"metal"}, {}, {}},
            {asset_path(PATTERN, "craft_miner"), {"craft_miner"}, {"accent"}, {}, {}},
            {asset_path(PATTERN, "astronautA"), {"astronautA"}, {"suitWhite"}, {}, {}},
            {asset_path(PATTERN, "astronautB"), {"astronautB"}, {"suitOrange"}, {}, {}},
            {asset_path(PATTERN, "alien"), {"alien"}, {"skinGreen"}, {}, {}},
            {asset_path(PATTERN, "satelliteDish_detailed"), {"satelliteDish_detailed"}, {"metal"}, {}, {}},
            {asset_path(PATTERN, "machine_generatorLarge"), {"machine_generatorLarge"}, {"metal"}, {}, {}}};
        return table;
    }
};
