// The online race HUD's texts and announcements, and the results boards of a race, a grand prix
// and a battle, read back from the controls they build.
#include "netz/online_hud.h"

#include "core/game/game.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "menus/menu_icon.h"
#include "netz/rennen_client_fremde.h"
#include "toolkit/speedometer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// runden counts completed laps, so the display shows one more. A negative zielzeit means the car
// has not finished.
Nachrichten::AutoEintrag eigen(int runden, int platz, double zielzeit) {
    Nachrichten::AutoEintrag e;
    e.id = 3;
    e.runden = runden;
    e.platz = platz;
    e.zielzeit = zielzeit;
    return e;
}

// The clock counts ticks, 60 to the second, and the race starts at tick 1000. The phase follows
// from it: at 820 there are 180 ticks or 3 s left and it is still the countdown, from 1000 on it
// is the race.
HudDaten rennen(double uhr, std::optional<Nachrichten::AutoEintrag> e = std::nullopt) {
    HudDaten d;
    d.phase = uhr < 1000 ? "countdown" : "rennen";
    d.start_tick = 1000;
    d.uhr = uhr;
    d.eigener = e;
    d.runden = 3;
    d.fahrer = 8;
    return d;
}

// A HUD built below a bare root control, with sounds and start lights recorded instead of played.
// The callbacks hold this, so a Hud has to stay where it was made; the tests use it as a local
// variable.
struct Hud {
    std::unique_ptr<Control> wurzel = std::make_unique<Control>("Wurzel");
    std::unique_ptr<OnlineHud> hud = std::make_unique<OnlineHud>();
    std::vector<std::string> klaenge;
    std::vector<std::pair<int, bool>> lampen;
    Hud() {
        // Building comes first, because the later calls write into the controls made here.
        hud->_hud_bauen(wurzel.get());
        hud->klang = [this](const std::string& k) { klaenge.push_back(k); };
        hud->ampel = [this](int rot, bool gruen) { lampen.push_back({rot, gruen}); };
    }
};

// Every label text below a node, in tree order.
void texte_sammeln(Node* n, std::vector<std::string>& out) {
    // The node itself is taken before its children, so the first text in the list is the topmost
    // one. The board tests rely on that when they read the title from index 0.
    if (auto* l = dynamic_cast<Label*>(n)) out.push_back(l->get_text());
    for (Node* c : n->get_children()) texte_sammeln(c, out);
}
std::vector<GridContainer*> tabellen(Node* n) {
    std::vector<GridContainer*> out;
    // A lambda cannot call itself by an auto name, hence the std::function. Capturing by reference
    // is fine because it runs only inside this function.
    std::function<void(Node*)> gehen = [&](Node* k) {
        if (auto* g = dynamic_cast<GridContainer*>(k)) out.push_back(g);
        for (Node* c : k->get_children()) gehen(c);
    };
    gehen(n);
    return out;
}
std::vector<std::string> texte(Node* n) {
    std::vector<std::string> out;
    texte_sammeln(n, out);
    return out;
}
// Compares whole label texts, not parts of them: "+10" is found only if a label holds exactly
// that.
bool hat(const std::vector<std::string>& t, const std::string& s) { return std::find(t.begin(), t.end(), s) != t.end(); }

}  // namespace

TEST(OnlineHud, CountdownFromFiveSecondsAnnouncesEachNumberOnce) {
    Hud h;
    std::vector<std::string> mitten;
    // One call per tick, from 5 s before the start to 100 ticks after it.
    for (double uhr = 700; uhr <= 1100; uhr += 1.0) {
        HudDaten d = rennen(uhr);
        h.hud->_rennanzeige(d, {});
        std::string m = h.hud->_mitte->get_text();
        // A text is noted only when it differs from the last one, so 401 frames shrink to the six
        // texts in their order.
        if (mitten.empty() || mitten.back() != m) mitten.push_back(m);
        if (uhr == 819) {
            // 181 ticks are left here, just over 3 s, so the number is not due yet; one tick later
            // exactly 180 are left and the 3 appears.
            EXPECT_EQ(m, "Achtung …");  // 3.02 s left
        }
        if (uhr == 820) {
            EXPECT_EQ(m, "3");
        }
    }
    EXPECT_EQ(mitten, (std::vector<std::string>{"Achtung …", "3", "2", "1", "LOS!", ""}));
    // Each number stands for about 60 frames but sounds once, so the HUD has to remember what it
    // has announced.
    EXPECT_EQ(h.klaenge, (std::vector<std::string>{"beep", "beep", "beep", "go"}));
    // The first value is the number of red lamps, which grows with each beep; at the start red
    // goes to 0 and green comes on.
    EXPECT_EQ(h.lampen, (std::vector<std::pair<int, bool>>{{1, false}, {2, false}, {3, false}, {0, true}}));
}

