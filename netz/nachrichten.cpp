#include "netz/nachrichten.h"

#include "core/game/ai_driver_levels.h"
#include "core/game/game.h"
#include "core/game/tuning.h"
#include "core/game/unlocks.h"
#include "core/roster/vehicles.h"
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
    return {"ein", eingaben, pose, e.bestaetigt};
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

// --- Snapshot fields. An entry travels as [mask, values…] (cars and objects with their id in
// front): field i is there when bit i is set, a whole number as its difference to the basis's
// field, anything else whole. Without a basis an entry is told against the default fields, so
// a car at rest at the origin costs nothing but its id.
using Felder = SnapBasis::Felder;

// A real field in whole units of 1/skala, within lo..hi.
struct Zahl {
    double skala = 1.0;
    int64_t lo = 0, hi = 0;
};
constexpr int64_t WEIT = 1'000'000'000'000;  // far beyond any track, any speed, any race time
constexpr Zahl MM{1000.0, -WEIT, WEIT}, CM{100.0, -WEIT, WEIT}, PROMILLE{1000.0, -WEIT, WEIT},
    DREH{1000.0, -1000, 1000}, GANZ{1.0, -WEIT, WEIT}, KEINE{};

int64_t quant(double x, const Zahl& z) {
    double q = std::round(x * z.skala);
    if (!std::isfinite(q)) q = 0.0;
    return int64_t(std::clamp(q, double(z.lo), double(z.hi)));
}
double reell_von(const Variant& v, const Zahl& z) { return double(v.as_int()) / z.skala; }

// A car's fields, the ones that change from snapshot to snapshot first: the mask stays short.
enum AutoFeld {
    A_ORT = 0, A_TEMPO = 3, A_DREHUNG = 6, A_GAS = 10, A_LENKUNG = 11, A_SPITZE = 12, A_UHR = 13, A_DREHTEMPO = 14,
    A_BLICK = 17, A_SEQUENZ = 20, A_STARTPLATZ = 21, A_RUNDEN = 22, A_PLATZ = 23, A_ZIEL = 24, A_BEISEITE = 25,
    A_FLAGS = 26, A_SPUR = 27, A_PHASE = 28, A_INVENTAR = 29, A_BATTLE = 30, A_FELDER = 31
};
// Where the seven steering values sit.
constexpr int STEUER_FELD[7] = {A_GAS, A_LENKUNG, A_FLAGS, A_SPITZE, A_SPUR, A_UHR, A_PHASE};

const std::array<Zahl, A_FELDER>& auto_zahlen() {
    static const std::array<Zahl, A_FELDER> z = [] {
        std::array<Zahl, A_FELDER> a{};
        for (int k = 0; k < 3; ++k) {
            a[A_ORT + k] = MM;
            a[A_TEMPO + k] = CM;
            a[A_DREHTEMPO + k] = PROMILLE;
            a[A_BLICK + k] = PROMILLE;
        }
        for (int k = 0; k < 4; ++k) a[A_DREHUNG + k] = DREH;
        a[A_GAS] = a[A_LENKUNG] = a[A_UHR] = a[A_SPUR] = a[A_PHASE] = PROMILLE;
        a[A_SPITZE] = CM;
        a[A_FLAGS] = GANZ;
        a[A_SEQUENZ] = {1.0, -(int64_t(1) << 53), int64_t(1) << 53};
        a[A_STARTPLATZ] = {1.0, 0, Game::MAX_DRIVERS - 1};
        a[A_RUNDEN] = a[A_PLATZ] = {1.0, 0, INT32_MAX};
        a[A_ZIEL] = PROMILLE;
        a[A_BEISEITE] = {1.0, 0, 1};
        a[A_INVENTAR] = a[A_BATTLE] = KEINE;
        return a;
    }();
    return z;
}

Felder drehung_standard(Felder f, size_t ab) {
    f[ab + 3] = int64_t(1000);
    return f;
}
const Felder& auto_standard() {
    static const Felder f = [] {
        Felder a(A_FELDER, Variant(int64_t(0)));
        a = drehung_standard(std::move(a), A_DREHUNG);
        a[A_ZIEL] = int64_t(-1000);
        a[A_INVENTAR] = VariantArray{};
        a[A_BATTLE] = VariantArray{};
        return a;
    }();
    return f;
}

