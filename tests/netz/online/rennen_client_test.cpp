// The room client's message dispatch with its guards, the room state and the phase machine that
// builds and tears down the race place.
#include "core/game/unlocks.h"
#include "engine/scene/curve_3d.h"
#include "engine/scene/path_3d.h"
#include "engine/scene/scene_registry.h"
#include "engine/ui/canvas_layer.h"
#include "menus/pause_menu.h"
#include "netz/kern/spiele.h"
#include "netz/rennen_server.h"
#include "netz/spielarten.h"
#include "netz/strecken.h"
#include "tests/netz/online/client_fixture.h"
#include "track/race_track.h"
#include "vehicle/specials.h"

namespace {

// One row of the guard table: a message and whether the client should count it as accepted. The
// text in was goes into the failure output, since a loop over many rows would not show which one
// broke.
struct Fall {
    std::string was;
    VariantArray nachricht;
    bool angenommen;
};

// The rows are written for a client with id 1. In the effect, bang, special and obstacle messages
// the last value is the sender: with 2 or 3 the message passes, with 1 it is the client's own,
// relayed back, and must be refused.
std::vector<Fall> faelle_fuer_spieler_1() {
    const Vec3 p(1, 2, 3);
    N::Snap snap;
    snap.tick = 40;
    N::Wirkung wirkung{2, "slow_down", {}, 3};
    N::Wirkung eigene_wirkung{2, "slow_down", {}, 1};
    // Taking the first key of the table gives a special that exists, without tying the test to one
    // name.
    const std::string spezial = Specials::INFO.begin()->first;
    N::Zustand z;
    z.teilnehmer.push_back({1, "Anna", "racecar", "standard", {}, false, false, true});
    VariantArray zustand = N::zustand(z);
    VariantArray zustand_ohne_liste = zustand;
    // In the packed room state, index 4 holds the settings list and index 5 the participant list.
    // Each copy spoils one of them and leaves the rest valid, so a refusal can be put down to that
    // one value. The untouched zustand is still needed for the accepted row.
    zustand_ohne_liste[4] = 7;
    VariantArray zustand_teilnehmer_kein_liste = zustand;
    zustand_teilnehmer_kein_liste[5] = "Anna";
    // A single client receives the rows in this order. The capsule and outbreak rows are well
    // formed; they are refused because this client has built no track and so holds no item rows
    // and no arena.
    return {
        {"snap", N::snap(snap), true},
        {"snap zu kurz", VariantArray{"snap", 40}, false},
        {"snap ohne Autoliste", VariantArray{"snap", 40, 5}, false},
        {"wirkung", N::wirkung(wirkung), true},
        {"wirkung vom eigenen", N::wirkung(eigene_wirkung), false},
        {"wirkung ohne Argumentliste", VariantArray{"wirkung", 2, "slow_down", 5, 3}, false},
        {"wirkung zu kurz", VariantArray{"wirkung", 2, "slow_down"}, false},
        {"kapseln", N::kapseln({N::KapselReihe{}}), true},
        {"kapseln ohne Liste", VariantArray{"kapseln", 3}, false},
        {"kapsel ohne Reihen", N::kapsel({0, 1, {false, false}}), false},
        {"knall", N::knall({p, 1.0, 2}), true},
        {"knall vom eigenen", N::knall({p, 1.0, 1}), false},
        {"knall ohne Ort", VariantArray{"knall", 5, 1.0, 2}, false},
        {"spezial", N::spezial({2, spezial}), true},
        {"spezial vom eigenen", N::spezial({1, spezial}), false},
        {"spezial zu kurz", VariantArray{"spezial", 2}, false},
        {"hindernis_weg", N::hindernis_weg({"oel", p, 2}), true},
        {"hindernis_weg vom eigenen", N::hindernis_weg({"oel", p, 1}), false},
        {"hindernis_weg ohne Ort", VariantArray{"hindernis_weg", "oel", 4, 2}, false},
        {"zustand", zustand, true},
        {"zustand zu kurz", VariantArray{"zustand", "lobby", 0, 3, VariantArray{}}, false},
        {"zustand ohne Einstellungsliste", zustand_ohne_liste, false},
        {"zustand ohne Teilnehmerliste", zustand_teilnehmer_kein_liste, false},
        {"ausbruch ohne Arena", N::ausbruch({7}), false},
        {"ergebnis", N::ergebnis({}), true},
        {"ergebnis ohne Liste", VariantArray{"ergebnis", 5}, false},
        {"unbekannt", VariantArray{"quatsch", 1, 2, 3}, false},
        {"leer", VariantArray{}, false},
        {"Zahl statt Tag", VariantArray{5, 1, 2}, false},
    };
}

}  // namespace

