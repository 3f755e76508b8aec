// From the title to a race by input alone, through the real scenes: "1 Spieler", the keyboard
// joins, the name is typed, the select screens (a stand-in that picks a short race, where the
// real ones are not part of this binary) lead to the race, Esc pauses it and "Hauptmenü" leads
// back to the title.
#include "core/game/game.h"
#include "engine/ui/line_edit.h"
#include "menus/main_menu.h"
#include "menus/pause_menu.h"
#include "race/race_controller.h"
#include "tests/menus/menu_scene_fixture.h"
#include "track/track_scene_loader.h"
#include "vehicle/arcade_car.h"
#include "worlds/common/world_builders.h"

namespace {

// What the track and vehicle select will choose: a one-lap race on the first track, one opponent.
class SelectStandIn : public Node {
public:
    SelectStandIn() : Node("AuswahlStandIn") {}
    void _ready() override {
        Game& game = Game::instance();
        game.mode = "race";
        game.track_index = 0;
        game.opponents = 1;
        if (SceneTree* tree = get_tree()) tree->change_scene_to(RaceController::SCENE);
    }
};

class TitleToRace : public MenuSceneTest {
protected:
    void SetUp() override {
        MenuSceneTest::SetUp();
        WorldBuilders::install();
        TrackSceneLoader::install();
        ArcadeCar::register_scene();
        if (!SceneRegistry::has_scene(MainMenu::TRACK_SELECT_SCENE))
            SceneRegistry::register_scene(MainMenu::TRACK_SELECT_SCENE, [] { return std::make_unique<SelectStandIn>(); });
        MainMenu::register_scene();
        RaceController::register_scene();
        tree->scene_changed.connect([this](Node*) { visited.push_back(scene_path()); });
    }
    // Frames until the scene at `path` is current (at most `limit`).
    bool reach(const std::string& path, int limit = 20) {
        for (int i = 0; i < limit && scene_path() != path; ++i) frame();
        return scene_path() == path;
    }
    std::vector<std::string> visited;
};

TEST_F(TitleToRace, JoinNameRacePauseAndBack) {
    tree->change_scene_to(MainMenu::SCENE);
    ASSERT_TRUE(reach(MainMenu::SCENE));
    auto* menu = dynamic_cast<MainMenu*>(tree->get_current_scene());
    ASSERT_NE(menu, nullptr);
    frame();
    key(KEY_ENTER);  // "1 Spieler" has the focus
    ASSERT_TRUE(menu->join_visible());
    key(KEY_W);      // the keyboard joins
    key(KEY_ENTER);  // and starts
    ASSERT_NE(menu->naming(), nullptr);
    frame();
    press(InputEvent::make_text("Quimo"));
    key(KEY_ENTER);  // the name is taken, the select screens follow
    ASSERT_TRUE(reach(RaceController::SCENE));
    EXPECT_NE(std::find(visited.begin(), visited.end(), MainMenu::TRACK_SELECT_SCENE), visited.end());
    EXPECT_EQ(Highscores::instance().last_name(1), "Quimo");
    EXPECT_EQ(Controls::instance().players, std::vector<std::string>{"keyboard"});

    auto* race = dynamic_cast<RaceController*>(tree->get_current_scene());
    ASSERT_NE(race, nullptr);
    frames(5);
    int players = 0;
    for (const auto& r : race->_racers)
        if (!r->is_ai) {
            ++players;
            EXPECT_EQ(r->car->device, "keyboard");
        }
    EXPECT_EQ(players, 1);

    key(KEY_ESCAPE);  // the race opens its pause overlay
    auto* pause = race->find_child_as<PauseMenu>("PauseMenu", false);
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->is_open());
    EXPECT_TRUE(tree->is_paused());
    const double clock = race->race_clock + race->countdown_left;
    frames(10);
    EXPECT_DOUBLE_EQ(race->race_clock + race->countdown_left, clock) << "the race stands still while paused";
    key(KEY_ESCAPE);  // and closes it again
    EXPECT_FALSE(tree->is_paused());
    key(KEY_ESCAPE);
    ASSERT_TRUE(pause->is_open());
    pause->find_button("Hauptmenü")->grab_focus();
    key(KEY_ENTER);
    ASSERT_TRUE(reach(MainMenu::SCENE));
    EXPECT_FALSE(tree->is_paused());
}

}  // namespace