TEST(OnlineHud, LateFirstFrameAnnouncesOnlyTheCurrentAndLaterNumbers) {
    Hud h;
    // At 900 there are 100 ticks or 1.67 s left, so the first number shown is 2. The missed 3 is
    // not made up for: two beeps, then the start sound.
    for (double uhr = 900; uhr <= 1010; uhr += 1.0) h.hud->_rennanzeige(rennen(uhr), {});
    EXPECT_EQ(h.klaenge, (std::vector<std::string>{"beep", "beep", "go"}));
}

TEST(OnlineHud, TopLineLapAndFinish) {
    // 60 * 75.5 ticks after the start give 1:15.50, and one completed lap gives lap 2 of 3.
    OnlineHud::Texte t = OnlineHud::texte(rennen(1000 + 60 * 75.5, eigen(1, 2, -1)));
    EXPECT_EQ(t.oben, "Runde 2/3    Platz 2/8    1:15.50");
    EXPECT_EQ(t.mitte, "");
    // Laps beyond the race's count show the last lap.
    EXPECT_EQ(OnlineHud::texte(rennen(1100, eigen(7, 1, -1))).oben.substr(0, 9), "Runde 3/3");
    // The clock stands at 200 s, but the finish time of 123.456 s is shown, rounded to 2:03.46.
    // Three completed laps would give lap 4, which is held at 3.
    OnlineHud::Texte ziel = OnlineHud::texte(rennen(1000 + 60 * 200, eigen(3, 4, 123.456)));
    EXPECT_EQ(ziel.mitte, "ZIEL!");
    EXPECT_EQ(ziel.tafel, "4. Platz  ·  2:03.46");
    EXPECT_EQ(ziel.oben, "Runde 3/3    Platz 4/8    2:03.46");  // the finish time stays
    HudDaten gp = rennen(1100, eigen(0, 1, -1));
    gp.gp = true;
    // gp_runde counts from zero, so 1 is shown as race 2 of 4.
    gp.gp_runde = 1;
    gp.gp_rennen = 4;
    EXPECT_EQ(OnlineHud::texte(gp).oben.substr(0, 15), "Rennen 2/4    R");
    // In the results phase the lines over the race are cleared, even though the own entry is still
    // there.
    gp.phase = "ergebnis";
    OnlineHud::Texte leer = OnlineHud::texte(gp);
    EXPECT_EQ(leer.oben, "");
    EXPECT_EQ(leer.tafel, "");
    // Without an own entry only the countdown runs.
    EXPECT_EQ(OnlineHud::texte(rennen(990)).oben, "");
}

TEST(OnlineHud, LapSounds) {
    struct Fall {
        int platz;
        double zielzeit;
        const char* klang;
    };
    // A finish time of zero or more makes it the end of the race: first place gets "win", third
    // gets "finish". With -1 the same step in laps is an ordinary "lap". Each case needs a new
    // HUD, as it remembers the laps it has announced.
    for (const Fall& f : {Fall{1, 90.0, "win"}, Fall{3, 95.0, "finish"}, Fall{2, -1.0, "lap"}}) {
        Hud h;
        bool motor_aus = false;
        h.hud->motor_aus = [&] { motor_aus = true; };
        h.hud->_rennanzeige(rennen(1200, eigen(1, f.platz, f.zielzeit)), {});
        // A second frame with the same lap count must stay silent, otherwise the sound would start
        // again in each frame.
        h.hud->_rennanzeige(rennen(1201, eigen(1, f.platz, f.zielzeit)), {});
        ASSERT_FALSE(h.klaenge.empty());
        EXPECT_EQ(h.klaenge.back(), f.klang);
        EXPECT_EQ(std::count(h.klaenge.begin(), h.klaenge.end(), std::string(f.klang)), 1);
        // The engine is switched off only with a finish time; after an ordinary lap it keeps
        // running.
        EXPECT_EQ(motor_aus, f.zielzeit >= 0);
    }
}

