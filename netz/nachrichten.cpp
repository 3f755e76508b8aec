#include "netz/nachrichten.h"

#include "core/ai_driver_levels.h"
#include "core/game.h"
#include "core/tuning.h"
#include "core/unlocks.h"
#include "core/vehicles.h"
#include "netz/strecken.h"
#include "vehicle/car_constants.h"
#include "vehicle/specials.h"

#include <algorithm>
#include <cmath>

namespace Nachrichten {

const std::vector<std::string> GERAET_WIRKUNGEN = {
    "slow_down",    "push_away",      "slip",        "start_wheelie", "start_boost", "spring_jump",
    "strip_powers", "put_out_flames", "give_shield", "give_flames",   "take_hit",    "squash",
};
const std::vector<std::string> PHASEN = {"lobby", "countdown", "rennen", "ergebnis"};

namespace {

const std::vector<std::string> PROJEKTIL_ARTEN = {"rocket", "bomb", "drone"};
// Hazard kinds and special keys are short words; anything longer is not one of ours.
constexpr size_t MAX_SCHLUESSEL = 32;

bool enthalten(const std::vector<std::string>& liste, const std::string& s) {
    return std::find(liste.begin(), liste.end(), s) != liste.end();
}

// --- Field tests: each fills `out` only when the value has the kind asked for.
bool ganz(const Variant& v, int64_t& out) {
    if (!v.is_int()) return false;
    out = v.as_int();
    return true;
}
bool ganz(const Variant& v, int& out, int64_t lo = INT32_MIN, int64_t hi = INT32_MAX) {
    int64_t x;
    if (!ganz(v, x) || x < lo || x > hi) return false;
    out = int(x);
    return true;
}
bool reell(const Variant& v, double& out) {
    if (!v.is_number()) return false;
    double x = v.as_real();
    if (!std::isfinite(x)) return false;
    out = x;
    return true;
}
bool wahr(const Variant& v, bool& out) {
    if (!v.is_bool()) return false;
    out = v.as_bool();
    return true;
}
bool text(const Variant& v, std::string& out) {
    if (!v.is_string()) return false;
    out = v.as_string();
    return true;
}
bool vektor(const Variant& v, Vec3& out) {
    if (v.type() != Variant::Type::VEC3) return false;
    Vec3 x = v.as_vec3();
    if (!std::isfinite(x.x) || !std::isfinite(x.y) || !std::isfinite(x.z)) return false;
    out = x;
    return true;
}
// A rotation: finite and not degenerate; handed on normalised.
bool drehung(const Variant& v, Quat& out) {
    if (v.type() != Variant::Type::QUAT) return false;
    Quat q = v.as_quat();
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) return false;
    double l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(l > 1e-6)) return false;
    out = q / l;
    return true;
}
const VariantArray* liste(const Variant& v, size_t min_laenge = 0) {
    if (!v.is_array() || v.as_array().size() < min_laenge) return nullptr;
    return &v.as_array();
}
bool texte(const Variant& v, std::vector<std::string>& out) {
    const VariantArray* l = liste(v);
    if (!l) return false;
    out.clear();
    for (const Variant& e : *l) {
        if (!e.is_string()) return false;
        out.push_back(e.as_string());
    }
    return true;
}
template <size_t N>
bool reelle(const Variant& v, std::array<double, N>& out) {
    const VariantArray* l = liste(v, N);
    if (!l) return false;
    for (size_t i = 0; i < N; ++i)
        if (!reell((*l)[i], out[i])) return false;
    return true;
}

bool hat_tag(const VariantArray& n, const char* t, size_t min_laenge) {
    return n.size() >= min_laenge && n[0].is_string() && n[0].as_string() == t;
}

VariantArray text_liste(const std::vector<std::string>& s) { return VariantArray(s.begin(), s.end()); }
// A real that is a whole number travels as one: a byte or two instead of nine; any other keeps a
// float's precision, which the wire carries in five. Readers of reals take either, so eight cars'
// snapshot stays in one datagram.
Variant kompakt(double x) {
    if (std::isfinite(x) && x == std::trunc(x) && std::abs(x) < 1e9) return int64_t(x);
    if (std::isfinite(x) && std::abs(x) < 1e30) return double(float(x));
    return x;
}
template <size_t N>
VariantArray reell_liste(const std::array<double, N>& a) {
    VariantArray out;
    out.reserve(N);
    for (double x : a) out.push_back(kompakt(x));
    return out;
}

