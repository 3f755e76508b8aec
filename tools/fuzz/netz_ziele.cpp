/*
 * Holds the table of network fuzz targets, the seed messages for each, and the damage that turns a
 * seed into a new input. A target decodes the bytes and lets a reader judge them: a rejected
 * message ends the check quietly, an accepted one must keep its bounds, survive being rebuilt,
 * sent and read again, or meet the target's own conditions. Broken promises leave as exceptions,
 * which the calling tools report as findings. Seeds are found by the same name as the target, so
 * the two must be kept in step.
 */
#include "tools/fuzz/netz_ziele.h"

#include "core/game/game.h"
#include "core/game/tuning.h"
#include "engine/net/wire_codec.h"
#include "netz/kern/grenzen.h"
#include "netz/kern/protokoll.h"
#include "netz/kern/server.h"
#include "netz/nachrichten.h"
#include "vehicle/car_constants.h"
#include "vehicle/specials.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace NetzZiele {
namespace {

namespace N = Nachrichten;

// Throwing ends the check of this input at once; the tools catch it as a std::exception and print
// the text.
[[noreturn]] void fund(const std::string& was) { throw std::runtime_error(was); }

// A message the builders made from a reader's result must travel and be read again. Readers clean
// what they take (clamping, dropping unknown keys), so the rebuilt message is no larger than the
// received one except where whole numbers become reals; near the size bound that may break the
// bound honestly.
template <class Lesen>
void neu_lesbar(const VariantArray& neu, size_t groesse, Lesen&& lesen, const char* was) {
    // A failed encoding counts only when the received message was under a quarter of the size
    // bound; above that, growth in the rebuilding may explain it and the input passes.
    std::vector<uint8_t> bytes;
    if (!Protokoll::kodieren(neu, bytes)) {
        if (groesse < WireCodec::MAX_BYTES / 4) fund(std::string(was) + ": gelesen, aber neu gebaut nicht zu senden");
        return;
    }
    // The rebuilt message goes through real bytes instead of straight to the reader, so a value
    // that the wire changes shows up too.
    if (!lesen(Protokoll::dekodieren(bytes))) fund(std::string(was) + ": gelesen, aber neu gebaut nicht mehr lesbar");
}

// Bounds of what a reader may hand on, kept apart from the readers: a reader that stops checking
// one still builds a message it reads again, so only these notice.
void zu_viele(size_t n, size_t hoechstens, const char* was) {
    if (n > hoechstens) fund(std::string(was) + ": " + std::to_string(n) + " gelesen, höchstens " + std::to_string(hoechstens));
}
// These overloads have to stand above raum_ziel. Its call finds them by ordinary lookup at that
// point, and one declared further down would be passed over for the empty template without any
// error.
void grenzen(const N::Ein& e) {
    zu_viele(e.eingaben.size(), N::MAX_EINGABEN, "ein: Eingaben");
    zu_viele(e.pose.inventar.items.size(), size_t(CarConstants::MAX_ITEMS), "ein: Gegenstände");
    // The two lists run side by side, one use count per item, so a length difference is a finding
    // even when both are within bounds.
    if (e.pose.inventar.nutzungen.size() != e.pose.inventar.items.size()) fund("ein: Nutzungen passen nicht zu den Gegenständen");
}
void grenzen(const N::Zustand& z) {
    zu_viele(z.teilnehmer.size(), size_t(Game::MAX_DRIVERS) * 2, "zustand: Teilnehmer");
    zu_viele(z.vorschau.size(), size_t(Game::MAX_DRIVERS - 1), "zustand: Vorschau");
}
void grenzen(const N::Snap& s) {
    zu_viele(s.autos.size(), size_t(Game::MAX_DRIVERS), "snap: Autos");
    for (const N::AutoEintrag& a : s.autos)
        if (a.startplatz < 0 || a.startplatz >= Game::MAX_DRIVERS) fund("snap: Startplatz außerhalb des Feldes");
}
// Chosen for message types without bounds of their own; a plain overload wins over this template
// whenever one matches.
template <class T>
void grenzen(const T&) {}

template <auto Lesen, auto Bauen>
void raum_ziel(const uint8_t* d, size_t n) {
    // Bytes that decode to nothing and messages the reader refuses are ordinary results. What is
    // tested up to here is only that neither step throws, crashes or takes too long.
    VariantArray m = Protokoll::dekodieren(d, n);
    if (m.empty()) return;
    auto r = Lesen(m);
    if (!r) return;
    // Readers of messages without content return a bool and their builders take no argument; the
    // others return an optional whose value is checked against the bounds and handed to the
    // builder.
    if constexpr (std::is_same_v<decltype(r), bool>) {
        neu_lesbar(Bauen(), n, Lesen, N::tag(m).c_str());
    } else {
        grenzen(*r);
        neu_lesbar(Bauen(*r), n, [](const VariantArray& x) { return Lesen(x).has_value(); }, N::tag(m).c_str());
    }
}

// The basis every "snap_basis" input is told against: the seed snapshot as a client holds it.
const N::SnapBasis& fuzz_basis();

// Rotations are normalised on reading, so their thousandths may move by rounding; nothing else.
bool gleich(const N::SnapBasis::Felder& a, const N::SnapBasis::Felder& b) {
    // Fields are compared by position. Two whole numbers may differ by up to 4, so 920 and 924
    // count as equal and 920 and 925 do not; a field of another kind, or a pair of mixed kinds,
    // must match exactly.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].is_int() && b[i].is_int() ? std::abs(a[i].as_int() - b[i].as_int()) > 4 : !(a[i] == b[i])) return false;
    }
    return true;
}
template <class L>
bool gleiche_liste(const L& a, const L& b) {
    // Works for lists of plain field rows and for lists of pairs, where the key must match as
    // well. Order counts: the same entries in another sequence are unequal.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if constexpr (requires { a[i].first; }) {
            if (a[i].first != b[i].first || !gleich(a[i].second, b[i].second)) return false;
        } else if (!gleich(a[i], b[i])) {
            return false;
        }
    }
    return true;
}
bool gleiche_felder(const N::SnapBasis& a, const N::SnapBasis& b) {
    return gleiche_liste(a.autos, b.autos) && gleiche_liste(a.teile, b.teile) && gleiche_liste(a.objekte, b.objekte);
}

