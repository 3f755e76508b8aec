/*
 * Holds one hand-written table for two race cars and the track furniture, since parts and
 * materials differ from model to model. Nodes are named after a part, such as "seats" or "lamp",
 * and not after the file, so the simple_kit() helper does not fit here.
 */
#pragma once
// Racing kit: the race cars of the catalogue and the track furniture (stands, lamps, flags).
#include "toolkit/asset_paths/asset_entry.h"

struct RacingKitAssets {
    static constexpr const char* PATTERN = "assets/racing-kit/models/%s.glb";
    // Spelled differently from the car kit's "wheel-front-left", so wheel lookups have to use the
    // constants of the kit the car comes from. The same words are repeated in models() and must
    // change together with these.
    static constexpr const char* WHEEL_FRONT_LEFT = "wheelFrontLeft";
    static constexpr const char* WHEEL_FRONT_RIGHT = "wheelFrontRight";

    static std::string path(const std::string& name) { return asset_path(PATTERN, name); }

    static const std::vector<ModelAsset>& models() {
        static const std::vector<ModelAsset> table = [] {
            std::vector<ModelAsset> t;
            const std::vector<std::string> wheels = {"wheelFrontLeft", "wheelFrontRight", "wheelBackLeft",
                                                     "wheelBackRight"};
            // Both cars share nodes and materials; only the file differs.
            for (const char* car : {"raceCarRed", "raceCarGreen"})
                t.push_back({path(car), wheels, {"carTire", "carRim", "paint"}, {}, {}});
            t.push_back({path("grandStand"), {"seats"}, {"seat", "concrete"}, {}, {}});
            t.push_back({path("grandStandCovered"), {"seats", "roof"}, {"seat", "concrete", "metal"}, {}, {}});
            t.push_back({path("lightPostLarge"), {"lamp"}, {"metal", "lamp"}, {}, {}});
            t.push_back({path("lightPostModern"), {"body", "lamp"}, {"metal", "lamp"}, {}, {}});
            t.push_back({path("flagCheckers"), {"flag"}, {"flagBlack", "flagWhite"}, {}, {}});
            t.push_back({path("flagRed"), {"flag"}, {"flagRed"}, {}, {}});
            t.push_back({path("flagGreen"), {"flag"}, {"flagGreen"}, {}, {}});
            t.push_back({path("bannerTowerRed"), {"banner"}, {"bannerRed", "metal"}, {}, {}});
            t.push_back({path("bannerTowerGreen"), {"banner"}, {"bannerGreen", "metal"}, {}, {}});
            return t;
        }();
        return table;
    }
};