// --- Nested parts shared by several messages
VariantArray inventar_bauen(const Inventar& i) {
    VariantArray nutz(i.nutzungen.begin(), i.nutzungen.end());
    return {text_liste(i.items), nutz, i.gewaehlt};
}
bool inventar_lesen(const Variant& v, Inventar& out) {
    const VariantArray* l = liste(v, 3);
    if (!l || !texte((*l)[0], out.items) || out.items.size() > size_t(CarConstants::MAX_ITEMS)) return false;
    const VariantArray* nutz = liste((*l)[1]);
    if (!nutz || nutz->size() != out.items.size()) return false;
    out.nutzungen.clear();
    for (const Variant& e : *nutz) {
        int x;
        if (!ganz(e, x, 0, 1000)) return false;
        out.nutzungen.push_back(x);
    }
    return ganz((*l)[2], out.gewaehlt, 0, CarConstants::MAX_ITEMS);
}

Variant argument_bauen(const Argument& a) {
    if (a.ist_auto) return VariantArray{"auto", a.auto_id};
    return a.wert;
}
// Plain values and car references only; a record or any other list refuses the whole message.
bool argument_lesen(const Variant& v, Argument& out) {
    switch (v.type()) {
    case Variant::Type::BOOL:
    case Variant::Type::INT:
    case Variant::Type::STRING:
        out.wert = v;
        return true;
    case Variant::Type::REAL: {
        double x;
        if (!reell(v, x)) return false;
        out.wert = x;
        return true;
    }
    case Variant::Type::VEC3: {
        Vec3 x;
        if (!vektor(v, x)) return false;
        out.wert = x;
        return true;
    }
    case Variant::Type::ARRAY: {
        const VariantArray& l = v.as_array();
        if (l.size() != 2 || !l[0].is_string() || l[0].as_string() != "auto") return false;
        out.ist_auto = true;
        return ganz(l[1], out.auto_id);
    }
    default:
        return false;
    }
}
VariantArray argumente_bauen(const std::vector<Argument>& args) {
    VariantArray out;
    for (const Argument& a : args) out.push_back(argument_bauen(a));
    return out;
}
bool argumente_lesen(const Variant& v, std::vector<Argument>& out, size_t max) {
    const VariantArray* l = liste(v);
    if (!l || l->size() > max) return false;
    out.assign(l->size(), Argument{});
    for (size_t i = 0; i < l->size(); ++i)
        if (!argument_lesen((*l)[i], out[i])) return false;
    return true;
}

bool schluessel(const Variant& v, std::string& out) { return text(v, out) && !out.empty() && out.size() <= MAX_SCHLUESSEL; }

}  // namespace

std::string tag(const VariantArray& n) { return !n.empty() && n[0].is_string() ? n[0].as_string() : std::string(); }

std::string spezial_von(const Wahl& w) {
    if (!w.spezial.empty()) return w.spezial;
    return Vehicles::find(w.fahrzeug).special;
}

// ---------------------------------------------------------------- client to server

