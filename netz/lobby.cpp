// The room lobby of the race client: the room code, the eight seats, the chosen game with its
// picture and facts, the bot stepper, the hint line, and the embedded select screens.
#include "core/game/ai_driver_levels.h"
#include "core/input/controls.h"
#include "core/game/game.h"
#include "core/input/touch_input.h"
#include "core/roster/vehicles.h"
#include "engine/io/assets.h"
#include "engine/render/image_texture.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/v_box_container.h"
#include "hud/fit_to_screen.h"
#include "menus/car_select.h"
#include "menus/menu_icon.h"
#include "menus/menu_theme.h"
#include "menus/track_select.h"
#include "netz/kern/verbindung.h"
#include "netz/rennen_client.h"
#include "netz/strecken.h"
#include "netz/ui.h"

#include <algorithm>

namespace N = Nachrichten;

// Colours go by position in the list of cards, not by player: people first, then computer drivers,
// then free seats. When someone joins, the cards behind move on by one colour.
const std::array<Color, 8> RennenClient::PLATZ_FARBEN = {
    Color::html("e8463c"), Color::html("f28c28"), Color::html("f5d020"), Color::html("6cc644"),
    Color::html("2ec4d6"), Color::html("2f80ed"), Color::html("9b51e0"), Color::html("ee5fa8"),
};

namespace {

// Labels made here let the mouse through; one that needs a tooltip has to turn the mouse filter
// back on afterwards, as the room code does.
Label* beschriftung(Control* parent, const std::string& name, const std::string& text, int groesse) {
    auto* l = parent->create_child<Label>(name, text);
    l->set_font_size(groesse);
    l->set_vertical_alignment(Label::VALIGN_CENTER);
    l->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    return l;
}

// An empty control that takes the spare room in one direction and so pushes whatever follows it to
// the far edge.
Control* luecke(Control* parent, bool waagrecht) {
    auto* g = parent->create_child<Control>("Lücke");
    if (waagrecht) g->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    else g->set_v_size_flags(Control::SIZE_EXPAND_FILL);
    g->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    return g;
}

Color mit_alpha(Color c, double a) {
    c.a = float(a);
    return c;
}

}  // namespace

// --- Layout

