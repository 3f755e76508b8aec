/*
 * Packs the client's messages into tagged lists and unpacks them again, along with a few that
 * travel both ways. Element 0 holds the tag and the rest are found by position alone, so a builder
 * and its reader must change together. A reader fills a local struct through the field helpers and
 * hands it over only at the end, so a failure halfway leaves nothing behind. Bad input meets one
 * of two answers: game data such as poses and effects is refused whole, while room settings and
 * vehicle choices are partly repaired with defaults. No state is kept between calls.
 */
#include "netz/nachrichten.h"

#include "core/game/ai_driver_levels.h"
#include "core/game/game.h"
#include "core/game/tuning.h"
#include "core/game/unlocks.h"
#include "core/roster/vehicles.h"
#include "netz/nachrichten_felder.h"
#include "netz/strecken.h"
#include "vehicle/specials.h"

#include <algorithm>

namespace Nachrichten {

using namespace felder;

// lies_wirk refuses a method name that is not in this list, so a new effect a client may request
// has to be entered here as well.
const std::vector<std::string> GERAET_WIRKUNGEN = {
    "slow_down",    "push_away",      "slip",        "start_wheelie", "start_boost", "spring_jump",
    "strip_powers", "put_out_flames", "give_shield", "give_flames",   "take_hit",    "squash",
};

// An empty list or a first element that is not a string gives an empty tag, so a caller can
// compare the result without testing the list first.
std::string tag(const VariantArray& n) { return !n.empty() && n[0].is_string() ? n[0].as_string() : std::string(); }

std::string spezial_von(const Wahl& w) {
    if (!w.spezial.empty()) return w.spezial;
    return Vehicles::find(w.fahrzeug).special;
}

// ---------------------------------------------------------------- client to server

VariantArray bereit(const Dictionary& freischaltungen) { return {"bereit", freischaltungen}; }

// The number given to hat_tag is a minimum length: a bare tag passes here and leaves
// freischaltungen unset, which differs from a state that was sent but is empty.
std::optional<Bereit> lies_bereit(const VariantArray& n) {
    if (!hat_tag(n, "bereit", 1)) return std::nullopt;
    Bereit b;
    if (n.size() >= 2) b.freischaltungen = Unlocks::clean_state(n[1]);
    return b;
}

VariantArray wahl(const Wahl& w) { return {"wahl", w.fahrzeug, w.spezial, text_liste(w.tuning), w.lack}; }

std::optional<Wahl> lies_wahl(const VariantArray& n) {
    if (!hat_tag(n, "wahl", 5)) return std::nullopt;
    Wahl w;
    // Vehicle and paint must be strings or the whole choice fails; whether the vehicle exists is
    // not tested here.
    if (!text(n[1], w.fahrzeug) || !text(n[4], w.lack)) return std::nullopt;
    // Only specials of the table travel on; anything else means the vehicle's own.
    std::string s;
    if (text(n[2], s) && Specials::INFO.count(s)) w.spezial = s;
    // Unknown part names are skipped one by one and the others keep their order. If this element
    // is no list, tuning stays empty and the choice still counts.
    if (const VariantArray* l = liste(n[3]))
        for (const Variant& e : *l)
            if (e.is_string() && std::any_of(Tuning::PARTS.begin(), Tuning::PARTS.end(),
                                             [&](const auto& p) { return p.first == e.as_string(); }))
                w.tuning.push_back(e.as_string());
    return w;
}

// The order is the wire format. The reader decides by length which later settings are present, so
// a new one belongs at the end.
VariantArray einstellungen(const Einstellungen& e) {
    return {"einstellungen", e.strecke, e.rueckwaerts, e.gegner, e.staerke, e.art,
            e.welt,          e.waffen,  e.arena,       e.battle_art, e.teams};
}

// A short message resets the later settings to their defaults; every value is brought in bounds.
std::optional<Einstellungen> lies_einstellungen(const VariantArray& n) {
    if (!hat_tag(n, "einstellungen", 5)) return std::nullopt;
    Einstellungen e;
    int64_t strecke, gegner, staerke;
    if (!ganz(n[1], strecke) || !wahr(n[2], e.rueckwaerts) || !ganz(n[3], gegner) || !ganz(n[4], staerke))
        return std::nullopt;
    // The range is tested on the 64-bit value before narrowing, so a huge number cannot wrap into
    // a valid track. An unknown track becomes the standard one instead of failing the message.
    e.strecke = Strecken::gueltig(strecke) ? int(strecke) : Strecken::STANDARD_STRECKE;
    // The upper limit leaves one place for a human driver; -3 opponents becomes 0.
    e.gegner = int(std::clamp<int64_t>(gegner, 0, Game::MAX_DRIVERS - 1));
    e.staerke = int(std::clamp<int64_t>(staerke, 0, int64_t(AiDriverLevels::DIFFICULTY_NAMES.size()) - 1));
    // The later elements count only when the message reaches them; a wrong kind reads as the default.
    std::string art;
    int64_t zahl;
    // Elements 5 and 6 count only as a pair: a message of six elements keeps the default art
    // although it carries one.
    if (n.size() >= 7) {
        if (text(n[5], art) && (art == "rennen" || art == "gp" || art == "battle")) e.art = art;
        if (ganz(n[6], zahl)) e.welt = int(std::clamp<int64_t>(zahl, 0, int64_t(Game::WORLDS.size()) - 1));
    }
    if (n.size() >= 8) wahr(n[7], e.waffen);
    // Battles always have weapons. This must follow the reading of element 7, which could
    // otherwise switch them off again.
    if (e.art == "battle") e.waffen = true;
    // The inner max keeps the upper bound at 0 when there are no arenas; std::clamp is undefined
    // with an upper bound of -1 below a lower bound of 0.
    if (n.size() >= 9 && ganz(n[8], zahl))
        e.arena = int(std::clamp<int64_t>(zahl, 0, std::max<int64_t>(int64_t(Game::ARENAS.size()) - 1, 0)));
    if (n.size() >= 10 && text(n[9], art) && art == "points") e.battle_art = "points";
    if (n.size() >= 11) wahr(n[10], e.teams);
    return e;
}

VariantArray start() { return {"start"}; }
VariantArray weiter() { return {"weiter"}; }
VariantArray rausgefallen() { return {"rausgefallen"}; }
bool lies_start(const VariantArray& n) { return hat_tag(n, "start", 1); }
bool lies_weiter(const VariantArray& n) { return hat_tag(n, "weiter", 1); }
bool lies_rausgefallen(const VariantArray& n) { return hat_tag(n, "rausgefallen", 1); }

// The pose is a nested list of ten elements that lies_ein reads as p[0] to p[9]; the projectiles
// sit at 8 and start_tick at 9.
VariantArray ein(const Ein& e) {
    VariantArray eingaben;
    for (const Eingabe& i : e.eingaben) eingaben.push_back(VariantArray{i.sequenz, i.gas, i.lenkung, i.flags});
    const Pose& p = e.pose;
    VariantArray projektile;
    for (const Projektil& pr : p.projektile) projektile.push_back(VariantArray{pr.nummer, pr.art, pr.position, pr.drehung});
    VariantArray pose = {p.sequenz,   p.position,         p.geschwindigkeit, p.drehung,   reell_liste(p.blick),
                         p.beiseite, p.ping, inventar_bauen(p.inventar), projektile, p.start_tick};
    return {"ein", eingaben, pose, e.bestaetigt};
}

// One unreadable input, pose field or projectile discards the whole message. An empty input list
// is fine, more than MAX_EINGABEN is not.
std::optional<Ein> lies_ein(const VariantArray& n) {
    if (!hat_tag(n, "ein", 3)) return std::nullopt;
    const VariantArray* eingaben = liste(n[1]);
    const VariantArray* pose = liste(n[2], 10);
    if (!eingaben || eingaben->size() > MAX_EINGABEN || !pose) return std::nullopt;
    Ein e;
    for (const Variant& v : *eingaben) {
        const VariantArray* l = liste(v, 4);
        Eingabe i;
        // 31 is the sum of the five FLAG_ bits (1 + 2 + 4 + 8 + 16), so a sixth flag needs a
        // higher limit here.
        if (!l || !ganz((*l)[0], i.sequenz) || !reell((*l)[1], i.gas) || !reell((*l)[2], i.lenkung) ||
            !ganz((*l)[3], i.flags, 0, 31))
            return std::nullopt;
        // Values beyond the range are limited, not refused: a throttle of 1.5 counts as 1.0.
        i.gas = std::clamp(i.gas, -1.0, 1.0);
        i.lenkung = std::clamp(i.lenkung, -1.0, 1.0);
        e.eingaben.push_back(i);
    }
    const VariantArray& p = *pose;
    Pose& o = e.pose;
    if (!ganz(p[0], o.sequenz) || !vektor(p[1], o.position) || !vektor(p[2], o.geschwindigkeit) ||
        !drehung(p[3], o.drehung) || !reelle(p[4], o.blick) || !wahr(p[5], o.beiseite) || !reell(p[6], o.ping) ||
        !inventar_lesen(p[7], o.inventar) || !ganz(p[9], o.start_tick))
        return std::nullopt;
    const VariantArray* projektile = liste(p[8]);
    if (!projektile) return std::nullopt;
    for (const Variant& v : *projektile) {
        const VariantArray* l = liste(v, 4);
        Projektil pr;
        if (!l || !ganz((*l)[0], pr.nummer, 0, 99) || !text((*l)[1], pr.art) || !enthalten(PROJEKTIL_ARTEN, pr.art) ||
            !vektor((*l)[2], pr.position) || !drehung((*l)[3], pr.drehung))
            return std::nullopt;
        o.projektile.push_back(pr);
    }
    // The confirmed snapshot tick came later; a sender without it confirms none.
    if (n.size() > 3 && (!ganz(n[3], e.bestaetigt) || e.bestaetigt < -1)) return std::nullopt;
    return e;
}

VariantArray wirk(const Wirk& w) { return {"wirk", w.ziel, w.methode, argumente_bauen(w.argumente)}; }

std::optional<Wirk> lies_wirk(const VariantArray& n) {
    if (!hat_tag(n, "wirk", 4)) return std::nullopt;
    Wirk w;
    if (!ganz(n[1], w.ziel) || !text(n[2], w.methode) || !enthalten(GERAET_WIRKUNGEN, w.methode) ||
        !argumente_lesen(n[3], w.argumente, MAX_ARGUMENTE))
        return std::nullopt;
    return w;
}

VariantArray kapsel_hol(const KapselHol& k) { return {"kapsel_hol", k.reihe, k.box}; }

std::optional<KapselHol> lies_kapsel_hol(const VariantArray& n) {
    if (!hat_tag(n, "kapsel_hol", 3)) return std::nullopt;
    KapselHol k;
    // A box runs from 0 to 4, matching the size of a KapselReihe. The row has only a lower bound
    // here, as its count depends on the track in play.
    if (!ganz(n[1], k.reihe, 0) || !ganz(n[2], k.box, 0, BOXEN_PRO_REIHE - 1)) return std::nullopt;
    return k;
}

// The sender's id is appended only when set, so the length, three or four elements, tells the
// reader whether there is one.
VariantArray knall(const Knall& k) {
    VariantArray n = {"knall", k.position, k.staerke};
    if (k.von) n.push_back(*k.von);
    return n;
}

std::optional<Knall> lies_knall(const VariantArray& n) {
    if (!hat_tag(n, "knall", 3)) return std::nullopt;
    Knall k;
    if (!vektor(n[1], k.position) || !reell(n[2], k.staerke)) return std::nullopt;
    // A missing id is valid and leaves von empty, but one that is present and unreadable fails the
    // message.
    if (n.size() >= 4) {
        int von;
        if (!ganz(n[3], von)) return std::nullopt;
        k.von = von;
    }
    return k;
}

VariantArray spezial_an_server(const std::string& s) { return {"spezial", s}; }
VariantArray spezial(const Spezial& s) { return {"spezial", s.von, s.spezial}; }

// Both directions share the tag "spezial", so the reader must be picked by direction. Here element
// 1 is the key; in lies_spezial it is the user's id and the key follows at 2.
std::optional<std::string> lies_spezial_an_server(const VariantArray& n) {
    std::string s;
    if (!hat_tag(n, "spezial", 2) || !text(n[1], s) || !Specials::INFO.count(s)) return std::nullopt;
    return s;
}

std::optional<Spezial> lies_spezial(const VariantArray& n) {
    Spezial s;
    if (!hat_tag(n, "spezial", 3) || !ganz(n[1], s.von) || !text(n[2], s.spezial) || !Specials::INFO.count(s.spezial))
        return std::nullopt;
    return s;
}

VariantArray hindernis_weg(const HindernisWeg& h) {
    VariantArray n = {"hindernis_weg", h.art, h.position};
    if (h.von) n.push_back(*h.von);
    return n;
}

// The optional id at the end follows the same rule as in lies_knall.
std::optional<HindernisWeg> lies_hindernis_weg(const VariantArray& n) {
    if (!hat_tag(n, "hindernis_weg", 3)) return std::nullopt;
    HindernisWeg h;
    if (!schluessel(n[1], h.art) || !vektor(n[2], h.position)) return std::nullopt;
    if (n.size() >= 4) {
        int von;
        if (!ganz(n[3], von)) return std::nullopt;
        h.von = von;
    }
    return h;
}

VariantArray inventar_liste(const Inventar& i) { return inventar_bauen(i); }

// Uses the same helper as the pose in lies_ein, so an inventory is held to the same rules in both
// places.
std::optional<Inventar> inventar_von(const Variant& v) {
    Inventar i;
    if (!inventar_lesen(v, i)) return std::nullopt;
    return i;
}

}  // namespace Nachrichten