// A snapshot told against a basis: read against the client's basis, what it let through must be
// told against the same basis again and read back to the same cars.
void snap_basis(const uint8_t* d, size_t n) {
    VariantArray m = Protokoll::dekodieren(d, n);
    if (m.empty()) return;
    const N::SnapBasis& basis = fuzz_basis();
    N::SnapBasis gelesen;
    // The reader also fills the client's new basis, which serves as the reference for the second
    // reading further down.
    auto r = N::lies_snap_gegen(m, &basis, &gelesen);
    if (!r) return;
    // The message itself says whether it was told against a basis. Rebuilding and rereading must
    // follow the same choice, or the second reading would start from other fields than the first.
    const bool mit_basis = N::snap_basis_tick(m) >= 0;
    neu_lesbar(N::snap_gegen(*r, mit_basis ? &basis : nullptr, nullptr), n, [&](const VariantArray& x) {
        // The second reading fills a basis of its own, so the comparison covers the resolved
        // fields and not the bytes, which may differ.
        N::SnapBasis wieder;
        if (!N::lies_snap_gegen(x, mit_basis ? &basis : nullptr, &wieder)) return false;
        if (!gleiche_felder(wieder, gelesen)) fund("snap_basis: neu gebaut gibt andere Felder");
        return true;
    }, "snap_basis");
}

// These wrappers give raum_ziel a builder that takes exactly what the reader returned. A message
// without unlocks is rebuilt with an empty dictionary.
VariantArray bereit_bauen(const N::Bereit& b) { return N::bereit(b.freischaltungen.value_or(Dictionary())); }
VariantArray spezial_an_server_bauen(const std::string& s) { return N::spezial_an_server(s); }