// Acceptance is read from a counter the client keeps per message tag, so a refusal shows as a
// count that stays the same.
TEST_F(ClientTest, EveryMessageKindPassesOnlyItsGuard) {
    starten(1);
    for (const Fall& f : faelle_fuer_spieler_1()) {
        const std::string tag = N::tag(f.nachricht);
        // Several rows share a tag and the counter runs on through the loop, so the difference is
        // compared and not the total. After the good snap has raised its count to 1, the short one
        // must leave it at 1.
        const int vorher = client->angenommen(tag);
        client->nachricht(f.nachricht);
        EXPECT_EQ(client->angenommen(tag) - vorher, f.angenommen ? 1 : 0) << f.was;
    }
}

TEST_F(ClientTest, RoomStateMirrorsPhaseSettingsParticipantsAndUnlocks) {
    starten(2);
    info(1);
    // Room information alone sets neither a phase nor settings. Until the first room state arrives
    // the phase is empty and the settings are the client's defaults, so code that reads them early
    // must cope with both.
    EXPECT_EQ(client->phase(), "");
    EXPECT_FALSE(client->einstellungen_voll());
    EXPECT_EQ(client->einstellungen().gegner, 3) << "the client's own default";
    EXPECT_FALSE(client->_ist_gp());
    // The third value of a participant becomes gewaehlt: Ben is in the room but has not chosen
    // yet. He still counts as one of the two humans below.
    N::Zustand z = zustand("lobby", {{1, "Anna"}, {2, "Ben", false}}, 4);
    z.einstellungen.art = "gp";
    z.einstellungen.welt = 2;
    z.einstellungen.aktuelle_strecke = 9;
    z.freischaltungen.set("gold", true);
    senden(z);
    EXPECT_EQ(client->phase(), "lobby");
    EXPECT_TRUE(client->_ist_gp());
    EXPECT_FALSE(client->_ist_battle());
    EXPECT_EQ(client->_strecke_jetzt(), 9);
    EXPECT_EQ(client->_menschen(), 2);
    ASSERT_TRUE(client->teilnehmer(2));
    EXPECT_FALSE(client->teilnehmer(2)->gewaehlt);
    // The client plays as 2 and the room information named 1 as host.
    EXPECT_FALSE(client->_bin_host());
    // Unlocks::online is shared state outside the client. It is filled by the room state here, and
    // the end of this test checks that it is emptied again.
    EXPECT_TRUE(Unlocks::online.get("gold", false).as_bool()) << "the host's unlocks are in force";
    // A broken room state changes nothing.
    VariantArray kaputt = N::zustand(z);
    // Index 1 is the phase. The other values are still valid, so the whole message has to be
    // dropped because of the unknown phase alone, with nothing taken over halfway.
    kaputt[1] = "pause";
    client->nachricht(kaputt);
    EXPECT_EQ(client->phase(), "lobby");
    EXPECT_EQ(client->_menschen(), 2);
    // Leaving the room brings the local records back.
    tree->change_scene_to_node(std::make_unique<Node>("Leer"));
    // The scene change is carried out by the end of the frame, and the client goes with the old
    // scene. The pointer is cleared afterwards so that nothing uses it any more.
    tree->end_of_frame();
    client = nullptr;
    EXPECT_TRUE(Unlocks::online.empty());
}

// Being host is a comparison of the own id, here 2, with the host id last received. It is false
// before any information and can change while the client is in the room.
TEST_F(ClientTest, HostOnlyFromTheRoomInformation) {
    starten(2);
    EXPECT_FALSE(client->_bin_host()) << "no room information yet";
    info(1);
    EXPECT_FALSE(client->_bin_host());
    info(2);
    EXPECT_TRUE(client->_bin_host());
}

