#pragma once
// Every message of the race game type inside the room envelope, built and read in this one place
// (nachrichten.cpp to the server, nachrichten_vom_server.cpp to the clients, nachrichten_snap.cpp
// the snapshot).
// Builders give the list that travels; readers take a received list, test its length and the kinds
// of every field they use and give nothing when it fails, so handlers never see a malformed
// message. Reals that become positions, velocities, rotations or durations are finite; rotations
// are unit quaternions.
#include "engine/core/variant.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Nachrichten {

// --- Client to server

struct Bereit {
    // The sender's unlock state, cleaned; none when the message carried none.
    std::optional<Dictionary> freischaltungen;
};

struct Wahl {
    std::string fahrzeug;
    std::string spezial;  // a key of the specials table, or empty for the vehicle's own special
    std::vector<std::string> tuning;  // tuning part keys in slot order
    std::string lack;
};

struct Einstellungen {
    int strecke = 0;
    bool rueckwaerts = false;
    int gegner = 7;
    int staerke = 1;
    std::string art = "rennen";
    int welt = 0;
    bool waffen = false;
    int arena = 0;
    std::string battle_art = "balloons";
    bool teams = false;
};

struct Eingabe {
    int64_t sequenz = 0;
    double gas = 0.0;      // -1..1
    double lenkung = 0.0;  // -1..1, positive left
    int flags = 0;
};
constexpr int FLAG_DRIFT = 1, FLAG_RESET = 2, FLAG_FEUER = 4, FLAG_WECHSEL = 8, FLAG_RUECKWAERTS = 16;
constexpr size_t MAX_EINGABEN = 5;

struct Inventar {
    std::vector<std::string> items;  // at most MAX_ITEMS
    std::vector<int> nutzungen;      // as many as items
    int gewaehlt = 0;
};

struct Projektil {
    int nummer = 0;  // 0..99
    std::string art; // "rocket", "bomb" or "drone"
    Vec3 position{0.0};
    Quat drehung{1, 0, 0, 0};
};

struct Pose {
    int64_t sequenz = 0;
    Vec3 position{0.0};
    Vec3 geschwindigkeit{0.0};
    Quat drehung{1, 0, 0, 0};
    std::array<double, 3> blick{0.0, 0.0, 0.0};  // steering, throttle, drift direction
    bool beiseite = false;
    double ping = 0.0;
    Inventar inventar;
    std::vector<Projektil> projektile;
    int64_t start_tick = 0;
};

struct Ein {
    std::vector<Eingabe> eingaben;  // oldest first, at most MAX_EINGABEN
    Pose pose;
    int64_t bestaetigt = -1;  // tick of the newest snapshot the sender has read, -1 none
};

// A car reference ["auto", id] or a plain value.
struct Argument {
    bool ist_auto = false;
    int auto_id = 0;
    Variant wert;
};

struct Wirk {
    int ziel = 0;
    std::string methode;  // one of GERAET_WIRKUNGEN
    std::vector<Argument> argumente;  // at most MAX_ARGUMENTE
};
constexpr size_t MAX_ARGUMENTE = 4;
// The effects a client may ask for: the car's network effects without handing out items.
extern const std::vector<std::string> GERAET_WIRKUNGEN;

struct KapselHol {
    int reihe = 0;
    int box = 0;  // 0..BOXEN_PRO_REIHE-1
};
constexpr int BOXEN_PRO_REIHE = 5;

// "knall" both ways: the server adds the reporting player's id to a relayed one.
struct Knall {
    Vec3 position{0.0};
    double staerke = 1.0;
    std::optional<int> von;
};
constexpr double KNALL_MIN = 0.1, KNALL_MAX = 3.0;

// "spezial" to the server carries only the key; from the server also the user's id.
struct Spezial {
    int von = 0;
    std::string spezial;
};

struct HindernisWeg {
    std::string art;
    Vec3 position{0.0};
    std::optional<int> von;
};

// --- Server to clients

struct Teilnehmer {
    int id = 0;
    std::string name;
    std::string fahrzeug;
    std::string lack;
    std::vector<std::string> tuning;
    bool bot = false;
    bool faehrt = false;
    bool gewaehlt = false;
};

struct Vorschau {
    std::string name;
    std::string fahrzeug;
    std::string lack;
};