void codec(const uint8_t* d, size_t n) {
    std::optional<Variant> v = WireCodec::decode(d, n);
    if (!v) return;
    std::vector<uint8_t> bytes;
    // Whatever the decoder lets in, the encoder must be able to send; a refusal here means that
    // the two disagree about a limit or a type.
    if (!WireCodec::encode(*v, bytes)) fund("dekodiert, aber nicht wieder zu kodieren");
    // Only minimal varints are written, so the new form may be shorter, never longer.
    if (bytes.size() > n) fund("neu kodiert länger als empfangen");
    std::optional<Variant> w = WireCodec::decode(bytes);
    if (!w || !(*w == *v)) fund("Rundreise ändert den Wert");
}

// Valid UTF-8, whatever its length (the codec's own test stops at its text bound).
bool gutes_utf8(const std::string& s) {
    // The lead byte gives the length, and the codec then judges that one character alone, so its
    // text bound never comes into play. For "Ä" the bytes are C3 84: C3 announces two bytes, while
    // a stray 84 gives length 0 and fails. ASCII needs no second opinion, and an empty text
    // passes.
    for (size_t i = 0; i < s.size();) {
        uint8_t c = uint8_t(s[i]);
        size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        std::vector<uint8_t> bytes;
        if (len > 1 && !WireCodec::encode(Variant(s.substr(i, len)), bytes)) return false;
        i += len;
    }
    return true;
}

// What the dedicated server reads of a connection message, before any room sees it.
void server_verbindung(const uint8_t* d, size_t n) {
    VariantArray m = Protokoll::dekodieren(d, n);
    if (m.empty()) return;
    const std::string tag = m[0].as_string();
    if (tag == "ping" && m.size() >= 2) {
        // The two tags are equally long and the payload is sent back as it came, so the answer has
        // no reason to grow. A larger one would let a small datagram draw a bigger reply.
        std::vector<uint8_t> antwort;
        if (!Protokoll::kodieren(VariantArray{"pong", m[1]}, antwort) || antwort.size() > n)
            fund("pong größer als sein ping");
    } else if (tag == "hallo") {
        if (auto h = Protokoll::lies_hallo(m)) {
            std::string name = Server::name_saeubern(h->name, 1);
            if (name.empty() || !gutes_utf8(name)) fund("gesäuberter Name leer oder kein UTF-8");
            // Counts characters, not bytes, by skipping UTF-8 continuation bytes: "Ä" is two bytes
            // but one character. The length limit is therefore compared with what a player sees.
            size_t zeichen = 0;
            for (unsigned char c : name) {
                if ((c & 0xC0) != 0x80) ++zeichen;
                if (c < 32 || c == 127) fund("Steuerzeichen im gesäuberten Namen");
            }
            if (zeichen > size_t(Grenzen::NAME_LAENGE)) fund("gesäuberter Name zu lang");
        }
    } else if (tag == "erstellen" || tag == "beitreten") {
        // The fields are asked for without a length check first; the "beitreten" seed has no field
        // 2, so short messages take this path as well.
        std::string code = Protokoll::code_saeubern(Protokoll::text(Protokoll::feld(m, 1)));
        std::string typ = Protokoll::text(Protokoll::feld(m, 2));
        if (!gutes_utf8(code) || !gutes_utf8(typ)) fund("Raumanfrage gibt kein UTF-8");
    }
}

// What the client connection reads of a connection message before the room client sees it.
void client_verbindung(const uint8_t* d, size_t n) {
    VariantArray m = Protokoll::dekodieren(d, n);
    if (m.empty()) return;
    const std::string tag = m[0].as_string();
    if (tag == "raum") {
        Dictionary info = Protokoll::lies_raum(m);
        // Six values are the tag and five details, as in the long "raum" seed, and each detail
        // must appear in the result. Shorter messages are still read, but nothing is asked of
        // their content.
        if (m.size() >= 6 && info.size() != 5) fund("Rauminfo unvollständig");
    } else if (tag == "fehler" && m.size() >= 2) {
        if (!gutes_utf8(Protokoll::text(m[1]))) fund("Fehlertext kein UTF-8");
    }
}