// Position and rotation of a part or an object from field `ab` on.
constexpr size_t LAGE_FELDER = 7;
const std::array<Zahl, LAGE_FELDER> LAGE_ZAHLEN = {MM, MM, MM, DREH, DREH, DREH, DREH};

// A rotation in thousandths of its unit form.
void drehung_setzen(Felder& f, size_t ab, const Quat& q) {
    const double l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    const Quat u = l > 1e-9 && std::isfinite(l) ? q / l : Quat(1, 0, 0, 0);
    f[ab] = quant(u.x, DREH);
    f[ab + 1] = quant(u.y, DREH);
    f[ab + 2] = quant(u.z, DREH);
    f[ab + 3] = quant(u.w, DREH);
}
// A rotation that came in: as long as rounding a unit quaternion leaves it, handed on normalised.
bool drehung_lesen(const Felder& f, size_t ab, Quat& out) {
    const double x = double(f[ab].as_int()), y = double(f[ab + 1].as_int()), z = double(f[ab + 2].as_int()),
                 w = double(f[ab + 3].as_int());
    const double l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 997.0 || l > 1003.0) return false;
    out = Quat(w / l, x / l, y / l, z / l);
    return true;
}
void lage_setzen(Felder& f, size_t ab, const Vec3& ort, const Quat& q) {
    for (int k = 0; k < 3; ++k) f[ab + k] = quant(ort[k], MM);
    drehung_setzen(f, ab + 3, q);
}
Vec3 ort_lesen(const Felder& f, size_t ab) {
    return Vec3(reell_von(f[ab], MM), reell_von(f[ab + 1], MM), reell_von(f[ab + 2], MM));
}

const Felder& teil_standard() {
    static const Felder f = drehung_standard(Felder(LAGE_FELDER, Variant(int64_t(0))), 3);
    return f;
}
// An object: kind, position, rotation, owner.
constexpr size_t O_ART = 0, O_LAGE = 1, O_BESITZER = 8, O_FELDER = 9;
const std::array<Zahl, O_FELDER>& objekt_zahlen() {
    static const std::array<Zahl, O_FELDER> z = {KEINE, MM, MM, MM, DREH, DREH, DREH, DREH, {1.0, INT32_MIN, INT32_MAX}};
    return z;
}
const Felder& objekt_standard() {
    static const Felder f = [] {
        Felder a = drehung_standard(Felder(O_FELDER, Variant(int64_t(0))), O_LAGE + 3);
        a[O_ART] = std::string();
        return a;
    }();
    return f;
}

void felder_schreiben(VariantArray& out, const Felder& neu, const Felder& basis) {
    const size_t maske_bei = out.size();
    out.emplace_back();
    int64_t maske = 0;
    for (size_t i = 0; i < neu.size(); ++i) {
        if (neu[i] == basis[i]) continue;
        maske |= int64_t(1) << i;
        if (neu[i].is_int()) out.push_back(neu[i].as_int() - basis[i].as_int());
        else out.push_back(neu[i]);
    }
    out[maske_bei] = maske;
}

// Reads [mask, values…] from element `ab` on top of `basis`. A whole-number field stays within its
// bounds (and so does the difference, so the sum cannot overflow); any other field keeps its kind.
template <size_t N>
bool felder_lesen(const VariantArray& e, size_t ab, const Felder& basis, const std::array<Zahl, N>& zahlen,
                  Felder& out) {
    int64_t maske;
    if (e.size() <= ab || !ganz(e[ab], maske) || maske < 0 || maske >= (int64_t(1) << N)) return false;
    if (e.size() != ab + 1 + size_t(__builtin_popcountll(uint64_t(maske)))) return false;
    out = basis;
    size_t j = ab + 1;
    for (size_t i = 0; i < N; ++i) {
        if (!((maske >> i) & 1)) continue;
        const Variant& v = e[j++];
        if (!basis[i].is_int()) {
            if (v.type() != basis[i].type()) return false;
            out[i] = v;
            continue;
        }
        const Zahl& z = zahlen[i];
        int64_t d;
        if (!ganz(v, d) || d < z.lo - z.hi || d > z.hi - z.lo) return false;
        const int64_t x = basis[i].as_int() + d;
        if (x < z.lo || x > z.hi) return false;
        out[i] = x;
    }
    return true;
}

