/*
 * Holds the CarConstants tables that are built at program start, one copy for the whole program.
 * The map and the vector allocate, so static initialisers in other source files must not read
 * them.
 */
#include "vehicle/car_constants.h"

// The keys are the item kinds: CarInventory::take_over refuses a whole network list if one of its
// kinds is not a key here.
const std::map<std::string, std::string> CarConstants::ITEM_NAMES = {
    {"rocket", "RAKETE"},           {"rocket3", "3 RAKETEN"},         {"turbo5", "5× TURBO"},
    {"drohne", "DROHNE"},           {"bomb", "BOMBE"},                {"shield", "SCHUTZMANTEL"},
    {"flames", "FLAMMENMANTEL"},    {"heuballen", "HEUBALLEN"},       {"plattmacher", "PLATTMACHER"},
    {"wheelie", "WHEELIE-SPRINT"},  {"probierboxen", "PROBIERBOXEN"}, {"blitzer", "BLITZER"},
    {"hupkonzert", "HUPKONZERT"},   {"sprungfeder", "SPRUNGFEDER"},   {"turbo", "BOXENSTOPP-TURBO"},
    {"oelspur", "ÖLSPUR"},          {"emp", "EMP-IMPULS"},            {"qualm", "REIFENQUALM"},
    {"korken", "SEKTKORKEN"},       {"haken", "ABSCHLEPPHAKEN"},      {"kuhfaenger", "KUHFÄNGER"},
    {"sandfontaene", "SANDFONTÄNE"}, {"wasserwerfer", "WASSERWERFER"},
};

const std::vector<std::string> CarConstants::NET_EFFECTS = {
    "slow_down",  "push_away",   "slip",     "start_wheelie", "start_boost", "spring_jump", "strip_powers",
    "put_out_flames", "give_shield", "give_flames", "take_hit", "squash", "give_item",
};

// Indexed by drift level minus one, in step with DRIFT_LEVELS: a charge of 1.7 reaches level 2 and
// gets the second colour.
const Color CarConstants::DRIFT_COLORS[3] = {Color(0.35f, 0.7f, 1.0f), Color(1.0f, 0.55f, 0.12f),
                                          Color(0.85f, 0.35f, 1.0f)};
