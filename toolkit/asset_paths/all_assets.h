/*
 * Joins the tables of the single kits into one list of model kits and one list of images. The
 * model kits are referred to by pointer, while the images are copied into one flat vector. A new
 * kit shows up here only once it is added to the matching list by hand.
 */
#pragma once
// Every generated asset in one list, for the generator's check and the tests.
#include "toolkit/asset_paths/car_kit.h"
#include "toolkit/asset_paths/castle_kit.h"
#include "toolkit/asset_paths/city_kit.h"
#include "toolkit/asset_paths/coachwork.h"
#include "toolkit/asset_paths/effect_images.h"
#include "toolkit/asset_paths/fantasy_town_kit.h"
#include "toolkit/asset_paths/farm_animals.h"
#include "toolkit/asset_paths/item_icons.h"
#include "toolkit/asset_paths/mini_characters.h"
#include "toolkit/asset_paths/nature_kit.h"
#include "toolkit/asset_paths/pirate_kit.h"
#include "toolkit/asset_paths/racing_kit.h"
#include "toolkit/asset_paths/sea_life.h"
#include "toolkit/asset_paths/space_kit.h"
#include "toolkit/asset_paths/texture_library.h"
#include "toolkit/asset_paths/vehicle_images.h"
#include "toolkit/asset_paths/watercraft_kit.h"

struct AllAssets {
    struct Kit {
        std::string name;
        // Not owned. The list lives until the program ends, so a kit's models() has to return a
        // reference to a table that lasts as long.
        const std::vector<ModelAsset>* models;
    };
    // The name is a label and not always a folder: "city-kits" covers three model folders, and
    // "car-kit" also holds the two files below "assets/custom/".
    static const std::vector<Kit>& model_kits() {
        static const std::vector<Kit> k = {{"racing-kit", &RacingKitAssets::models()},
                                           {"car-kit", &CarKitAssets::models()},
                                           {"nature-kit", &NatureKitAssets::models()},
                                           {"city-kits", &CityKitAssets::models()},
                                           {"farm-animals", &FarmAnimalAssets::models()},
                                           {"mini-characters", &MiniCharacterAssets::models()},
                                           {"castle-kit", &CastleKitAssets::models()},
                                           {"fantasy-town-kit", &FantasyTownKitAssets::models()},
                                           {"pirate-kit", &PirateKitAssets::models()},
                                           {"space-kit", &SpaceKitAssets::models()},
                                           {"watercraft-kit", &WatercraftKitAssets::models()},
                                           {"sea-life", &SeaLifeAssets::models()}};
        return k;
    }
    // Builds a new vector on every call, so keep the result while pointing into it.
    static std::vector<ImageAsset> images() {
        std::vector<ImageAsset> out = TextureLibraryAssets::images();
        // Taking the addresses avoids copying each table first, and works only because these
        // images() functions return references.
        for (const auto* t : {&EffectImageAssets::images(), &VehicleImageAssets::images(), &ItemIconAssets::images(),
                              &CoachworkAssets::images()})
            out.insert(out.end(), t->begin(), t->end());
        return out;
    }
};
