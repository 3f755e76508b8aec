/*
 * Takes the player from typed text to a running game over one connection. A button, the code field
 * or a start option stores the wish in _vorhaben; _los then carries it out at once on a standing
 * connection, or reads the address and connects, and the verbunden signal carries it out later.
 * The room info that comes back makes _raum_geaendert build the game client and hide the menu; an
 * empty info or a lost connection undoes both through _spiel_beenden. _enter_tree has to come
 * first, since it creates the connection and the fields the other steps work with.
 */
#include "netz/online.h"

#include "core/input/controls.h"
#include "core/game/highscores.h"
#include "core/text/utf8.h"
#include "engine/core/log.h"
#include "engine/io/config_file.h"
#include "engine/io/damaged_copy.h"
#include "engine/io/files.h"
#include "engine/io/user_data.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/v_box_container.h"
#include "engine/render/image_texture.h"
#include "hud/fit_to_screen.h"
#include "menus/menu_icon.h"
#include "menus/menu_theme.h"
#include "netz/kern/protokoll.h"
#include "netz/kern/spiele.h"
#include "netz/kern/verbindung.h"
#include "netz/rennen_client_eigen.h"
#include "netz/ui.h"

#include <cctype>
#include <cstdio>
#include <sstream>

namespace {

// Cuts blanks at both ends and keeps those inside: for "  AB " the first kept index is 2 and the
// last is 3, so two characters remain. Text of blanks alone gives an empty string.
std::string ohne_rand(const std::string& s) {
    const char* blank = " \t\r\n";
    const size_t a = s.find_first_not_of(blank);
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(blank) - a + 1);
}

// A port as typed: digits only, 1..65535; -1 otherwise.
int port_von(const std::string& text) {
    const std::string t = ohne_rand(text);
    // Together with the digit check this keeps std::stoi from throwing. "70000" passes here and is
    // turned down by the range check at the end, while "00080" counts as 80.
    if (t.empty() || t.size() > 5) return -1;
    for (char c : t)
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    const int p = std::stoi(t);
    return p >= 1 && p <= 65535 ? p : -1;
}

std::string gross(const std::string& s) {
    std::string out = s;
    // Works byte by byte, so the text keeps its length, which _code_geaendert relies on for the
    // caret. The cast is needed because std::toupper is undefined for negative char values.
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

LineEdit* feld(Control* parent, const std::string& name, const std::string& platzhalter, int laenge, Vec2 min,
               int schrift) {
    auto* f = parent->create_child<LineEdit>(name);
    f->set_placeholder(platzhalter);
    f->set_max_length(laenge);
    f->set_custom_minimum_size(min);
    f->add_theme_font_size_override("font_size", schrift);
    f->set_alignment(LineEdit::ALIGN_CENTER);
    f->set_focus_mode(Control::FOCUS_ALL);
    return f;
}

PanelContainer* karte(Control* parent, const std::string& bild) {
    auto* k = parent->create_child<PanelContainer>(bild);
    k->add_theme_stylebox_override(
        "panel", UI::stil(Color(0.08f, 0.11f, 0.17f, 0.9f), Color(1.0f, 1.0f, 1.0f, 0.14f), 2, 18));
    k->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    auto* spalte = k->create_child<VBoxContainer>("Spalte");
    spalte->add_theme_constant_override("separation", 14);
    const std::string pfad = UI::bild_pfad(bild);
    if (auto tex = pfad.empty() ? nullptr : ImageTexture::load(pfad)) {
        auto* b = spalte->create_child<TextureRect>("Bild");
        b->set_texture(tex);
        b->set_ignore_texture_size(true);
        b->set_stretch_mode(TextureRect::STRETCH_KEEP_ASPECT_COVERED);
        b->set_custom_minimum_size(Vec2(0, 230));
        b->set_clip_contents(true);
        b->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    }
    return k;
}

// Presses the title's "Online" button once the title is the current scene.
class TitelWeg : public Node {
public:
    TitelWeg() : Node("OnlineVomTitel") {}

protected:
    // Looks again in each frame until the title is current and its button can be found, since a
    // scene change may still be under way. After one press the node removes itself, so coming back
    // to the title later does not open the online screen again.
    void _process(double) override {
        SceneTree* tree = get_tree();
        if (!tree || tree->get_current_scene_path() != Online::MENU_SCENE || !tree->get_current_scene()) return;
        if (auto* b = tree->get_current_scene()->find_child_as<Button>("Online")) {
            b->pressed.emit();
            queue_free();
        }
    }
};

}  // namespace

