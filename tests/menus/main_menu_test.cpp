// The title menu: its named nodes, the count screen, joining and leaving by keyboard, pads (a
// virtual pad plugged in and out) and touch, the hand-over to the name dialog and on to the
// track select, and the title kart's drive-in with its engine sound.
#include "menus/main_menu.h"

#include "core/game/game.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/input/virtual_pad.h"
#include "menus/bindings_menu.h"
#include "menus/title_kart.h"
#include "tests/menus/menu_scene_fixture.h"

#include <algorithm>

namespace {

// Starts each test with a live MainMenu as the current scene, one frame old and on its count
// screen. Tests then act through keys, pad buttons or the menu's own methods, and read the result
// back through the named nodes and the slots.
class Title : public MenuSceneTest {
protected:
    void SetUp() override {
        MenuSceneTest::SetUp();
        probe_scene(MainMenu::TRACK_SELECT_SCENE);
        SceneRegistry::register_scene(MainMenu::SCENE, [] { return std::make_unique<MainMenu>(); });
        tree->change_scene_to(MainMenu::SCENE);
        // The scene change is carried out at the end of the frame, so the current scene can only
        // be fetched after this call.
        tree->end_of_frame();
        menu = dynamic_cast<MainMenu*>(tree->get_current_scene());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use menu
        // without checking it.
        ASSERT_NE(menu, nullptr);
        frame();
    }
    // Looks a node up by its unique name ("%" prefix), so tests don't depend on where it sits in
    // the layout. T defaults to Control; name a narrower type to reach members such as pressed or
    // get_text.
    template <class T = Control>
    T* node(const char* name) const {
        return menu->get_node_as<T>(std::string("%") + name);
    }
    // The name has to exist, because the looked-up node is dereferenced directly.
    bool shown(const char* name) const { return node(name)->is_visible(); }
    std::vector<std::string> slots() const { return menu->slots(); }
    std::string pad(int n) const { return Controls::pad_device(n); }
    MainMenu* menu = nullptr;
};

TEST_F(Title, SuppliesItsNamedNodesAndStartsOnTheCountScreen) {
    for (const char* n : {"CountScreen", "JoinScreen", "OnePlayer", "TwoPlayers", "Board", "Credits", "Bindings", "Quit",
                          "SettingsToggle", "Volume", "KartSlot", "TitleKart", "JoinBack", "TouchJoin", "Go", "Hint"})
        EXPECT_NE(node(n), nullptr) << n;
    EXPECT_NE(menu->get_node_or_null("Center/Box"), nullptr);
    EXPECT_TRUE(shown("CountScreen"));
    EXPECT_FALSE(shown("JoinScreen"));
    EXPECT_EQ(focus(), node("OnePlayer"));
    // "Online" comes right after "2 Spieler"; no developer button outside a development run.
    Node* count = node("CountScreen");
    // The index is taken relative to "TwoPlayers", so this checks the order of neighbours and
    // still holds if nodes are added above them.
    auto* online = dynamic_cast<Button*>(count->get_child(node("TwoPlayers")->get_index() + 1));
    ASSERT_NE(online, nullptr);
    EXPECT_EQ(online->get_text(), "Online");
    EXPECT_EQ(count->find_child("Entwickler", false), nullptr);
    // The join screen: its title first, the cards second, the footer last.
    Node* join = node("JoinScreen");
    EXPECT_EQ(dynamic_cast<Label*>(join->get_child(0))->get_text(), "WER FÄHRT MIT?");
    EXPECT_EQ(join->get_child(join->get_child_count() - 1), menu->footer());
    // The volume grid opens with its first slider focused.
    node<Button>("SettingsToggle")->pressed.emit();
    EXPECT_TRUE(shown("Volume"));
    EXPECT_EQ(focus(), node("Volume")->get_child(1));
}

TEST_F(Title, OneKeyboardPlayerJoinsAndStartsTheNameDialog) {
    key(KEY_ENTER);  // presses the focused "1 Spieler"
    ASSERT_TRUE(menu->join_visible());
    EXPECT_EQ(menu->player_count(), 1);
    EXPECT_FALSE(shown("Go"));
    // Nothing is focused until "Go" appears, so a confirming key on this screen joins a player
    // instead of pressing a button.
    EXPECT_EQ(focus(), nullptr);
    EXPECT_EQ(menu->card(0)->state()->get_text(), "DRÜCKEN");
    EXPECT_EQ(menu->card(0)->detail()->get_text(), "oder W / ↑ auf der Tastatur");
    EXPECT_FALSE(menu->card(1)->is_visible());
    key(KEY_W);
    // W and the up arrow both belong to the keyboard, so the second press must not fill another
    // slot.
    key(KEY_UP);  // one slot per device
    EXPECT_EQ(slots(), std::vector<std::string>{"keyboard"});
    EXPECT_FALSE(menu->card(0)->is_waiting());
    EXPECT_EQ(menu->card(0)->detail()->get_text(), "Tastatur");
    EXPECT_TRUE(shown("Go"));
    // Joining moves the focus to "Go", which is why the next Enter starts without any navigation.
    EXPECT_EQ(focus(), node("Go"));
    EXPECT_EQ(node<Label>("Hint")->get_text(), "ALLE BEREIT!");
    key(KEY_ENTER);
    NameDialog* dialog = menu->naming();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->heading, "Wer fährt?");
    EXPECT_EQ(dialog->devices, std::vector<std::string>{"keyboard"});
    // The devices are handed to Controls when the dialog opens, before any name has been
    // submitted.
    EXPECT_EQ(Controls::instance().players, std::vector<std::string>{"keyboard"});
    // While the dialog is open the join screen takes no input.
    key(KEY_S);
    // S is the key that makes the keyboard leave, so an unchanged slot shows that the press never
    // reached the join screen.
    EXPECT_EQ(slots(), std::vector<std::string>{"keyboard"});
    dialog->submit("Anna");
    // The submitted name requests the scene change; this frame carries it out.
    frame();
    EXPECT_EQ(scene_path(), MainMenu::TRACK_SELECT_SCENE);
    EXPECT_EQ(Highscores::instance().last_name(1), "Anna");
}

