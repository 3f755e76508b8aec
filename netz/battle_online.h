#pragma once
// The online battle's score on the room server: every fighter's team, balloons, points, hits and
// whether it is out; the hit rule, elimination, the three ends (time, points, one team left), the
// ranking and the results. The rules themselves are the battle mode's (BattleRules), so a battle
// scores the same offline and online. No scene: the room server tells which fighters have a car
// and calls in every hit that landed on a server car.
#include "battle/battle_rules.h"
#include "netz/nachrichten.h"

#include <cstdint>
#include <string>
#include <vector>

class BattleOnline {
public:
    static constexpr const char* BALLONS = "balloons";
    static constexpr const char* PUNKTE = "points";
    static const std::vector<std::string> TEAM_NAMEN;
    // Ticks from the battle preparation to the end by time: the countdown, then the battle time.
    static const int64_t DAUER_TICKS;

    struct Kaempfer {
        int64_t id = 0;
        std::string name;
        bool bot = false;
        std::string fahrzeug;
        FighterScore stand;
    };

    // What one hit did to the battle.
    struct Folge {
        bool gezaehlt = false;
        bool raus = false;  // the hit fighter is out: hide its car
        bool ende = false;  // the battle is over
    };

    // Bots the battle adds to a field: one when nobody else would fight a lone player or the
    // player team, never beyond the room's largest field.
    static int bots_dazu(int menschen, int bots, bool teams, int max_fahrer);
    // The team of a record: with teams players 0 and bots 1, else every fighter its own id.
    static int team_von(int64_t id, bool bot, bool teams);

    // A new battle with these fighters (records with a car, in record order: players in join order,
    // then the bots -1, -2, ...). `tick` is the room tick of the preparation.
    void vorbereiten(std::string art, bool teams, std::vector<Kaempfer> kaempfer, int64_t tick);

    // A hit that landed on the car of `ziel` by the car of `angreifer` (0: no attacker, a fall).
    // `laeuft` is false outside the phase "rennen": nothing counts then.
    Folge treffer(int64_t angreifer, int64_t ziel, bool laeuft);
    // A fighter left the room: its score goes with it; with one team left the battle is over.
    Folge weg(int64_t id);
    // Time is up at `tick`.
    bool zeit_um(int64_t tick) const { return aktiv() && tick >= _ende_tick; }

    // The results, once: the ranking, the title, the battle rows and the plain result rows. A second
    // call (time, points and elimination in one tick) gives nothing.
    struct Ende {
        std::vector<Nachrichten::ErgebnisZeile> zeilen;
        Nachrichten::BattleInfo info;
    };
    std::optional<Ende> ende();

    // Queries.
    bool aktiv() const { return _vorbereitet && !_beendet; }
    bool beendet() const { return _beendet; }
    bool ballons() const { return _art == BALLONS; }
    bool teams() const { return _teams; }
    int64_t ende_tick() const { return _ende_tick; }
    const Kaempfer* kaempfer(int64_t id) const;
    // The standing a snapshot carries; empty for an id without a fighter.
    std::optional<Nachrichten::BattleStand> stand(int64_t id) const;
    int team_punkte(int team) const;
    // Ids by team rating, then own hits, then record order.
    std::vector<int64_t> rangliste() const;
    // Whether the two are teammates (then a flame coat, rocket or special passes them by).
    bool freunde(int64_t a, int64_t b) const;

private:
    int _index(int64_t id) const;
    std::vector<FighterScore> _staende() const;

    std::string _art = BALLONS;
    bool _teams = false;
    std::vector<Kaempfer> _kaempfer;
    int64_t _ende_tick = 0;
    bool _vorbereitet = false;
    bool _beendet = false;
};