const Felder* basis_von(const std::vector<std::pair<int, Felder>>* basis, int id) {
    if (basis)
        for (const auto& [i, f] : *basis)
            if (i == id) return &f;
    return nullptr;
}

Felder auto_felder(const AutoEintrag& a) {
    const auto& z = auto_zahlen();
    Felder f(A_FELDER);
    for (int k = 0; k < 3; ++k) {
        f[A_ORT + k] = quant(a.position[k], z[A_ORT + k]);
        f[A_TEMPO + k] = quant(a.geschwindigkeit[k], z[A_TEMPO + k]);
        f[A_DREHTEMPO + k] = quant(a.drehgeschwindigkeit[k], z[A_DREHTEMPO + k]);
        f[A_BLICK + k] = quant(a.blick[k], z[A_BLICK + k]);
    }
    drehung_setzen(f, A_DREHUNG, a.drehung);
    for (int k = 0; k < 7; ++k) f[STEUER_FELD[k]] = quant(a.steuerung[k], z[STEUER_FELD[k]]);
    f[A_SEQUENZ] = quant(double(a.pose_sequenz), z[A_SEQUENZ]);
    f[A_STARTPLATZ] = quant(a.startplatz, z[A_STARTPLATZ]);
    f[A_RUNDEN] = quant(a.runden, z[A_RUNDEN]);
    f[A_PLATZ] = quant(a.platz, z[A_PLATZ]);
    f[A_ZIEL] = quant(a.zielzeit, z[A_ZIEL]);
    f[A_BEISEITE] = int64_t(a.beiseite ? 1 : 0);
    f[A_INVENTAR] = a.inventar ? inventar_bauen(*a.inventar) : VariantArray{};
    VariantArray battle;
    if (a.battle) battle = {a.battle->ballons, a.battle->punkte, a.battle->treffer, a.battle->raus, a.battle->team};
    f[A_BATTLE] = battle;
    return f;
}

bool auto_lesen(const Variant& v, const SnapBasis* basis, AutoEintrag& a, Felder& f) {
    const VariantArray* l = liste(v, 2);
    if (!l || !ganz((*l)[0], a.id)) return false;
    const Felder* b = basis_von(basis ? &basis->autos : nullptr, a.id);
    const auto& z = auto_zahlen();
    if (!felder_lesen(*l, 1, b ? *b : auto_standard(), z, f) || !drehung_lesen(f, A_DREHUNG, a.drehung)) return false;
    for (int k = 0; k < 3; ++k) {
        a.position[k] = reell_von(f[A_ORT + k], z[A_ORT + k]);
        a.geschwindigkeit[k] = reell_von(f[A_TEMPO + k], z[A_TEMPO + k]);
        a.drehgeschwindigkeit[k] = reell_von(f[A_DREHTEMPO + k], z[A_DREHTEMPO + k]);
        a.blick[k] = reell_von(f[A_BLICK + k], z[A_BLICK + k]);
    }
    for (int k = 0; k < 7; ++k) a.steuerung[k] = reell_von(f[STEUER_FELD[k]], z[STEUER_FELD[k]]);
    a.pose_sequenz = f[A_SEQUENZ].as_int();
    a.startplatz = int(f[A_STARTPLATZ].as_int());
    a.runden = int(f[A_RUNDEN].as_int());
    a.platz = int(f[A_PLATZ].as_int());
    a.zielzeit = reell_von(f[A_ZIEL], z[A_ZIEL]);
    a.beiseite = f[A_BEISEITE].as_int() != 0;
    const VariantArray& inv = f[A_INVENTAR].as_array();
    if (!inv.empty()) {
        Inventar i;
        if (!inventar_lesen(f[A_INVENTAR], i)) return false;
        f[A_INVENTAR] = inventar_bauen(i);  // the basis holds what the builder makes of it
        a.inventar = std::move(i);
    }
    const VariantArray& s = f[A_BATTLE].as_array();
    if (!s.empty()) {
        BattleStand bs;
        if (s.size() < 5 || !ganz(s[0], bs.ballons, 0) || !ganz(s[1], bs.punkte) || !ganz(s[2], bs.treffer, 0) ||
            !wahr(s[3], bs.raus) || !ganz(s[4], bs.team))
            return false;
        a.battle = bs;
        f[A_BATTLE] = VariantArray{bs.ballons, bs.punkte, bs.treffer, bs.raus, bs.team};
    }
    return true;
}