namespace {

// A square course under the scene path of track 0, so the client builds a small track.
void kleine_strecke() {
    // Has to run before a countdown or race state is sent, because the client asks the registry
    // for the scene while it builds the race place.
    SceneRegistry::register_scene(Strecken::szene(0), [] {
        auto track = std::make_unique<RaceTrack>();
        auto curve = Curve3D::create();
        for (Vec3 p : {Vec3(0, 0, 0), Vec3(100, 0, 0), Vec3(100, 0, 100), Vec3(0, 0, 100)}) curve->add_point(p);
        // The four points give three sides of 100 units; closing the curve adds the side from the
        // last corner back to the first, which a lap needs.
        curve->set_closed(true);
        track->create_child<Path3D>("TrackPath")->set_curve(curve);
        // Binding comes after the path has been added, as it can only find nodes that already
        // exist.
        track->bind_nodes();
        return track;
    });
}

}  // namespace

// aufbauten() counts how often the race place was built. Comparing it after each phase shows
// whether a room state caused a rebuild, which the track pointer alone would not tell.
TEST_F(ClientTest, CountdownBuildsTheTrackOnceAndTheLobbyTearsItDown) {
    kleine_strecke();
    starten(1);
    info(1);
    senden(zustand("lobby", {{1, "Anna"}}));
    EXPECT_TRUE(client->lobby()->is_visible());
    // The fifth value of a participant says that the player takes part in this race; without it
    // the client stays in the lobby.
    senden(zustand("countdown", {{1, "Anna", true, "racecar", true}}));
    ASSERT_TRUE(client->strecke());
    EXPECT_EQ(client->strecke()->get_parent(), client->welt());
    EXPECT_EQ(client->strecke_index(), 0);
    EXPECT_EQ(client->aufbauten(), 1);
    EXPECT_FALSE(client->lobby()->is_visible());
    EXPECT_TRUE(client->hud()->is_visible());
    // The same phase again builds nothing new; so does the race phase.
    senden(zustand("countdown", {{1, "Anna", true, "racecar", true}}));
    senden(zustand("rennen", {{1, "Anna", true, "racecar", true}}));
    EXPECT_EQ(client->aufbauten(), 1);
    // Between two grand-prix races the next track replaces the old one.
    senden(zustand("ergebnis", {{1, "Anna", true, "racecar", true}}));
    // The settings are the same as before, so track 0 is built a second time. What triggers the
    // build is the step from the results into a countdown, not a new track number.
    senden(zustand("countdown", {{1, "Anna", true, "racecar", true}}));
    EXPECT_EQ(client->aufbauten(), 2);
    ASSERT_TRUE(client->strecke());
    senden(zustand("lobby", {{1, "Anna"}}));
    EXPECT_FALSE(client->strecke());
    EXPECT_FALSE(client->hud()->is_visible());
    EXPECT_TRUE(client->lobby()->is_visible());
}

TEST_F(ClientTest, PlayerWhoDoesNotDriveWaitsInTheLobby) {
    kleine_strecke();
    starten(2);
    info(1);
    // The room state arrives in the middle of a race with Ben's driving flag off. The client then
    // builds no race place although the phase is "rennen".
    senden(zustand("rennen", {{1, "Anna", true, "racecar", true}, {2, "Ben", true, "racecar", false}}));
    EXPECT_FALSE(client->rennplatz());
    EXPECT_TRUE(client->lobby()->is_visible());
    EXPECT_EQ(client->lobby_hinweis()->get_text(), "Gleich bist du dabei");
    EXPECT_TRUE(client->auto_knopf()->is_disabled());
    senden(zustand("lobby", {{1, "Anna"}, {2, "Ben"}}));
    // For Ben the driving flag is now on, and that is enough to bring him in; vehicle and choice
    // are as before.
    senden(zustand("countdown", {{1, "Anna", true, "racecar", true}, {2, "Ben", true, "racecar", true}}));
    EXPECT_TRUE(client->rennplatz()) << "the next countdown puts the player in";
}

TEST_F(ClientTest, EscapeLeavesFromTheLobbyAndOpensTheMenuInARace) {
    kleine_strecke();
    starten(1);
    info(1);
    int verlassen = 0;
    // Leaving is only a signal: the client reports the wish and stays where it is. That is why the
    // same client can go on into a race further down.
    client->verlassen_gewuenscht.connect([&] { ++verlassen; });
    senden(zustand("lobby", {{1, "Anna"}}));
    // The function keys have consecutive codes, so F1 + 3 is F4.
    key(KEY_F1 + 3);
    frame();
    EXPECT_TRUE(client->autofahrt()) << "F4 flips the test driver";
    EXPECT_EQ(verlassen, 0);
    key(KEY_ESCAPE);
    frame();
    EXPECT_EQ(verlassen, 1);
    senden(zustand("countdown", {{1, "Anna", true, "racecar", true}}));
    // The same key as in the lobby. The count staying at 1 shows that the phase decides between
    // leaving and opening the menu.
    key(KEY_ESCAPE);
    frame();
    EXPECT_EQ(verlassen, 1) << "never leaves straight from a race";
    EXPECT_TRUE(client->menue()->is_open());
}