// A name here is also the key for the seeds. A new room target needs a matching branch in
// raum_saat, because netz_fuzz draws from the seed list and needs at least one entry in it.
const std::vector<Ziel> ZIELE = {
    {"codec", codec},
    {"server_verbindung", server_verbindung},
    {"client_verbindung", client_verbindung},
    // Room messages the server reads.
    {"bereit", raum_ziel<N::lies_bereit, bereit_bauen>},
    {"wahl", raum_ziel<N::lies_wahl, N::wahl>},
    {"einstellungen", raum_ziel<N::lies_einstellungen, N::einstellungen>},
    {"start", raum_ziel<N::lies_start, N::start>},
    {"weiter", raum_ziel<N::lies_weiter, N::weiter>},
    {"ein", raum_ziel<N::lies_ein, N::ein>},
    {"wirk", raum_ziel<N::lies_wirk, N::wirk>},
    {"kapsel_hol", raum_ziel<N::lies_kapsel_hol, N::kapsel_hol>},
    {"knall", raum_ziel<N::lies_knall, N::knall>},
    {"spezial_an_server", raum_ziel<N::lies_spezial_an_server, spezial_an_server_bauen>},
    {"hindernis_weg", raum_ziel<N::lies_hindernis_weg, N::hindernis_weg>},
    {"rausgefallen", raum_ziel<N::lies_rausgefallen, N::rausgefallen>},
    // Room messages the clients read ("knall" and "hindernis_weg" travel both ways).
    {"zustand", raum_ziel<N::lies_zustand, N::zustand>},
    {"snap", raum_ziel<N::lies_snap, N::snap>},
    {"snap_basis", snap_basis},
    {"ergebnis", raum_ziel<N::lies_ergebnis, N::ergebnis>},
    {"wirkung", raum_ziel<N::lies_wirkung, N::wirkung>},
    {"kapseln", raum_ziel<N::lies_kapseln, N::kapseln>},
    {"kapsel", raum_ziel<N::lies_kapsel, N::kapsel>},
    {"ausbruch", raum_ziel<N::lies_ausbruch, N::ausbruch>},
    {"spezial", raum_ziel<N::lies_spezial, N::spezial>},
};

// ---------------------------------------------------------------- seeds

std::string ein_spezial() { return Specials::INFO.begin()->first; }
// Taken from the game's own table, as in ein_spezial, so the seed stays a known name when the
// table changes. The table must have at least one entry.
std::string ein_tuning() { return Tuning::PARTS.front().first; }

N::Inventar inventar() {
    // Both lists have two entries, as the bounds check for "ein" demands; change them together.
    N::Inventar i;
    i.items = {"rocket", "bomb"};
    i.nutzungen = {1, 2};
    i.gewaehlt = 1;
    return i;
}

N::AutoEintrag auto_eintrag(int id, bool spieler) {
    N::AutoEintrag a;
    a.id = id;
    // Positive ids all get place 0 and negative ones their absolute value, so -3 gets place 3. The
    // result must stay below Game::MAX_DRIVERS, or the "snap" seed itself would be a finding.
    a.startplatz = id > 0 ? 0 : -id;
    a.position = Vec3(12.5, 0.4, -80.0);
    a.geschwindigkeit = Vec3(0.0, 0.0, 30.0);
    a.drehgeschwindigkeit = Vec3(0.0, 0.1, 0.0);
    a.drehung = Quat(0.92, 0.0, 0.38, 0.0);
    a.pose_sequenz = 345;
    a.blick = {0.2, 1.0, 0.0};
    a.runden = 1;
    a.platz = 2;
    if (spieler) a.inventar = inventar();
    a.steuerung = {0.1, 0.9, 0, 0, 0, 0, 0};
    return a;
}