void Online::vom_titel_aus(SceneTree& tree) {
    const Optionen o = Optionen::lesen();
    if (!o.has("erstellen") && !o.has("beitreten")) return;
    auto weg = std::make_unique<TitelWeg>();
    weg->set_process(true);
    // Hung on the root rather than in a scene, so that the change to the title does not take the
    // waiting node with it.
    tree.get_root()->add_child(std::move(weg));
}

// Splits "host:4000" at its only colon and "[::1]:4000" after the bracket; "::1" has two colons
// and no bracket, so it stays an address with the default port. On failure fehler is set and the
// other fields are not fit for use, so callers check it first.
Online::Ziel Online::ziel_lesen(const std::string& text) {
    Ziel z;
    const std::string t = ohne_rand(text);
    z.adresse = t;
    z.port = Protokoll::PORT;
    std::string port_text;
    bool mit_port = false;
    const size_t zu = t.find(']');
    if (!t.empty() && t.front() == '[' && zu != std::string::npos) {
        z.adresse = t.substr(1, zu - 1);
        const std::string rest = t.substr(zu + 1);
        if (!rest.empty() && rest.front() == ':') {
            mit_port = true;
            port_text = rest.substr(1);
        }
    } else if (std::count(t.begin(), t.end(), ':') == 1) {
        // Several colons are an IPv6 address without brackets: it stays whole.
        const size_t c = t.find(':');
        z.adresse = t.substr(0, c);
        mit_port = true;
        port_text = t.substr(c + 1);
    }
    z.adresse = ohne_rand(z.adresse);
    if (z.adresse.empty()) {
        z.fehler = "Bitte eine Serveradresse eingeben.";
        return z;
    }
    // Only a colon that was really typed sets mit_port: "host" keeps the default, whereas "host:"
    // has an empty port text and ends as an error.
    if (mit_port) {
        // A port the transport cannot use would only ever time out.
        z.port = port_von(port_text);
        if (z.port < 0) z.fehler = "Ungültiger Port „" + ohne_rand(port_text) + "“: erlaubt sind 1 bis 65535.";
    }
    return z;
}

std::string Online::datei_pfad() { return UserData::path(std::string("user://") + DATEI); }

Online::Online() : Node("Online") {}

void Online::register_scene() {
    SceneRegistry::register_scene(SCENE, [] { return std::make_unique<Online>(); });
}

const std::string& Online::status() const {
    static const std::string leer;
    return _status_zeile ? _status_zeile->get_text() : leer;
}

// --- Start

void Online::_enter_tree() {
    Node::_enter_tree();
    // Entering the tree a second time must not build a second connection and menu.
    if (_gestartet) return;
    _gestartet = true;
    // Options set on the object before it enters the tree take precedence; the general ones are
    // read only if it has none.
    if (optionen.werte().empty()) optionen = Optionen::lesen();
    auto v = std::make_unique<Verbindung>("Verbindung");
    Eigen::netzsimulation_einstellen(*v, optionen);
    _verbindung = add_child(std::move(v));
    _verbindung->verbunden.connect(this, [this] {
        _status("Verbunden.");
        _vorhaben_ausfuehren();
    });
    // The game is ended first, so the reason stands in a menu that is visible again. An empty
    // reason gets a general text.
    _verbindung->getrennt.connect(this, [this](const std::string& grund) {
        _spiel_beenden();
        _status(grund.empty() ? "Verbindung getrennt." : grund);
    });
    _verbindung->raum_geaendert.connect(this, [this](const Dictionary& info) { _raum_geaendert(info); });
    _verbindung->spiel_nachricht.connect(this, [this](const VariantArray& daten) {
        if (SpielClient* s = _spiel.get()) s->nachricht(daten);
    });
    _verbindung->fehler.connect(this, [this](const std::string& text) {
        _status(text);
        std::printf("Fehler: %s\n", text.c_str());
        std::fflush(stdout);
    });
    _menue_bauen();
    // The fields are filled in rising order of precedence: last highscore name and default
    // address, then the settings file, then the options. The menu must be built before, since it
    // creates the fields.
    _name->set_text(Highscores::instance().last_name(1));
    _adresse->set_text(STANDARD_ADRESSE);
    _laden();
    if (optionen.has("adresse")) _adresse->set_text(optionen.get_text("adresse", ""));
    if (optionen.has("name")) _name->set_text(optionen.get_text("name", ""));
    set_process(true);
    set_process_unhandled_input(true);
}

