#pragma once
// The item bar's pictures: one SVG icon per item and special key it shows ("turbo5" uses
// "turbo"; "probierboxen" is always drawn from the logo), and the firm's logo, whose first
// letter stands on the sample boxes' card and prints.
#include "toolkit/asset_paths/asset_entry.h"

struct ItemIconAssets {
    static constexpr const char* PATTERN = "assets/ui/items/%s.svg";
    static constexpr const char* LOGO = "assets/ui/kordal_logo.png";
    // The logo's size; its first letter fills the left LOGO_LETTER_WIDTH pixels.
    static constexpr int LOGO_WIDTH = 852;
    static constexpr int LOGO_HEIGHT = 256;
    static constexpr int LOGO_LETTER_WIDTH = 116;

    static std::string path(const std::string& key) { return asset_path(PATTERN, key); }

    static const std::vector<std::string>& keys() {
        static const std::vector<std::string> k = {
            "rocket",  "bomb",    "drohne",       "shield", "flames",     "turbo",       "wheelie",
            "plattmacher", "heuballen", "oelspur", "sandfontaene", "qualm", "korken",  "wasserwerfer",
            "blitzer", "hupkonzert", "emp",        "kuhfaenger", "haken",    "sprungfeder"};
        return k;
    }

    static const std::vector<ImageAsset>& images() {
        static const std::vector<ImageAsset> table = [] {
            std::vector<ImageAsset> t;
            for (const std::string& k : keys()) t.push_back({path(k), 0, 0});
            t.push_back({LOGO, LOGO_WIDTH, 4});
            return t;
        }();
        return table;
    }
};