// Serves both as a seed and as the basis of "snap_basis", so a change here alters the inputs of
// both targets. The "snap_basis" seed also relies on the order of the cars: it moves the first and
// drops the last.
N::Snap basis_snap() {
    N::Snap s;
    s.tick = 1234;
    s.autos.push_back(auto_eintrag(1, true));
    s.autos.push_back(auto_eintrag(-1, false));
    N::AutoEintrag b = auto_eintrag(2, true);
    b.battle = N::BattleStand{3, 1, 2, false, 1};
    s.autos.push_back(b);
    s.teile.push_back({Vec3(1, 0, 1), Quat(1, 0, 0, 0)});
    s.objekte.push_back({5, "bomb", Vec3(0, 1, 0), Quat(1, 0, 0, 0), 1});
    s.kreuzungen.push_back({1.25, -1.0, 3.5});
    return s;
}

const N::SnapBasis& fuzz_basis() {
    // Built once on first use, by telling the snapshot without a basis and keeping the fields
    // noted on the way. Every input is read against this same object, which keeps replays exact.
    static const N::SnapBasis b = [] {
        N::SnapBasis x;
        N::snap_gegen(basis_snap(), nullptr, &x);
        return x;
    }();
    return b;
}

std::vector<VariantArray> raum_saat(const std::string& name) {
    if (name == "bereit") {
        Dictionary f;
        f.set("welten", VariantArray{true, true, false, false});
        f.set("tuning", int64_t(2));
        f.set("profi", true);
        f.set("fahrzeuge", VariantArray{"kart"});
        // The bare tag stands beside the built message so that the reader also starts from a form
        // without unlocks.
        return {N::bereit(f), VariantArray{"bereit"}};
    }
    if (name == "wahl") return {N::wahl({"kart", ein_spezial(), {ein_tuning()}, "rot"}), N::wahl({"kart", "", {}, ""})};
    if (name == "einstellungen") {
        N::Einstellungen e;
        N::Einstellungen b;
        b.art = "battle";
        b.arena = 1;
        b.battle_art = "points";
        b.teams = true;
        // The last one is written by hand with fewer values, a starting point the builder is not
        // used for.
        return {N::einstellungen(e), N::einstellungen(b), VariantArray{"einstellungen", 0, false, 7, 1}};
    }
    if (name == "start") return {N::start()};
    if (name == "weiter") return {N::weiter()};
    if (name == "rausgefallen") return {N::rausgefallen()};
    if (name == "ein") {
        N::Ein e;
        // Numbers the inputs 100 to 104; the pose carries 104, the number of the last one.
        for (int i = 0; i < 5; ++i) e.eingaben.push_back({100 + i, 1.0, -0.3, N::FLAG_DRIFT});
        e.pose.sequenz = 104;
        e.pose.position = Vec3(3.0, 0.5, 40.0);
        e.pose.geschwindigkeit = Vec3(0.0, 0.0, 25.0);
        e.pose.drehung = Quat(0.7071, 0.0, 0.7071, 0.0);
        e.pose.blick = {-0.3, 1.0, 1.0};
        e.pose.ping = 42.0;
        e.pose.inventar = inventar();
        e.pose.projektile.push_back({7, "rocket", Vec3(3.0, 1.0, 45.0), Quat(1, 0, 0, 0)});
        e.pose.start_tick = 600;
        return {N::ein(e), N::ein(N::Ein{})};
    }
    if (name == "wirk") {
        N::Wirk w{3, "slow_down", {}};
        w.argumente.push_back({false, 0, Variant(2.5)});
        w.argumente.push_back({true, 2, Variant()});
        return {N::wirk(w), N::wirk({1, "give_shield", {}})};
    }
    if (name == "kapsel_hol") return {N::kapsel_hol({2, 4})};
    if (name == "knall") return {N::knall({Vec3(1, 2, 3), 1.5, std::nullopt}), N::knall({Vec3(0.0), 0.1, 4})};
    if (name == "spezial_an_server") return {N::spezial_an_server(ein_spezial())};
    if (name == "spezial") return {N::spezial({2, ein_spezial()})};
    if (name == "hindernis_weg")
        return {N::hindernis_weg({"oil", Vec3(4, 0, 9), std::nullopt}), N::hindernis_weg({"banana", Vec3(0.0), 3})};
    if (name == "zustand") {
        N::Zustand z;
        z.phase = "countdown";
        z.start_tick = 900;
        for (int i = 1; i <= 3; ++i)
            z.teilnehmer.push_back({i, "Spieler " + std::to_string(i), "kart", "blau", {ein_tuning()}, false, true, true});
        z.teilnehmer.push_back({-1, "Kira", "kart", "gelb", {}, true, true, true});
        z.freischaltungen.set("welten", VariantArray{true, false, false, false});
        z.vorschau.push_back({"Kira", "kart", "gelb"});
        return {N::zustand(z), N::zustand(N::Zustand{})};
    }
    if (name == "snap") {
        return {N::snap(basis_snap()), VariantArray{"snap", 1, VariantArray{}}};
    }
    if (name == "snap_basis") {
        // Moved on from the basis: some fields changed, one car new, one gone, one object new.
        N::Snap s = basis_snap();
        s.tick += 2;
        s.autos[0].position += Vec3(0.5, 0.0, 1.0);
        s.autos[0].steuerung[5] += 2.0 / 60.0;
        s.autos.pop_back();
        s.autos.push_back(auto_eintrag(-3, false));
        s.objekte.push_back({6, "rocket", Vec3(3, 1, 0), Quat(0.7071, 0, 0.7071, 0), 0});
        // The same state told both ways, against the basis and in full, so mutation starts from
        // either form.
        return {N::snap_gegen(s, &fuzz_basis(), nullptr), N::snap(s)};
    }
    if (name == "ergebnis") {
        N::Ergebnis e;
        e.zeilen.push_back({1, "Ada", 93.25, false, 10, false});
        e.zeilen.push_back({-1, "Kira", 95.5, true, 8, true});
        // Copied before the extra part is set, so all three results share the same rows and differ
        // only in what is attached.
        N::Ergebnis gp = e;
        gp.gp = N::GpInfo{1, 2, 0, {{1, "Ada", 18, false}, {-1, "Kira", 16, true}}, false};
        N::Ergebnis battle = e;
        battle.battle = N::BattleInfo{"balloons", true, "Ballonjagd", {{1, "Ada", 1, 3, 4, 0, false, "kart"}}, 0};
        return {N::ergebnis(e), N::ergebnis(gp), N::ergebnis(battle)};
    }
    if (name == "wirkung") {
        N::Wirkung w{2, CarConstants::NET_EFFECTS.front(), {}, 1};
        w.argumente.push_back({true, 1, Variant()});
        w.argumente.push_back({false, 0, Variant(Vec3(0, 1, 0))});
        return {N::wirkung(w)};
    }
    if (name == "kapseln") {
        N::KapselReihe r;
        r[2].falle = true;
        r[4].sichtbar = false;
        return {N::kapseln({r, r, N::KapselReihe{}}), N::kapseln({})};
    }
    if (name == "kapsel") return {N::kapsel({1, 3, {false, false}})};
    if (name == "ausbruch") return {N::ausbruch({987654321012345})};
    // An unknown name gives no seeds. The loop that gathers the codec's seeds depends on this,
    // since it also asks for targets that have no room message.
    return {};
}