void Online::_ready() {
    if (optionen.has("erstellen")) {
        const Variant& w = optionen.werte().get("erstellen", Variant());
        eroeffnen(w.is_string() ? w.as_string() : "");
    } else if (optionen.has("beitreten")) {
        _code->set_text(optionen.get_text("beitreten", ""));
        mitspielen();
    } else {
        _eroeffnen->grab_focus();
    }
}

void Online::_menue_bauen() {
    _menue = create_child<CanvasLayer>("Menue", 1);
    auto* wurzel = _menue->create_child<Control>("Wurzel");
    wurzel->set_anchors_preset(Control::PRESET_FULL_RECT);
    wurzel->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    if (auto theme = MenuTheme::get()) wurzel->set_theme(theme);
    UI::hintergrund(wurzel, "online_start", "menu_hintergrund", 0.62);

    auto* mitte = wurzel->create_child<CenterContainer>("Mitte");
    mitte->set_anchors_preset(Control::PRESET_FULL_RECT);
    mitte->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    auto* spalte = mitte->create_child<VBoxContainer>("Spalte");
    spalte->set_custom_minimum_size(Vec2(900, 0));
    spalte->add_theme_constant_override("separation", 18);

    auto* namenszeile = spalte->create_child<HBoxContainer>("Namenszeile");
    namenszeile->set_alignment(BoxContainer::ALIGNMENT_CENTER);
    namenszeile->add_theme_constant_override("separation", 12);
    auto* person = namenszeile->create_child<MenuIcon>("person", UI::GELB, 34);
    person->set_name("Person");
    _name = feld(namenszeile, "Name", "Name", 16, Vec2(300, 52), 24);

    auto* karten = spalte->create_child<HBoxContainer>("Karten");
    karten->add_theme_constant_override("separation", 24);
    auto* links = karte(karten, "online_eroeffnen")->get_node_as<VBoxContainer>("Spalte");
    auto* luecke = links->create_child<Control>("Lücke");
    luecke->set_v_size_flags(Control::SIZE_EXPAND_FILL);
    luecke->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    _eroeffnen = links->add_child(UI::knopf("play", "Eröffnen", [this] { eroeffnen(); }, 26, UI::GELB));
    auto* rechts = karte(karten, "online_mitspielen")->get_node_as<VBoxContainer>("Spalte");
    _code = feld(rechts, "Code", "CODE", 4, Vec2(0, 62), 40);
    _code->set_minimum_chars(4);
    _code->text_changed.connect(this, [this](const std::string&) { _code_geaendert(); });
    _code->text_submitted.connect(this, [this](const std::string&) { mitspielen(); });
    _mitspielen = rechts->add_child(UI::knopf("play", "Mitspielen", [this] { mitspielen(); }, 26));

    _status_zeile = spalte->create_child<Label>("Status", "");
    _status_zeile->set_autowrap(true);
    _status_zeile->set_horizontal_alignment(Label::ALIGN_CENTER);
    _status_zeile->set_font_size(20);

    auto* unten = spalte->create_child<HBoxContainer>("Unten");
    unten->add_theme_constant_override("separation", 12);
    _zurueck = unten->add_child(UI::knopf("back", "Zurück", [this] { zurueck(); }, 22));
    auto* gap = unten->create_child<Control>("Lücke");
    gap->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    gap->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    _adresse = feld(unten, "Adresse", STANDARD_ADRESSE, 0, Vec2(260, 52), 20);
    // _los uses the text of this field even while it is hidden; the button beside it only shows or
    // hides it.
    _adresse->hide();
    _server = unten->add_child(UI::knopf("signal", "", [this] {
        _adresse->set_visible(!_adresse->is_visible());
        if (_adresse->is_visible()) _adresse->grab_focus();
    }, 20, UI::BLASS, "Server"));
    _server->set_flat(true);
    FitToScreen::watch(spalte);
}