TEST_F(Title, EnterJoinsTheKeyboardThenStarts) {
    menu->choose_count(1);
    key(KEY_KP_ENTER);
    EXPECT_EQ(slots(), std::vector<std::string>{"keyboard"});
    // The Enter that joins must not also start: one press fills the slot and only a second one
    // opens the dialog.
    EXPECT_EQ(menu->naming(), nullptr);
    key(KEY_ENTER);
    EXPECT_NE(menu->naming(), nullptr);
}

TEST_F(Title, CancellingTheNamesKeepsTheSlots) {
    menu->choose_count(2);
    menu->join("keyboard");
    menu->join(pad(0));
    menu->start();
    ASSERT_NE(menu->naming(), nullptr);
    // The dialog has to consume this Esc. If it also reached the join screen, the menu would fall
    // back to the count screen and the join_visible check below would fail.
    key(KEY_ESCAPE);  // the keyboard player's text field cancels
    frame();
    EXPECT_EQ(menu->naming(), nullptr);
    EXPECT_TRUE(menu->join_visible());
    EXPECT_EQ(slots(), (std::vector<std::string>{"keyboard", pad(0)}));
    EXPECT_EQ(Controls::instance().players, slots());
    EXPECT_EQ(scene_path(), MainMenu::SCENE);
}

TEST_F(Title, TheFirstToJoinIsPlayerOneAndLeaversMakeRoom) {
    menu->choose_count(2);
    // Pad 3 is used to show that slots follow the order of joining, not the pad's number: it
    // becomes player 1 ahead of the keyboard.
    pad_button(3, Controls::PAD_CONFIRM);
    key(KEY_W);
    EXPECT_EQ(slots(), (std::vector<std::string>{pad(3), "keyboard"}));
    EXPECT_EQ(menu->card(0)->icon()->kind, "pad");
    // A joined pad's confirm button passes on to the focused "Go".
    EXPECT_EQ(focus(), node("Go"));
    key(KEY_S);  // the keyboard leaves
    EXPECT_EQ(slots(), std::vector<std::string>{pad(3)});
    // The keyboard rejoins behind pad 3, giving {pad 3, keyboard}. When pad 3 then leaves slot 0,
    // the keyboard shifts from index 1 to 0, and "Go" hides because one of two slots is empty.
    key(KEY_W);
    pad_button(3, Controls::PAD_BACK);  // player 1 leaves: the keyboard moves up
    EXPECT_EQ(slots(), std::vector<std::string>{"keyboard"});
    EXPECT_FALSE(shown("Go"));
    // An unjoined pad's back button, and Esc, return to the count screen with the slots kept.
    pad_button(5, Controls::PAD_BACK);
    EXPECT_FALSE(menu->join_visible());
    EXPECT_EQ(focus(), node("OnePlayer"));
    EXPECT_EQ(slots(), std::vector<std::string>{"keyboard"});
    menu->choose_count(1);
    // Going back keeps the slots, but choosing a count empties them, so every new choice begins
    // with no one joined.
    EXPECT_TRUE(slots().empty());
    key(KEY_ESCAPE);
    EXPECT_FALSE(menu->join_visible());
}