std::vector<VariantArray> verbindung_saat() {
    // Both directions share one list: each target skips the tags it does not know, and mutation
    // may still turn one into another. The second greeting has leading blanks, a control character
    // and a two-byte letter, so name cleaning has work to do from the start.
    return {
        VariantArray{"hallo", int64_t(Protokoll::VERSION), "Ada", Protokoll::spielversion()},
        VariantArray{"hallo", int64_t(Protokoll::VERSION), " \tÄrger im\x01 Revier, sehr lang ", "0.1.0"},
        VariantArray{"ping", int64_t(5000000000)},
        VariantArray{"erstellen", "rennen", "abcd"},
        VariantArray{"beitreten", " x7km "},
        VariantArray{"verlassen"},
        VariantArray{"s", VariantArray{"start"}},
        VariantArray{"raum", "ABCD", "rennen", VariantArray{VariantArray{1, "Ada", 0}, VariantArray{2, "Bo", 1}}, 1, 8},
        VariantArray{"raum"},
        VariantArray{"willkommen", 3, 1},
        VariantArray{"pong", int64_t(5000000000)},
        VariantArray{"fehler", "Raum ABCD ist voll."},
    };
}

// ---------------------------------------------------------------- damage

// Values in a tree, counted up to a bound.
size_t werte(const Variant& v, size_t bis = 100000) {
    // Starts at 1 for the value itself, so the result is never zero and kopien can divide by it.
    // The list [1, [2, 3]] counts 5: two lists and three numbers.
    size_t n = 1;
    for (const Variant& e : v.as_array()) {
        if (n >= bis) break;
        // Passes on only what is left of the bound, so the total stays within it and a huge tree
        // is not walked to its end.
        n += werte(e, bis - n);
    }
    return n;
}