void RennenClient::_lobby_bauen() {
    // Builds the fixed frame of the lobby and stores pointers to the parts that change.
    // _lobby_auffrischen tests just `_lobby` for null, so the other parts must all exist before it
    // runs at the end.
    _lobby = create_child<CanvasLayer>("Lobby", EBENE_LOBBY);
    auto* wurzel = _lobby->create_child<Control>("Wurzel");
    wurzel->set_anchors_preset(Control::PRESET_FULL_RECT);
    wurzel->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    if (auto theme = MenuTheme::get()) wurzel->set_theme(theme);
    UI::hintergrund(wurzel, "online_warteraum", "menu_hintergrund", 0.72);

    auto* rahmen = wurzel->create_child<MarginContainer>("Rahmen");
    rahmen->set_anchors_preset(Control::PRESET_FULL_RECT);
    rahmen->set_margins(48, 28, 48, 28);
    rahmen->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    auto* zeilen = rahmen->create_child<VBoxContainer>("Zeilen");
    zeilen->add_theme_constant_override("separation", 18);

    auto* kopf = zeilen->create_child<HBoxContainer>("Kopf");
    kopf->add_theme_constant_override("separation", 12);
    _lobby_titel = beschriftung(kopf, "Code", "", 58);
    _lobby_titel->set_font_color(GELB);
    _lobby_titel->set_outline(10, Color(0, 0, 0, 0.6f));
    _lobby_titel->set_tooltip_text("Raumcode – sag ihn deinen Mitspielern");
    // Takes back the ignore set by beschriftung, since a label that ignores the mouse would not
    // show its tooltip.
    _lobby_titel->set_mouse_filter(Control::MOUSE_FILTER_PASS);
    _kopier_knopf = kopf->add_child(UI::knopf("copy", "", [this] { _kopieren(); }, 22, UI::WEISS, "Raumcode kopieren"));
    _kopier_knopf->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    // Pushes the leave button to the right edge, away from the copy button.
    luecke(kopf, true);
    // The button does no more than emit the wish; leaving the room is up to whoever listens to the
    // signal.
    _verlassen_knopf = kopf->add_child(
        UI::knopf("exit", "", [this] { verlassen_gewuenscht.emit(); }, 24, UI::WEISS, "Raum verlassen"));
    _verlassen_knopf->set_v_size_flags(Control::SIZE_SHRINK_CENTER);

    auto* mitte = zeilen->create_child<HBoxContainer>("Mitte");
    mitte->add_theme_constant_override("separation", 28);
    mitte->set_v_size_flags(Control::SIZE_EXPAND_FILL);
    _lobby_liste = mitte->create_child<GridContainer>("Plätze", 2);
    _lobby_liste->add_theme_constant_override("h_separation", 12);
    _lobby_liste->add_theme_constant_override("v_separation", 12);
    _lobby_liste->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    // Against the panel's 1.0 this gives the seats about 59 percent of the shared width.
    _lobby_liste->set_stretch_ratio(1.45);
    auto* tafel = mitte->create_child<PanelContainer>("Spiel");
    tafel->add_theme_stylebox_override(
        "panel", UI::stil(Color(0.08f, 0.11f, 0.17f, 0.92f), Color(1.0f, 1.0f, 1.0f, 0.12f), 2, 14));
    tafel->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    tafel->set_stretch_ratio(1.0);
    auto* spalte = tafel->create_child<VBoxContainer>("Spalte");
    spalte->add_theme_constant_override("separation", 12);
    _lobby_bild = spalte->create_child<TextureRect>("Vorschau");
    _lobby_bild->set_custom_minimum_size(Vec2(0, 200));
    // The picture's own size must not count, or a large preview would stretch the panel; the
    // minimum height of 200 holds the space.
    _lobby_bild->set_ignore_texture_size(true);
    _lobby_bild->set_stretch_mode(TextureRect::STRETCH_KEEP_ASPECT_COVERED);
    _lobby_bild->set_clip_contents(true);
    _lobby_bild->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    _lobby_strecke = beschriftung(spalte, "Strecke", "", 24);
    // A long name is shortened with an ellipsis instead of widening the panel.
    _lobby_strecke->set_text_overrun(Label::OVERRUN_ELLIPSIS);
    _lobby_infos = spalte->create_child<HBoxContainer>("Fakten");
    _lobby_infos->add_theme_constant_override("separation", 22);
    _gegner_zeile = spalte->create_child<HBoxContainer>("Gegner");
    _gegner_zeile->add_theme_constant_override("separation", 10);
    auto* robot = _gegner_zeile->create_child<MenuIcon>("robot", Color(1, 1, 1, 0.8f), 30);
    robot->set_name("Symbol");
    _gegner_weniger = _gegner_zeile->add_child(
        UI::knopf("minus", "", [this] { _gegner_aendern(-1); }, 18, UI::WEISS, "Weniger Computer"));
    _gegner_weniger->set_custom_minimum_size(Vec2(52, 48));
    _gegner_wert = beschriftung(_gegner_zeile, "Anzahl", "0", 26);
    _gegner_wert->set_horizontal_alignment(Label::ALIGN_CENTER);
    // The minimum width keeps the plus button in place when the number's width changes.
    _gegner_wert->set_custom_minimum_size(Vec2(60, 0));
    _gegner_mehr = _gegner_zeile->add_child(
        UI::knopf("plus", "", [this] { _gegner_aendern(+1); }, 18, UI::WEISS, "Mehr Computer"));
    _gegner_mehr->set_custom_minimum_size(Vec2(52, 48));
    // Pushes the choice button down to the panel's lower edge.
    luecke(spalte, false);
    _strecke_knopf = spalte->add_child(
        UI::knopf("flag", "Spiel", [this] { _strecke_waehlen(); }, 24, UI::WEISS, "Spiel und Strecke wählen"));

    auto* unten = zeilen->create_child<HBoxContainer>("Unten");
    unten->add_theme_constant_override("separation", 16);
    _hinweis_symbol = unten->create_child<MenuIcon>("wait", Color(1, 1, 1, 0.8f), 30);
    _hinweis_symbol->set_name("HinweisSymbol");
    _hinweis_symbol->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    _lobby_hinweis = beschriftung(unten, "Hinweis", "", 22);
    _lobby_hinweis->set_modulate(Color(1, 1, 1, 0.85f));
    _lobby_hinweis->set_text_overrun(Label::OVERRUN_ELLIPSIS);
    // The hint takes the spare width, which keeps both buttons at the right and gives the ellipsis
    // a limit.
    _lobby_hinweis->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    _auto_knopf = unten->add_child(UI::knopf("car", "Auto", [this] { _auto_waehlen(); }, 26, UI::WEISS, "Auto wählen"));
    _start_knopf = unten->add_child(UI::knopf("play", "Los!", [this] { _starten(); }, 30, GELB, "Starten"));
    _start_knopf->set_custom_minimum_size(Vec2(200, UI::KNOPF_MIN));

    _hinweis("", "");
    // Fills the frame with the current state and sets which buttons are visible, so it comes
    // before the focus.
    _lobby_auffrischen();
    // The start button is shown to the host alone, while the car button is there for each player,
    // so it takes the first focus.
    _auto_knopf->grab_focus();
}

