// The lobby's seat cards, bot stepper, facts, hints and embedded select screens.
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "menus/menu_icon.h"
#include "tests/netz/online/client_fixture.h"

namespace {

// What one seat card shows, copied out of its nodes. It does not follow later refreshes, so a test
// that sends another state has to call karten again.
struct Karte {
    std::string titel, zeile, bereit;  // bereit: the mark's kind, empty when none
    bool mein = false, blass = false, host = false;
    Color farbe;
};

// Reads the cards in child order, which the tests take as seat order. Labels and marks are looked
// up by node name, and a missing one leaves its string empty: an empty titel can mean a card
// without a name label or one whose label has no text. The flags and the colour come from
// metadata, with false and a default Color where a card has none.
std::vector<Karte> karten(RennenClient* c) {
    std::vector<Karte> out;
    for (Control* k : c->lobby_liste()->get_children_as<Control>()) {
        Karte karte;
        if (auto* l = k->find_child_as<Label>("Name")) karte.titel = l->get_text();
        if (auto* l = k->find_child_as<Label>("Zeile")) karte.zeile = l->get_text();
        if (auto* m = k->find_child_as<MenuIcon>("Bereit")) karte.bereit = m->kind;
        karte.host = k->find_child("Gastgeber") != nullptr;
        karte.mein = k->get_meta("mein", false).as_bool();
        karte.blass = k->get_meta("blass", false).as_bool();
        karte.farbe = k->get_meta("farbe", Color()).as_color();
        out.push_back(karte);
    }
    return out;
}

}  // namespace

// Two players and three bots take seats 0 to 4, so 5 to 7 are free. The client is player 2 while
// player 1 hosts, which lets one state check both sides: whose card is marked as mine, and that
// the host's buttons stay hidden from everybody else.
TEST_F(ClientTest, EightCardsPlayersThenBotsThenFreeSeats) {
    starten(2);
    info(1);
    senden(zustand("lobby", {{1, "Anna", true, "taxi"}, {2, "Ben", false}}, 3));
    const std::vector<Karte> k = karten(client);
    ASSERT_EQ(k.size(), 8u);
    EXPECT_EQ(k[0].titel, "Anna");
    EXPECT_TRUE(k[0].host);
    EXPECT_EQ(k[0].bereit, "check");
    EXPECT_NE(k[0].zeile, "…");
    EXPECT_FALSE(k[0].mein);
    EXPECT_EQ(k[1].titel, "Ben");
    EXPECT_EQ(k[1].zeile, "…");
    EXPECT_EQ(k[1].bereit, "wait");
    EXPECT_TRUE(k[1].mein);
    for (int i = 2; i < 5; ++i) {
        // Bots are numbered from 1 and follow the two players, so card 2 is Bot 1 and card 4 is
        // Bot 3.
        EXPECT_EQ(k[size_t(i)].titel, "Bot " + std::to_string(i - 1));
        EXPECT_TRUE(k[size_t(i)].blass);
        EXPECT_EQ(k[size_t(i)].bereit, "") << "bots show no ready mark";
    }
    for (int i = 5; i < 8; ++i) {
        EXPECT_EQ(k[size_t(i)].titel, "");
        EXPECT_TRUE(k[size_t(i)].blass);
    }
    // The colour belongs to the seat, not to who sits in it: bots and free seats have theirs too.
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(k[i].farbe, RennenClient::PLATZ_FARBEN[i]) << i;
    EXPECT_EQ(client->gegner_wert()->get_text(), "3");
    EXPECT_EQ(client->lobby_hinweis()->get_text(), "Ben wählt …");
    EXPECT_FALSE(client->gegner_mehr()->is_visible()) << "the stepper is the host's";
    EXPECT_FALSE(client->start_knopf()->is_visible());
    EXPECT_FALSE(client->strecke_knopf()->is_visible());
    EXPECT_EQ(client->lobby_titel()->get_text(), "ABCD");
}

// The settings ask for 7 bots, but 8 seats less 8 players leave 0. The shown number is cut to the
// free seats, and no card is pale.
TEST_F(ClientTest, EightPlayersLeaveNoSeatForBots) {
    starten(1);
    info(1);
    std::vector<Spieler> acht;
    for (int i = 1; i <= 8; ++i) acht.push_back({i, "S" + std::to_string(i)});
    senden(zustand("lobby", acht, 7));
    const std::vector<Karte> k = karten(client);
    ASSERT_EQ(k.size(), 8u);
    for (const Karte& c : k) EXPECT_FALSE(c.blass);
    EXPECT_EQ(client->gegner_wert()->get_text(), "0");
}

