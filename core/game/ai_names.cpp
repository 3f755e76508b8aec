/*
 * Shuffles a private copy of the name table and deals names from its front, so the shared table
 * keeps its order.
 */
#include "core/game/ai_names.h"

#include "engine/core/rng.h"

#include <utility>

// First names with a motoring surname of the same letter; fifteen women, then fifteen men.
const std::array<std::string, 30> AiNames::NAMES = {
    "Anna Achsbruch",   "Berta Bremsspur",    "Carla Cockpit",      "Doris Drehzahl",      "Emma Einspritzer",
    "Frieda Felgenbruch", "Gabi Gaspedal",    "Heike Handbremse",   "Ingrid Innenkurve",   "Karin Kolbenfresser",
    "Lena Leitplanke",  "Monika Motorhaube",  "Petra Pannenstreifen", "Ulla Untersteuer",  "Vera Vollgas",
    "Bernd Blinker",    "Dieter Doppelkupplung", "Fritz Fehlzündung", "Günther Getriebe",  "Heinz Heckspoiler",
    "Jochen Jetantrieb", "Klaus Kupplung",    "Lutz Lenkrad",       "Manfred Motorschaden", "Norbert Nockenwelle",
    "Otto Oktanzahl",   "Rudi Rückspiegel",   "Stefan Spurrille",   "Thomas Turbolader",   "Werner Windschatten",
};

std::vector<std::string> AiNames::pick(int count, Rng& rng) {
    std::array<std::string, 30> shuffled = NAMES;
    // Fisher-Yates from the back: slot i swaps with a slot from 0 to i, possibly itself. It makes
    // 29 draws whatever the count, so the generator advances equally for one name or ten.
    for (size_t i = shuffled.size() - 1; i > 0; --i) std::swap(shuffled[i], shuffled[size_t(rng.randi_range(0, int64_t(i)))]);
    std::vector<std::string> out;
    // With a count of 32, the last two entries repeat the first two; zero or less gives an empty
    // list.
    for (int i = 0; i < count; ++i) out.push_back(shuffled[size_t(i) % shuffled.size()]);
    return out;
}
