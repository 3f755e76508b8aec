#pragma once
// The server half of the race game type: who takes part, their vehicle choices, the room's
// settings, the phases, and the race itself run with the offline race rules. Players' cars are
// puppets that follow the poses their clients report; the bots are driven here.
//
// The class is spread over several files: rennen_server.cpp (players, messages, phases, room
// state), rennen_server_autos.cpp (cars, inputs and poses, snapshots) and
// rennen_server_regeln.cpp (race preparation, progress, end and results).
#include "netz/battle_online.h"
#include "netz/kern/grenzen.h"
#include "netz/kern/spiel_server.h"
#include "netz/nachrichten.h"
#include "netz/strecken_bau.h"
#include "race/race_rules.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AiDriver;
class ArcadeCar;
class CourseLine;
class FollowedCourse;
class ItemsServer;
class ItemRow;
class KiProtokoll;
class RaceTrack;
class RigidBody3D;

class RennenServer : public SpielServer {
public:
    static constexpr int SNAP_ALLE_TICKS = 2;
    static constexpr double LAGE_TEMPO_MAX = Grenzen::LAGE_TEMPO_MAX;
    static constexpr int COUNTDOWN_TICKS = 300;
    static constexpr int NACHLAUF_TICKS = 1800;
    static constexpr int MAX_EINGABEN_WARTEND = Grenzen::MAX_EINGABEN_WARTEND;
    static constexpr int MAX_OBJEKTE = Grenzen::MAX_OBJEKTE;
    static constexpr int UNPLAUSIBEL_GRENZE = Grenzen::UNPLAUSIBEL_GRENZE;
    static constexpr double PING_MAX = Grenzen::PING_MAX;
    static constexpr double KAPSEL_REICHWEITE = Grenzen::KAPSEL_REICHWEITE;
    static inline const std::string LOBBY = "lobby", COUNTDOWN = "countdown", RENNEN = "rennen",
                                     ERGEBNIS = "ergebnis";
    static constexpr const char* CAR_SCENE = "scenes/car";
    // The dedicated server builds a race's track or a battle's arena on a thread of its own and
    // sets the race up in the tick it is done, so that its other rooms keep their ticks; off
    // (built in place) where a test steps a room by hand.
    static inline bool strecke_im_hintergrund = false;

    struct Teilnehmer {
        int64_t id = 0;
        int platz = 0;
        std::string name;
        bool bot = false;
        int nummer = -1;  // bots: 0 .. 6
        Nachrichten::Wahl wahl;
        bool gewaehlt = false;
        Dictionary freischaltungen;

        // The current race (absent in the lobby).
        ArcadeCar* car = nullptr;
        int startplatz = 0;
        LapState runde;  // started, next checkpoint, laps, offset since the line, progress
        int64_t ziel_tick = -1;
        double off_time = 0.0;
        double road_offset = 0.0;
        std::unique_ptr<FollowedCourse> kurs;
        std::unique_ptr<AiDriver> fahrer;

        // A player's inputs and poses.
        std::vector<Nachrichten::Eingabe> eingaben;  // waiting, oldest first
        int64_t hoechste = 0;
        std::optional<Nachrichten::Eingabe> letzte_eingabe;
        std::optional<Nachrichten::Pose> lage;
        int64_t lage_seq = 0;
        int64_t lage_tick = 0;
        int unplausibel = 0;
        double ping = 0.0;
        std::vector<Nachrichten::Projektil> objekte;
        std::optional<Vec3> jetzt_ort;
        bool raus = false;
        // What this player's client was sent of late: snapshots are told against what it confirmed.
        Nachrichten::SnapSender snaps;

        Teilnehmer();
        ~Teilnehmer();
        Teilnehmer(Teilnehmer&&) noexcept;
        Teilnehmer& operator=(Teilnehmer&&) noexcept;
    };

    struct Computer {
        std::string name;
        Nachrichten::Wahl wahl;  // never a special of its own choosing
    };

    struct Gp {
        int welt = 0;
        int runde = 0;
        std::vector<int> strecken;
        std::vector<Computer> bots;
        std::map<int64_t, int> punkte;
        std::map<int64_t, int> letzter;
        std::vector<int64_t> menschen;
    };

    RennenServer();
    ~RennenServer() override;

    // Puts this class into the game-type table as the server half of "rennen" (entering the type
    // first when it is not there yet).
    static void registrieren();

    void spieler_dazu(int64_t id, int platz, const std::string& name) override;
    void spieler_weg(int64_t id) override;
    void nachricht(int64_t id, const VariantArray& daten) override;

    void _ready() override;
    void _physics_process(double delta) override;
    // One room tick (the physics step calls it; tests may drive it directly).
    void takt();

    const std::string& phase() const { return _phase; }
    bool faehrt() const override { return _phase != LOBBY; }
    const Nachrichten::Einstellungen& einstellungen() const { return _einstellungen; }
    const Teilnehmer* teilnehmer(int64_t id) const;
    int menschen() const;
    int64_t tick() const { return _tick; }
    int64_t start_tick() const { return _start_tick; }
    int runden() const { return _runden; }
    double laenge() const { return _laenge; }
    const RaceTrack* strecke() const { return _strecke; }
    const std::optional<Gp>& gp() const { return _gp; }
    // The host's unlock state, or the clean default when the host has no record.
    Dictionary freischaltungen() const;
    // The seven computer drivers, the same race after race until the difficulty changes.
    const std::vector<Computer>& computer_liste();
    // The room state as it is sent.
    Nachrichten::Zustand zustand();
    void zustand_senden();
    Nachrichten::Snap snapshot();