// The 14 positions of the room settings as the room state carries them: the host's settings and
// what the room made of them.
struct RaumEinstellungen : Einstellungen {
    int gp_runde = -1;  // -1 outside a grand prix
    int gp_rennen = 0;
    int aktuelle_strecke = 0;
    int64_t battle_ende = 0;
};

struct Zustand {
    std::string phase = "lobby";
    int64_t start_tick = 0;
    int runden = 3;
    RaumEinstellungen einstellungen;
    // False when the settings list was unreadable: the receiver keeps the settings it has.
    bool einstellungen_gelesen = true;
    std::vector<Teilnehmer> teilnehmer;  // unreadable entries are left out
    Dictionary freischaltungen;  // cleaned on reading
    std::vector<Vorschau> vorschau;  // at most MAX_DRIVERS - 1; unreadable entries are left out
};
extern const std::vector<std::string> PHASEN;

struct BattleStand {
    int ballons = 0;
    int punkte = 0;
    int treffer = 0;
    bool raus = false;
    int team = 0;
};

struct AutoEintrag {
    int id = 0;
    int startplatz = 0;
    Vec3 position{0.0};
    Vec3 geschwindigkeit{0.0};
    Vec3 drehgeschwindigkeit{0.0};
    Quat drehung{1, 0, 0, 0};
    int64_t pose_sequenz = 0;
    std::array<double, 3> blick{0.0, 0.0, 0.0};
    int runden = 0;
    int platz = 0;
    double zielzeit = -1.0;
    bool beiseite = false;
    std::optional<Inventar> inventar;  // players only
    std::array<double, 7> steuerung{};
    std::optional<BattleStand> battle;
};

struct TeilZustand {
    Vec3 position{0.0};
    Quat drehung{1, 0, 0, 0};
};

struct Objekt {
    int id = 0;
    std::string art;
    Vec3 position{0.0};
    Quat drehung{1, 0, 0, 0};
    int besitzer = 0;
};

struct Kreuzung {
    double quer = 0.0;
    double richtung = 1.0;
    double rest = 0.0;
};

struct Snap {
    int64_t tick = 0;
    std::vector<AutoEintrag> autos;
    std::vector<TeilZustand> teile;
    std::vector<Objekt> objekte;
    std::vector<Kreuzung> kreuzungen;
};

// A snapshot as it travelled, in its wire units: what later snapshots to the same receiver are
// told against. Both ends hold the same one for the same tick.
struct SnapBasis {
    using Felder = std::vector<Variant>;
    int64_t tick = -1;
    std::vector<std::pair<int, Felder>> autos;
    std::vector<Felder> teile;
    std::vector<std::pair<int, Felder>> objekte;
};

// The server's half for one receiver: what it sent of late, and the newest tick the receiver
// confirmed. A snapshot is told against that tick's basis when it is still here, else in full.
class SnapSender {
public:
    VariantArray bauen(const Snap& s);
    // The channel keeps the order, so the last word counts (also when a room's ticks start anew).
    void bestaetigt(int64_t tick) { _bestaetigt = tick; }
    static constexpr size_t BEHALTEN = 32;  // about a second of snapshots

private:
    std::vector<SnapBasis> _gesendet;  // oldest first
    int64_t _bestaetigt = -1;
};

// The client's half: the snapshots read of late, so that the next one finds its basis.
class SnapEmpfang {
public:
    // None for a malformed snapshot or one told against a basis no longer (or never) here.
    std::optional<Snap> lesen(const VariantArray& n);
    // The tick to confirm: the newest snapshot read, -1 before the first.
    int64_t bestaetigung() const { return _neuester; }

private:
    std::vector<SnapBasis> _gelesen;  // oldest first, at most SnapSender::BEHALTEN
    int64_t _neuester = -1;
};

struct ErgebnisZeile {
    int id = 0;
    std::string name;
    double zeit = -1.0;
    bool bot = false;
    int punkte = 0;
    bool geschaetzt = false;
};

struct GpWertung {
    int id = 0;
    std::string name;
    int punkte = 0;
    bool bot = false;
};

struct GpInfo {
    int runde = 0;
    int rennen = 0;
    int welt = 0;
    std::vector<GpWertung> wertung;
    bool fertig = false;
};

struct BattleZeile {
    int id = 0;
    std::string name;
    int platz = 0;
    int wert = 0;
    int treffer = 0;
    int team = 0;
    bool bot = false;
    std::string fahrzeug;
};