// The setting and the shown number differ on purpose. With three players 5 seats are free: the
// first press goes from 3 to 4, and the second reaches the last free seat, so the setting jumps to
// 7 while the label shows 5. Storing 7 rather than 5 is what lets bots take seats that become free
// later.
TEST_F(ClientTest, BotStepperTopMeansEveryFreeSeat) {
    starten(1);
    info(1);
    senden(zustand("lobby", {{1, "Anna"}, {2, "Ben"}, {3, "Cem"}}, 3));
    ASSERT_TRUE(client->gegner_mehr()->is_visible());
    client->gegner_mehr()->pressed.emit();
    EXPECT_EQ(client->einstellungen().gegner, 4);
    EXPECT_EQ(client->gegner_wert()->get_text(), "4");
    client->gegner_mehr()->pressed.emit();
    EXPECT_EQ(client->einstellungen().gegner, 7) << "the top of the stepper";
    EXPECT_EQ(client->gegner_wert()->get_text(), "5");
    client->gegner_mehr()->pressed.emit();
    EXPECT_EQ(client->gegner_wert()->get_text(), "5");
    // A player leaves: the free seat fills without a step.
    senden(zustand("lobby", {{1, "Anna"}, {2, "Ben"}}, 7));
    // 8 seats less 2 players: the stored 7 now shows as 6.
    EXPECT_EQ(client->gegner_wert()->get_text(), "6");
    client->gegner_weniger()->pressed.emit();
    // A step down counts from the shown 6, not from the stored 7; otherwise the first press would
    // change nothing on screen.
    EXPECT_EQ(client->einstellungen().gegner, 5);
    // Three presses more than the five needed, to show that the count stops at 0.
    for (int i = 0; i < 8; ++i) client->gegner_weniger()->pressed.emit();
    EXPECT_EQ(client->einstellungen().gegner, 0);
    int bots = 0;
    // A bot card is pale and has a title, a free seat is pale without one. This holds here because
    // zustand gives every bot a name.
    for (const Karte& k : karten(client)) bots += !k.titel.empty() && k.blass;
    EXPECT_EQ(bots, 0);
}

// The 2 bots in the settings do not count in a Grand Prix: one player leaves 7 seats, and all 7
// are shown as bots. With no number to choose, both stepper buttons go.
TEST_F(ClientTest, GrandPrixHidesTheStepperAndFillsEverySeat) {
    starten(1);
    info(1);
    N::Zustand z = zustand("lobby", {{1, "Anna"}}, 2);
    z.einstellungen.art = "gp";
    z.einstellungen.welt = 1;
    senden(z);
    EXPECT_FALSE(client->gegner_mehr()->is_visible());
    EXPECT_FALSE(client->gegner_weniger()->is_visible());
    EXPECT_EQ(client->gegner_wert()->get_text(), "7");
    // rfind with start 0 matches only at the very beginning, so this checks the prefix and leaves
    // the cup's name open.
    EXPECT_EQ(client->lobby_strecke()->get_text().rfind("Grand Prix · ", 0), 0u) << client->lobby_strecke()->get_text();
}

// Three bots but one preview: the second bot's card has to stay empty instead of reading past the
// end of the list.
TEST_F(ClientTest, ShortBotPreviewsGiveNamelessBotCards) {
    starten(1);
    info(1);
    N::Zustand z = zustand("lobby", {{1, "Anna"}}, 3);
    z.vorschau.resize(1);
    senden(z);
    const std::vector<Karte> k = karten(client);
    ASSERT_EQ(k.size(), 8u);
    EXPECT_EQ(k[1].titel, "Bot 1");
    EXPECT_EQ(k[2].titel, "");
    EXPECT_EQ(k[2].zeile, "");
    EXPECT_TRUE(k[2].blass);
}

// The host changes through info alone, with no new state and no frame in between. Hint and buttons
// therefore have to be refreshed inside raum_geaendert itself, from the state received last.
TEST_F(ClientTest, HintsFollowTheRoom) {
    starten(1);
    info(1);
    senden(zustand("lobby", {{1, "Anna"}, {2, "Ben"}}));
    EXPECT_EQ(client->lobby_hinweis()->get_text(), "") << "the host gets no hint";
    EXPECT_FALSE(client->hinweis_symbol()->is_visible());
    client->kopier_knopf()->pressed.emit();
    EXPECT_EQ(client->lobby_hinweis()->get_text(), "Kopiert");
    EXPECT_EQ(client->hinweis_symbol()->kind, "check");
    // Player 2 is now the host and everyone has chosen, so this client turns from host into a
    // waiting guest and the copy notice gives way to the guest's hint.
    info(2);
    EXPECT_EQ(client->lobby_hinweis()->get_text(), "★ startet gleich") << "the next refresh sets it again";
    EXPECT_FALSE(client->start_knopf()->is_visible());
    info(1);
    EXPECT_TRUE(client->start_knopf()->is_visible()) << "host controls switch over at once";
    EXPECT_TRUE(client->strecke_knopf()->is_visible());
}