// Parts are told against the basis's part of the same place when both lists are equally long.
const Felder& teil_basis(const SnapBasis* basis, size_t anzahl, size_t i) {
    return basis && basis->teile.size() == anzahl ? basis->teile[i] : teil_standard();
}

}  // namespace

VariantArray snap(const Snap& s) { return snap_gegen(s, nullptr, nullptr); }

VariantArray snap_gegen(const Snap& s, const SnapBasis* basis, SnapBasis* gesendet) {
    SnapBasis neu;
    neu.tick = s.tick;
    VariantArray autos, teile, objekte, kreuzungen;
    autos.reserve(s.autos.size());
    for (const AutoEintrag& a : s.autos) {
        const Felder* b = basis_von(basis ? &basis->autos : nullptr, a.id);
        const Felder& bf = b ? *b : auto_standard();
        Felder f = auto_felder(a);
        VariantArray e = {a.id};
        felder_schreiben(e, f, bf);
        autos.push_back(std::move(e));
        neu.autos.emplace_back(a.id, std::move(f));
    }
    for (size_t i = 0; i < s.teile.size(); ++i) {
        const Felder& bf = teil_basis(basis, s.teile.size(), i);
        Felder f(LAGE_FELDER);
        lage_setzen(f, 0, s.teile[i].position, s.teile[i].drehung);
        VariantArray e;
        felder_schreiben(e, f, bf);
        teile.push_back(std::move(e));
        neu.teile.push_back(std::move(f));
    }
    for (const Objekt& o : s.objekte) {
        const Felder* b = basis_von(basis ? &basis->objekte : nullptr, o.id);
        const Felder& bf = b ? *b : objekt_standard();
        Felder f(O_FELDER);
        f[O_ART] = o.art;
        lage_setzen(f, O_LAGE, o.position, o.drehung);
        f[O_BESITZER] = quant(o.besitzer, objekt_zahlen()[O_BESITZER]);
        VariantArray e = {o.id};
        felder_schreiben(e, f, bf);
        objekte.push_back(std::move(e));
        neu.objekte.emplace_back(o.id, std::move(f));
    }
    // Crossings in centimetres and hundredths of a second: small enough to travel whole.
    for (const Kreuzung& k : s.kreuzungen)
        kreuzungen.push_back(VariantArray{quant(k.quer, CM), int64_t(k.richtung < 0.0 ? -1 : 1), quant(k.rest, CM)});
    if (gesendet) *gesendet = std::move(neu);
    return {"snap", s.tick, autos, teile, objekte, kreuzungen, basis ? basis->tick : int64_t(-1)};
}

int64_t snap_basis_tick(const VariantArray& n) {
    if (!hat_tag(n, "snap", 3) || n.size() < 7 || !n[6].is_int()) return -1;
    return std::max<int64_t>(n[6].as_int(), -1);
}

std::optional<Snap> lies_snap(const VariantArray& n) { return lies_snap_gegen(n, nullptr, nullptr); }