TEST(OnlineHud, PingColoursAndTimeTexts) {
    EXPECT_EQ(OnlineHud::empfang_farbe(79), OnlineHud::EMPFANG_GUT);
    // The limits belong to the worse colour: 80 is already medium and 160 already bad.
    EXPECT_EQ(OnlineHud::empfang_farbe(80), OnlineHud::EMPFANG_MITTEL);
    EXPECT_EQ(OnlineHud::empfang_farbe(160), OnlineHud::EMPFANG_SCHLECHT);
    // A negative time means there is none, and the dash comes without the sign for an estimate
    // even if the flag is set.
    EXPECT_EQ(OnlineHud::zeit_text(-1, false), "–");
    EXPECT_EQ(OnlineHud::zeit_text(-1, true), "–");
    EXPECT_EQ(OnlineHud::zeit_text(61.25, true), "≈ 1:01.25");
    EXPECT_EQ(OnlineHud::zeit_text(61.25, false), "1:01.25");
}

namespace {

TafelDaten einzelrennen(bool host) {
    TafelDaten t;
    t.strecke = "Bauernhof";
    t.eigene_id = 2;
    t.host = host;
    // The fourth value is true for the rows with negative ids, the fifth is the points, and the
    // last marks an estimated time: 82.5 with true becomes "≈ 1:22.50". Max has no time and gets
    // the dash.
    t.ergebnis = {{-1, "Bolt", 80.0, true, 10, false}, {2, "Ich", 82.5, false, 8, true}, {-2, "Rita", 90.0, true, 6, false},
                  {5, "Max", -1.0, false, 0, false}};
    return t;
}

Nachrichten::GpInfo gp_info(bool fertig) {
    Nachrichten::GpInfo g;
    g.runde = 1;
    g.rennen = 4;
    g.welt = 2;
    g.fertig = fertig;
    // Ten drivers with 40 down to 31 points, two more than the board shows. The own id 2 sits at
    // index 3; the others get negative ids.
    for (int i = 0; i < 10; ++i) g.wertung.push_back({i == 3 ? 2 : -1 - i, "Fahrer" + std::to_string(i), 40 - i, i != 3});
    return g;
}

}  // namespace

