#pragma once
// The room server's judgement on what a player's client reports of the items: effects on cars
// ("wirk"), explosions ("knall"), specials ("spezial") and hazards gone early ("hindernis_weg").
// A client decides what its own items do, so a forged client could spin every car, stop them or
// hand itself shields. Every report is held against what the game itself can do: the arguments
// stay inside the ranges the items use, the sender needs a cause it really has (a projectile in
// flight, a special just used, a hazard it dropped, a ramming turbo, an item the server handed
// out), and no sender or target gets more in a second than real items give.
//
// No scene: the server hands in the positions it knows and the time in seconds.
#include "engine/core/math.h"
#include "netz/nachrichten.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Relais {
public:
    enum class Urteil {
        ok,
        form,          // arguments of the wrong number or kind
        grenze,        // a value outside what the items ever cause
        nur_selbst,    // a power only the sender's own car can take
        angreifer,     // a hit credited to a car that is not the sender's
        ohne_item,     // a shield or flame coat the server never handed out
        ohne_ursache,  // nothing of the sender's could have done it
        zu_oft,        // more than real items give in that time
    };

    // The largest values the items ever pass (slow-down and skid seconds, push strength, boost
    // seconds before the "turbo_akku" stretch), and how far a push direction may be off unit length.
    static const double MAX_BREMSE;
    static const double MAX_RUTSCHEN;
    static const double MAX_STOSS;
    static const double MAX_BOOST;
    static constexpr double RICHTUNG_TOLERANZ = 0.05;

    // Causes. A projectile counts a while after it was last reported (the hit and the pose travel
    // on different channels); a special for as long as its action lasts, within reach of the
    // sender; a dropped hazard for its life, near where the sender dropped it; a ramming turbo for
    // its time near the sender.
    static constexpr double GESCHOSS_NACHLAUF = 2.0;
    static constexpr double SPEZIAL_FENSTER = 8.0;
    static constexpr double SPEZIAL_REICHWEITE = 50.0;
    static constexpr double HINDERNIS_NAEHE = 20.0;
    static constexpr double RAMM_REICHWEITE = 12.0;
    // Without any cause a near report still passes now and then (a rocket fired point-blank may
    // hit before its first pose arrives); a far one never.
    static constexpr double NAH = 45.0;
    // Explosions far outside any world are no explosions of ours.
    static constexpr double MAX_ORT = 20000.0;

    // Where the server's car of a participant is; none when it has none.
    using Ort = std::function<std::optional<Vec3>(int64_t)>;

    // The whole check of a "wirk" from player `von`. Passing charges the rate limits and uses up
    // the item a shield or flame coat came from, so call it once per request, right before applying.
    Urteil wirk(int64_t von, const Nachrichten::Wirk& w, const Ort& ort, double jetzt);

    // "knall": passes at a sane position and within the rate; the intensity comes back clamped.
    bool knall(int64_t von, Nachrichten::Knall& k, double jetzt);
    // "spezial": only the sender's own special (`eigenes`), only one the server handed out, within
    // the rate. A passing special becomes a cause for the effects that follow; `ort` is where the
    // sender's car stands (a hazard's drop spot).
    bool spezial(int64_t von, const std::string& art, const std::string& eigenes, std::optional<Vec3> ort,
                 double jetzt);
    // "hindernis_weg": only a hazard kind, within the rate.
    bool hindernis_weg(int64_t von, const Nachrichten::HindernisWeg& h, double jetzt);

    // The server handed an item to a player's car (the box draw); shields, flame coats and
    // specials may be asked for once per use of such an item.
    void item_gegeben(int64_t id, const std::string& item);
    // What the sender's last pose told: whether a projectile of its own is in flight, and its items.
    // A shot of a rocket, bomb or drone leaving the inventory counts as a launch.
    void pose_gemeldet(int64_t id, bool geschoss_im_flug, const Nachrichten::Inventar& inventar, double jetzt);

    // A player left; a new race starts (all causes, grants and limits begin afresh).
    void vergessen(int64_t id);
    void zuruecksetzen();

    // The method's arguments fit the method: count, kinds and ranges (used on every request and
    // by tests). Car references are checked by the caller.
    static Urteil argumente_pruefen(const std::string& methode, const std::vector<Nachrichten::Argument>& a);
    // Methods that only ever act on the user's own car.
    static bool nur_selbst(const std::string& methode);

private:
    // A token bucket: holds at most `kapazitaet`, refills `rate` per second.
    struct Eimer {
        double inhalt = -1.0;  // negative: never used, starts full
        double zeit = 0.0;
        bool nimm(double kosten, double kapazitaet, double rate, double jetzt);
        bool hat(double kosten, double kapazitaet, double rate, double jetzt) const;
    };
    struct Spezialeinsatz {
        std::string art;
        double zeit = 0.0;
        std::optional<Vec3> ort;
    };
    struct Sender {
        double letzter_geschoss = -1e18;
        double ramm_bis = -1e18;
        int schuesse = 0;  // rocket, bomb and drone shots in the last reported inventory
        std::vector<Spezialeinsatz> spezialen;
        std::map<std::string, int> gewaehrt;  // item key -> uses the server handed out
    };

    bool _ursache(const Sender& s, const std::string& methode, int64_t von, int64_t ziel, const Ort& ort,
                  double jetzt) const;
    Eimer& _eimer(int64_t id, const std::string& klasse);

    std::map<int64_t, Sender> _sender;
    std::map<std::pair<int64_t, std::string>, Eimer> _eimer_tabelle;
};

const char* relais_urteil_text(Relais::Urteil u);