// A snapshot with one unreadable car is dropped whole, unlike a room state: read without it, the
// car would count as gone and its copy would be freed and built again; the next snapshot follows
// in 33 ms and the playback bridges the gap.
std::optional<Snap> lies_snap_gegen(const VariantArray& n, const SnapBasis* basis, SnapBasis* gelesen) {
    if (!hat_tag(n, "snap", 3)) return std::nullopt;
    Snap s;
    const VariantArray* autos = liste(n[2]);
    if (!ganz(n[1], s.tick) || !autos || autos->size() > size_t(Game::MAX_DRIVERS)) return std::nullopt;
    // A snapshot told against a basis is read against that one only: never guessed.
    int64_t basis_tick = -1;
    if (n.size() > 6 && !ganz(n[6], basis_tick)) return std::nullopt;
    if (basis_tick < 0) basis = nullptr;
    else if (!basis || basis->tick != basis_tick || basis_tick >= s.tick) return std::nullopt;
    SnapBasis neu;
    neu.tick = s.tick;
    for (const Variant& v : *autos) {
        AutoEintrag a;
        Felder f;
        if (!auto_lesen(v, basis, a, f)) return std::nullopt;
        s.autos.push_back(std::move(a));
        neu.autos.emplace_back(s.autos.back().id, std::move(f));
    }
    // The last three lists may be missing and then count as empty.
    static const Variant leer = VariantArray{};
    const VariantArray* teile = liste(n.size() > 3 ? n[3] : leer);
    const VariantArray* objekte = liste(n.size() > 4 ? n[4] : leer);
    const VariantArray* kreuzungen = liste(n.size() > 5 ? n[5] : leer);
    if (!teile || !objekte || !kreuzungen) return std::nullopt;
    for (size_t i = 0; i < teile->size(); ++i) {
        const VariantArray* l = liste((*teile)[i]);
        Felder f;
        TeilZustand t;
        if (!l || !felder_lesen(*l, 0, teil_basis(basis, teile->size(), i), LAGE_ZAHLEN, f) ||
            !drehung_lesen(f, 3, t.drehung))
            return std::nullopt;
        t.position = ort_lesen(f, 0);
        s.teile.push_back(t);
        neu.teile.push_back(std::move(f));
    }
    for (const Variant& v : *objekte) {
        const VariantArray* l = liste(v, 2);
        Objekt o;
        Felder f;
        if (!l || !ganz((*l)[0], o.id)) return std::nullopt;
        const Felder* b = basis_von(basis ? &basis->objekte : nullptr, o.id);
        if (!felder_lesen(*l, 1, b ? *b : objekt_standard(), objekt_zahlen(), f) ||
            !enthalten(PROJEKTIL_ARTEN, f[O_ART].as_string()) || !drehung_lesen(f, O_LAGE + 3, o.drehung))
            return std::nullopt;
        o.art = f[O_ART].as_string();
        o.position = ort_lesen(f, O_LAGE);
        o.besitzer = int(f[O_BESITZER].as_int());
        s.objekte.push_back(std::move(o));
        neu.objekte.emplace_back(o.id, std::move(f));
    }
    for (const Variant& v : *kreuzungen) {
        const VariantArray* l = liste(v, 3);
        int64_t quer, richtung, rest;
        if (!l || !ganz((*l)[0], quer) || !ganz((*l)[1], richtung) || !ganz((*l)[2], rest) || std::abs(quer) > WEIT ||
            std::abs(rest) > WEIT)
            return std::nullopt;
        Kreuzung k;
        k.quer = double(quer) / 100.0;
        k.richtung = richtung < 0 ? -1.0 : 1.0;
        k.rest = std::max(double(rest) / 100.0, 0.0);
        s.kreuzungen.push_back(k);
    }
    if (gelesen) *gelesen = std::move(neu);
    return s;
}

VariantArray SnapSender::bauen(const Snap& s) {
    const SnapBasis* basis = nullptr;
    for (const SnapBasis& b : _gesendet)
        if (b.tick == _bestaetigt) basis = &b;
    SnapBasis neu;
    VariantArray n = snap_gegen(s, basis, &neu);
    _gesendet.push_back(std::move(neu));
    if (_gesendet.size() > BEHALTEN) _gesendet.erase(_gesendet.begin());
    return n;
}

std::optional<Snap> SnapEmpfang::lesen(const VariantArray& n) {
    const int64_t basis_tick = snap_basis_tick(n);
    const SnapBasis* basis = nullptr;
    for (const SnapBasis& b : _gelesen)
        if (b.tick == basis_tick) basis = &b;
    if (basis_tick >= 0 && !basis) return std::nullopt;
    SnapBasis neu;
    std::optional<Snap> s = lies_snap_gegen(n, basis, &neu);
    if (!s) return std::nullopt;
    // The channel drops what arrives out of order: an older tick is a new series (another room).
    if (s->tick < _neuester) _gelesen.clear();
    _gelesen.erase(std::remove_if(_gelesen.begin(), _gelesen.end(), [&](const SnapBasis& b) { return b.tick == s->tick; }),
                   _gelesen.end());
    _gelesen.push_back(std::move(neu));
    if (_gelesen.size() > SnapSender::BEHALTEN) _gelesen.erase(_gelesen.begin());
    _neuester = s->tick;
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