TEST_F(ClientTest, RoomStateWhileASelectScreenIsOpenKeepsIt) {
    kleine_strecke();
    starten(2, {});
    info(1);
    senden(zustand("lobby", {{1, "Anna"}, {2, "Ben", false}}));
    ASSERT_TRUE(client->auswahl()) << "a new player lands in the vehicle choice";
    EXPECT_TRUE(dynamic_cast<CarSelect*>(client->auswahl()));
    EXPECT_FALSE(client->lobby()->is_visible());
    // Room states also arrive when something else in the room changes. Showing the lobby on each
    // of them would throw the player out of the vehicle choice.
    senden(zustand("lobby", {{1, "Anna"}, {2, "Ben", false}}));
    EXPECT_TRUE(client->auswahl());
    EXPECT_FALSE(client->lobby()->is_visible());
    // Ben still has no choice made, but his driving flag is on. The flag decides: the choice is
    // closed and he drives.
    senden(zustand("countdown", {{1, "Anna", true, "racecar", true}, {2, "Ben", false, "racecar", true}}));
    frame();
    EXPECT_FALSE(client->auswahl()) << "the race closes it";
    EXPECT_TRUE(client->rennplatz());
}

TEST_F(ClientTest, ItemRowsFollowTheServerAndARefusedBoxComesBack) {
    kleine_strecke();
    starten(1);
    info(1);
    N::Zustand z = zustand("countdown", {{1, "Anna", true, "racecar", true}});
    z.einstellungen.waffen = true;
    senden(z);
    // The rows exist only once the race place is built, and the next line reads the first one, so
    // an empty list must stop the test here.
    ASSERT_FALSE(client->reihen().empty());
    ItemRow* reihe = client->reihen()[0];
    double zeit = 0.0;
    // The item code takes its time from this function. With a variable behind it the wait for the
    // server passes at once, without sleeping.
    client->items().uhr = [&] { return zeit; };
    client->nachricht(N::kapsel({0, 2, {false, false}}));
    EXPECT_FALSE(reihe->is_shown(2));
    // The same z is sent on because it carries waffen = true; a fresh room state from the helper
    // would not have it set.
    z.phase = "rennen";
    senden(z);
    // The own car took box 3; the server never confirms it.
    reihe->set_box(3, false, reihe->is_trap(3));
    // The box is already hidden locally and this call notes the touch at time 0. With no answer by
    // time 2.0 the next frame shows it again, so a pickup the server turned down does not leave a
    // hole in the row.
    client->items().kapsel_beruehrt(3, reihe->is_trap(3), 0);
    frame();
    EXPECT_FALSE(reihe->is_shown(3));
    zeit = 2.0;
    frame();
    EXPECT_TRUE(reihe->is_shown(3));
    // A relayed effect for a car this client does not hold changes nothing.
    client->nachricht(N::wirkung({7, "take_hit", {{true, 0, {}}}, 0}));
    frame();
}

// The rooms' list knows no game of its own: the race enters its client with the base server half
// standing in, the dedicated server's race half replaces that, and entering again keeps it.
TEST(Spielarten, TheRaceEntersItsClientAndKeepsTheRegisteredServer) {
    Spielarten::eintragen();
    const SpielTyp* typ = Spiele::finden("rennen");
    ASSERT_NE(typ, nullptr);
    EXPECT_EQ(typ->name, "Rennen");
    EXPECT_EQ(typ->max_spieler, 8);
    // Both factories are called below, and calling an empty std::function throws, so they are
    // checked first.
    ASSERT_TRUE(typ->client && typ->server);
    EXPECT_NE(dynamic_cast<RennenClient*>(typ->client().get()), nullptr);
    RennenServer::registrieren();
    // Entering again must not put the base server half back over the registered one.
    Spielarten::eintragen();
    // Looked up anew, so that the checks do not rest on the pointer from before the registration.
    typ = Spiele::finden("rennen");
    ASSERT_NE(typ, nullptr);
    EXPECT_NE(dynamic_cast<RennenServer*>(typ->server().get()), nullptr);
    EXPECT_NE(dynamic_cast<RennenClient*>(typ->client().get()), nullptr);
}
