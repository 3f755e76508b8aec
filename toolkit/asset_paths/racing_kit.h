#pragma once
// Racing kit: the race cars of the catalogue and the track furniture (stands, lamps, flags).
#include "toolkit/asset_paths/asset_entry.h"

struct RacingKitAssets {
    static constexpr const char* PATTERN = "assets/racing-kit/models/%s.glb";
    static constexpr const char* WHEEL_FRONT_LEFT = "wheelFrontLeft";
    static constexpr const char* WHEEL_FRONT_RIGHT = "wheelFrontRight";

    static std::string path(const std::string& name) { return asset_path(PATTERN, name); }

    static const std::vector<ModelAsset>& models() {
        static const std::vector<ModelAsset> table = [] {
            std::vector<ModelAsset> t;
            const std::vector<std::string> wheels = {"wheelFrontLeft", "wheelFrontRight", "wheelBackLeft",
                                                     "wheelBackRight"};
            for (const char* car : {"raceCarRed", "raceCarGreen"})
                t.push_back({path(car), wheels, {"carTire", "carRim", "paint"}, {}, {}, 0.0});
            t.push_back({path("grandStand"), {"seats"}, {"seat", "concrete"}, {}, {}, 0.0});
            t.push_back({path("grandStandCovered"), {"seats", "roof"}, {"seat", "concrete", "metal"}, {}, {}, 0.0});
            t.push_back({path("lightPostLarge"), {"lamp"}, {"metal", "lamp"}, {}, {}, 0.0});
            t.push_back({path("flagCheckers"), {"flag"}, {"flagBlack", "flagWhite"}, {}, {}, 0.0});
            t.push_back({path("flagRed"), {"flag"}, {"flagRed"}, {}, {}, 0.0});
            t.push_back({path("flagGreen"), {"flag"}, {"flagGreen"}, {}, {}, 0.0});
            t.push_back({path("bannerTowerRed"), {"banner"}, {"bannerRed", "metal"}, {}, {}, 0.0});
            t.push_back({path("bannerTowerGreen"), {"banner"}, {"bannerGreen", "metal"}, {}, {}, 0.0});
            return t;
        }();
        return table;
    }
};
