// The pause overlay over a scene: pausing and resuming (sounds go on while paused), its keys, the
// settings grid and its sliders with what they save and when, the way out to other scenes, and
// the online variant.
#include "menus/pause_menu.h"

#include "core/ui/pause_overlay.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/ui/h_slider.h"
#include "menus/bindings_menu.h"
#include "menus/settings_sliders.h"
#include "tests/menus/menu_scene_fixture.h"

namespace {

// The helpers look things up in whatever scene is current, so a test may swap the scene and call
// open() again.
class Pause : public MenuSceneTest {
protected:
    // Goes the way a race does: install() makes the menu known to the core's PauseOverlay, which
    // is then asked to open it over the current scene. One frame passes before the node is looked
    // up by name. `other` becomes the text of the second button.
    PauseMenu* open(const std::string& other = "Andere Strecke") {
        PauseMenu::install();
        PauseOverlay::open(tree->get_current_scene(), other);
        frame();
        return tree->get_current_scene()->find_child_as<PauseMenu>("PauseMenu", false);
    }
    // The sliders in row order: Lautstärke, Motoren, Effekte, Vibration, touch steering.
    HSlider* slider(PauseMenu* p, size_t row) {
        // Counts only HSlider children, so the titles sharing the grid do not shift the index. Row
        // 4 exists only with a touch screen; without one the result is null.
        auto all = p->settings()->get_children_as<HSlider>();
        return row < all.size() ? all[row] : nullptr;
    }
};

TEST_F(Pause, OpensPausedWithResumeFocusedAndClosesByItsKeys) {
    PauseMenu* p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->is_open());
    EXPECT_TRUE(tree->is_paused());
    EXPECT_EQ(focus(), p->resume_button());
    // Opening again changes nothing, not even the focus.
    p->find_button("Steuerung")->grab_focus();
    // The focus was moved off the resume button first, so a second open that reset it would be
    // noticed here.
    PauseOverlay::open(tree->get_current_scene(), "Andere Strecke");
    EXPECT_EQ(focus(), p->find_button("Steuerung"));
    EXPECT_EQ(tree->get_current_scene()->get_children_as<PauseMenu>().size(), 1u);

    key(KEY_ESCAPE);
    EXPECT_FALSE(p->is_open());
    EXPECT_FALSE(tree->is_paused());
    key(KEY_ESCAPE);  // closed, Esc passes by
    EXPECT_FALSE(p->is_open());

    // Closing leaves the menu node in the scene, which is why the same pointer can be opened
    // again.
    p->open();
    pad_button(0, PAD_BUTTON_START);
    EXPECT_FALSE(p->is_open());
    p->open();
    p->resume_button()->pressed.emit();
    EXPECT_FALSE(tree->is_paused());
}

TEST_F(Pause, ThePadBackButtonHidesTheSettingsFirstEscClosesAtOnce) {
    PauseMenu* p = open();
    p->settings_button()->pressed.emit();
    EXPECT_TRUE(p->settings()->is_visible());
    // The grid has two columns, so child 1 is the right-hand cell of the first row, beside its
    // title.
    EXPECT_EQ(focus(), p->settings()->get_child(1));
    pad_button(0, Controls::PAD_BACK);
    EXPECT_FALSE(p->settings()->is_visible());
    EXPECT_TRUE(p->is_open());
    // The focused slider has just been hidden, so the focus has to go back to the button that led
    // there; otherwise a pad would have nowhere to move from.
    EXPECT_EQ(focus(), p->settings_button());
    pad_button(0, Controls::PAD_BACK);
    EXPECT_FALSE(p->is_open());

    p->open();
    EXPECT_FALSE(p->settings()->is_visible());
    p->settings_button()->pressed.emit();
    // The settings are open again here, yet a single Esc closes the whole menu, unlike the pad's
    // back button above.
    key(KEY_ESCAPE);
    EXPECT_FALSE(p->is_open());
}

TEST_F(Pause, SoundsPlayOnWhilePaused) {
    PauseMenu* p = open();
    ASSERT_TRUE(tree->is_paused());
    AudioStreamPlayer* beep = sfx->play("confirm");
    ASSERT_NE(beep, nullptr);
    // A finished player may be freed while the frames run. The reference turns invalid then, where
    // the raw pointer would dangle.
    NodeRef<AudioStreamPlayer> ref(beep);
    frames(3);
    ASSERT_TRUE(ref.is_valid());
    EXPECT_TRUE(ref->is_playing());
    // is_playing() could also hold for a player that is stuck, so the position has to have moved
    // on as well.
    EXPECT_GT(ref->get_playback_position(), 0.02);
    p->close();
    EXPECT_FALSE(tree->is_paused());
}

