/*
 * Judges reports from players' clients before the server acts on them. The server first feeds in
 * the items it hands out and each pose, which become grants and causes stored per sender; wirk and
 * spezial then weigh a request against these. Token buckets keyed by player and class limit how
 * often things pass, with time supplied by the caller in seconds. A special that passes is itself
 * remembered and can justify later effects on other cars. State lasts until a player is forgotten
 * or everything is reset.
 */
#include "netz/relais.h"

#include "items/special_action.h"
#include "items/special_cork.h"
#include "items/special_hazard.h"
#include "items/special_use.h"
#include "race/race_controller.h"
#include "vehicle/car_constants.h"
#include "vehicle/specials.h"

#include <algorithm>
#include <cmath>

// The ceiling follows the strongest source listed here. An item that slows for longer must be
// added, or its reports come back as grenze.
const double Relais::MAX_BREMSE = std::max({SpecialUse::FLASH_SLOW, SpecialUse::EMP_SLOW, SpecialHazard::SMOKE_SLOW,
                                            RaceController::STALL_TIME, 0.4});
const double Relais::MAX_RUTSCHEN = std::max(SpecialHazard::OIL_SLIP, SpecialHazard::SAND_SLIP);
// WATER_PUSH is divided by 60 to get the push of a single tick, the unit in which the other pushes
// are already given.
const double Relais::MAX_STOSS = std::max({SpecialUse::HORN_PUSH, SpecialUse::LANDING_PUSH, SpecialAction::WATER_PUSH / 60.0});
const double Relais::MAX_BOOST = std::max({SpecialUse::TURBO_TIME, CarConstants::TURBO5_TIME,
                                           SpecialAction::TOW_FALLBACK, RaceController::SUPERSTART_TIME});

namespace {

using Nachrichten::Argument;

// Per second what real items give one car at most (water cannon and oil act every tick), and a
// burst on top; costs are counts, seconds of effect or push strength.
struct Grenze {
    double kapazitaet;
    double rate;
};
// Keyed to the car that is hit, so all senders share one allowance per target. With take_hit a car
// can take three hits at once, then one more per second, no matter how many players report them.
const std::map<std::string, Grenze> ZIEL_GRENZEN = {
    {"take_hit", {3.0, 1.0}},       {"slow_down", {30.0, 30.0}}, {"slip", {60.0, 60.0}},
    {"push_away", {40.0, 30.0}},    {"strip_powers", {3.0, 1.0}}, {"put_out_flames", {70.0, 65.0}},
    {"squash", {3.0, 1.0}},
};
// Keyed to the reporting player across all targets. take_hit stands in both tables and has to pass
// both.
const std::map<std::string, Grenze> SENDER_GRENZEN = {
    {"take_hit", {8.0, 4.0}},     {"start_wheelie", {3.0, 1.0}}, {"spring_jump", {3.0, 1.0}},
    {"start_boost", {5.0, 1.5}},  {"give_shield", {3.0, 1.0}},   {"give_flames", {3.0, 1.0}},
};
// Two unexplained reports in a row, then one every five seconds.
constexpr Grenze OHNE_URSACHE = {2.0, 0.2};
constexpr Grenze KNALL = {10.0, 5.0};
constexpr Grenze SPEZIAL = {3.0, 1.0};
constexpr Grenze HINDERNIS = {8.0, 4.0};

const std::vector<std::string> GESCHOSS_ITEMS = {"rocket", "rocket3", "bomb", "drohne"};

bool zahl(const Argument& a) { return !a.ist_auto && a.wert.is_number() && std::isfinite(a.wert.as_real()); }
bool wahrheit(const Argument& a) { return !a.ist_auto && a.wert.is_bool(); }
bool vektor(const Argument& a) { return !a.ist_auto && a.wert.type() == Variant::Type::VEC3; }

// Reads the value without looking at its kind, so zahl must have accepted the argument first. The
// small margin keeps a value equal to the limit from failing through rounding.
bool im_bereich(const Argument& a, double hoch) {
    const double x = a.wert.as_real();
    return x >= 0.0 && x <= hoch + 1e-9;
}

// What one use of a special may cause, and for how long and how far from the sender.
double fenster_von(const std::string& art) {
    if (auto h = SpecialHazard::SETUP.find(art); h != SpecialHazard::SETUP.end()) return h->second.life;
    if (art == "korken") return SpecialCork::LIFETIME + 1.0;
    return Relais::SPEZIAL_FENSTER;
}
double reichweite_von(const std::string& art) {
    if (art == "korken") return SpecialCork::SPEED * SpecialCork::LIFETIME + 10.0;
    return Relais::SPEZIAL_REICHWEITE;
}

// An unknown position counts as infinitely far, so it fails every reach test instead of passing by
// accident.
double abstand(const std::optional<Vec3>& a, const std::optional<Vec3>& b) {
    if (!a || !b) return INFINITY;
    return glm::length(*a - *b);
}

}  // namespace

