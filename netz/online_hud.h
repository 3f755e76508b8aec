#pragma once
// The head-up display of an online race or battle: the top line (race number, lap, place and race
// time, or the battle line), the big centre text of the countdown and the finish, the own result,
// the speedometer, the ping corner with the leave button, and the results board of a race, a
// grand prix or a battle with the host's continue button. It reads what the room client hands it
// each frame and keeps only what it announced last.
#include "engine/core/signal.h"
#include "engine/core/math.h"
#include "engine/scene/node.h"
#include "netz/nachrichten.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Button;
class Control;
class GridContainer;
class Label;
class MenuIcon;
class PanelContainer;
class Speedometer;
class VBoxContainer;

// What the race display reads from the room client in one frame.
struct HudDaten {
    std::string phase;
    int64_t start_tick = 0;
    double uhr = 0.0;  // the room clock: estimated server tick now
    std::optional<Nachrichten::AutoEintrag> eigener;  // own entry of the newest snapshot
    int runden = 3;
    int fahrer = 1;  // participants that drive
    // Grand prix: race index (-1 outside) and number of races, from the settings.
    bool gp = false;
    int gp_runde = -1;
    int gp_rennen = 0;
    bool arena = false;
    std::string battle_zeile;
    std::string battle_meldung;  // set while a battle message is due
    double ping = 0.0;
    // With an own car: its speed and the scale's top.
    std::optional<double> kmh;
    double max_kmh = 140.0;
};

// What the results board shows.
struct TafelDaten {
    std::vector<Nachrichten::ErgebnisZeile> ergebnis;
    std::optional<Nachrichten::GpInfo> gp;
    std::optional<Nachrichten::BattleInfo> battle;
    int64_t eigene_id = 0;
    bool host = false;
    std::string strecke;  // name of the track just raced
};

class OnlineHud : public Node {
public:
    static inline const Color GELB{1.0f, 0.76f, 0.18f, 1.0f};
    static inline const std::array<Color, 3> POKAL_FARBEN = {Color(1.0f, 0.8f, 0.2f), Color(0.8f, 0.84f, 0.9f),
                                                             Color(0.85f, 0.55f, 0.3f)};
    static inline const Color EMPFANG_GUT{0.4f, 0.9f, 0.5f, 1.0f};
    static inline const Color EMPFANG_MITTEL{1.0f, 0.8f, 0.2f, 1.0f};
    static inline const Color EMPFANG_SCHLECHT{1.0f, 0.35f, 0.3f, 1.0f};

    // A row of a board table: place, id, name, then the cells under the head icons.
    struct Zeile {
        int platz = 0;
        int64_t id = 0;
        std::string name;
        std::vector<std::string> zellen;
    };

    OnlineHud();

    Signal<> verlassen_gewuenscht;
    // The host pressed the continue button (it is disabled until the board is shown anew).
    Signal<> weiter_gewuenscht;
    // Sounds ("beep", "go", "lap", "finish", "win"), the gantry (red lamps, green) and the own
    // car's engine fade-out; the room client connects them.
    std::function<void(const std::string&)> klang;
    std::function<void(int, bool)> ampel;
    std::function<void()> motor_aus;

    Control* _hud_wurzel = nullptr;
    Label* _oben = nullptr;
    Label* _mitte = nullptr;
    Label* _tafel = nullptr;
    Label* _ping_text = nullptr;
    Speedometer* _tacho = nullptr;
    MenuIcon* _empfang = nullptr;
    Button* _verlassen_knopf = nullptr;
    PanelContainer* _ergebnis_tafel = nullptr;
    Button* _weiter_knopf = nullptr;
    int _letzte_zahl = -1;
    int _letzte_runde = 0;

    // The layout, built once into the HUD's full-screen root (the room client shows and hides it).
    void _hud_bauen(Control* wurzel);
    // A new race: nothing announced yet, the board hidden.
    void zuruecksetzen();
    // Every frame while the HUD is shown.
    void _rennanzeige(const HudDaten& d, const TafelDaten& tafel);
    void _ergebnis_tafel_fuellen(const TafelDaten& d);
    bool tafel_sichtbar() const;
    // Only the host presses it, once per board.
    void _weiter();

    // The texts of the three labels for one frame (without the board).
    struct Texte {
        std::string oben, mitte, tafel;
    };
    static Texte texte(const HudDaten& d);
    static std::string zeit_text(double zeit, bool geschaetzt);
    static Color empfang_farbe(double ping);
    // Standings rows: at most the first 8 entries.
    static std::vector<Zeile> wertung_zeilen(const Nachrichten::GpInfo& gp);
    static std::string titel(const TafelDaten& d);

    // Builders of the board (kept reachable for tests of the layout).
    GridContainer* _tabelle(const std::vector<Zeile>& zeilen, const std::vector<std::string>& kopf, bool gesamt,
                            int64_t eigene_id);
    Label* _zelle(const std::string& text, const Color& farbe, int ausrichtung);

private:
    VBoxContainer* _spalte = nullptr;
    bool _host_knopf = false;
    void _ansagen(const HudDaten& d);
};

// The once-a-second status line of the option `statistik`.
struct StatZeile {
    int64_t id = 0;
    std::string phase;
    int runde = 0, rang = 0;
    double ping = 0.0;
    int snaps = 0;
    double server_versatz = 0.0;
    int fremde = 0;
    double kmh = 0.0;
    int fps = 0;
};
namespace Fremde {
struct Zaehler;
}
std::string stat_zeile(const StatZeile& s, const Fremde::Zaehler& z);
// "ERGEBNIS %d. %s %s" lines of the results print.
std::vector<std::string> ergebnis_zeilen(const std::vector<Nachrichten::ErgebnisZeile>& ergebnis);
