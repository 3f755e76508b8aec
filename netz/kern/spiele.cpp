/*
 * Holds the known game types in one list that is searched by key from front to back.
 */
#include "netz/kern/spiele.h"

std::vector<std::pair<std::string, SpielTyp>>& Spiele::LISTE() {
    // Empty until the game enters its types from above.
    static std::vector<std::pair<std::string, SpielTyp>> liste;
    return liste;
}

// The pointer leads into the list's own storage, so a later eintragen that adds a key may leave it
// dangling.
const SpielTyp* Spiele::finden(const std::string& key) {
    for (const auto& e : LISTE())
        if (e.first == key) return &e.second;
    return nullptr;
}

void Spiele::eintragen(const std::string& key, SpielTyp typ) {
    for (auto& e : LISTE()) {
        if (e.first == key) {
            // Replacing in place keeps the key's position in the order.
            e.second = std::move(typ);
            return;
        }
    }
    LISTE().emplace_back(key, std::move(typ));
}

std::string Spiele::schluessel_liste() {
    std::string out;
    for (const auto& e : LISTE()) out += (out.empty() ? "" : ", ") + e.first;
    return out;
}