const char* relais_urteil_text(Relais::Urteil u) {
    switch (u) {
    case Relais::Urteil::ok: return "ok";
    case Relais::Urteil::form: return "form";
    case Relais::Urteil::grenze: return "grenze";
    case Relais::Urteil::nur_selbst: return "nur_selbst";
    case Relais::Urteil::angreifer: return "angreifer";
    case Relais::Urteil::ohne_item: return "ohne_item";
    case Relais::Urteil::ohne_ursache: return "ohne_ursache";
    case Relais::Urteil::zu_oft: return "zu_oft";
    }
    return "?";
}

// Same fill calculation as nimm, but nothing is stored, so several buckets can be asked before one
// is charged. A clock that steps back refills nothing.
bool Relais::Eimer::hat(double kosten, double kapazitaet, double rate, double jetzt) const {
    const double voll = inhalt < 0.0 ? kapazitaet : std::min(kapazitaet, inhalt + std::max(0.0, jetzt - zeit) * rate);
    return voll + 1e-9 >= kosten;
}

bool Relais::Eimer::nimm(double kosten, double kapazitaet, double rate, double jetzt) {
    const double voll = inhalt < 0.0 ? kapazitaet : std::min(kapazitaet, inhalt + std::max(0.0, jetzt - zeit) * rate);
    // Time never moves backwards here; otherwise the same stretch could be refilled twice. With
    // capacity 3 and rate 1, a bucket emptied at 10.0 holds 0.5 at 10.5 and refuses a cost of 1;
    // at 11.0 it grants it.
    zeit = std::max(zeit, jetzt);
    if (voll + 1e-9 < kosten) {
        inhalt = voll;
        return false;
    }
    // The tolerance above can leave a tiny negative rest. It must be cut to zero, because a
    // negative content means "never used" and would count as full.
    inhalt = std::max(0.0, voll - kosten);
    return true;
}

// Creates the bucket on first use. The prefixes "ziel:" and "von:" keep a player's buckets as
// target and as sender apart for the same method.
Relais::Eimer& Relais::_eimer(int64_t id, const std::string& klasse) { return _eimer_tabelle[{id, klasse}]; }

bool Relais::nur_selbst(const std::string& m) {
    return m == "start_wheelie" || m == "spring_jump" || m == "start_boost" || m == "give_shield" || m == "give_flames";
}

Relais::Urteil Relais::argumente_pruefen(const std::string& m, const std::vector<Argument>& a) {
    auto keine = [&] { return a.empty() ? Urteil::ok : Urteil::form; };
    if (m == "slow_down" || m == "slip") {
        if (a.size() != 1 || !zahl(a[0])) return Urteil::form;
        return im_bereich(a[0], m == "slip" ? MAX_RUTSCHEN : MAX_BREMSE) ? Urteil::ok : Urteil::grenze;
    }
    if (m == "push_away") {
        if (a.size() != 2 || !vektor(a[0]) || !zahl(a[1])) return Urteil::form;
        const Vec3 d = a[0].wert.as_vec3();
        // Must come before the length test: with a NaN the comparison below would be false and the
        // direction would pass.
        if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z)) return Urteil::form;
        if (std::abs(glm::length(d) - 1.0) > RICHTUNG_TOLERANZ) return Urteil::grenze;
        return im_bereich(a[1], MAX_STOSS) ? Urteil::ok : Urteil::grenze;
    }
    if (m == "start_boost") {
        if (a.empty() || a.size() > 2 || !zahl(a[0]) || (a.size() == 2 && !wahrheit(a[1]))) return Urteil::form;
        return im_bereich(a[0], MAX_BOOST) ? Urteil::ok : Urteil::grenze;
    }
    if (m == "take_hit") {
        if (a.size() > 2 || (!a.empty() && !a[0].ist_auto) || (a.size() == 2 && !wahrheit(a[1]))) return Urteil::form;
        return Urteil::ok;
    }
    if (m == "start_wheelie" || m == "spring_jump" || m == "strip_powers" || m == "put_out_flames" ||
        m == "give_shield" || m == "give_flames" || m == "squash")
        return keine();
    return Urteil::form;  // give_item and anything else: only the server's draw hands out items
}