// Copies of `v` that keep the message near the codec's value budget: more could never travel.
size_t kopien(const Variant& v, size_t wunsch) { return std::min(wunsch, 2 * WireCodec::MAX_VALUES / werte(v)); }

Variant feindlich(const Variant& alt, Mutator& m) {
    static const int64_t GANZ[] = {0,          -1,         1,          2,          7,
                                   8,          99,         100,        1000,       -8,
                                   2147483647, -2147483648LL, 2147483648LL, INT64_MAX, INT64_MIN};
    static const double REELL[] = {0.0, -0.0, 1.0, -1.0, 1e300, -1e300, 1e-300, 3.4e38, 0.5, 1e9};
    static const float FLOAT[] = {0.0f, 1.0f, -1.0f, 3.4e38f, -3.4e38f, 1e-38f, 1e-7f, 1e20f};
    // Components drawn one statement each, so every compiler makes the same input of a seed.
    double c[4];
    auto f = [&](int n) {
        // Fills just the first n components; each case reads no more than it asked for.
        for (int i = 0; i < n; ++i) c[i] = double(FLOAT[m.below(sizeof(FLOAT) / sizeof(FLOAT[0]))]);
    };
    switch (m.below(14)) {
        case 0:
        case 1: return GANZ[m.below(sizeof(GANZ) / sizeof(GANZ[0]))];
        case 2: return REELL[m.below(sizeof(REELL) / sizeof(REELL[0]))];
        case 3: f(3); return Vec3(c[0], c[1], c[2]);
        case 4: f(4); return Quat(c[0], c[1], c[2], c[3]);
        case 5: {
            if (m.chance(50)) return std::string();
            // Length and letter are drawn in separate statements for the same reason as the
            // components above.
            size_t len = 1 + m.below(m.chance(10) ? 4096 : 40);
            char letter = char('a' + m.below(26));
            return std::string(len, letter);
        }
        case 6: return Variant();
        case 7: return m.chance(50);
        case 8: return VariantArray{};
        case 9: return Dictionary();
        case 10: f(2); return Vec2(c[0], c[1]);
        case 11: f(4); return Color(c[0], c[1], c[2], c[3]);
        case 12: {
            // A long list of copies: what a list costs its reader per entry.
            VariantArray a;
            // A large value is repeated less often, and one with more than twice the codec's value
            // budget gives zero copies, so the list comes out empty.
            size_t n = kopien(alt, 1 + m.below(m.chance(20) ? 4000 : 40));
            for (size_t i = 0; i < n; ++i) a.push_back(alt);
            return a;
        }
        default:
            // Unsigned so that a neighbour of INT64_MAX wraps to the other end instead of overflowing.
            if (alt.is_int()) return int64_t(uint64_t(alt.as_int()) + m.below(5) - 2);
            if (alt.is_real()) return alt.as_real() * (m.chance(50) ? -1.0 : 1e6);
            // Other kinds are wrapped in a list of one, which puts a right value at the wrong
            // depth.
            return VariantArray{alt};
    }
}

// Gathers a value and everything below it, parents first. Only lists are entered; a dictionary is
// one node, and its entries are changed in einmal. The pointers hold only until a list among them
// is resized or replaced.
void knoten(Variant& v, std::vector<Variant*>& out) {
    out.push_back(&v);
    if (VariantArray* a = v.array_ptr())
        for (Variant& e : *a) knoten(e, out);
}

