#pragma once
// The connect screen, root of the scene "netz/online": the player's name, a card to open a room
// and one to join by its code, a status line, the way back and a hidden server address field.
// It owns the client connection while it lives, remembers address and name in "online.cfg", runs
// one pending room action once the connection stands, and while the player is in a room hosts
// the game type's client ("Spiel") in place of its menu. Test options open or join a room by
// themselves, take screenshots and quit on a timer.
#include "engine/scene/node.h"
#include "engine/scene/node_ref.h"
#include "netz/kern/optionen.h"
#include "netz/kern/spiel_client.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Button;
class CanvasLayer;
class Label;
class LineEdit;
class SceneTree;
class Verbindung;

class Online : public Node {
public:
    static constexpr const char* SCENE = "netz/online";
    static constexpr const char* MENU_SCENE = "scenes/menu";
    static constexpr const char* DATEI = "online.cfg";
    static inline const std::string STANDARD_ADRESSE = "127.0.0.1";
    static constexpr const char* SPIEL = "rennen";

    // A typed server address taken apart; `fehler` is the status text when it cannot be used.
    struct Ziel {
        std::string adresse;
        int port = 0;
        std::string fehler;
    };
    static Ziel ziel_lesen(const std::string& text);
    // The settings file's path in the per-user data folder.
    static std::string datei_pfad();
    // The window's next finished frame as PNG; the platform fills this in (nothing without a window).
    using Fertig = std::function<void(bool ok, const std::string& fehler)>;
    static inline std::function<void(const std::string& pfad, Fertig fertig)> bildschirmfoto;

    Online();
    static void register_scene();
    // With the options that open or join a room by themselves, the title's "Online" button is
    // pressed as soon as the title shows, so a test run needs no hand on the menu.
    static void vom_titel_aus(SceneTree& tree);

    Optionen optionen;
    Verbindung* verbindung() const { return _verbindung; }
    SpielClient* spiel() const { return _spiel.get(); }
    // The pending room action: kind ("erstellen" or "beitreten") and value; none when empty.
    const std::optional<std::pair<std::string, std::string>>& vorhaben() const { return _vorhaben; }
    const std::string& status() const;
    CanvasLayer* menue() const { return _menue; }
    LineEdit* name_feld() const { return _name; }
    LineEdit* code_feld() const { return _code; }
    LineEdit* adress_feld() const { return _adresse; }
    Button* eroeffnen_knopf() const { return _eroeffnen; }
    Button* mitspielen_knopf() const { return _mitspielen; }
    Button* zurueck_knopf() const { return _zurueck; }
    Button* server_knopf() const { return _server; }

    void eroeffnen(const std::string& wunsch = "");
    void mitspielen();
    void zurueck();

protected:
    void _enter_tree() override;
    void _ready() override;
    void _process(double delta) override;
    void _unhandled_input(const InputEvent& event) override;

private:
    void _menue_bauen();
    void _laden();
    void _speichern() const;
    void _los();
    void _vorhaben_ausfuehren();
    void _status(const std::string& text);
    void _code_geaendert();
    void _raum_geaendert(const Dictionary& info);
    void _spiel_beenden();
    void _foto(const std::string& pfad);

    bool _gestartet = false;
    Verbindung* _verbindung = nullptr;
    NodeRef<SpielClient> _spiel;
    std::optional<std::pair<std::string, std::string>> _vorhaben;
    double _laufzeit = 0.0;
    bool _foto_gemacht = false;
    bool _beendet = false;

    CanvasLayer* _menue = nullptr;
    LineEdit* _name = nullptr;
    LineEdit* _code = nullptr;
    LineEdit* _adresse = nullptr;
    Label* _status_zeile = nullptr;
    Button* _eroeffnen = nullptr;
    Button* _mitspielen = nullptr;
    Button* _zurueck = nullptr;
    Button* _server = nullptr;
};
