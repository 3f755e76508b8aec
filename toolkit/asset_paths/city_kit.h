/*
 * Describes models from three kits, each with its own folder, in a single table. The two name
 * lists can be walked on their own and also feed models(), while the street furniture is named
 * only inside models(). Names repeat between the kits, so a model is identified by its path and
 * not by its name.
 */
#pragma once
// City kits: commercial buildings and street details, industrial halls, chimneys and tanks, and
// the road kit's street furniture.
#include "toolkit/asset_paths/asset_entry.h"

struct CityKitAssets {
    static constexpr const char* COMMERCIAL = "assets/city-kit-commercial/models/%s.glb";
    static constexpr const char* INDUSTRIAL = "assets/city-kit-industrial/models/%s.glb";
    static constexpr const char* ROADS = "assets/city-kit-roads/models/%s.glb";

    // "building-a" gives "assets/city-kit-commercial/models/building-a.glb" here and a different
    // file through industrial().
    static std::string commercial(const std::string& name) { return asset_path(COMMERCIAL, name); }
    static std::string industrial(const std::string& name) { return asset_path(INDUSTRIAL, name); }

    static const std::vector<std::string>& commercial_names() {
        static const std::vector<std::string> n = {
            "building-a", "building-b", "building-c", "building-d", "building-e", "building-f", "building-g",
            "building-h", "building-i", "building-j", "building-k", "building-l", "building-m", "building-n",
            "building-skyscraper-a", "building-skyscraper-c", "building-skyscraper-e", "detail-parasol-a",
            "detail-parasol-b"};
        return n;
    }
    // The letters have gaps (a, c, e, g, j, m, p), so a name cannot be made by counting upwards.
    static const std::vector<std::string>& industrial_names() {
        static const std::vector<std::string> n = {"building-a", "building-c", "building-e", "building-g",
                                                   "building-j", "building-m", "building-p", "chimney-large",
                                                   "detail-tank-large", "water-tower"};
        return n;
    }

    // Filled on the first call in a fixed order: 19 commercial, 10 industrial and 4 road models,
    // 33 entries in all.
    static const std::vector<ModelAsset>& models() {
        static const std::vector<ModelAsset> table = [] {
            std::vector<ModelAsset> t;
            for (const std::string& n : commercial_names()) {
                // rfind() from position 0 tests the prefix: "detail-parasol-b" matches at 0,
                // "building-a" does not. Parasols have neither wall nor window, so they list a
                // material of their own.
                bool parasol = n.rfind("detail-parasol", 0) == 0;
                t.push_back({commercial(n), {n}, parasol ? std::vector<std::string>{"parasol"}
                                                         : std::vector<std::string>{"wall", "window"},
                             {}, {}});
            }
            for (const std::string& n : industrial_names()) t.push_back({industrial(n), {n}, {"metal"}, {}, {}});
            for (const char* n : {"light-curved", "traffic-light", "construction-light", "dumpster"})
                t.push_back({asset_path(ROADS, n), {n}, {}, {}, {}});
            return t;
        }();
        return table;
    }
};