// False as well before the lobby has been built.
bool RennenClient::_lobby_sichtbar() const { return _lobby && _lobby->is_visible(); }

void RennenClient::_lobby_zeigen() {
    if (_lobby) _lobby->show();
}

// --- Seat cards

Control* RennenClient::_platz_karte(const std::string& symbol, const std::string& titel, const std::string& zeile,
                                    const Color& farbe, bool mein, bool bereit, bool host, bool blass) {
    // Builds a card from left to right: colour strip, symbol, text, ready mark. An empty string
    // leaves its part out, so a free seat, passed with three empty strings, is just a pale panel
    // with its strip.
    auto* karte = _lobby_liste->create_child<PanelContainer>("Platz");
    // Wider than any card's content, so both columns share the width evenly.
    karte->set_custom_minimum_size(Vec2(240, 66));
    karte->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    karte->set_v_size_flags(Control::SIZE_EXPAND_FILL);
    // The own card stands out by a yellow border of width 3; the others get a faint one of width
    // 1.
    auto stil = UI::stil(Color(0.08f, 0.11f, 0.17f, blass ? 0.5f : 0.9f),
                         mein ? GELB : Color(1.0f, 1.0f, 1.0f, 0.1f), mein ? 3 : 1, 12);
    stil->set_content_margin_all(10);
    karte->add_theme_stylebox_override("panel", stil);
    // Keeps the card's state readable on the node itself, without taking its style apart.
    karte->set_meta("mein", mein);
    karte->set_meta("blass", blass);
    karte->set_meta("farbe", farbe);
    auto* reihe = karte->create_child<HBoxContainer>("Reihe");
    reihe->add_theme_constant_override("separation", 12);
    auto* streifen = reihe->create_child<ColorRect>("Streifen", blass ? mit_alpha(farbe, 0.45) : farbe);
    streifen->set_custom_minimum_size(Vec2(8, 0));
    streifen->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    if (!symbol.empty()) {
        auto* icon = reihe->create_child<MenuIcon>(symbol, blass ? Color(1, 1, 1, 0.45f) : farbe.lightened(0.2), 30);
        icon->set_name("Symbol");
        icon->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    }
    auto* text = reihe->create_child<VBoxContainer>("Text");
    text->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    text->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    text->add_theme_constant_override("separation", 0);
    if (!titel.empty()) {
        auto* namenszeile = text->create_child<HBoxContainer>("Namenszeile");
        namenszeile->add_theme_constant_override("separation", 6);
        Label* name = beschriftung(namenszeile, "Name", titel, 22);
        name->set_text_overrun(Label::OVERRUN_ELLIPSIS);
        // A small minimum lets the name shrink to an ellipsis while the host's star beside it
        // keeps its place.
        name->set_custom_minimum_size(Vec2(60, 0));
        name->set_h_size_flags(Control::SIZE_EXPAND_FILL);
        if (blass) name->set_modulate(Color(1, 1, 1, 0.7f));
        if (host) {
            auto* stern = namenszeile->create_child<MenuIcon>("star", GELB, 18);
            stern->set_name("Gastgeber");
            stern->set_tooltip_text("Gastgeber");
            stern->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
        }
    }
    if (!zeile.empty()) {
        Label* zweite = beschriftung(text, "Zeile", zeile, 16);
        zweite->set_modulate(Color(1, 1, 1, 0.7f));
        zweite->set_text_overrun(Label::OVERRUN_ELLIPSIS);
    }
    // Pale cards get no ready mark, so `bereit` has no effect on the cards of computer drivers.
    if (!titel.empty() && !blass) {
        auto* mark = reihe->create_child<MenuIcon>(bereit ? "check" : "wait",
                                                   bereit ? BEREIT_GRUEN : Color(1, 1, 1, 0.4f), 28);
        mark->set_name("Bereit");
        mark->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    }
    return karte;
}

