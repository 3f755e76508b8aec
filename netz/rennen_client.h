#pragma once
// The player's half of the race game type, one node for as long as the player is in a room. It
// mirrors the server's phase from the room state, dispatches every room message after testing
// it, shows the lobby or an embedded select screen, and builds the track or arena under "Welt"
// when the room enters the countdown with this player driving (and tears it down on the way
// back to the lobby). The own car, the snapshots and copies of other cars, the HUD and the
// results board hang in at the places marked below.
#include "engine/scene/node_3d.h"
#include "engine/scene/node_ref.h"
#include "netz/kern/spiel_client.h"
#include "netz/nachrichten.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ArcadeCar;
class AudioStreamPlayer;
class BattleKlient;
class ItemsKlient;
class BattleArena;
class Game;
class Button;
class CanvasLayer;
class Control;
class CowCrossing;
class GridContainer;
class HBoxContainer;
class ItemRow;
class Label;
class MenuIcon;
class PauseMenu;
class RaceTrack;
class RennenFahrt;
class RigidBody3D;
class TextureRect;

class RennenClient : public SpielClient {
public:
    static constexpr double TAKTRATE = 60.0;
    static constexpr int COUNTDOWN_TICKS = 300;
    static inline const Color GELB{1.0f, 0.76f, 0.18f, 1.0f};
    static constexpr const char* CAR_SCENE = "scenes/car";
    static constexpr const char* CAR_SELECT_SCENE = "scenes/car_select";
    static constexpr const char* TRACK_SELECT_SCENE = "scenes/track_select";
    static constexpr int EBENE_LOBBY = 5, EBENE_AUSWAHL = 20;
    // Top of the speedometer beside the touch pad.
    static constexpr double TACHO_OBEN_TOUCH = 62.0;
    // The seat colours of the lobby, in seat order.
    static const std::array<Color, 8> PLATZ_FARBEN;
    static inline const Color BEREIT_GRUEN{0.4f, 0.9f, 0.5f, 1.0f};

    RennenClient();
    ~RennenClient() override;

    void raum_geaendert(const Dictionary& info) override;
    void nachricht(const VariantArray& daten) override;

    // --- What the other parts of the client read
    const Dictionary& info() const { return _info; }
    const std::string& phase() const { return _phase; }
    int64_t start_tick() const { return _start_tick; }
    int runden() const { return _runden; }
    const Nachrichten::RaumEinstellungen& einstellungen() const { return _einstellungen; }
    // Whether the room state gave all positions; before that only the first four count.
    bool einstellungen_voll() const { return _einstellungen_voll; }
    const std::vector<Nachrichten::Teilnehmer>& teilnehmer() const { return _teilnehmer; }
    const Nachrichten::Teilnehmer* teilnehmer(int64_t id) const;
    const std::vector<Nachrichten::Vorschau>& computer() const { return _computer; }
    double phase_seit() const { return _phase_seit; }
    double im_raum_seit() const { return _im_raum_seit; }
    bool autofahrt() const { return _autofahrt; }
    // How many messages of each tag passed their tests and were handled.
    int angenommen(const std::string& tag) const;

    bool _bin_host() const;
    int _menschen() const;
    bool _faehrt_selbst() const;
    int _fahrer_anzahl() const;
    bool _ist_gp() const;
    bool _ist_battle() const;
    int _strecke_jetzt() const;
    bool _waffen() const;
    int _arena_index() const;
    std::string _battle_art() const;
    bool _battle_teams() const;
    // The message element `i` exists and is the own id.
    bool _von_mir(const VariantArray& daten, size_t i) const;
    // A race place (track or arena) is loaded.
    bool rennplatz() const { return _strecke.get() || _arena.get(); }

    // The own car, the copies, the HUD, the results and the ceremony.
    RennenFahrt* fahrt() const { return _fahrt.get(); }

    // --- The race scene
    Node3D* welt() const { return _welt; }
    RaceTrack* strecke() const { return _strecke.get(); }
    BattleArena* arena() const { return _arena.get(); }
    int strecke_index() const { return _strecke_index; }
    double richtung() const { return _richtung; }
    const std::vector<RigidBody3D*>& teile() const { return _teile; }
    const std::vector<CowCrossing*>& kreuzungen() const { return _kreuzungen; }
    const std::vector<ItemRow*>& reihen() const { return _reihen; }
    const std::vector<Transform3D>& kapsel_plaetze() const { return _kapsel_plaetze; }
    CanvasLayer* hud() const { return _hud; }
    PauseMenu* menue() const { return _menue; }
    // How often the race was set up and torn down (a repeated countdown builds nothing new).
    int aufbauten() const { return _aufbauten; }

    // --- The lobby (lobby.cpp)
    CanvasLayer* lobby() const { return _lobby; }
    Control* auswahl() const { return _auswahl.get(); }
    Label* lobby_titel() const { return _lobby_titel; }
    GridContainer* lobby_liste() const { return _lobby_liste; }
    Label* lobby_strecke() const { return _lobby_strecke; }
    HBoxContainer* lobby_infos() const { return _lobby_infos; }
    TextureRect* lobby_bild() const { return _lobby_bild; }
    HBoxContainer* gegner_zeile() const { return _gegner_zeile; }
    Button* gegner_weniger() const { return _gegner_weniger; }
    Button* gegner_mehr() const { return _gegner_mehr; }
    Label* gegner_wert() const { return _gegner_wert; }
    Button* strecke_knopf() const { return _strecke_knopf; }
    Button* auto_knopf() const { return _auto_knopf; }
    Button* start_knopf() const { return _start_knopf; }
    Button* kopier_knopf() const { return _kopier_knopf; }
    Button* verlassen_knopf() const { return _verlassen_knopf; }
    Label* lobby_hinweis() const { return _lobby_hinweis; }
    MenuIcon* hinweis_symbol() const { return _hinweis_symbol; }