    // How many bots a race takes: the wish, limited to the free places of the field; a battle
    // alone or in teams gets at least one, but never a car beyond the field's limit.
    static int bot_anzahl(int gewuenscht, int spieler, bool battle, bool teams, bool gp);
    // Ids sorted by grand-prix points, then by last place (99 without one), stable.
    std::vector<int64_t> gp_wertung(const std::vector<int64_t>& ids) const;
    int gp_punkte(int64_t id) const;
    // Ids of all cars in race order.
    std::vector<int64_t> rangliste() const;
    double zielzeit(const Teilnehmer& t) const;
    double geschaetzte_zeit(const Teilnehmer& t) const;
    double rueckstand(const ArcadeCar* car) const;
    int aktuelle_strecke() const;

    // The item rows of the race (set up with the items).
    std::vector<ItemRow*> _reihen;
    // Boxes, effect relay, projectiles, specials, hazards and the battle score.
    ItemsServer& items() { return *_items; }
    // The track still being built for the next race (off the main thread).
    const StreckenBau& bau() const { return _bau; }

protected:
    // Every message leaves through here (to all members of the room).
    virtual void _senden(const VariantArray& nachricht, bool zuverlaessig);
    // A message for one member only.
    virtual void _senden_an(int64_t id, const VariantArray& nachricht, bool zuverlaessig);

    // --- Players, messages, phases (rennen_server.cpp)
    bool _ist_host(int64_t id) const;
    Teilnehmer* _finden(int64_t id);
    void _wahl_merken(Teilnehmer& t, const Nachrichten::Wahl& w);
    void _gp_starten();
    void _nach_ergebnis();
    void _zur_lobby();
    std::vector<Nachrichten::Vorschau> _computer_vorschau();

    // --- Cars, inputs and poses (rennen_server_autos.cpp)
    void _auto_bauen(Teilnehmer& t, int startplatz, int anzahl);
    void _auto_abbauen(Teilnehmer& t);
    void _aufraeumen();
    void _eingaben_merken(Teilnehmer& d, const Nachrichten::Ein& daten);
    bool _lage_merken(Teilnehmer& d, const Nachrichten::Pose& l);
    void _spieler_bewegen(Teilnehmer& d);
    void _zuruecksetzen(Teilnehmer& d);
    // Where the car would be put back: the safe point behind its last progress.
    Transform3D _rueckhol_ort(const Teilnehmer& d) const;
    // A benched pose with its sphere here is the client putting its car back.
    bool _rueckhol_glaubhaft(const Teilnehmer& d, const Vec3& kugel) const;
    std::array<double, 7> _steuerung(const Teilnehmer& t) const;

    // --- Race rules (rennen_server_regeln.cpp)
    void _rennen_vorbereiten();
    // The track stands: grid, bots, cars, items.
    void _rennen_aufstellen(int index);
    // The tick looks whether the track built off the main thread is done.
    void _strecke_abholen();
    void _fortschritt(Teilnehmer& t);
    void _ueber_linie(Teilnehmer& t, LineCrossing crossing);
    void _gummiband();
    void _rennen_pruefen();
    void _ergebnis_senden();
    double _centre_offset(const ArcadeCar& car) const;
    // The bots of the next race from the computer list, added to the records.
    std::vector<Teilnehmer*> _bots_dazu(int anzahl);

    // --- Items, effects and the battle (rennen_server_items.cpp)
    void _items_einrichten();
    // The item messages; false for a tag that is none of them.
    bool _items_nachricht(Teilnehmer& t, const std::string& tag, const VariantArray& daten);
    // After the cars of a track race are built: rows (with weapons on), crossings.
    void _items_aufstellen();
    void _battle_vorbereiten();
    // The arena stands: bots, fighters, standings, item rows.
    void _battle_aufstellen();
    // A fighter's spawn spot, raised; the rest of a fighter's set-up once its car is built.
    Transform3D _kampfplatz(int startplatz, int anzahl) const;
    void _kaempfer_einrichten(Teilnehmer& t);
    void _arena_takt();
    void _battle_beendet(const BattleOnline::Ende& e);

    std::string _phase = LOBBY;
    int64_t _tick = 0;
    int64_t _start_tick = 0;
    int64_t _erster_im_ziel = -1;
    int _runden = 3;
    Nachrichten::Einstellungen _einstellungen;
    std::vector<std::unique_ptr<Teilnehmer>> _autos;  // players in joining order, then the bots
    std::optional<Gp> _gp;
    std::vector<Computer> _computer;
    int _computer_staerke = -1;
    bool _zustand_faellig = false;  // "wahl" and "bereit" send at most one state per tick

    RaceTrack* _strecke = nullptr;
    StreckenBau _bau;
    bool _bau_arena = false;
    int _bau_index = 0;
    // Ticks until the freed pages of the build and the cars go back to the system (0: none due).
    int _zurueckgeben_in = 0;
    std::string _bau_pfad;
    Node3D* _arena = nullptr;
    std::unique_ptr<CourseLine> _linie;
    std::vector<RigidBody3D*> _teile;
    double _laenge = 1.0;
    double _ziel_offset = 0.0;
    double _richtung = 1.0;
    std::vector<ArcadeCar*> _beiseite;
    std::unique_ptr<KiProtokoll> _protokoll;
    std::unique_ptr<ItemsServer> _items;
    int64_t _battle_ende_tick = 0;
};