bool Relais::_ursache(const Sender& s, const std::string& methode, int64_t von, int64_t ziel, const Ort& ort,
                      double jetzt) const {
    // A recent projectile explains any method at any distance. The starting value of -1e18 means
    // that no launch has been seen yet.
    if (jetzt - s.letzter_geschoss <= GESCHOSS_NACHLAUF) return true;
    const std::optional<Vec3> hier = ort(von), dort = ort(ziel);
    const double weite = abstand(hier, dort);
    if (methode == "take_hit" && jetzt <= s.ramm_bis && weite <= RAMM_REICHWEITE) return true;
    for (const Spezialeinsatz& e : s.spezialen) {
        // Needed although spezial clears old entries, since that happens only when another special
        // passes.
        if (jetzt - e.zeit > fenster_von(e.art)) continue;
        if (SpecialHazard::SETUP.count(e.art)) {
            // Measured from the drop spot, not from the sender, who may have driven far away
            // since.
            if (abstand(e.ort, dort) <= HINDERNIS_NAEHE) return true;
        } else if (weite <= reichweite_von(e.art)) {
            return true;
        }
    }
    return false;
}

// First decides, then charges: a refused report uses up neither allowance nor item. An accepted
// start_boost also opens the ramming window unless its second argument is false; 2.0 seconds of
// boost give 2.0 * 1.4 + 0.5 = 3.3 seconds.
Relais::Urteil Relais::wirk(int64_t von, const Nachrichten::Wirk& w, const Ort& ort, double jetzt) {
    if (!std::isfinite(jetzt) || !ort(w.ziel)) return Urteil::form;
    if (const Urteil u = argumente_pruefen(w.methode, w.argumente); u != Urteil::ok) return u;
    const bool selbst = w.ziel == von;
    if (nur_selbst(w.methode) && !selbst) return Urteil::nur_selbst;
    if (w.methode == "take_hit") {
        // A client only ever names itself as the attacker, or nobody for what hit its own car.
        const int64_t angreifer = w.argumente.empty() ? 0 : w.argumente[0].auto_id;
        const bool ist_auto = angreifer != 0 && ort(angreifer).has_value();
        // If player 5 reports a hit on car 7, the attacker must be 5. On its own car 5 may name
        // nobody, or an id that has no car, but neither itself nor another car present.
        if (ist_auto ? (angreifer != von || selbst) : !selbst) return Urteil::angreifer;
    }
    Sender& s = _sender[von];
    const char* item = w.methode == "give_shield" ? "shield" : w.methode == "give_flames" ? "flames" : nullptr;
    if (item && s.gewaehrt[item] <= 0) return Urteil::ohne_item;
    bool frei = false;  // passes on the small allowance for reports without a known cause
    // Effects on the sender's own car need no cause; the rate limits still apply to them.
    if (!selbst && !_ursache(s, w.methode, von, w.ziel, ort, jetzt)) {
        if (abstand(ort(von), ort(w.ziel)) > NAH ||
            !_eimer(von, "frei").hat(1.0, OHNE_URSACHE.kapazitaet, OHNE_URSACHE.rate, jetzt))
            return Urteil::ohne_ursache;
        frei = true;
    }
    // The cost: seconds of effect or push strength where one call can be long or strong.
    double kosten = 1.0;
    // Long effects drain the bucket faster: a slow-down of 0.4 seconds costs 0.4 of the target's
    // 30.
    if (w.methode == "slow_down" || w.methode == "slip") kosten = w.argumente[0].wert.as_real();
    if (w.methode == "push_away") kosten = w.argumente[1].wert.as_real();
    const auto z = ZIEL_GRENZEN.find(w.methode);
    const auto g = SENDER_GRENZEN.find(w.methode);
    // Only asked here. Charging at once would cost the target allowance even if the sender's
    // bucket then refused.
    if (z != ZIEL_GRENZEN.end() && !_eimer(w.ziel, "ziel:" + w.methode).hat(kosten, z->second.kapazitaet, z->second.rate, jetzt))
        return Urteil::zu_oft;
    if (g != SENDER_GRENZEN.end() && !_eimer(von, "von:" + w.methode).hat(1.0, g->second.kapazitaet, g->second.rate, jetzt))
        return Urteil::zu_oft;
    // Passed: charge everything at once.
    if (z != ZIEL_GRENZEN.end()) _eimer(w.ziel, "ziel:" + w.methode).nimm(kosten, z->second.kapazitaet, z->second.rate, jetzt);
    if (g != SENDER_GRENZEN.end()) _eimer(von, "von:" + w.methode).nimm(1.0, g->second.kapazitaet, g->second.rate, jetzt);
    if (frei) _eimer(von, "frei").nimm(1.0, OHNE_URSACHE.kapazitaet, OHNE_URSACHE.rate, jetzt);
    if (item) --s.gewaehrt[item];
    if (w.methode == "start_boost" && (w.argumente.size() < 2 || w.argumente[1].wert.as_bool()))
        s.ramm_bis = jetzt + w.argumente[0].wert.as_real() * 1.4 + 0.5;
    return Urteil::ok;
}