TEST_F(Pause, ScenesUnpauseFirstAndMissingScreensLeadToTheMenu) {
    probe_scene(PauseMenu::MENU_SCENE);
    probe_scene(PauseMenu::TRACK_SELECT_SCENE);
    const struct {
        const char* button;
        const char* scene;
    } cases[] = {
        {"Hauptmenü", PauseMenu::MENU_SCENE},
        {"Andere Strecke", PauseMenu::TRACK_SELECT_SCENE},
        {"Anderes Auto", SceneRegistry::has_scene(PauseMenu::CAR_SELECT_SCENE) ? PauseMenu::CAR_SELECT_SCENE
                                                                                : PauseMenu::MENU_SCENE},
    };
    // Car select counts as optional: if no such scene is registered, its button is expected to
    // lead to the main menu.
    for (const auto& c : cases) {
        // The button pressed in the previous round has replaced the scene, so each round starts on
        // a fresh one with a menu of its own.
        tree->change_scene_to_node(std::make_unique<Node>("Rennen"));
        tree->end_of_frame();
        PauseMenu* p = open();
        Button* b = p->find_button(c.button);
        ASSERT_NE(b, nullptr) << c.button;
        b->pressed.emit();
        // Checked before the next frame: the pause must be lifted by the button press itself, not
        // by the scene change that follows. A new scene would otherwise start frozen.
        EXPECT_FALSE(tree->is_paused()) << c.button;
        frame();
        EXPECT_EQ(scene_path(), c.scene) << c.button;
    }
}

TEST_F(Pause, AGrandPrixNamesTheSecondButton) {
    PauseMenu* p = open("Grand Prix abbrechen");
    EXPECT_NE(p->find_button("Grand Prix abbrechen"), nullptr);
    EXPECT_EQ(p->find_button("Andere Strecke"), nullptr);
}

TEST_F(Pause, OnlineTheRaceGoesOnAndLeavingClosesFirst) {
    auto menu = std::make_unique<PauseMenu>();
    // Set before the menu enters the tree, so that whatever is built on entry already knows the
    // variant.
    menu->online = true;
    // The scene takes over ownership; p is only a borrowed pointer from here on.
    PauseMenu* p = tree->get_current_scene()->add_child(std::move(menu));
    p->open();
    EXPECT_FALSE(tree->is_paused());
    EXPECT_EQ(p->resume_button()->get_text(), "Weiterfahren");
    for (const char* gone : {"Neu starten", "Hauptmenü", "Anderes Auto", "Andere Strecke"}) EXPECT_EQ(p->find_button(gone), nullptr) << gone;
    // Starts as true, so the check below fails both when the signal comes while the menu is still
    // open and when it never comes.
    bool open_when_told = true;
    p->leave_requested.connect([&] { open_when_told = p->is_open(); });
    p->find_button("Raum verlassen")->pressed.emit();
    EXPECT_FALSE(open_when_told);
    EXPECT_NE(p->find_button("Einstellungen"), nullptr);
    EXPECT_NE(p->find_button("Steuerung"), nullptr);
}

TEST_F(Pause, TheBindingsOverlayLiesAboveAndClosesAlone) {
    PauseMenu* p = open();
    p->find_button("Steuerung")->pressed.emit();
    frame();
    auto* b = p->find_child_as<BindingsMenu>("BindingsMenu", false);
    ASSERT_NE(b, nullptr);
    EXPECT_GT(b->get_layer(), p->get_layer());
    // Both menus react to Esc. The upper one has to use the key up, or one press would close the
    // two together.
    key(KEY_ESCAPE);
    frame();
    // The overlay is removed and not merely hidden, so b must not be used after this point.
    EXPECT_EQ(p->find_child("BindingsMenu", false), nullptr);
    EXPECT_TRUE(p->is_open());
    EXPECT_EQ(focus(), p->find_button("Steuerung"));
}

TEST_F(Pause, FourSliderRowsWithoutATouchScreenFiveWithOne) {
    for (bool touch : {false, true}) {
        // build() decides on the touch row while it runs, so the override has to be in place
        // before it.
        Input::singleton().set_touch_screen_override(touch);
        auto grid = std::make_unique<GridContainer>();
        SettingsSliders::build(grid.get());
        EXPECT_EQ(grid->get_children_as<HSlider>().size(), touch ? 5u : 4u);
        EXPECT_EQ(grid->get_columns(), 2);
    }
}

