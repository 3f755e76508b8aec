#pragma once
// Item boxes online. The server owns the boxes and alone draws the items: the draw's weights
// come from a car's place in the race (ItemOdds) or, in an arena, from the battle's fixed weights,
// and both add the car's own special from the specials table. The client hides a box its own
// car touched at once and asks the server for it; when the server refuses (another car was
// first, the box was already gone), no message about the box follows, so the client shows it
// again after a short while (KapselWache).
#include "engine/core/math.h"
#include "engine/core/rng.h"
#include "netz/nachrichten.h"
#include "vehicle/item_weights.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class KistenOnline {
public:
    // A pick-up counts only this close to the row (the server car's sphere to the row's origin).
    static constexpr double HOL_REICHWEITE = 25.0;
    static constexpr double FLAMMEN_REICHWEITE = 3.6;

    // The arena's draw before the car's own special.
    static ItemWeights arena_gewichte();

    // A car's standing for the race draw: place (first of equal progress, from 1), the running
    // field, the gap to the leader and the leader's lead, both in seconds.
    struct Platz {
        int platz = 1;
        int anzahl = 0;
        double abstand = 0.0;
        double vorsprung = 0.0;
    };
    // `fortschritte`: progress in metres of every car that has one, has not finished and is not out.
    static Platz platz_im_feld(std::vector<double> fortschritte, double eigener);
    // A drone may be drawn: none of the room's is alive and the pause since the last has run out.
    static bool drohne_frei(bool drohne_lebt, double sekunden_seit_letzter, double vorsprung, int stufe);

    static ItemWeights renn_gewichte(const std::string& spezial, const std::string& eigenschaft, const Platz& p,
                                     bool drohne_frei, int stufe);
    static ItemWeights battle_gewichte(const std::string& spezial, const std::string& eigenschaft);

    // The items one taken box hands out: one draw, and for a "paketdienst" car a second one
    // from the same weights now and then. Empty keys are left out.
    static std::vector<std::string> ziehen(const ItemWeights& gewichte, const std::string& eigenschaft, Rng& rng);
};

// The boxes the own car hid on its own, waiting for the server's word. A box the server says
// nothing about for WARTEZEIT seconds shows again in the state the server last gave it.
class KapselWache {
public:
    static constexpr double WARTEZEIT = 1.5;

    // The own car touched box `box` of row `reihe`, shown and of that kind, at time `jetzt`.
    void beruehrt(int reihe, int box, bool falle, double jetzt);
    // The server spoke about a box ("kapsel") or about all ("kapseln"): nothing left to wait for.
    void gehoert(int reihe, int box);
    void alle_gehoert();
    // The boxes to show again now, [row, box, trap]; each is handed out once.
    struct Zurueck {
        int reihe = 0;
        int box = 0;
        bool falle = false;
    };
    std::vector<Zurueck> faellig(double jetzt);
    bool wartet() const { return !_offen.empty(); }
    void leeren() { _offen.clear(); }

private:
    struct Offen {
        bool falle = false;
        double seit = 0.0;
    };
    std::map<std::pair<int, int>, Offen> _offen;
};
