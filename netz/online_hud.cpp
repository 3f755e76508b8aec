/*
 * Shows the race display and the result board from data handed in with each call, and keeps little
 * of its own. _hud_bauen creates the nodes first; from then on _rennanzeige plays the sounds due,
 * lets texte work out the lines and writes them into the labels. The board is filled once when the
 * phase turns to "ergebnis" and stays as it is until it is hidden. The last announced count and
 * lap are remembered so that a sound is not repeated, and zuruecksetzen clears them. The two free
 * functions at the end format lines of statistics and results.
 */
#include "netz/online_hud.h"

#include "core/game/game.h"
#include "core/game/highscores.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/center_container.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/v_box_container.h"
#include "menus/menu_icon.h"
#include "netz/rennen_client_fremde.h"
#include "netz/ui.h"
#include "toolkit/speedometer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const Color WEISS(1, 1, 1, 1);
const Color BLASS_KOPF(1, 1, 1, 0.6f);

// Texts longer than 255 bytes are cut off. The arguments go straight to snprintf, so a std::string
// has to be passed through c_str() and each type has to fit its format sign.
std::string fmt(const char* f, auto... a) {
    char buf[256];
    std::snprintf(buf, sizeof buf, f, a...);
    return buf;
}

// Every HUD label: a black outline of a quarter of its size, at least 6, and no mouse.
Label* beschriftung(Node* parent, const std::string& name, int groesse, const Color& farbe = WEISS) {
    auto* l = parent->create_child<Label>(name);
    l->set_font_size(groesse);
    l->set_font_color(farbe);
    l->set_outline(std::max(groesse / 4, 6), Color(0, 0, 0, 1));
    l->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    return l;
}

void alle_weg(Node* n, Node* ausser) {
    for (Node* c : n->get_children())
        if (c != ausser) n->remove_child(c);
}

}  // namespace

OnlineHud::OnlineHud() { set_name("OnlineHud"); }

void OnlineHud::_hud_bauen(Control* wurzel) {
    _hud_wurzel = wurzel;

    _oben = beschriftung(wurzel, "Oben", 30);
    _oben->set_position(Vec2(20, 14));

    _tacho = wurzel->create_child<Speedometer>("Tacho");
    _tacho->set_anchors_preset(Control::PRESET_BOTTOM_LEFT);
    _tacho->set_offset(Control::SIDE_LEFT, 16);
    _tacho->set_offset(Control::SIDE_RIGHT, 16 + 170);
    _tacho->set_offset(Control::SIDE_TOP, -16 - 170);
    _tacho->set_offset(Control::SIDE_BOTTOM, -16);
    _tacho->set_grow_direction(Control::GROW_DIRECTION_END, Control::GROW_DIRECTION_BEGIN);
    _tacho->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);

    _mitte = beschriftung(wurzel, "Mitte", 96);
    _mitte->set_anchors_preset(Control::PRESET_FULL_RECT);
    _mitte->set_offset(Control::SIDE_BOTTOM, -220);
    _mitte->set_horizontal_alignment(Label::ALIGN_CENTER);
    _mitte->set_vertical_alignment(Label::VALIGN_CENTER);

    _tafel = beschriftung(wurzel, "Tafel", 28);
    _tafel->set_anchors_preset(Control::PRESET_FULL_RECT);
    _tafel->set_offset(Control::SIDE_TOP, 80);
    _tafel->set_horizontal_alignment(Label::ALIGN_CENTER);
    _tafel->set_vertical_alignment(Label::VALIGN_CENTER);

    auto* ecke = wurzel->create_child<HBoxContainer>("Ecke");
    ecke->set_anchors_preset(Control::PRESET_TOP_RIGHT);
    // Left and right edge lie on the same line, so the row starts with no width and grows to the
    // left as far as its contents need.
    ecke->set_offset(Control::SIDE_RIGHT, -20);
    ecke->set_offset(Control::SIDE_LEFT, -20);
    ecke->set_offset(Control::SIDE_TOP, 14);
    ecke->set_grow_direction(Control::GROW_DIRECTION_BEGIN, Control::GROW_DIRECTION_END);
    ecke->add_theme_constant_override("separation", 10);
    ecke->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    _empfang = ecke->create_child<MenuIcon>("signal", EMPFANG_GUT, 24.0);
    _empfang->set_name("Empfang");
    _ping_text = beschriftung(ecke, "Ping", 16);
    _ping_text->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    _ping_text->set_vertical_alignment(Label::VALIGN_CENTER);
    _verlassen_knopf = ecke->add_child(UI::knopf("exit", "", [this] { verlassen_gewuenscht.emit(); }, 22, WEISS, "Verlassen"));
    _verlassen_knopf->set_name("Verlassen");
    _verlassen_knopf->set_custom_minimum_size(Vec2(56, 52));
    // Without focus, a confirm key pressed while driving cannot trigger leaving.
    _verlassen_knopf->set_focus_mode(Control::FOCUS_NONE);

    auto* mittig = wurzel->create_child<CenterContainer>("TafelMitte");
    mittig->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
    mittig->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    _ergebnis_tafel = mittig->create_child<PanelContainer>("ErgebnisTafel");
    auto stil = StyleBoxFlat::create(Color(0.06f, 0.08f, 0.13f, 0.9f), 18.0, 14.0);
    stil->border_color = Color(1, 1, 1, 0.14f);
    stil->set_border_width_all(2);
    _ergebnis_tafel->add_theme_stylebox_override("panel", stil);
    _ergebnis_tafel->set_visible(false);

    // Not placed until the board is filled.
    _weiter_knopf = _ergebnis_tafel->add_child(UI::knopf("play", "Weiter", [this] { _weiter(); }, 30, GELB));
    _weiter_knopf->set_name("Weiter");
    _weiter_knopf->set_visible(false);
}

