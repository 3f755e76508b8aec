#include "netz/nachrichten.h"

#include "core/game/game.h"
#include "netz/nachrichten_felder.h"

#include <algorithm>
#include <cmath>

namespace Nachrichten {

using namespace felder;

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

}  // namespace Nachrichten
