/*
 * Expands a list of texture sets into one image entry per map. images() walks sets() on its first
 * call, asks path() for each file name and keeps the result for the run: 25 sets of two maps, one
 * of three and one of two give 55 entries.
 */
#pragma once
// The tiling texture library: every set with the maps its name needs, 1024 pixels square, JPG.
#include "toolkit/asset_paths/asset_entry.h"

struct TextureLibraryAssets {
    static constexpr const char* PATTERN = "assets/textures/%s_1K-JPG_%s.jpg";
    static constexpr int SIZE = 1024;

    static std::string path(const std::string& texture, const std::string& map) {
        std::string out = PATTERN;
        out.replace(out.find("%s"), 2, texture);
        // The first replace has used up the first "%s", so the same search now lands on the
        // second: "Lava004" and "Emission" give "assets/textures/Lava004_1K-JPG_Emission.jpg". A
        // texture name that itself held "%s" would break this.
        out.replace(out.find("%s"), 2, map);
        return out;
    }

    struct Set {
        std::string name;
        std::vector<std::string> maps;
    };

    static const std::vector<Set>& sets() {
        static const std::vector<Set> s = [] {
            std::vector<Set> t;
            for (const char* n : {"Grass001", "Ground054", "Asphalt001", "Concrete013", "Bricks100", "Snow005",
                                  "Ground025", "Planks007", "Rock026", "CastleStone", "CastleRoad", "CastleTimber",
                                  "MoonRock", "MoonRoad", "MoonHull", "ShipWreck", "PavingStones139",
                                  "PaintedMetal012", "Bark012", "ScatteredLeaves001", "CactusSkin", "PalmFrond",
                                  "PalmBark", "Concrete034", "CorrugatedSteel001"})
                t.push_back({n, {"Color", "NormalGL"}});
            t.push_back({"Lava004", {"Color", "NormalGL", "Emission"}});
            t.push_back({"GraffitiSet001", {"Color", "Opacity"}});
            return t;
        }();
        return s;
    }

    static const std::vector<ImageAsset>& images() {
        static const std::vector<ImageAsset> table = [] {
            std::vector<ImageAsset> t;
            // Entries follow the order of sets(), then that of each set's maps.
            for (const Set& s : sets())
                for (const std::string& m : s.maps) t.push_back({path(s.name, m), SIZE, 3});  // JPG: grey maps too are stored as colour
            return t;
        }();
        return table;
    }
};