void OnlineHud::zuruecksetzen() {
    // -1 is no count that _ansagen can announce, those being 0 to 3, so the first one of the next
    // countdown is heard. Hiding the board also makes the next result fill it afresh.
    _letzte_zahl = -1;
    _letzte_runde = 0;
    if (_ergebnis_tafel) _ergebnis_tafel->set_visible(false);
}

bool OnlineHud::tafel_sichtbar() const { return _ergebnis_tafel && _ergebnis_tafel->is_visible(); }

OnlineHud::Texte OnlineHud::texte(const HudDaten& d) {
    Texte t;
    if (d.phase == "countdown" || d.phase == "rennen") {
        // 60 ticks are one second. With start_tick 600 and uhr 450 rest is 2.5 and n is 3; at 480
        // it is 2.0 and n is 2. After the start rest is negative, and "LOS!" stands until it
        // reaches -1.
        double rest = (double(d.start_tick) - d.uhr) / 60.0;
        int n = int(std::ceil(rest));
        if (rest > 3.0) t.mitte = "Achtung …";
        else if (rest > 0.0) t.mitte = std::to_string(n);
        else if (rest > -1.0) t.mitte = "LOS!";
        if (d.arena) {
            t.oben = d.battle_zeile;
            if (!d.battle_meldung.empty() && rest <= -1.0) t.mitte = d.battle_meldung;
        } else if (d.eigener) {
            const Nachrichten::AutoEintrag& e = *d.eigener;
            // runden counts finished laps, so the running one is one higher: 0 shows lap 1. After
            // the last of 3 laps 4 would come out, which the upper limit turns into 3.
            int runde = std::max(1, std::min(e.runden + 1, d.runden));
            double zeit = std::max((d.uhr - double(d.start_tick)) / 60.0, 0.0);
            // A negative zielzeit means still driving. From the finish on the clock shows the
            // fixed finish time and "ZIEL!" replaces whatever the middle held.
            if (e.zielzeit >= 0.0) {
                zeit = e.zielzeit;
                t.mitte = "ZIEL!";
                t.tafel = fmt("%d. Platz  ·  %s", e.platz, Highscores::format_time(e.zielzeit).c_str());
            }
            t.oben = fmt("Runde %d/%d    Platz %d/%d    %s", runde, d.runden, e.platz, d.fahrer,
                         Highscores::format_time(zeit).c_str());
        }
    }
    if (!t.oben.empty() && d.gp && d.gp_runde >= 0) t.oben = fmt("Rennen %d/%d    ", d.gp_runde + 1, d.gp_rennen) + t.oben;
    if (d.phase == "ergebnis") {
        t.oben.clear();
        t.tafel.clear();
    }
    return t;
}