// --- Refresh

void RennenClient::_lobby_auffrischen() {
    // A refresh may be asked for before the lobby exists; it then does nothing.
    if (!_lobby) return;
    _lobby_titel->set_text(_info.get("code", "").as_string());
    // The cards are thrown away and rebuilt on each refresh, so a pointer to a card must not be
    // kept beyond it.
    for (Node* c : _lobby_liste->get_children()) {
        _lobby_liste->remove_child(c);
    }
    const int host = int(_info.get("host", 0).as_int());
    std::vector<std::string> waehlen;
    int spieler = 0;
    for (const N::Teilnehmer& t : _teilnehmer) {
        // Bots in the participant list are skipped here, because their cards come from the
        // settings and `_computer` below.
        if (t.bot) continue;
        std::string zeile = "…";
        if (t.gewaehlt) {
            const VehicleRow& row = Vehicles::find(t.fahrzeug);
            // The id is compared because the row found may belong to another vehicle; the raw id
            // is shown then, and also when the row has no name.
            zeile = row.id == t.fahrzeug && !row.name.empty() ? row.name : t.fahrzeug;
        } else {
            waehlen.push_back(t.name);
        }
        _platz_karte("person", t.name, zeile, PLATZ_FARBEN[size_t(spieler % 8)], t.id == eigene_id, t.gewaehlt,
                     t.id == host, false);
        ++spieler;
    }
    // Seats are split into people, bots and empty ones. With 8 seats, 3 people and a wish of 7, 5
    // are free and 5 bots are shown; a wish of 2 gives 2 bots and 3 empty cards.
    const int frei = std::max(0, Game::MAX_DRIVERS - spieler);
    // A Grand Prix asks for the full field, so each free seat gets a bot whatever the stepper was
    // set to.
    const int wunsch = _ist_gp() ? Game::MAX_DRIVERS : _einstellungen.gegner;
    const int bots = std::clamp(wunsch, 0, frei);
    // Just the host may step, and in a Grand Prix there is nothing to step; the number itself
    // stays visible.
    _gegner_weniger->set_visible(_bin_host() && !_ist_gp());
    _gegner_mehr->set_visible(_bin_host() && !_ist_gp());
    _gegner_wert->set_text(std::to_string(bots));
    for (int i = 0; i < bots; ++i) {
        N::Vorschau v;
        // The previews can be fewer than the bots, for instance right after a step up; such a card
        // uses a default preview.
        if (size_t(i) < _computer.size()) v = _computer[size_t(i)];
        std::string fahrzeug;
        if (!v.fahrzeug.empty()) {
            const VehicleRow& row = Vehicles::find(v.fahrzeug);
            fahrzeug = row.id == v.fahrzeug && !row.name.empty() ? row.name : v.fahrzeug;
        }
        // Colours go on where the people stopped: with 3 people the first bot takes index 3.
        _platz_karte("robot", v.name, fahrzeug, PLATZ_FARBEN[size_t((spieler + i) % 8)], false, true, false, true);
    }
    for (int i = 0; i < frei - bots; ++i)
        _platz_karte("", "", "", PLATZ_FARBEN[size_t((spieler + bots + i) % 8)], false, false, false, true);

    // The facts are rebuilt as well, since their number and kind depend on the game chosen.
    for (Node* c : _lobby_infos->get_children()) _lobby_infos->remove_child(c);
    // The clamp keeps the lookup inside the three names that are used here.
    const std::string staerke =
        AiDriverLevels::DIFFICULTY_NAMES[size_t(std::clamp(_einstellungen.staerke, 0, 2))];
    std::string vorschau;
    if (_ist_battle()) {
        const ArenaRow& arena = Game::ARENAS[size_t(_arena_index())];
        _lobby_strecke->set_text("Battle · " + arena.name);
        if (_battle_art() == "points")
            _lobby_infos->add_child(UI::item_text("rocket", std::to_string(Game::POINTS_TO_WIN) + " Punkte"));
        else
            _lobby_infos->add_child(UI::symbol_text("star", std::to_string(Game::BALLOONS) + " Ballons"));
        // Whole minutes by integer division: 180 seconds read as "3:00".
        _lobby_infos->add_child(UI::symbol_text("wait", std::to_string(int(Game::BATTLE_TIME) / 60) + ":00"));
        if (_battle_teams()) _lobby_infos->add_child(UI::symbol_text("person", "gegen", 20));
        vorschau = arena.id;
    } else if (_ist_gp()) {
        // The clamp guards the lookup in WORLDS, and the same value is used for the race count and
        // the picture.
        const int welt = std::clamp(_einstellungen.welt, 0, 3);
        _lobby_strecke->set_text("Grand Prix · " + Game::WORLDS[size_t(welt)]);
        _lobby_infos->add_child(
            UI::symbol_text("trophy", std::to_string(Game::tracks_of_world(welt).size()) + " Rennen"));
        // The picture names count from 1, the worlds from 0: world 0 uses "welt1".
        vorschau = "welt" + std::to_string(welt + 1);
    } else {
        const int index = _strecke_jetzt();
        _lobby_strecke->set_text(Strecken::name_von(index) + (_einstellungen.rueckwaerts ? "  ↺" : ""));
        _lobby_infos->add_child(UI::symbol_text("flag", std::to_string(Strecken::runden(index)) + " Runden"));
        // The clamp needs at least one entry in TRACKS, as its upper bound would otherwise lie
        // below 0.
        vorschau = Game::TRACKS[size_t(std::clamp(index, 0, int(Game::TRACKS.size()) - 1))].id;
    }
    // A battle is played with weapons anyway, so it does not show the sign.
    if (_waffen() && !_ist_battle()) _lobby_infos->add_child(UI::item_text("rocket", "", 30));
    _lobby_infos->add_child(UI::symbol_text("speed", staerke));
    const std::string pfad = Assets::resolve(TrackSelect::preview_path(vorschau));
    // Without a picture the texture is cleared, so that the preview of the last choice does not
    // stay on.
    _lobby_bild->set_texture(pfad.empty() ? nullptr : ImageTexture::load(pfad));

    _strecke_knopf->set_visible(_bin_host());
    _start_knopf->set_visible(_bin_host());
    // An empty phase, before any has been reported, counts as lobby.
    const bool spielt = !_phase.empty() && _phase != "lobby";
    // A running game outdates the last error; otherwise it would come back after the race.
    if (spielt) _lobby_fehler.clear();
    // The first case that fits wins: a running game, then an error for the host, then the players
    // still choosing. With nothing to report the host sees no hint and the others see that the
    // host is about to start.
    if (spielt) {
        _hinweis("wait", "Gleich bist du dabei");
    } else if (!_lobby_fehler.empty() && _bin_host()) {
        _hinweis("wait", _lobby_fehler);
    } else if (!waehlen.empty()) {
        std::string namen;
        for (const std::string& n : waehlen) namen += (namen.empty() ? "" : ", ") + n;
        _hinweis("car", namen + " wählt …");
    } else if (_bin_host()) {
        _hinweis("", "");
    } else {
        _hinweis("wait", "★ startet gleich");
    }
    // Nothing can be started or chosen from the lobby while a game runs; the car button stays
    // visible but disabled.
    _start_knopf->set_disabled(spielt);
    _auto_knopf->set_disabled(spielt);
}