TEST(ErgebnisTafel, SingleRace) {
    Hud h;
    HudDaten d = rennen(2000);
    // The helper would set "rennen" for this clock value, so the phase is changed by hand to bring
    // up the board.
    d.phase = "ergebnis";
    h.hud->_rennanzeige(d, einzelrennen(true));
    ASSERT_TRUE(h.hud->tafel_sichtbar());
    EXPECT_EQ(h.hud->_oben->get_text(), "");
    EXPECT_FALSE(h.hud->_tacho->is_visible());
    std::vector<std::string> t = texte(h.hud->_ergebnis_tafel);
    EXPECT_EQ(t[0], "Bauernhof");
    EXPECT_TRUE(hat(t, "≈ 1:22.50"));
    EXPECT_TRUE(hat(t, "–"));
    // Only the first three places have a trophy; from the fourth on the place is written as text.
    EXPECT_TRUE(hat(t, "4."));
    EXPECT_FALSE(hat(t, "+10"));  // points only in a grand prix
    auto tische = tabellen(h.hud->_ergebnis_tafel);
    ASSERT_EQ(tische.size(), 1u);
    GridContainer* g = tische[0];
    EXPECT_EQ(g->get_columns(), 3);
    // Head row: empty cell, name head, "wait"; then places 1-3 as trophies in gold, silver, bronze.
    auto kinder = g->get_children();
    // Three head cells and four rows of three make 15 children. Row r therefore starts at 3 + 3 *
    // r, which the index sums below use.
    ASSERT_EQ(kinder.size(), 3u + 4u * 3u);
    EXPECT_EQ(dynamic_cast<MenuIcon*>(kinder[2])->kind, "wait");
    for (int p = 0; p < 3; ++p) {
        auto* pokal = dynamic_cast<MenuIcon*>(kinder[3 + 3 * p]);
        ASSERT_TRUE(pokal) << p;
        EXPECT_EQ(pokal->kind, "trophy");
        EXPECT_EQ(pokal->color, OnlineHud::POKAL_FARBEN[size_t(p)]);
    }
    // The own row in GELB, others white.
    auto farbe = [&](size_t i) { return dynamic_cast<Label*>(kinder[i])->get_theme_color("font_color"); };
    // Row 1, column 1 is child 7, the name of id 2; child 4 is the name in the first row.
    EXPECT_EQ(farbe(3 + 3 * 1 + 1), OnlineHud::GELB);
    EXPECT_EQ(farbe(3 + 3 * 0 + 1), Color(1, 1, 1, 1));
    // The host's button shows, enabled, and sends once.
    ASSERT_TRUE(h.hud->_weiter_knopf->is_visible());
    EXPECT_FALSE(h.hud->_weiter_knopf->is_disabled());
    int gesendet = 0;
    h.hud->weiter_gewuenscht.connect([&] { ++gesendet; });
    h.hud->_weiter();
    h.hud->_weiter();
    EXPECT_EQ(gesendet, 1);
    // A results message while shown fills the board again; the button survives.
    h.hud->_ergebnis_tafel_fuellen(einzelrennen(true));
    // Still one table: filling again replaces the old contents and does not add to them.
    EXPECT_EQ(tabellen(h.hud->_ergebnis_tafel).size(), 1u);
    EXPECT_TRUE(h.hud->_weiter_knopf->get_parent() != nullptr);
    // The next phase hides the board.
    h.hud->_rennanzeige(rennen(900), {});
    EXPECT_FALSE(h.hud->tafel_sichtbar());
}

TEST(ErgebnisTafel, OtherPlayersWaitForTheHost) {
    Hud h;
    // Filled directly, without a results frame, so the contents exist but the board is not shown.
    // The last step of this test depends on that.
    h.hud->_ergebnis_tafel_fuellen(einzelrennen(false));
    EXPECT_FALSE(h.hud->_weiter_knopf->is_visible());
    EXPECT_TRUE(hat(texte(h.hud->_ergebnis_tafel), "★"));
    // Refilled as host, the kept button comes back.
    h.hud->_ergebnis_tafel_fuellen(einzelrennen(true));
    EXPECT_TRUE(h.hud->_weiter_knopf->is_visible());
    h.hud->_weiter();  // the board is not shown: nothing is sent
    // A press while the board is hidden must not use up the one send; the button stays enabled for
    // later.
    EXPECT_FALSE(h.hud->_weiter_knopf->is_disabled());
}

TEST(ErgebnisTafel, GrandPrixRaceShowsPointsAndStandings) {
    Hud h;
    TafelDaten t = einzelrennen(true);
    // Setting gp is what adds the points column and the second table; the race results are the
    // same as in the single race.
    t.gp = gp_info(false);
    h.hud->_ergebnis_tafel_fuellen(t);
    std::vector<std::string> s = texte(h.hud->_ergebnis_tafel);
    EXPECT_EQ(s[0], "2/4  ·  Bauernhof");
    EXPECT_TRUE(hat(s, "+10"));
    EXPECT_TRUE(hat(s, "Gesamt"));
    EXPECT_TRUE(hat(s, "Fahrer7"));
    EXPECT_FALSE(hat(s, "Fahrer8"));  // at most 8 standings
    EXPECT_TRUE(hat(s, "Weiter"));
    auto tische = tabellen(h.hud->_ergebnis_tafel);
    ASSERT_EQ(tische.size(), 2u);
    EXPECT_EQ(tische[0]->get_columns(), 4);
    EXPECT_EQ(tische[1]->get_columns(), 3);
}