void einmal(VariantArray& nachricht, Mutator& m) {
    std::vector<Variant*> alle;
    // Starts behind the tag, so most rounds leave it alone and the message still reaches its
    // reader instead of being refused at the first value.
    for (size_t i = 1; i < nachricht.size(); ++i) knoten(nachricht[i], alle);
    if (alle.empty() || m.chance(5)) {
        // The tag or the message's length.
        if (m.chance(50) && !nachricht.empty()) nachricht[0] = feindlich(nachricht[0], m);
        else nachricht.resize(m.below(nachricht.size() + 3));
        return;
    }
    Variant& v = *alle[m.below(alle.size())];
    VariantArray* a = v.array_ptr();
    if (a && !a->empty() && m.chance(50)) {
        size_t at = m.below(a->size());
        switch (m.below(5)) {
            case 0: a->erase(a->begin() + std::ptrdiff_t(at)); break;
            case 1: a->insert(a->begin() + std::ptrdiff_t(at), (*a)[at]); break;
            case 2: a->resize(at); break;
            // The drawn node may be any in the message, even one that holds this list, which makes
            // the nesting deeper.
            case 3: a->push_back(*alle[m.below(alle.size())]); break;
            default: {
                // Copied out first, because appending may move the entries while the loop is still
                // reading from one.
                Variant copy = (*a)[at];
                size_t n = kopien(copy, 1 + m.below(m.chance(10) ? 3000 : 20));
                for (size_t i = 0; i < n; ++i) a->push_back(copy);
            }
        }
        return;
    }
    if (v.is_dictionary() && m.chance(50)) {
        // The change is made on a copy, so it takes effect only when it is written back to the
        // node. Only values are replaced; the keys stay known to the reader, and an empty
        // dictionary gets a key that the unlocks use.
        Dictionary d = v.as_dictionary();
        const std::vector<std::string> keys = d.keys();
        if (!keys.empty()) d.set(keys[m.below(keys.size())], feindlich(Variant(), m));
        else d.set("welten", feindlich(Variant(), m));
        v = d;
        return;
    }
    // Another node's subtree here, or a hostile value.
    if (m.chance(20)) v = Variant(*alle[m.below(alle.size())]);
    else v = feindlich(v, m);
}

}  // namespace

const std::vector<Ziel>& alle() { return ZIELE; }

// Returns null for an unknown name. The pointer leads into a table that never changes, so callers
// may keep it for the whole run.
const Ziel* finden(const std::string& name) {
    for (const Ziel& z : ZIELE)
        if (name == z.name) return &z;
    return nullptr;
}

std::vector<VariantArray> saat(const std::string& name) {
    if (name == "server_verbindung" || name == "client_verbindung") return verbindung_saat();
    if (name == "codec") {
        // Every message kind, and values of every kind the wire carries.
        std::vector<VariantArray> out = verbindung_saat();
        // Includes the seeds of every room target, so a new message kind reaches the codec target
        // without further work here.
        for (const Ziel& z : ZIELE)
            for (VariantArray& n : raum_saat(z.name)) out.push_back(std::move(n));
        Dictionary d;
        d.set("a", Vec2(1, 2));
        d.set("b", Color(1, 0.5, 0, 1));
        d.set("c", 1e-300);
        // Adds kinds and edge values that the messages above may lack: an empty value, both truth
        // values, the smallest whole number, a tiny real, and a list that holds an empty list.
        out.push_back(VariantArray{"x", Variant(), true, false, int64_t(-1), INT64_MIN, d, VariantArray{VariantArray{}}});
        return out;
    }
    return raum_saat(name);
}

void verderben(VariantArray& nachricht, Mutator& m, int runden) {
    // Rounds build on each other, and each one gathers its nodes again because the last may have
    // moved them.
    for (int r = 0; r < runden; ++r) einmal(nachricht, m);
}

}  // namespace NetzZiele