void OnlineHud::_ansagen(const HudDaten& d) {
    if (d.phase != "countdown" && d.phase != "rennen") return;
    double rest = (double(d.start_tick) - d.uhr) / 60.0;
    int n = int(std::ceil(rest));
    // Compared with the last count, so 3, 2, 1 and 0 sound once each although many calls can fall
    // into one second. Outside the window nothing sounds, so a player who joins a race already
    // running hears no start signal.
    if (n != _letzte_zahl && rest > -1.0 && rest <= 3.0) {
        _letzte_zahl = n;
        if (klang) klang(n <= 0 ? "go" : "beep");
        if (ampel) {
            // The first value runs against the count: 3, 2 and 1 become 1, 2 and 3, and the start
            // gives 0 with true.
            if (n <= 0) ampel(0, true);
            else if (n <= 3) ampel(4 - n, false);
        }
    }
    if (d.arena || !d.eigener) return;
    const Nachrichten::AutoEintrag& e = *d.eigener;
    // Larger instead of unequal, so a lap count that falls back makes no sound, and a jump of two
    // laps makes one. The finish time is looked at only here, which ties the finish sound and
    // motor_aus to a newly completed lap.
    if (e.runden > _letzte_runde) {
        _letzte_runde = e.runden;
        bool fertig = e.zielzeit >= 0.0;
        if (klang) klang(fertig ? (e.platz == 1 ? "win" : "finish") : "lap");
        if (fertig && motor_aus) motor_aus();
    }
}

Color OnlineHud::empfang_farbe(double ping) {
    if (ping < 80.0) return EMPFANG_GUT;
    if (ping < 160.0) return EMPFANG_MITTEL;
    return EMPFANG_SCHLECHT;
}

void OnlineHud::_rennanzeige(const HudDaten& d, const TafelDaten& tafel) {
    if (!_oben) return;
    _ansagen(d);
    Texte t = texte(d);
    if (d.phase == "ergebnis") {
        // Filled only when the board comes up, not on each call: rebuilding it would take the
        // focus from the button and enable one already pressed. Data that change while the board
        // is visible are not shown.
        if (!_ergebnis_tafel->is_visible()) {
            _ergebnis_tafel_fuellen(tafel);
            _ergebnis_tafel->set_visible(true);
            if (_weiter_knopf->is_visible()) {
                _weiter_knopf->set_disabled(false);
                _weiter_knopf->grab_focus();
            }
        }
    } else {
        _ergebnis_tafel->set_visible(false);
    }
    _oben->set_text(t.oben);
    _mitte->set_text(t.mitte);
    _tafel->set_text(t.tafel);
    _tacho->set_visible(d.kmh.has_value() && d.phase != "ergebnis");
    if (d.kmh) {
        _tacho->speed_kmh = *d.kmh;
        _tacho->max_kmh = d.max_kmh;
    }
    _ping_text->set_text(fmt("%.0f", d.ping));
    _empfang->color = empfang_farbe(d.ping);
    _empfang->queue_redraw();
}

void OnlineHud::_weiter() {
    if (!_host_knopf || !tafel_sichtbar() || _weiter_knopf->is_disabled()) return;
    // Disabled before the signal goes out, so a second press on the same board sends no second
    // request. _rennanzeige enables it again with the next board.
    _weiter_knopf->set_disabled(true);
    weiter_gewuenscht.emit();
}

std::string OnlineHud::zeit_text(double zeit, bool geschaetzt) {
    if (zeit < 0.0) return "–";
    return (geschaetzt ? "≈ " : "") + Highscores::format_time(zeit);
}

std::vector<OnlineHud::Zeile> OnlineHud::wertung_zeilen(const Nachrichten::GpInfo& gp) {
    std::vector<Zeile> zeilen;
    // The list is taken in the order it comes and the index gives the place, so it must arrive
    // sorted. Entries past the eighth are left off.
    for (size_t i = 0; i < gp.wertung.size() && i < 8; ++i) {
        const Nachrichten::GpWertung& w = gp.wertung[i];
        zeilen.push_back({int(i) + 1, w.id, w.name, {std::to_string(w.punkte)}});
    }
    return zeilen;
}

std::string OnlineHud::titel(const TafelDaten& d) {
    if (d.battle) return d.battle->titel;
    // Battle comes before Grand Prix, and a finished Grand Prix names only its world. A world
    // number outside 0 to 3 is pulled to the nearest end, which keeps the index in that range.
    if (d.gp && d.gp->fertig) return fmt("Grand Prix · %s", Game::WORLDS[size_t(std::clamp(d.gp->welt, 0, 3))].c_str());
    if (d.gp) return fmt("%d/%d  ·  %s", d.gp->runde + 1, d.gp->rennen, d.strecke.c_str());
    return d.strecke;
}

