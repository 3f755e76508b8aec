// From the title through the track select into a race, by keys alone: "1 Spieler", the keyboard
// joins, the name, then a single race on the third track of the first world.
#include "core/game/game.h"
#include "menus/main_menu.h"
#include "menus/track_select.h"
#include "race/race_controller.h"
#include "tests/menus/menu_scene_fixture.h"
#include "track/track_scene_loader.h"
#include "vehicle/arcade_car.h"
#include "worlds/common/world_builders.h"

namespace {

class TitleToTrackSelect : public MenuSceneTest {
protected:
    void SetUp() override {
        MenuSceneTest::SetUp();
        Game::instance() = Game();
        WorldBuilders::install();
        TrackSceneLoader::install();
        ArcadeCar::register_scene();
        MainMenu::register_scene();
        RaceController::register_scene();
        TrackSelect::register_scene();  // as the game does: after the scenes that leave stand-ins
    }
    void TearDown() override {
        SceneRegistry::unregister_scene(TrackSelect::SCENE);
        Game::instance() = Game();
        MenuSceneTest::TearDown();
    }
    bool reach(const std::string& path, int limit = 20) {
        for (int i = 0; i < limit && scene_path() != path; ++i) frame();
        return scene_path() == path;
    }
};

TEST_F(TitleToTrackSelect, TheChosenTrackIsRaced) {
    tree->change_scene_to(MainMenu::SCENE);
    ASSERT_TRUE(reach(MainMenu::SCENE));
    auto* menu = dynamic_cast<MainMenu*>(tree->get_current_scene());
    ASSERT_NE(menu, nullptr);
    frame();
    key(KEY_ENTER);  // "1 Spieler"
    key(KEY_W);      // the keyboard joins
    key(KEY_ENTER);
    ASSERT_NE(menu->naming(), nullptr);
    frame();
    press(InputEvent::make_text("Quimo"));
    key(KEY_ENTER);
    ASSERT_TRUE(reach(TrackSelect::SCENE));
    auto* select = dynamic_cast<TrackSelect*>(tree->get_current_scene());
    ASSERT_NE(select, nullptr);
    layout();
    EXPECT_EQ(select->step(), "world");
    key(KEY_UP);     // the mode row
    key(KEY_RIGHT);  // "Einzelrennen"
    key(KEY_ENTER);
    ASSERT_EQ(select->step(), "track");
    key(KEY_RIGHT);
    key(KEY_RIGHT);  // the third track of world 1
    key(KEY_ENTER);
    ASSERT_EQ(select->step(), "difficulty");
    key(KEY_ENTER);  // "Mittel" has the focus
    ASSERT_EQ(select->step(), "options");
    key(KEY_ENTER);
    ASSERT_TRUE(reach(RaceController::SCENE));
    auto* race = dynamic_cast<RaceController*>(tree->get_current_scene());
    ASSERT_NE(race, nullptr);
    frames(3);
    EXPECT_EQ(race->track_id, Game::TRACKS[2].id);
    EXPECT_EQ(Game::instance().difficulty, 1);
    EXPECT_EQ(Controls::instance().players, std::vector<std::string>{"keyboard"});
}

}  // namespace