TEST_F(Pause, EverySliderIsInForceAtOnceAndSavedAtTheEndOfItsDrag) {
    // Needed before the menu is opened, or the fifth row would be missing and slider() would
    // return null for it.
    Input::singleton().set_touch_screen_override(true);
    PauseMenu* p = open();
    p->settings_button()->pressed.emit();
    const struct {
        const char* title;
        const char* section;
        const char* key;
        std::function<double()> in_force;
    } rows[] = {
        {"Lautstärke", "audio", "Master", [this] { return sfx->volumes.at("Master"); }},
        {"Motoren", "audio", "Motoren", [this] { return sfx->volumes.at("Motoren"); }},
        {"Effekte", "audio", "Effekte", [this] { return sfx->volumes.at("Effekte"); }},
        {"Vibration", "controls", "rumble", [] { return Controls::instance().rumble_strength; }},
        {"Lenken: ruhig ↔ direkt", "touch", "steer_sensitivity", [] { return TouchInput::instance().steer_sensitivity(); }},
    };
    // Each row gets a value of its own, from 0.3 for the first to 0.7 for the fifth, so a slider
    // wired to another row's setting cannot pass by chance.
    double v = 0.3;
    size_t row = 0;
    for (const auto& r : rows) {
        HSlider* s = slider(p, row++);
        ASSERT_NE(s, nullptr) << r.title;
        s->drag_started.emit();
        // Two values within one drag stand for the movement on the way: the last one must be in
        // force while nothing has been written yet.
        s->set_value(v - 0.1);
        s->set_value(v);
        EXPECT_NEAR(r.in_force(), v, 1e-9) << r.title;
        EXPECT_TRUE(saved(r.section, r.key).is_nil()) << r.title << ": saved mid-drag";
        s->drag_ended.emit(true);
        // The fallback of -1 is far from every value used, so a missing entry fails instead of
        // passing as a match.
        EXPECT_NEAR(saved(r.section, r.key).as_real(-1), v, 1e-9) << r.title;
        v += 0.1;
    }
}

TEST_F(Pause, KeyStepsAreSavedWhenTheSettingsGoAway) {
    PauseMenu* p = open();
    p->settings_button()->pressed.emit();
    HSlider* s = slider(p, 2);
    s->set_value(0.45);  // as a key step does: no drag
    EXPECT_NEAR(sfx->volumes.at("Effekte"), 0.45, 1e-9);
    // Without a drag there is no release to hang the saving on, so the value is in force but not
    // yet written. Esc closes the whole menu, the settings go with it, and that is what writes it.
    EXPECT_TRUE(saved("audio", "Effekte").is_nil());
    key(KEY_ESCAPE);  // leaving the overlay
    EXPECT_NEAR(saved("audio", "Effekte").as_real(-1), 0.45, 1e-9);
}

TEST_F(Pause, ReleasingMasterOrEffectsPlaysThudTheEngineSliderStaysQuiet) {
    PauseMenu* p = open();
    p->settings_button()->pressed.emit();
    auto thuds = [this] {
        int n = 0;
        // Counts every player that is running, whatever its sound, so only differences between two
        // counts mean anything.
        for (AudioStreamPlayer* pl : sfx->get_children_as<AudioStreamPlayer>())
            if (pl->is_playing()) ++n;
        return n;
    };
    // Taken after the menu and its settings were opened, so sounds started by that are already
    // included.
    const int before = thuds();
    HSlider* engine = slider(p, 1);
    engine->set_value(0.5);
    engine->drag_ended.emit(true);
    EXPECT_EQ(thuds(), before);
    for (size_t row : {0u, 2u}) {
        HSlider* s = slider(p, row);
        // Counted anew in each round: no frame runs in between, so the thud of the previous round
        // is still playing.
        const int was = thuds();
        s->set_value(0.6);
        s->drag_ended.emit(true);
        EXPECT_EQ(thuds(), was + 1) << row;
    }
}

TEST_F(Pause, BuildingTheSlidersSavesNothing) {
    open();
    // Looks for the file as a whole, so writing any key at all while the sliders receive their
    // starting values would fail. It relies on the test beginning without a settings file.
    EXPECT_FALSE(std::filesystem::exists(settings_path()));
}

}  // namespace