struct BattleInfo {
    std::string art;
    bool teams = false;
    std::string titel;
    std::vector<BattleZeile> eintraege;
    int sieger_team = -1;
};

struct Ergebnis {
    std::vector<ErgebnisZeile> zeilen;
    std::optional<GpInfo> gp;          // none outside a grand prix
    std::optional<BattleInfo> battle;  // set for a battle's results
};

struct Wirkung {
    int ziel = 0;
    std::string methode;  // one of the car's network effects
    std::vector<Argument> argumente;
    int herkunft = 0;
};

struct KapselStand {
    bool sichtbar = true;
    bool falle = false;
};
using KapselReihe = std::array<KapselStand, BOXEN_PRO_REIHE>;

struct Kapsel {
    int reihe = 0;
    int box = 0;
    KapselStand stand;
};

struct Ausbruch {
    int64_t seed = 0;
};

// --- Builders
VariantArray bereit(const Dictionary& freischaltungen);
VariantArray wahl(const Wahl& w);
VariantArray einstellungen(const Einstellungen& e);
VariantArray start();
VariantArray weiter();
VariantArray ein(const Ein& e);
VariantArray wirk(const Wirk& w);
VariantArray kapsel_hol(const KapselHol& k);
VariantArray knall(const Knall& k);
VariantArray spezial_an_server(const std::string& spezial);
VariantArray spezial(const Spezial& s);
VariantArray hindernis_weg(const HindernisWeg& h);
VariantArray rausgefallen();
VariantArray zustand(const Zustand& z);
// A snapshot told against `basis` (none: every entry whole); `gesendet` receives what the
// receiver holds once it has read it. Positions travel in millimetres, speeds in cm/s,
// rotations in thousandths.
VariantArray snap(const Snap& s);
VariantArray snap_gegen(const Snap& s, const SnapBasis* basis, SnapBasis* gesendet);
VariantArray ergebnis(const Ergebnis& e);
VariantArray wirkung(const Wirkung& w);
VariantArray kapseln(const std::vector<KapselReihe>& reihen);
VariantArray kapsel(const Kapsel& k);
VariantArray ausbruch(const Ausbruch& a);

// --- Readers: none for a message that fails its tests
std::optional<Bereit> lies_bereit(const VariantArray& n);
std::optional<Wahl> lies_wahl(const VariantArray& n);
std::optional<Einstellungen> lies_einstellungen(const VariantArray& n);
bool lies_start(const VariantArray& n);
bool lies_weiter(const VariantArray& n);
std::optional<Ein> lies_ein(const VariantArray& n);
std::optional<Wirk> lies_wirk(const VariantArray& n);
std::optional<KapselHol> lies_kapsel_hol(const VariantArray& n);
std::optional<Knall> lies_knall(const VariantArray& n);
std::optional<std::string> lies_spezial_an_server(const VariantArray& n);
std::optional<Spezial> lies_spezial(const VariantArray& n);
std::optional<HindernisWeg> lies_hindernis_weg(const VariantArray& n);
bool lies_rausgefallen(const VariantArray& n);
std::optional<Zustand> lies_zustand(const VariantArray& n);
// A snapshot that names a basis is read only against that very basis: `lies_snap` reads whole ones.
std::optional<Snap> lies_snap(const VariantArray& n);
std::optional<Snap> lies_snap_gegen(const VariantArray& n, const SnapBasis* basis, SnapBasis* gelesen);
// The basis tick a snapshot names, -1 for none (or no readable one).
int64_t snap_basis_tick(const VariantArray& n);
std::optional<Ergebnis> lies_ergebnis(const VariantArray& n);
std::optional<Wirkung> lies_wirkung(const VariantArray& n);
std::optional<std::vector<KapselReihe>> lies_kapseln(const VariantArray& n);
std::optional<Kapsel> lies_kapsel(const VariantArray& n);
std::optional<Ausbruch> lies_ausbruch(const VariantArray& n);

// A car's item inventory as the pose and the snapshot carry it, and back (none when malformed).
VariantArray inventar_liste(const Inventar& i);
std::optional<Inventar> inventar_von(const Variant& v);

// The tag of a message, empty when it has none.
std::string tag(const VariantArray& n);
// The special a choice drives with: its own key, or the vehicle's own special when it names none.
std::string spezial_von(const Wahl& w);

}  // namespace Nachrichten