TEST_F(Title, TheFooterFollowsTheState) {
    // Collects the footer's captions in display order. Each footer child is a pair holding several
    // nodes; the cast keeps the labels and passes over the rest.
    auto texts = [this] {
        std::vector<std::string> out;
        for (Node* pair : menu->footer()->get_children())
            for (Node* c : pair->get_children())
                if (auto* l = dynamic_cast<Label*>(c)) out.push_back(l->get_text());
        return out;
    };
    menu->choose_count(1);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Mitmachen", "Abmelden / Zurück"}));
    menu->join("keyboard");
    EXPECT_EQ(texts(), (std::vector<std::string>{"Losfahren", "Abmelden"}));
}

TEST_F(Title, TwoPlayersWithTheKeyboardAndAPadPluggedInAndOut) {
    Input& input = Input::singleton();
    if (!input.open()) GTEST_SKIP() << "no SDL pad support here";
    input.poll();
    const size_t pads_before = input.connected_pads().size();
    // The checks below count on the virtual pad being the only one: a real pad would change both
    // the pad count and the text on the second card.
    if (pads_before > 0) GTEST_SKIP() << "a real pad is connected";
    menu->choose_count(2);
    key(KEY_W);
    // The keyboard is taken and no pad is connected, so the free card asks for a controller
    // instead of a key press.
    EXPECT_EQ(menu->card(1)->state()->get_text(), "Controller anschließen");
    EXPECT_EQ(menu->card(1)->detail()->get_text(), "Für Spieler 2 fehlt noch ein Gerät");

    VirtualPad vpad;
    ASSERT_TRUE(vpad.plug_in());
    // Polling makes Input notice the new pad, and the frame that follows lets the menu update its
    // card. Unplugging below needs the same two steps.
    input.poll();
    ASSERT_EQ(input.connected_pads().size(), 1u);
    // The pad's number is read from Input instead of being assumed to be 0.
    const int n = input.connected_pads().front();
    frame();
    EXPECT_EQ(menu->card(1)->state()->get_text(), "DRÜCKEN");
    pad_button(n, Controls::PAD_CONFIRM);
    EXPECT_EQ(slots(), (std::vector<std::string>{"keyboard", pad(n)}));
    EXPECT_TRUE(shown("Go"));
    EXPECT_EQ(menu->card(1)->detail()->get_text(), Controls::instance().device_name(pad(n)));

    vpad.unplug();
    input.poll();
    frame();
    // Losing the device frees its slot without any button press, and the start is withdrawn with
    // it.
    EXPECT_EQ(slots(), std::vector<std::string>{"keyboard"});
    EXPECT_FALSE(shown("Go"));
    EXPECT_EQ(menu->card(1)->state()->get_text(), "Controller anschließen");
    input.close();
}

TEST_F(Title, TouchJoinsByItsButtonOnlyWhereThereIsATouchScreen) {
    menu->choose_count(2);
    EXPECT_FALSE(shown("TouchJoin"));
    Input::singleton().set_touch_screen_override(true);
    // The override is set after the menu was built and no frame runs here, so the menu is told to
    // look again.
    menu->refresh();
    EXPECT_TRUE(shown("TouchJoin"));
    node<Button>("TouchJoin")->pressed.emit();
    EXPECT_EQ(slots(), std::vector<std::string>{"touch"});
    EXPECT_EQ(menu->card(0)->icon()->kind, "touch");
    EXPECT_FALSE(shown("TouchJoin"));  // touch has its slot
    key(KEY_W);
    EXPECT_FALSE(shown("TouchJoin"));  // and no slot is free
}

