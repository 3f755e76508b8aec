#include "netz/kern/spiele.h"

#include "netz/rennen_client.h"

std::vector<std::pair<std::string, SpielTyp>>& Spiele::LISTE() {
    // The race client is built in; the race server registers itself at start-up (the base stands in
    // until then, so that rooms can open and seat players).
    static std::vector<std::pair<std::string, SpielTyp>> liste = {
        {"rennen", SpielTyp{"Rennen", 8, [] { return std::make_unique<SpielServer>(); },
                            [] { return std::make_unique<RennenClient>(); }}},
    };
    return liste;
}

const SpielTyp* Spiele::finden(const std::string& key) {
    for (const auto& e : LISTE())
        if (e.first == key) return &e.second;
    return nullptr;
}

void Spiele::eintragen(const std::string& key, SpielTyp typ) {
    for (auto& e : LISTE()) {
        if (e.first == key) {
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