void RennenClient::_hinweis(const std::string& symbol, const std::string& text) {
    _lobby_hinweis->set_text(text);
    // The symbol disappears along with the text, so an empty hint leaves no lone icon.
    _hinweis_symbol->set_visible(!text.empty());
    // An empty symbol name falls back to "wait", so the icon is given a kind even while it is
    // hidden.
    _hinweis_symbol->show_kind(symbol.empty() ? "wait" : symbol,
                               symbol == "check" ? BEREIT_GRUEN : Color(1, 1, 1, 0.8f));
}

void RennenClient::_lobby_fokus() {
    // Deferred so that the current call can finish showing, hiding or replacing screens. The
    // conditions are therefore tested when the call runs: if a select screen has opened meanwhile,
    // it keeps the focus.
    call_deferred([this] {
        if (!_lobby_sichtbar() || _auswahl.get()) return;
        // The host lands on the start button if it can be pressed; otherwise the car button is
        // taken.
        Button* b = _bin_host() && _start_knopf->is_visible() && !_start_knopf->is_disabled() ? _start_knopf : _auto_knopf;
        if (b->is_visible_in_tree()) b->grab_focus();
    });
}

// --- Buttons

void RennenClient::_kopieren() {
    // The clipboard is a callback that may be unset.
    if (zwischenablage) zwischenablage(_info.get("code", "").as_string());
    // This message lasts until the next hint, which a refresh of the lobby already brings.
    _hinweis("check", "Kopiert");
}