VariantArray bereit(const Dictionary& freischaltungen) { return {"bereit", freischaltungen}; }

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
    if (!text(n[1], w.fahrzeug) || !text(n[4], w.lack)) return std::nullopt;
    // Only specials of the table travel on; anything else means the vehicle's own.
    std::string s;
    if (text(n[2], s) && Specials::INFO.count(s)) w.spezial = s;
    if (const VariantArray* l = liste(n[3]))
        for (const Variant& e : *l)
            if (e.is_string() && std::any_of(Tuning::PARTS.begin(), Tuning::PARTS.end(),
                                             [&](const auto& p) { return p.first == e.as_string(); }))
                w.tuning.push_back(e.as_string());
    return w;
}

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
    e.strecke = Strecken::gueltig(strecke) ? int(strecke) : Strecken::STANDARD_STRECKE;
    e.gegner = int(std::clamp<int64_t>(gegner, 0, Game::MAX_DRIVERS - 1));
    e.staerke = int(std::clamp<int64_t>(staerke, 0, int64_t(AiDriverLevels::DIFFICULTY_NAMES.size()) - 1));
    // The later elements count only when the message reaches them; a wrong kind reads as the default.
    std::string art;
    int64_t zahl;
    if (n.size() >= 7) {
        if (text(n[5], art) && (art == "rennen" || art == "gp" || art == "battle")) e.art = art;
        if (ganz(n[6], zahl)) e.welt = int(std::clamp<int64_t>(zahl, 0, int64_t(Game::WORLDS.size()) - 1));
    }
    if (n.size() >= 8) wahr(n[7], e.waffen);
    if (e.art == "battle") e.waffen = true;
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

VariantArray ein(const Ein& e) {
    VariantArray eingaben;
    for (const Eingabe& i : e.eingaben) eingaben.push_back(VariantArray{i.sequenz, i.gas, i.lenkung, i.flags});
    const Pose& p = e.pose;
    VariantArray projektile;
    for (const Projektil& pr : p.projektile) projektile.push_back(VariantArray{pr.nummer, pr.art, pr.position, pr.drehung});
    VariantArray pose = {p.sequenz,   p.position,         p.geschwindigkeit, p.drehung,   reell_liste(p.blick),
                         p.beiseite, p.ping, inventar_bauen(p.inventar), projektile, p.start_tick};
    return {"ein", eingaben, pose};
}