Label* OnlineHud::_zelle(const std::string& text, const Color& farbe, int ausrichtung) {
    auto l = std::make_unique<Label>("Zelle", text);
    l->set_font_size(24);
    l->set_font_color(farbe);
    l->set_outline(6, Color(0, 0, 0, 1));
    l->set_horizontal_alignment(Label::HAlign(ausrichtung));
    l->set_vertical_alignment(Label::VALIGN_CENTER);
    l->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    return l.release();
}

GridContainer* OnlineHud::_tabelle(const std::vector<Zeile>& zeilen, const std::vector<std::string>& kopf, bool gesamt,
                                   int64_t eigene_id) {
    // Place, name and one column for each entry of kopf: {"wait", "trophy"} makes four. The grid
    // fills row by row, so the header and each row must add exactly that many children, or
    // everything after them shifts.
    auto raster = std::make_unique<GridContainer>("Tabelle", int(2 + kopf.size()));
    raster->add_theme_constant_override("h_separation", 22);
    raster->add_theme_constant_override("v_separation", 6);
    raster->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    GridContainer* g = raster.get();
    g->create_child<Control>("Leer")->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    Label* name_kopf = beschriftung(g, "NameKopf", 18, BLASS_KOPF);
    name_kopf->set_text(gesamt ? "Gesamt" : "");
    for (const std::string& k : kopf) {
        if (k == "rocket") {
            auto* bild = g->add_child(UI::item_text("rocket", "", 18, BLASS_KOPF));
            bild->set_h_size_flags(Control::SIZE_SHRINK_CENTER);
        } else {
            auto* icon = g->create_child<MenuIcon>(k, BLASS_KOPF, 22.0);
            icon->set_h_size_flags(Control::SIZE_SHRINK_CENTER);
        }
    }
    for (const Zeile& z : zeilen) {
        const Color farbe = z.id == eigene_id ? GELB : WEISS;
        // Places 1 to 3 use colours 0 to 2 and show a cup; other places, 0 included, show the
        // number.
        if (z.platz >= 1 && z.platz <= 3) {
            auto* pokal = g->create_child<MenuIcon>("trophy", POKAL_FARBEN[size_t(z.platz - 1)], 26.0);
            pokal->set_h_size_flags(Control::SIZE_SHRINK_CENTER);
        } else {
            g->add_child(std::unique_ptr<Label>(_zelle(fmt("%d.", z.platz), farbe, Label::ALIGN_CENTER)));
        }
        g->add_child(std::unique_ptr<Label>(_zelle(z.name, farbe, Label::ALIGN_LEFT)));
        // Runs over the columns and not the cells: a row with too few gets empty ones, and extra
        // ones are dropped.
        for (size_t i = 0; i < kopf.size(); ++i)
            g->add_child(std::unique_ptr<Label>(_zelle(i < z.zellen.size() ? z.zellen[i] : "", farbe, Label::ALIGN_RIGHT)));
    }
    return raster.release();
}

