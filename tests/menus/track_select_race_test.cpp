// From the track select into a running race, by keys only, on a track chosen on the way.
#include "race/race_controller.h"
#include "tests/menus/track_select_fixture.h"
#include "track/track_scene_loader.h"

namespace {

class TrackSelectToRace : public TrackSelectFixture {};

TEST_F(TrackSelectToRace, KeysChooseASingleRaceOnTheFarmAndTheRaceStartsThere) {
    TrackSceneLoader::install();
    RaceController::register_scene();
    TrackSelect::register_scene();  // the race leaves a stand-in in its place
    ASSERT_TRUE(tree.change_scene_to(TrackSelect::SCENE));
    settle();
    ts = dynamic_cast<TrackSelect*>(tree.get_current_scene());
    ASSERT_NE(ts, nullptr);
    layout();
    ASSERT_EQ(ts->step(), "world");
    key(KEY_UP);     // to the mode row
    key(KEY_RIGHT);  // "Einzelrennen"
    key(KEY_ENTER);
    ASSERT_EQ(ts->step(), "track");
    key(KEY_RIGHT);  // from the first track to the farm
    key(KEY_ENTER);
    ASSERT_EQ(ts->step(), "difficulty");
    key(KEY_RIGHT);  // from "Mittel" to "Schwer"
    key(KEY_ENTER);
    ASSERT_EQ(ts->step(), "options");
    key(KEY_DOWN);   // the reverse stepper is the first option row
    key(KEY_RIGHT);
    key(KEY_ENTER);  // Enter starts from any focus
    EXPECT_EQ(game().mode, "race");
    EXPECT_EQ(game().track_index, 1);
    EXPECT_EQ(game().difficulty, 2);
    EXPECT_FALSE(game().gp_pending);
    settle();
    auto* race = dynamic_cast<RaceController*>(tree.get_current_scene());
    ASSERT_NE(race, nullptr) << tree.get_current_scene_path();
    for (int i = 0; i < 5; ++i) {
        tree.process_pass(SceneTree::PHYSICS_STEP);
        tree.physics_pass();
        tree.end_of_frame();
    }
    EXPECT_EQ(race->track_id, "bauernhof");
    SceneRegistry::unregister_scene(TrackSelect::SCENE);
}

}  // namespace