    void _lobby_bauen();
    void _lobby_auffrischen();
    void _lobby_fokus();
    void _hinweis(const std::string& symbol, const std::string& text);
    void _auto_waehlen();
    void _strecke_waehlen();
    void _auswahl_oeffnen(std::unique_ptr<Control> screen);
    void _auswahl_schliessen();
    void _gegner_aendern(int schritt);
    void _kopieren();
    void _starten();

    void _rennen_aufbauen();
    void _rennen_abbauen();

    // --- Items, effects and the battle (rennen_client_items.cpp)
    ItemsKlient& items() { return *_items; }
    BattleKlient& kampf() { return *_kampf; }

    // The system clipboard; the platform fills this in (nothing without one).
    static inline std::function<void(const std::string&)> zwischenablage;

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;
    void _physics_process(double delta) override;
    void _unhandled_input(const InputEvent& event) override;

private:
    void _zustand_empfangen(const Nachrichten::Zustand& z);
    void _ergebnis_empfangen(const Nachrichten::Ergebnis& e);
    void _testoptionen();
    void _einstellungen_senden(const Nachrichten::Einstellungen& e);
    Nachrichten::Einstellungen _einstellungen_jetzt() const;
    void _zaehlen(const std::string& tag) { ++_zaehler[tag]; }
    void _melodie_stoppen();
    void _lobby_zeigen();
    bool _lobby_sichtbar() const;
    Control* _platz_karte(const std::string& symbol, const std::string& titel, const std::string& zeile,
                          const Color& farbe, bool mein, bool bereit, bool host, bool blass);
    void _haupt_geraet();
    // Game's choice fields that both select screens start from, from the room.
    Game& _game_vorbelegen() const;
    void _items_einrichten();
    // A room message that passed its tests: the item and battle side takes what is for it.
    void _items_nachricht(const std::string& tag, const VariantArray& daten);
    void _items_aufbauen();
    void _items_abbauen();
    void _items_frame();

    bool _gestartet = false;
    Dictionary _info;
    std::string _phase;
    int64_t _start_tick = 0;
    int _runden = 3;
    Nachrichten::RaumEinstellungen _einstellungen;
    bool _einstellungen_voll = false;
    std::vector<Nachrichten::Teilnehmer> _teilnehmer;
    std::vector<Nachrichten::Vorschau> _computer;
    std::optional<Nachrichten::Ergebnis> _ergebnis;
    double _phase_seit = 0.0;
    double _im_raum_seit = 0.0;
    bool _start_angefragt = false;
    bool _weiter_angefragt = false;
    bool _test_gewaehlt = false;
    bool _autofahrt = false;
    bool _letztes_rueckwaerts = false;  // how the last race set up ran
    std::map<std::string, int> _zaehler;
    int _aufbauten = 0;

    // Race scene.
    Node3D* _welt = nullptr;
    NodeRef<RaceTrack> _strecke;
    NodeRef<BattleArena> _arena;
    int _strecke_index = -1;
    double _richtung = 1.0;
    std::vector<RigidBody3D*> _teile;
    std::vector<CowCrossing*> _kreuzungen;
    std::vector<ItemRow*> _reihen;
    std::vector<Transform3D> _kapsel_plaetze;
    std::vector<Nachrichten::KapselReihe> _kapsel_stand;
    NodeRef<Node3D> _start_lights;
    // The own car, built from the first snapshot that carries it.
    NodeRef<ArcadeCar> _auto;
    double _haenger_uhr = 0.0;
    NodeRef<Node> _touch;
    NodeRef<AudioStreamPlayer> _melodie;
    // The newest snapshot as read; the own car and the copies take it from here.
    std::optional<Nachrichten::Snap> _letzter_snap;
    // The snapshots read of late: the bases the server tells the next ones against.
    Nachrichten::SnapEmpfang _snap_empfang;
    std::unique_ptr<ItemsKlient> _items;
    std::unique_ptr<BattleKlient> _kampf;
    NodeRef<ArcadeCar> _items_auto;  // the own car the item side is wired to
    std::map<int, NodeRef<ArcadeCar>> _items_kopien;  // and the copies

    // Interface.
    PauseMenu* _menue = nullptr;
    CanvasLayer* _hud = nullptr;
    Control* _hud_wurzel = nullptr;
    CanvasLayer* _auswahl_ebene = nullptr;
    NodeRef<Control> _auswahl;

    // Lobby widgets.
    CanvasLayer* _lobby = nullptr;
    Label* _lobby_titel = nullptr;
    GridContainer* _lobby_liste = nullptr;
    TextureRect* _lobby_bild = nullptr;
    Label* _lobby_strecke = nullptr;
    HBoxContainer* _lobby_infos = nullptr;
    HBoxContainer* _gegner_zeile = nullptr;
    Button* _gegner_weniger = nullptr;
    Label* _gegner_wert = nullptr;
    Button* _gegner_mehr = nullptr;
    Button* _strecke_knopf = nullptr;
    MenuIcon* _hinweis_symbol = nullptr;
    Label* _lobby_hinweis = nullptr;
    std::string _lobby_fehler;  // the server's last refusal, until a race starts
    Button* _auto_knopf = nullptr;
    Button* _start_knopf = nullptr;
    Button* _kopier_knopf = nullptr;
    Button* _verlassen_knopf = nullptr;

    std::unique_ptr<RennenFahrt> _fahrt;
};