TEST_F(Title, TheLeaderboardOpensOnTheChosenTrack) {
    probe_scene(MainMenu::LEADERBOARD_SCENE);
    Game::instance().track_index = 2;
    Game::instance().reverse = true;
    // These leftovers from a race are set on purpose: opening the board from the title must clear
    // them, while the board id has to combine track 2 with the reverse direction.
    Highscores::instance().from_race = true;
    Highscores::instance().recent_ids = {4, 5};
    node<Button>("Board")->pressed.emit();
    frame();
    EXPECT_EQ(Highscores::instance().board_track, Game::board_id(2, true));
    EXPECT_FALSE(Highscores::instance().from_race);
    EXPECT_TRUE(Highscores::instance().recent_ids.empty());
    EXPECT_EQ(scene_path(), MainMenu::LEADERBOARD_SCENE);
    // Game is a singleton, so the changed choice is put back for later tests.
    Game::instance().track_index = 0;
    Game::instance().reverse = false;
}

TEST_F(Title, TheBindingsOverlayGivesTheFocusBack) {
    node<Button>("Bindings")->pressed.emit();
    frame();
    auto* overlay = menu->find_child_as<BindingsMenu>("BindingsMenu", false);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(focus(), overlay->first());
    key(KEY_ESCAPE);
    frame();
    // The overlay is looked up again by name, since the old pointer may no longer be used once it
    // has closed.
    EXPECT_EQ(menu->find_child("BindingsMenu", false), nullptr);
    EXPECT_EQ(focus(), node("Bindings"));
}

TEST_F(Title, TheKartDrivesInWithItsEngineAndThenBobs) {
    TitleKart* kart = menu->title_kart();
    ASSERT_TRUE(node("KartSlot")->is_visible()) << "the build makes the title kart's picture";
    AudioStreamPlayer* engine = menu->kart_sound();
    ASSERT_NE(engine, nullptr) << "the build writes the engine loop";
    EXPECT_EQ(engine->get_bus(), Sfx::BUS_ENGINE);
    // Time is counted in frames of 1/60 s, including the one run in SetUp. The checks fall after
    // 1, 19, 67 and 207 frames, about 0.02, 0.32, 1.12 and 3.45 s, so adding a frame to SetUp
    // shifts them all.
    EXPECT_LT(kart->get_offset(Control::SIDE_LEFT), -500.0);  // starts far to the left
    EXPECT_EQ(kart->smoke().size(), 2u);                       // one frame in
    frames(18);                                                // 0.3 s: revving up
    EXPECT_NEAR(engine->get_volume_db(), -4.0, 0.01);
    EXPECT_GT(engine->get_pitch_scale(), 1.0);
    frames(48);  // 1.1 s: parked, bobbing, calmer smoke
    EXPECT_NEAR(kart->get_offset(Control::SIDE_LEFT), 0.0, 1e-9);
    EXPECT_EQ(kart->smoke()[0]->get_amount(), 12);
    EXPECT_LE(std::abs(kart->get_offset(Control::SIDE_TOP)), 2.8);
    // The tilt is in radians and stays within 1.2 degrees, about 0.0209; the tiny addition absorbs
    // rounding.
    EXPECT_LE(std::abs(kart->tilt), 1.2 * 3.14159265 / 180.0 + 1e-9);
    frames(140);  // past 3.33 s the engine is gone
    // Asks the menu again because the player fetched earlier is gone by now.
    EXPECT_EQ(menu->kart_sound(), nullptr);
}

}  // namespace

// Needs no scene, as edge_fade is called on the class with plain numbers. With -12 as second
// argument the middle cases lie on the line (x + 22) / 40: x = -2 gives 20 / 40 = 0.5. The outer
// cases, -40 and 400, show that the result is held at 0 and 1 beyond its ends.
TEST(TitleKartSmoke, PuffsThinOutBeforeTheTitleBesideTheKart) {
    struct Case {
        double x, fade;
    } cases[] = {{-40.0, 0.0}, {-22.0, 0.0}, {-2.0, 0.5}, {18.0, 1.0}, {400.0, 1.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TitleKart::edge_fade(c.x, -12.0), c.fade) << c.x;
}