// --- online.cfg

void Online::_laden() {
    ConfigFile cfg;
    // Without a readable file the fields keep what _enter_tree put in; a missing key does the same
    // below through its default.
    if (cfg.load(datei_pfad()) != ConfigFile::LoadResult::OK) return;
    _adresse->set_text(cfg.get_value("online", "adresse", _adresse->get_text()).as_string());
    _name->set_text(cfg.get_value("online", "name", _name->get_text()).as_string());
}

void Online::_speichern() const {
    // A start that opens or joins a room by option leaves the player's stored address and name as
    // they are.
    if (optionen.has("erstellen") || optionen.has("beitreten")) return;
    const std::string pfad = datei_pfad();
    ConfigFile alt;
    int kaputt = 0;
    const ConfigFile::LoadResult r = alt.load(pfad, &kaputt);
    if (r == ConfigFile::LoadResult::UNREADABLE || kaputt > 0) {
        // The new file holds only the two keys: keep what was there before it is gone.
        DamagedCopy::Result kopie = DamagedCopy::keep(pfad, "unlesbar");
        // Without a copy the write is given up, since it would destroy the only remaining version
        // of the old content.
        if (!kopie.kept) {
            log_warn("Online: %s ist beschädigt und lässt sich nicht sichern; er bleibt unverändert", pfad.c_str());
            return;
        }
        if (!kopie.earlier) log_warn("Online: %s ist beschädigt; gesichert als %s", pfad.c_str(), kopie.path.c_str());
    }
    ConfigFile cfg;
    cfg.set_value("online", "adresse", ohne_rand(_adresse->get_text()));
    cfg.set_value("online", "name", ohne_rand(_name->get_text()));
    Files::make_folders(Files::folder_of(pfad));
    cfg.save(pfad);  // a failed save is not reported: the fields keep their values
}

// --- Actions

void Online::eroeffnen(const std::string& wunsch) {
    // Stored before _los, because a new connection need not be ready when _los returns. A later
    // press replaces a wish still waiting.
    _vorhaben = std::make_pair(std::string("erstellen"), wunsch);
    _los();
}

void Online::mitspielen() {
    const std::string code = ohne_rand(_code->get_text());
    if (Utf8::length(code) != 4) {
        _status("Bitte den 4-stelligen Raumcode eingeben.");
        return;
    }
    _vorhaben = std::make_pair(std::string("beitreten"), _code->get_text());
    _los();
}

void Online::_los() {
    // On a standing connection the address field is not read again, so a changed address takes
    // effect only after the connection has ended.
    if (_verbindung->ist_verbunden()) {
        _vorhaben_ausfuehren();
        return;
    }
    const Ziel z = ziel_lesen(_adresse->get_text());
    if (!z.fehler.empty()) {
        _status(z.fehler);
        return;
    }
    _speichern();
    _status("Verbinde mit dem Server …");
    _verbindung->verbinden(z.adresse, z.port, ohne_rand(_name->get_text()));
}

void Online::_vorhaben_ausfuehren() {
    if (!_vorhaben) return;
    // A copy is needed because the next line empties the optional. It is emptied before the call
    // so one press leads to one request, even if the connection reports itself again.
    const auto [art, wert] = *_vorhaben;
    _vorhaben.reset();
    if (art == "erstellen") _verbindung->raum_erstellen(SPIEL, wert);
    else _verbindung->raum_beitreten(wert);
}

void Online::_code_geaendert() {
    // Replacing the text can move the caret, so its column is kept and put back; otherwise typing
    // in the middle of a code could jump.
    const int spalte = _code->get_caret_column();
    _code->set_text(gross(_code->get_text()));
    _code->set_caret_column(spalte);
    if (Utf8::length(ohne_rand(_code->get_text())) == 4) mitspielen();
}

void Online::_status(const std::string& text) {
    if (_status_zeile) _status_zeile->set_text(text);
}

void Online::zurueck() {
    _verbindung->trennen();
    if (SceneTree* tree = get_tree()) tree->change_scene_to(MENU_SCENE);
}

// --- The room