void RennenClient::_starten() {
    // Just a request: phase and lobby stay as they are here.
    if (verbindung) verbindung->spiel_senden(N::start(), true);
}

void RennenClient::_gegner_aendern(int schritt) {
    // Settings go out as a whole record, so a step has to wait until a complete one is known.
    if (!_bin_host() || !_einstellungen_voll) return;
    const int frei = std::max(0, Game::MAX_DRIVERS - _menschen());
    // Steps start from the number shown, not from the stored wish. With 8 seats, 3 people and a
    // wish of 7, 5 bots are shown and one step down gives 4, not 6.
    const int jetzt = std::min(_einstellungen.gegner, frei);
    // One step up from 4 in that example reaches all 5 free seats, and the wish is stored as 7
    // again.
    const int neu = std::clamp(jetzt + schritt, 0, frei);
    // The top of the stepper means every free seat, so the seats stay filled when players come or go.
    _einstellungen.gegner = neu >= frei ? Game::MAX_DRIVERS - 1 : neu;
    _einstellungen_senden(_einstellungen_jetzt());
    // Shows the new number at once, without waiting for the server's reply.
    _lobby_auffrischen();
}

// --- Select screens

void RennenClient::_haupt_geraet() {
    Controls& c = Controls::instance();
    std::string geraet;
    // The first game pad found wins, then touch if the device has it, then the keyboard.
    for (const std::string& d : c.available_devices())
        if (Controls::pad_id(d) >= 0) {
            geraet = d;
            break;
        }
    if (geraet.empty()) geraet = TouchInput::instance().available() ? Controls::TOUCH : Controls::KEYBOARD;
    // Replaces the whole list with a single device, because one client plays for one person.
    c.players = {geraet};
}

Game& RennenClient::_game_vorbelegen() const {
    // The select screens take their starting values from the shared Game object and leave their
    // result there. That object is not a member, so a const method can write to it.
    Game& game = Game::instance();
    game.mode = _ist_battle() ? "battle" : "race";
    game.arena_index = _arena_index();
    game.battle_mode = _battle_art();
    game.battle_teams = _battle_teams();
    game.track_index = _strecke_jetzt();
    game.difficulty = _einstellungen.staerke;
    return game;
}

void RennenClient::_auto_waehlen() {
    // One select screen at a time; a second press while one is open does nothing.
    if (_auswahl.get()) return;
    Game& game = _game_vorbelegen();
    const N::Teilnehmer* ich = teilnehmer(eigene_id);
    // Without an own entry, or with an empty one, the default vehicle and paint are preselected.
    game.vehicles = {ich && !ich->fahrzeug.empty() ? ich->fahrzeug : Strecken::STANDARD_FAHRZEUG};
    game.paints = {ich && !ich->lack.empty() ? ich->lack : std::string("standard")};
    game.tunings = {ich ? ich->tuning : std::vector<std::string>{}};
    _haupt_geraet();
    std::unique_ptr<Node> szene = SceneRegistry::instantiate(CAR_SELECT_SCENE);
    auto* screen = dynamic_cast<CarSelect*>(szene.get());
    // When the cast fails, `szene` still owns the node and deletes it on return.
    if (!screen) return;
    // Ownership passes from `szene` to `owned` under the screen's real type; without the release
    // both would delete it.
    szene.release();
    std::unique_ptr<CarSelect> owned(screen);
    // The flag and both handlers are set before _auswahl_oeffnen puts the screen into the tree, so
    // they are in place when it starts.
    owned->online = true;
    owned->online_chosen.connect(this, [this] {
        // The signal carries no values: the choice is read from Game, at index 0 for the single
        // player, with a default for each list that is empty.
        Game& g = Game::instance();
        N::Wahl w;
        w.fahrzeug = g.vehicles.empty() ? Strecken::STANDARD_FAHRZEUG : g.vehicles[0];
        w.spezial = g.specials.empty() ? "" : g.specials[0];
        w.tuning = g.tunings.empty() ? std::vector<std::string>{} : g.tunings[0];
        w.lack = g.paints.empty() ? "standard" : g.paints[0];
        // The choice is sent but not entered in `_teilnehmer` here, so the own card may show the
        // old car until the list changes.
        if (verbindung) verbindung->spiel_senden(N::wahl(w), true);
        _auswahl_schliessen();
    });
    owned->online_cancelled.connect(this, [this] {
        // Has to close first, since _strecke_waehlen returns at once while a screen is still open.
        // For the host, cancelling the car thus leads back to the choice of game.
        _auswahl_schliessen();
        if (_bin_host()) _strecke_waehlen();
    });
    _auswahl_oeffnen(std::move(owned));
}

