/*
 * Works out the weights for drawing items, draws them, and tracks boxes hidden ahead of the
 * server's answer. For a race, platz_im_feld turns raw progress into a standing that renn_gewichte
 * passes on to ItemOdds; a battle starts from fixed weights instead. Either result goes to ziehen.
 * KapselWache is separate and works purely on the times its caller passes in.
 */
#include "netz/kisten_online.h"

#include "items/item_odds.h"
#include "items/item_row.h"
#include "vehicle/car_constants.h"
#include "vehicle/specials.h"

#include <algorithm>
#include <cmath>
#include <functional>

ItemWeights KistenOnline::arena_gewichte() { return {{"rocket", 1.3}, {"bomb", 1.0}, {"shield", 0.8}, {"flames", 0.8}}; }

KistenOnline::Platz KistenOnline::platz_im_feld(std::vector<double> fortschritte, double eigener) {
    // Values that are not finite go first: a NaN would break the ordering that the sort relies on.
    std::erase_if(fortschritte, [](double x) { return !std::isfinite(x); });
    if (!std::isfinite(eigener)) eigener = 0.0;
    std::sort(fortschritte.begin(), fortschritte.end(), std::greater<double>());
    Platz p;
    p.anzahl = int(fortschritte.size());
    const double fuehrung = fortschritte.empty() ? eigener : fortschritte.front();
    const auto gleich = std::find(fortschritte.begin(), fortschritte.end(), eigener);
    // With 900, 700 and 700 metres, an own progress of 700 gives place 2 for both cars. A value
    // not in the list, such as that of a car already finished, gives place 1.
    p.platz = gleich == fortschritte.end() ? 1 : int(gleich - fortschritte.begin()) + 1;
    p.abstand = std::max(fuehrung - eigener, 0.0) / ItemOdds::METERS_PER_SECOND;
    p.vorsprung = fortschritte.size() >= 2 ? (fortschritte[0] - fortschritte[1]) / ItemOdds::METERS_PER_SECOND : 0.0;
    return p;
}

bool KistenOnline::drohne_frei(bool drohne_lebt, double sekunden_seit_letzter, double vorsprung, int stufe) {
    return !drohne_lebt && sekunden_seit_letzter > ItemOdds::drone_pause(vorsprung, stufe);
}

ItemWeights KistenOnline::renn_gewichte(const std::string& spezial, const std::string& eigenschaft, const Platz& p,
                                        bool drohne_frei, int stufe) {
    return ItemOdds::weights(spezial, eigenschaft, p.platz, p.anzahl, p.abstand, p.vorsprung, drohne_frei, stufe);
}

ItemWeights KistenOnline::battle_gewichte(const std::string& spezial, const std::string& eigenschaft) {
    ItemWeights w = arena_gewichte();
    // A special barred from battle adds nothing, leaving the plain arena weights.
    if (std::find(Specials::NOT_IN_BATTLE.begin(), Specials::NOT_IN_BATTLE.end(), spezial) == Specials::NOT_IN_BATTLE.end())
        Specials::add_to_weights(w, spezial, eigenschaft, Specials::BATTLE_BACK, -1.0);
    return w;
}

std::vector<std::string> KistenOnline::ziehen(const ItemWeights& gewichte, const std::string& eigenschaft, Rng& rng) {
    std::vector<std::string> out;
    const std::string erstes = ItemRow::pick_weighted(gewichte, rng);
    if (!erstes.empty()) out.push_back(erstes);
    // The chance is rolled for "paketdienst" cars alone, so other cars use up no random number
    // here. Both draws share the weights and may give the same item.
    if (eigenschaft == "paketdienst" && rng.randf() < CarConstants::PARCEL_CHANCE) {
        const std::string zweites = ItemRow::pick_weighted(gewichte, rng);
        if (!zweites.empty()) out.push_back(zweites);
    }
    return out;
}

// Touching a box again overwrites its entry and restarts the wait.
void KapselWache::beruehrt(int reihe, int box, bool falle, double jetzt) { _offen[{reihe, box}] = {falle, jetzt}; }

void KapselWache::gehoert(int reihe, int box) { _offen.erase({reihe, box}); }

void KapselWache::alle_gehoert() { _offen.clear(); }

std::vector<KapselWache::Zurueck> KapselWache::faellig(double jetzt) {
    std::vector<Zurueck> out;
    for (auto it = _offen.begin(); it != _offen.end();) {
        // A box touched at 10.0 s is due from 11.5 s on. Erasing it here is what hands it out just
        // once.
        if (jetzt - it->second.seit >= WARTEZEIT) {
            out.push_back({it->first.first, it->first.second, it->second.falle});
            it = _offen.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}
