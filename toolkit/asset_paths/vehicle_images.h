/*
 * Turns the picture names of the vehicle parts into SVG paths and a table of image entries.
 * images() calls names() and path() on its first use and keeps the table for the run, so a new
 * picture needs just its name in names() to get an entry.
 */
#pragma once
// Vehicle images (SVG): lens images, panel images and the painted words of the signs.
#include "toolkit/asset_paths/asset_entry.h"

struct VehicleImageAssets {
    static constexpr const char* PATTERN = "assets/vehicles/fleet/%s.svg";

    static std::string path(const std::string& name) { return asset_path(PATTERN, name); }

    static const std::vector<std::string>& names() {
        // FleetParts joins the same folder, a name and ".svg" when it loads a lens, panel or sign
        // word, so these names must match the ones it asks for; sign_text, for one, turns "TAXI"
        // into "taxi_word".
        static const std::vector<std::string> n = {"headlamp", "taillamp", "round_lamp", "grille",
                                                   "shutter",  "taxi_word", "feuerwehr_word",
                                                   // lens pictures and decals of the fleet recipes
                                                   "compact_head", "compact_tail", "classic_taxi_head",
                                                   "classic_taxi_tail", "classic_suv_head", "utility_tail",
                                                   "van_head_refined", "van_tail_refined", "truck_head_refined",
                                                   "truck_tail_refined", "kordal_white_slogan", "race7",
                                                   "touring_headlamp_refined", "touring_tail_refined",
                                                   "gt_headlamp", "gt_tail", "monstertruck_number"};
        return n;
    }

    static const std::vector<ImageAsset>& images() {
        static const std::vector<ImageAsset> table = [] {
            std::vector<ImageAsset> t;
            for (const std::string& n : names()) t.push_back({path(n), 0, 0});
            return t;
        }();
        return table;
    }
};