bool Relais::knall(int64_t von, Nachrichten::Knall& k, double jetzt) {
    const Vec3 p = k.position;
    // NaN would slip through both the range comparisons and the clamp, so it is refused first.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(k.staerke)) return false;
    if (std::abs(p.x) > MAX_ORT || std::abs(p.y) > MAX_ORT || std::abs(p.z) > MAX_ORT) return false;
    // Charged after the position checks, so a malformed report costs no allowance.
    if (!_eimer(von, "knall").nimm(1.0, KNALL.kapazitaet, KNALL.rate, jetzt)) return false;
    k.staerke = std::clamp(k.staerke, Nachrichten::KNALL_MIN, Nachrichten::KNALL_MAX);
    return true;
}

bool Relais::spezial(int64_t von, const std::string& art, const std::string& eigenes, std::optional<Vec3> ort,
                     double jetzt) {
    // Checked before the grant lookup, which would otherwise add an entry for any name sent.
    if (!Specials::INFO.count(art) || art != eigenes) return false;
    Sender& s = _sender[von];
    int& uebrig = s.gewaehrt[art];
    if (uebrig <= 0) return false;
    // A special refused for its rate keeps its use, because the count drops only afterwards.
    if (!_eimer(von, "spezial").nimm(1.0, SPEZIAL.kapazitaet, SPEZIAL.rate, jetzt)) return false;
    --uebrig;
    // Old uses no longer explain anything.
    std::erase_if(s.spezialen, [&](const Spezialeinsatz& e) { return jetzt - e.zeit > fenster_von(e.art); });
    s.spezialen.push_back({art, jetzt, ort});
    return true;
}

bool Relais::hindernis_weg(int64_t von, const Nachrichten::HindernisWeg& h, double jetzt) {
    const Vec3 p = h.position;
    if (!SpecialHazard::SETUP.count(h.art)) return false;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    if (std::abs(p.x) > MAX_ORT || std::abs(p.y) > MAX_ORT || std::abs(p.z) > MAX_ORT) return false;
    return _eimer(von, "hindernis").nimm(1.0, HINDERNIS.kapazitaet, HINDERNIS.rate, jetzt);
}

// Grants add up over several draws. An item listed in Specials::INFO brings its number of uses,
// any other item one.
void Relais::item_gegeben(int64_t id, const std::string& item) {
    _sender[id].gewaehrt[item] += Specials::INFO.count(item) ? Specials::uses_of(item) : 1;
}

void Relais::pose_gemeldet(int64_t id, bool geschoss_im_flug, const Nachrichten::Inventar& inventar, double jetzt) {
    Sender& s = _sender[id];
    // Shots left of rockets, bombs and drones: fewer than before is a launch.
    int schuesse = 0;
    for (size_t i = 0; i < inventar.items.size(); ++i)
        if (std::find(GESCHOSS_ITEMS.begin(), GESCHOSS_ITEMS.end(), inventar.items[i]) != GESCHOSS_ITEMS.end())
            schuesse += i < inventar.nutzungen.size() ? std::max(1, inventar.nutzungen[i]) : 1;
    // Three shots in the last pose and two in this one mark a launch; picking up more only raises
    // the count.
    if (geschoss_im_flug || schuesse < s.schuesse) s.letzter_geschoss = jetzt;
    s.schuesse = schuesse;
}

void Relais::vergessen(int64_t id) {
    _sender.erase(id);
    // Removes the buckets the player filled as sender and as target.
    std::erase_if(_eimer_tabelle, [&](const auto& e) { return e.first.first == id; });
}

void Relais::zuruecksetzen() {
    _sender.clear();
    _eimer_tabelle.clear();
}