// The number of facts depends on the kind of game. The same state is used twice, so battle_art and
// teams are still set when art turns to a race, and they must no longer add a fact there.
TEST_F(ClientTest, FactsOfABattleAndOfABackwardsRace) {
    starten(1);
    info(1);
    N::Zustand z = zustand("lobby", {{1, "Anna"}});
    z.einstellungen.art = "battle";
    z.einstellungen.battle_art = "points";
    z.einstellungen.teams = true;
    senden(z);
    EXPECT_EQ(client->lobby_strecke()->get_text(), "Battle · " + Game::ARENAS[0].name);
    // Points, time, teams, difficulty.
    EXPECT_EQ(client->lobby_infos()->get_child_count(), 4);
    z.einstellungen.art = "rennen";
    z.einstellungen.rueckwaerts = true;
    z.einstellungen.waffen = true;
    z.einstellungen.aktuelle_strecke = 2;
    senden(z);
    EXPECT_EQ(client->lobby_strecke()->get_text(), Game::TRACKS[2].name + "  ↺");
    // Laps, the item mark, difficulty.
    EXPECT_EQ(client->lobby_infos()->get_child_count(), 3);
}

// The empty argument list drops --fahrzeug, so the client opens the select screens. A host goes
// from the track choice to the lobby on cancel, but from the vehicle choice back to the track
// choice, one step at a time.
TEST_F(ClientTest, HostWhoCancelsTheVehicleChoiceLandsInTheTrackChoice) {
    starten(1, {});
    info(1);
    senden(zustand("lobby", {{1, "Anna", false}}));
    ASSERT_TRUE(dynamic_cast<TrackSelect*>(client->auswahl())) << "the host starts with the track choice";
    dynamic_cast<TrackSelect*>(client->auswahl())->online_cancelled.emit();
    // The signal is handled within a frame; the test looks at auswahl only after it.
    frame();
    EXPECT_FALSE(client->auswahl());
    EXPECT_TRUE(client->lobby()->is_visible());
    client->auto_knopf()->pressed.emit();
    ASSERT_TRUE(dynamic_cast<CarSelect*>(client->auswahl()));
    dynamic_cast<CarSelect*>(client->auswahl())->online_cancelled.emit();
    frame();
    ASSERT_TRUE(dynamic_cast<TrackSelect*>(client->auswahl()));
    EXPECT_EQ(Controls::instance().players.size(), 1u) << "one device for the select screens";
}

// The track screen leaves its choice in the Game singleton and then only signals. The test plays
// that part by filling the fields by hand before it emits online_chosen.
TEST_F(ClientTest, TrackChoiceBecomesTheLocalSettingsAndOpensTheVehicleChoice) {
    starten(1, {});
    info(1);
    senden(zustand("lobby", {{1, "Anna", false}}));
    auto* ts = dynamic_cast<TrackSelect*>(client->auswahl());
    ASSERT_TRUE(ts);
    Game& g = Game::instance();
    g.mode = "race";
    g.gp_pending = false;
    g.track_index = 5;
    g.reverse = true;
    g.opponents = 2;
    g.difficulty = 2;
    g.weapons = false;
    ts->online_chosen.emit();
    frame();
    // No state is sent after the choice, so these values come from the client itself. The mode
    // "race" turns into "rennen", and track 5 goes into both strecke and aktuelle_strecke.
    EXPECT_EQ(client->einstellungen().strecke, 5);
    EXPECT_EQ(client->einstellungen().aktuelle_strecke, 5);
    EXPECT_TRUE(client->einstellungen().rueckwaerts);
    EXPECT_EQ(client->einstellungen().gegner, 2);
    EXPECT_EQ(client->einstellungen().art, "rennen");
    EXPECT_TRUE(dynamic_cast<CarSelect*>(client->auswahl())) << "the vehicle choice follows at once";
}

// Without the host's role the vehicle choice comes first, and cancelling it leads to the lobby, as
// there is no track choice to fall back to.
TEST_F(ClientTest, AnotherPlayerWhoCancelsReturnsToTheLobby) {
    starten(2, {});
    info(1);
    senden(zustand("lobby", {{1, "Anna"}, {2, "Ben", false}}));
    auto* cs = dynamic_cast<CarSelect*>(client->auswahl());
    ASSERT_TRUE(cs);
    cs->online_cancelled.emit();
    frame();
    EXPECT_FALSE(client->auswahl());
    EXPECT_TRUE(client->lobby()->is_visible());
}

// A start the server refuses (too many rooms racing) leaves its reason in the host's hint line
// until a race starts.
TEST_F(ClientTest, TheServersRefusalStandsInTheHostsHint) {
    starten(1);
    info(1);
    senden(zustand("lobby", {{1, "Anna"}}));
    const std::string text = "Der Server ist ausgelastet: 16 Räume fahren gerade. Bitte gleich noch einmal starten.";
    // Emitted by hand on the connection the client listens to, as no server runs here.
    verbindung->fehler.emit(text);
    EXPECT_EQ(client->lobby_hinweis()->get_text(), text);
    senden(zustand("lobby", {{1, "Anna"}, {2, "Ben", true}}));
    EXPECT_EQ(client->lobby_hinweis()->get_text(), text) << "a refresh keeps it";
    // Neither player has faehrt set, so the phase alone has to clear the text. Back in the lobby
    // the host's hint is empty again.
    senden(zustand("countdown", {{1, "Anna"}, {2, "Ben", true}}));
    senden(zustand("lobby", {{1, "Anna"}, {2, "Ben", true}}));
    EXPECT_EQ(client->lobby_hinweis()->get_text(), "");
}