std::optional<Ein> lies_ein(const VariantArray& n) {
    if (!hat_tag(n, "ein", 3)) return std::nullopt;
    const VariantArray* eingaben = liste(n[1]);
    const VariantArray* pose = liste(n[2], 10);
    if (!eingaben || eingaben->size() > MAX_EINGABEN || !pose) return std::nullopt;
    Ein e;
    for (const Variant& v : *eingaben) {
        const VariantArray* l = liste(v, 4);
        Eingabe i;
        if (!l || !ganz((*l)[0], i.sequenz) || !reell((*l)[1], i.gas) || !reell((*l)[2], i.lenkung) ||
            !ganz((*l)[3], i.flags, 0, 31))
            return std::nullopt;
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
    if (!ganz(n[1], k.reihe, 0) || !ganz(n[2], k.box, 0, BOXEN_PRO_REIHE - 1)) return std::nullopt;
    return k;
}

VariantArray knall(const Knall& k) {
    VariantArray n = {"knall", k.position, k.staerke};
    if (k.von) n.push_back(*k.von);
    return n;
}

std::optional<Knall> lies_knall(const VariantArray& n) {
    if (!hat_tag(n, "knall", 3)) return std::nullopt;
    Knall k;
    if (!vektor(n[1], k.position) || !reell(n[2], k.staerke)) return std::nullopt;
    if (n.size() >= 4) {
        int von;
        if (!ganz(n[3], von)) return std::nullopt;
        k.von = von;
    }
    return k;
}

VariantArray spezial_an_server(const std::string& s) { return {"spezial", s}; }
VariantArray spezial(const Spezial& s) { return {"spezial", s.von, s.spezial}; }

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

// ---------------------------------------------------------------- server to clients

VariantArray zustand(const Zustand& z) {
    const RaumEinstellungen& e = z.einstellungen;
    VariantArray einst = {e.strecke, e.rueckwaerts,      e.gegner, e.staerke, e.art,        e.welt,  e.gp_runde,
                          e.gp_rennen, e.aktuelle_strecke, e.waffen, e.arena,   e.battle_art, e.teams, e.battle_ende};
    VariantArray teilnehmer;
    for (const Teilnehmer& t : z.teilnehmer)
        teilnehmer.push_back(
            VariantArray{t.id, t.name, t.fahrzeug, t.lack, text_liste(t.tuning), t.bot, t.faehrt, t.gewaehlt});
    VariantArray vorschau;
    for (const Vorschau& v : z.vorschau) vorschau.push_back(VariantArray{v.name, v.fahrzeug, v.lack});
    return {"zustand", z.phase, z.start_tick, z.runden, einst, teilnehmer, z.freischaltungen, vorschau};
}

std::optional<Zustand> lies_zustand(const VariantArray& n) {
    if (!hat_tag(n, "zustand", 8)) return std::nullopt;
    Zustand z;
    const VariantArray* teilnehmer = liste(n[5]);
    const VariantArray* vorschau = liste(n[7]);
    // An unlock state that is no record is dropped with the message: cleaned, it would lock what
    // the host has unlocked.
    if (!text(n[1], z.phase) || !enthalten(PHASEN, z.phase) || !ganz(n[2], z.start_tick) ||
        !ganz(n[3], z.runden, 0, 1000) || !teilnehmer || !vorschau ||
        teilnehmer->size() > size_t(Game::MAX_DRIVERS) * 2 || vorschau->size() > size_t(Game::MAX_DRIVERS - 1) ||
        !n[6].is_dictionary())
        return std::nullopt;
    // The settings replace the receiver's only when every position reads: a list cut short would
    // put defaults in place of the host's choices (weapons, arena) in the middle of a race. The
    // phase and the players still count, so a reliable state never goes missing for one field.
    const VariantArray* einst = liste(n[4], 14);
    RaumEinstellungen& e = z.einstellungen;
    z.einstellungen_gelesen =
        einst && ganz((*einst)[0], e.strecke) && wahr((*einst)[1], e.rueckwaerts) && ganz((*einst)[2], e.gegner) &&
        ganz((*einst)[3], e.staerke) && text((*einst)[4], e.art) && ganz((*einst)[5], e.welt) &&
        ganz((*einst)[6], e.gp_runde) && ganz((*einst)[7], e.gp_rennen) && ganz((*einst)[8], e.aktuelle_strecke) &&
        wahr((*einst)[9], e.waffen) && ganz((*einst)[10], e.arena) && text((*einst)[11], e.battle_art) &&
        wahr((*einst)[12], e.teams) && ganz((*einst)[13], e.battle_ende);
    if (!z.einstellungen_gelesen) e = RaumEinstellungen{};
    // An unreadable entry is left out; the others stand.
    for (const Variant& v : *teilnehmer) {
        const VariantArray* l = liste(v, 8);
        Teilnehmer t;
        if (!l || !ganz((*l)[0], t.id) || !text((*l)[1], t.name) || !text((*l)[2], t.fahrzeug) ||
            !text((*l)[3], t.lack) || !texte((*l)[4], t.tuning) || !wahr((*l)[5], t.bot) || !wahr((*l)[6], t.faehrt) ||
            !wahr((*l)[7], t.gewaehlt))
            continue;
        z.teilnehmer.push_back(std::move(t));
    }
    for (const Variant& v : *vorschau) {
        const VariantArray* l = liste(v, 3);
        Vorschau p;
        if (!l || !text((*l)[0], p.name) || !text((*l)[1], p.fahrzeug) || !text((*l)[2], p.lack)) continue;
        z.vorschau.push_back(std::move(p));
    }
    z.freischaltungen = Unlocks::clean_state(n[6]);
    return z;
}

namespace {

VariantArray auto_bauen(const AutoEintrag& a) {
    VariantArray battle;
    if (a.battle) battle = {a.battle->ballons, a.battle->punkte, a.battle->treffer, a.battle->raus, a.battle->team};
    return {a.id,         a.startplatz, a.position,  a.geschwindigkeit, a.drehgeschwindigkeit,
            a.drehung,    a.pose_sequenz, reell_liste(a.blick), 0,     a.runden,
            a.platz,      kompakt(a.zielzeit), a.beiseite,  a.inventar ? inventar_bauen(*a.inventar) : VariantArray{},
            reell_liste(a.steuerung), battle};
}

bool auto_lesen(const Variant& v, AutoEintrag& a) {
    const VariantArray* l = liste(v, 16);
    if (!l) return false;
    const VariantArray& e = *l;
    if (!ganz(e[0], a.id) || !ganz(e[1], a.startplatz, 0, Game::MAX_DRIVERS - 1) || !vektor(e[2], a.position) ||
        !vektor(e[3], a.geschwindigkeit) || !vektor(e[4], a.drehgeschwindigkeit) || !drehung(e[5], a.drehung) ||
        !ganz(e[6], a.pose_sequenz) || !reelle(e[7], a.blick) || !ganz(e[9], a.runden, 0) || !ganz(e[10], a.platz, 0) ||
        !reell(e[11], a.zielzeit) || !wahr(e[12], a.beiseite) || !reelle(e[14], a.steuerung))
        return false;
    const VariantArray* inv = liste(e[13]);
    if (!inv) return false;
    if (!inv->empty()) {
        Inventar i;
        if (!inventar_lesen(e[13], i)) return false;
        a.inventar = std::move(i);
    }
    const VariantArray* battle = liste(e[15]);
    if (!battle) return false;
    if (!battle->empty()) {
        BattleStand b;
        const VariantArray& s = *battle;
        if (s.size() < 5 || !ganz(s[0], b.ballons, 0) || !ganz(s[1], b.punkte) || !ganz(s[2], b.treffer, 0) ||
            !wahr(s[3], b.raus) || !ganz(s[4], b.team))
            return false;
        a.battle = b;
    }
    return true;
}

}  // namespace

VariantArray snap(const Snap& s) {
    VariantArray autos, teile, objekte, kreuzungen;
    for (const AutoEintrag& a : s.autos) autos.push_back(auto_bauen(a));
    for (const TeilZustand& t : s.teile) teile.push_back(VariantArray{t.position, t.drehung});
    for (const Objekt& o : s.objekte) objekte.push_back(VariantArray{o.id, o.art, o.position, o.drehung, o.besitzer});
    for (const Kreuzung& k : s.kreuzungen)
        kreuzungen.push_back(VariantArray{std::round(k.quer * 100.0) / 100.0, k.richtung, std::round(k.rest * 100.0) / 100.0});
    return {"snap", s.tick, autos, teile, objekte, kreuzungen};
}

// A snapshot with one unreadable car is dropped whole, unlike a room state: read without it, the
// car would count as gone and its copy would be freed and built again; the next snapshot follows
// in 33 ms and the playback bridges the gap.
std::optional<Snap> lies_snap(const VariantArray& n) {
    if (!hat_tag(n, "snap", 3)) return std::nullopt;
    Snap s;
    const VariantArray* autos = liste(n[2]);
    if (!ganz(n[1], s.tick) || !autos || autos->size() > size_t(Game::MAX_DRIVERS)) return std::nullopt;
    for (const Variant& v : *autos) {
        AutoEintrag a;
        if (!auto_lesen(v, a)) return std::nullopt;
        s.autos.push_back(std::move(a));
    }
    // The last three lists may be missing and then count as empty.
    static const Variant leer = VariantArray{};
    const VariantArray* teile = liste(n.size() > 3 ? n[3] : leer);
    const VariantArray* objekte = liste(n.size() > 4 ? n[4] : leer);
    const VariantArray* kreuzungen = liste(n.size() > 5 ? n[5] : leer);
    if (!teile || !objekte || !kreuzungen) return std::nullopt;
    for (const Variant& v : *teile) {
        const VariantArray* l = liste(v, 2);
        TeilZustand t;
        if (!l || !vektor((*l)[0], t.position) || !drehung((*l)[1], t.drehung)) return std::nullopt;
        s.teile.push_back(t);
    }
    for (const Variant& v : *objekte) {
        const VariantArray* l = liste(v, 5);
        Objekt o;
        if (!l || !ganz((*l)[0], o.id) || !text((*l)[1], o.art) || !enthalten(PROJEKTIL_ARTEN, o.art) ||
            !vektor((*l)[2], o.position) || !drehung((*l)[3], o.drehung) || !ganz((*l)[4], o.besitzer))
            return std::nullopt;
        s.objekte.push_back(std::move(o));
    }
    for (const Variant& v : *kreuzungen) {
        const VariantArray* l = liste(v, 3);
        Kreuzung k;
        if (!l || !reell((*l)[0], k.quer) || !reell((*l)[1], k.richtung) || !reell((*l)[2], k.rest))
            return std::nullopt;
        k.richtung = k.richtung < 0.0 ? -1.0 : 1.0;
        k.rest = std::max(k.rest, 0.0);
        s.kreuzungen.push_back(k);
    }
    return s;
}

VariantArray ergebnis(const Ergebnis& e) {
    VariantArray zeilen;
    for (const ErgebnisZeile& z : e.zeilen) zeilen.push_back(VariantArray{z.id, z.name, z.zeit, z.bot, z.punkte, z.geschaetzt});
    Dictionary gp;
    if (e.gp) {
        VariantArray wertung;
        for (const GpWertung& w : e.gp->wertung) wertung.push_back(VariantArray{w.id, w.name, w.punkte, w.bot});
        gp.set("runde", e.gp->runde);
        gp.set("rennen", e.gp->rennen);
        gp.set("welt", e.gp->welt);
        gp.set("wertung", wertung);
        gp.set("fertig", e.gp->fertig);
    }
    VariantArray n = {"ergebnis", zeilen, gp};
    if (e.battle) {
        const BattleInfo& b = *e.battle;
        VariantArray eintraege;
        for (const BattleZeile& z : b.eintraege)
            eintraege.push_back(VariantArray{z.id, z.name, z.platz, z.wert, z.treffer, z.team, z.bot, z.fahrzeug});
        Dictionary d;
        d.set("art", b.art);
        d.set("teams", b.teams);
        d.set("titel", b.titel);
        d.set("eintraege", eintraege);
        d.set("sieger_team", b.sieger_team);
        n.push_back(d);
    }
    return n;
}

namespace {

const Variant& eintrag(const Dictionary& d, const char* key) {
    static const Variant leer;
    const Variant* v = d.find(key);
    return v ? *v : leer;
}

bool gp_lesen(const Dictionary& d, GpInfo& g) {
    const VariantArray* wertung = liste(eintrag(d, "wertung"));
    if (!ganz(eintrag(d, "runde"), g.runde, 0) || !ganz(eintrag(d, "rennen"), g.rennen, 0) ||
        !ganz(eintrag(d, "welt"), g.welt) || !wahr(eintrag(d, "fertig"), g.fertig) || !wertung)
        return false;
    for (const Variant& v : *wertung) {
        const VariantArray* l = liste(v, 4);
        GpWertung w;
        if (!l || !ganz((*l)[0], w.id) || !text((*l)[1], w.name) || !ganz((*l)[2], w.punkte) || !wahr((*l)[3], w.bot))
            return false;
        g.wertung.push_back(std::move(w));
    }
    return true;
}

bool battle_lesen(const Dictionary& d, BattleInfo& b) {
    const VariantArray* eintraege = liste(eintrag(d, "eintraege"));
    if (!text(eintrag(d, "art"), b.art) || !wahr(eintrag(d, "teams"), b.teams) || !text(eintrag(d, "titel"), b.titel) ||
        !ganz(eintrag(d, "sieger_team"), b.sieger_team) || !eintraege)
        return false;
    for (const Variant& v : *eintraege) {
        const VariantArray* l = liste(v, 8);
        BattleZeile z;
        if (!l || !ganz((*l)[0], z.id) || !text((*l)[1], z.name) || !ganz((*l)[2], z.platz) ||
            !ganz((*l)[3], z.wert) || !ganz((*l)[4], z.treffer) || !ganz((*l)[5], z.team) || !wahr((*l)[6], z.bot) ||
            !text((*l)[7], z.fahrzeug))
            return false;
        b.eintraege.push_back(std::move(z));
    }
    return true;
}

}  // namespace

std::optional<Ergebnis> lies_ergebnis(const VariantArray& n) {
    if (!hat_tag(n, "ergebnis", 3)) return std::nullopt;
    const VariantArray* zeilen = liste(n[1]);
    if (!zeilen || !n[2].is_dictionary()) return std::nullopt;
    Ergebnis e;
    for (const Variant& v : *zeilen) {
        const VariantArray* l = liste(v, 6);
        ErgebnisZeile z;
        if (!l || !ganz((*l)[0], z.id) || !text((*l)[1], z.name) || !reell((*l)[2], z.zeit) || !wahr((*l)[3], z.bot) ||
            !ganz((*l)[4], z.punkte) || !wahr((*l)[5], z.geschaetzt))
            return std::nullopt;
        e.zeilen.push_back(std::move(z));
    }
    const Dictionary& gp = n[2].as_dictionary();
    if (!gp.empty()) {
        GpInfo g;
        if (!gp_lesen(gp, g)) return std::nullopt;
        e.gp = std::move(g);
    }
    if (n.size() >= 4) {
        BattleInfo b;
        if (!n[3].is_dictionary() || !battle_lesen(n[3].as_dictionary(), b)) return std::nullopt;
        e.battle = std::move(b);
    }
    return e;
}

VariantArray wirkung(const Wirkung& w) {
    return {"wirkung", w.ziel, w.methode, argumente_bauen(w.argumente), w.herkunft};
}

std::optional<Wirkung> lies_wirkung(const VariantArray& n) {
    if (!hat_tag(n, "wirkung", 5)) return std::nullopt;
    Wirkung w;
    if (!ganz(n[1], w.ziel) || !text(n[2], w.methode) || !enthalten(CarConstants::NET_EFFECTS, w.methode) ||
        !argumente_lesen(n[3], w.argumente, MAX_ARGUMENTE) || !ganz(n[4], w.herkunft))
        return std::nullopt;
    return w;
}

VariantArray kapseln(const std::vector<KapselReihe>& reihen) {
    VariantArray out;
    for (const KapselReihe& r : reihen) {
        VariantArray boxen;
        for (const KapselStand& k : r) boxen.push_back(VariantArray{k.sichtbar, k.falle});
        out.push_back(boxen);
    }
    return {"kapseln", out};
}

std::optional<std::vector<KapselReihe>> lies_kapseln(const VariantArray& n) {
    if (!hat_tag(n, "kapseln", 2)) return std::nullopt;
    const VariantArray* reihen = liste(n[1]);
    if (!reihen) return std::nullopt;
    std::vector<KapselReihe> out;
    for (const Variant& v : *reihen) {
        const VariantArray* boxen = liste(v, BOXEN_PRO_REIHE);
        if (!boxen || boxen->size() != size_t(BOXEN_PRO_REIHE)) return std::nullopt;
        KapselReihe r;
        for (int i = 0; i < BOXEN_PRO_REIHE; ++i) {
            const VariantArray* l = liste((*boxen)[i], 2);
            if (!l || !wahr((*l)[0], r[i].sichtbar) || !wahr((*l)[1], r[i].falle)) return std::nullopt;
        }
        out.push_back(r);
    }
    return out;
}

VariantArray kapsel(const Kapsel& k) { return {"kapsel", k.reihe, k.box, k.stand.sichtbar, k.stand.falle}; }

std::optional<Kapsel> lies_kapsel(const VariantArray& n) {
    if (!hat_tag(n, "kapsel", 5)) return std::nullopt;
    Kapsel k;
    if (!ganz(n[1], k.reihe, 0) || !ganz(n[2], k.box, 0, BOXEN_PRO_REIHE - 1) || !wahr(n[3], k.stand.sichtbar) ||
        !wahr(n[4], k.stand.falle))
        return std::nullopt;
    return k;
}

VariantArray ausbruch(const Ausbruch& a) { return {"ausbruch", a.seed}; }

std::optional<Ausbruch> lies_ausbruch(const VariantArray& n) {
    Ausbruch a;
    if (!hat_tag(n, "ausbruch", 2) || !ganz(n[1], a.seed)) return std::nullopt;
    return a;
}

}  // namespace Nachrichten

namespace Nachrichten {

VariantArray inventar_liste(const Inventar& i) { return inventar_bauen(i); }

std::optional<Inventar> inventar_von(const Variant& v) {
    Inventar i;
    if (!inventar_lesen(v, i)) return std::nullopt;
    return i;
}

}  // namespace Nachrichten