void RennenClient::_strecke_waehlen() {
    if (_auswahl.get() || !_bin_host()) return;
    Game& game = _game_vorbelegen();
    game.reverse = _letztes_rueckwaerts;
    game.opponents = _einstellungen.gegner;
    game.prefer_grand_prix = _ist_gp();
    game.weapons = _waffen();
    game.surprises = _waffen();
    // Before complete settings are known, the world already held by Game is kept.
    if (_einstellungen_voll) game.gp_world = _einstellungen.welt;
    _haupt_geraet();
    std::unique_ptr<Node> szene = SceneRegistry::instantiate(TRACK_SELECT_SCENE);
    auto* screen = dynamic_cast<TrackSelect*>(szene.get());
    if (!screen) return;
    szene.release();
    std::unique_ptr<TrackSelect> owned(screen);
    owned->online = true;
    owned->online_humans = _menschen();
    owned->online_chosen.connect(this, [this] {
        Game& g = Game::instance();
        // Battle is tested first, so a `gp_pending` that is still set does not turn a battle into
        // a Grand Prix.
        const std::string art = g.mode == "battle" ? "battle" : g.gp_pending ? "gp" : "rennen";
        const std::vector<int> gp_strecken = Game::tracks_of_world(g.gp_world);
        N::RaumEinstellungen e;
        e.strecke = g.track_index;
        e.rueckwaerts = g.reverse;
        e.gegner = g.opponents;
        e.staerke = g.difficulty;
        e.art = art;
        e.welt = g.gp_world;
        e.gp_runde = -1;
        e.gp_rennen = 0;
        // A Grand Prix begins with the first track of its world; a world without tracks falls back
        // to the track chosen.
        e.aktuelle_strecke = art == "gp" && !gp_strecken.empty() ? gp_strecken[0] : g.track_index;
        // A battle has weapons whatever the switch says.
        e.waffen = art == "battle" ? true : g.weapons;
        e.arena = g.arena_index;
        e.battle_art = g.battle_mode;
        e.teams = g.battle_teams;
        e.battle_ende = 0;
        // Until the server's next room state replaces them.
        _einstellungen = e;
        // From here on the stepper works too, as _gegner_aendern waits for this flag.
        _einstellungen_voll = true;
        _einstellungen_senden(e);
        // The order matters: _auto_waehlen does nothing while a screen is open. The host goes
        // straight on from the game to the car.
        _auswahl_schliessen();
        _auto_waehlen();
    });
    owned->online_cancelled.connect(this, [this] { _auswahl_schliessen(); });
    _auswahl_oeffnen(std::move(owned));
}

void RennenClient::_auswahl_oeffnen(std::unique_ptr<Control> screen) {
    // The tree owns the screen; the reference kept here turns null if the screen is removed some
    // other way.
    _auswahl = NodeRef<Control>(_auswahl_ebene->add_child(std::move(screen)));
    _lobby->hide();
}

void RennenClient::_auswahl_schliessen() {
    // Freed later, not at once, because this is usually called from a signal of that very screen,
    // which must survive until its handler has returned.
    if (Control* s = _auswahl.get()) s->queue_free();
    // Cleared right away, so that the next screen can open while the old one still waits to be
    // freed.
    _auswahl = NodeRef<Control>();
    // The lobby returns in the lobby phase, before any phase is known, or when the player has no
    // place in the running race. Otherwise it stays hidden and the race keeps the view.
    if (_phase == "lobby" || _phase.empty() || !rennplatz()) {
        _lobby_zeigen();
        _lobby_auffrischen();
    }
    // Needs no condition of its own: the deferred call gives up if the lobby is hidden or another
    // screen has opened.
    _lobby_fokus();
}