void Online::_raum_geaendert(const Dictionary& info) {
    if (info.empty()) {
        _spiel_beenden();
        _status("Raum verlassen.");
        return;
    }
    // Only the first info of a room builds a client; later ones go straight to the one that
    // exists.
    if (!_spiel.get()) {
        const std::string key = Protokoll::text(info.get("spiel", ""));
        const SpielTyp* typ = Spiele::finden(key);
        std::unique_ptr<SpielClient> client = typ && typ->client ? typ->client() : nullptr;
        if (!client) {
            _status("Dieses Spiel kennt das Gerät nicht: " + key);
            _verbindung->raum_verlassen();
            return;
        }
        // Everything the client needs is set before add_child, since joining the tree can already
        // run its start code.
        client->set_name("Spiel");
        client->verbindung = _verbindung;
        client->eigene_id = _verbindung->eigene_id;
        client->optionen = optionen;
        client->verlassen_gewuenscht.connect(this, [this] { _verbindung->raum_verlassen(); });
        _spiel = NodeRef<SpielClient>(add_child(std::move(client)));
        _menue->hide();
        std::printf("Im Raum %s, eigene ID %lld\n", Protokoll::text(info.get("code", "")).c_str(),
                    (long long)_verbindung->eigene_id);
        std::fflush(stdout);
    }
    // Also reached by the info that has just created the client, so it does not have to wait for
    // the next one.
    if (SpielClient* s = _spiel.get()) s->raum_geaendert(info);
}

void Online::_spiel_beenden() {
    // Freed later and not at once, because the call can come from a signal of the client itself.
    // The reference is cleared now, so no further message reaches it and the next room can build a
    // new one.
    if (SpielClient* s = _spiel.get()) s->queue_free();
    _spiel = NodeRef<SpielClient>();
    if (_menue) _menue->show();
    // The room's controls go with it: the menu takes the keys again.
    if (_eroeffnen) _eroeffnen->grab_focus();
    Controls::instance().stop_all_rumble();
}

void Online::_unhandled_input(const InputEvent& event) {
    // In a room the back key is left to the game client; without one it leads to the title.
    if (_spiel.get() || !Controls::is_back(event)) return;
    if (SceneTree* tree = get_tree()) tree->set_input_as_handled();
    zurueck();
}

// --- Every frame: the test options

void Online::_process(double delta) {
    const double vorher = _laufzeit;
    _laufzeit += delta;
    if (optionen.has("bild") && !_foto_gemacht && _laufzeit >= optionen.get_real("bild_nach", 8.0)) {
        _foto_gemacht = true;
        _foto(optionen.get_text("bild", ""));
    }
    if (optionen.has("bilder")) {
        std::stringstream liste(optionen.get_text("bilder_nach", ""));
        std::string zeit;
        while (std::getline(liste, zeit, ',')) {
            zeit = ohne_rand(zeit);
            if (zeit.empty()) continue;
            char* ende = nullptr;
            const double t = std::strtod(zeit.c_str(), &ende);
            if (ende == zeit.c_str()) continue;
            // A positive time falls between the old and the new running time in just one frame:
            // for "2" a step from 1.99 to 2.01 fires and the next does not. The name is the text
            // as typed, so "2.0" gives "2.0.png".
            if (_laufzeit >= t && vorher < t) _foto(optionen.get_text("bilder", ".") + "/" + zeit + ".png");
        }
    }
    if (optionen.has("beenden_nach") && !_beendet && _laufzeit >= optionen.get_real("beenden_nach", 0.0)) {
        _beendet = true;
        _verbindung->trennen();
        if (SceneTree* tree = get_tree()) tree->quit(0);
    }
}

void Online::_foto(const std::string& pfad) {
    // Holds its own copy of the path, since it may be called only after _foto has returned.
    auto melden = [pfad](bool ok, const std::string& fehler) {
        if (ok) std::printf("Bildschirmfoto gespeichert: %s\n", pfad.c_str());
        else std::printf("Bildschirmfoto FEHLER 1: %s (%s)\n", pfad.c_str(), fehler.c_str());
        std::fflush(stdout);
    };
    if (!bildschirmfoto) {
        melden(false, "kein Fenster");
        return;
    }
    bildschirmfoto(pfad, melden);
}