void OnlineHud::_ergebnis_tafel_fuellen(const TafelDaten& d) {
    if (!_ergebnis_tafel) return;
    std::unique_ptr<Node> knopf_frei;
    // The button is one node used for all boards, so it is taken out before the clearing, which
    // would destroy it along with the old column. knopf_frei owns it until one of the two branches
    // at the end puts it back.
    if (Node* p = _weiter_knopf->get_parent()) knopf_frei = p->remove_child(_weiter_knopf);
    alle_weg(_ergebnis_tafel, nullptr);

    _spalte = _ergebnis_tafel->create_child<VBoxContainer>("Spalte");
    _spalte->add_theme_constant_override("separation", 14);
    _spalte->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    Label* titel_text = beschriftung(_spalte, "Titel", 32, GELB);
    titel_text->set_text(titel(d));
    titel_text->set_horizontal_alignment(Label::ALIGN_CENTER);
    auto* tische = _spalte->create_child<HBoxContainer>("Tabellen");
    tische->add_theme_constant_override("separation", 40);
    tische->set_alignment(BoxContainer::ALIGNMENT_CENTER);
    tische->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    auto tisch = [&](const std::vector<Zeile>& zeilen, const std::vector<std::string>& kopf, bool gesamt) {
        tische->add_child(std::unique_ptr<GridContainer>(_tabelle(zeilen, kopf, gesamt, d.eigene_id)));
    };

    const bool fertig = d.gp && d.gp->fertig;
    // The first matching case decides the tables: battle, then a finished Grand Prix with the
    // overall standing alone, otherwise the race, which inside a Grand Prix gets the overall
    // standing next to it.
    if (d.battle) {
        std::vector<Zeile> zeilen;
        for (const Nachrichten::BattleZeile& b : d.battle->eintraege)
            zeilen.push_back({b.platz, b.id, b.name, {std::to_string(b.wert), std::to_string(b.treffer)}});
        tisch(zeilen, {d.battle->art != "points" ? "star" : "trophy", "rocket"}, false);
    } else if (fertig) {
        tisch(wertung_zeilen(*d.gp), {"trophy"}, false);
    } else {
        std::vector<Zeile> zeilen;
        for (size_t i = 0; i < d.ergebnis.size(); ++i) {
            const Nachrichten::ErgebnisZeile& e = d.ergebnis[i];
            Zeile z{int(i) + 1, e.id, e.name, {zeit_text(e.zeit, e.geschaetzt)}};
            if (d.gp) z.zellen.push_back(fmt("+%d", e.punkte));
            zeilen.push_back(std::move(z));
        }
        if (d.gp) {
            tisch(zeilen, {"wait", "trophy"}, false);
            tisch(wertung_zeilen(*d.gp), {"trophy"}, true);
        } else {
            tisch(zeilen, {"wait"}, false);
        }
    }

    auto* fuss = _spalte->create_child<CenterContainer>("Fuss");
    fuss->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    _host_knopf = d.host;
    if (d.host) {
        UI::knopf_setzen(_weiter_knopf, fertig ? "trophy" : "play", fertig ? "Siegerehrung" : "Weiter", GELB);
        _weiter_knopf->set_visible(true);
        fuss->add_child(std::move(knopf_frei));
    } else {
        _weiter_knopf->set_visible(false);
        // Kept (hidden) on the board so the next fill finds it.
        _ergebnis_tafel->add_child(std::move(knopf_frei));
        auto* warten = fuss->create_child<HBoxContainer>("Warten");
        warten->add_theme_constant_override("separation", 6);
        warten->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
        const Color blass(1, 1, 1, 0.8f);
        warten->create_child<MenuIcon>("wait", blass, 30.0);
        beschriftung(warten, "Text", 26, blass)->set_text("★");
    }
}

std::string stat_zeile(const StatZeile& s, const Fremde::Zaehler& z) {
    // Turns sums into averages: a sum of 3.0 with a count of 60 gives 0.05. With a count of 0 it
    // divides by 1, so no division by zero occurs.
    auto mittel = [](double summe, int n) { return summe / double(std::max(n, 1)); };
    return fmt("STAT id=%lld phase=%s runde=%d rang=%d ping=%.0f snaps=%d server_versatz=%.1f fremde=%d "
               "zittern=%.2f seite_server=%.2f seite_anzeige=%.2f abweichung=%.2f spruenge=%d frei=%d rucke=%d "
               "zittern_ich=%.2f rucke_ich=%d kmh=%.0f fps=%d",
               (long long)s.id, s.phase.c_str(), s.runde, s.rang, s.ping, s.snaps, s.server_versatz, s.fremde,
               mittel(z.zittern, z.bilder), mittel(z.seite_server, z.seite_n), mittel(z.seite_anzeige, z.seite_n),
               mittel(z.abweichung, z.abweichung_n), z.spruenge, z.frei, z.rucke, mittel(z.zittern_ich, z.bilder_ich),
               z.rucke_ich, s.kmh, s.fps);
}

// The place is the position in the list, so the caller has to pass it sorted. A negative time is
// written as "-", so each line keeps its three parts.
std::vector<std::string> ergebnis_zeilen(const std::vector<Nachrichten::ErgebnisZeile>& ergebnis) {
    std::vector<std::string> out;
    for (size_t i = 0; i < ergebnis.size(); ++i) {
        const auto& e = ergebnis[i];
        out.push_back(fmt("ERGEBNIS %d. %s %s", int(i) + 1, e.name.c_str(),
                          e.zeit < 0.0 ? "-" : Highscores::format_time(e.zeit).c_str()));
    }
    return out;
}