TEST(ErgebnisTafel, GrandPrixFinalStandingsLeadToTheCeremony) {
    Hud h;
    TafelDaten t = einzelrennen(true);
    // With fertig set the race table gives way to the overall standings, so only one table is
    // left, and the button leads on to the ceremony.
    t.gp = gp_info(true);
    h.hud->_ergebnis_tafel_fuellen(t);
    std::vector<std::string> s = texte(h.hud->_ergebnis_tafel);
    EXPECT_EQ(s[0], "Grand Prix · " + Game::WORLDS[2]);
    EXPECT_TRUE(hat(s, "Siegerehrung"));
    EXPECT_TRUE(hat(s, "40"));
    EXPECT_EQ(tabellen(h.hud->_ergebnis_tafel).size(), 1u);
}

TEST(ErgebnisTafel, Battle) {
    Hud h;
    TafelDaten t;
    t.eigene_id = 4;
    Nachrichten::BattleInfo b;
    b.art = "balloons";
    b.titel = "Ballon-Battle";
    b.eintraege = {{4, "Ich", 1, 3, 5, 0, false, "kart"}, {-1, "Bolt", 2, 0, 2, 0, true, "kart"}};
    t.battle = b;
    h.hud->_ergebnis_tafel_fuellen(t);
    std::vector<std::string> s = texte(h.hud->_ergebnis_tafel);
    EXPECT_EQ(s[0], "Ballon-Battle");
    auto tische = tabellen(h.hud->_ergebnis_tafel);
    ASSERT_EQ(tische.size(), 1u);
    EXPECT_EQ(tische[0]->get_columns(), 4);
    auto kinder = tische[0]->get_children();
    EXPECT_EQ(dynamic_cast<MenuIcon*>(kinder[2])->kind, "star");
    // 3 and 5 occur only in the own entry, so these texts cannot come from the other row.
    EXPECT_TRUE(hat(s, "3"));
    EXPECT_TRUE(hat(s, "5"));
    b.art = "points";
    // t holds its own copy of b, so the changed kind has to be assigned again before the board is
    // filled.
    t.battle = b;
    h.hud->_ergebnis_tafel_fuellen(t);
    EXPECT_EQ(dynamic_cast<MenuIcon*>(tabellen(h.hud->_ergebnis_tafel)[0]->get_children()[2])->kind, "trophy");
}

TEST(Statistik, LinesOfTheStatusAndResultsPrint) {
    StatZeile s;
    s.id = 2;
    s.phase = "rennen";
    s.runde = 1;
    s.rang = 3;
    s.ping = 201.4;
    s.snaps = 29;
    s.fremde = 7;
    Fremde::Zaehler z;
    // The jitter is summed over the frames and printed as a mean: 3.0 over 60 frames gives 0.05.
    z.zittern = 3.0;
    z.bilder = 60;
    z.spruenge = 1;
    std::string zeile = stat_zeile(s, z);
    // The lap is printed as given, without the + 1 of the HUD, and the ping is rounded to 201.
    EXPECT_EQ(zeile.substr(0, 52), "STAT id=2 phase=rennen runde=1 rang=3 ping=201 snaps");
    EXPECT_NE(zeile.find("zittern=0.05 "), std::string::npos);
    EXPECT_NE(zeile.find("abweichung=0.00 spruenge=1 frei=0"), std::string::npos);
    // The place comes from the position in the list. A missing time is a plain hyphen here, not
    // the longer dash of the board.
    auto e = ergebnis_zeilen({{1, "Ich", 75.5, false, 0, false}, {-1, "Bolt", -1, true, 0, false}});
    EXPECT_EQ(e, (std::vector<std::string>{"ERGEBNIS 1. Ich 1:15.50", "ERGEBNIS 2. Bolt -"}));
}
