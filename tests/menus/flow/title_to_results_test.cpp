// The whole way by input through the real scenes, with one and with two players: the title, the
// join screen, the names, the track select (a single race on the first track), the vehicle select
// (each player picks a vehicle and confirms), a one-lap race in which autopilots hold the players'
// wheels, the results, and Esc from the results back to the title.
#include "core/game/game.h"
#include "core/roster/vehicles.h"
#include "menus/car_select.h"
#include "menus/main_menu.h"
#include "menus/track_select.h"
#include "engine/ui/press_guard.h"
#include "race/race_controller.h"
#include "race/racer.h"
#include "tests/menus/menu_scene_fixture.h"
#include "tools/drive/line_pilot.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "vehicle/arcade_car.h"
#include "worlds/common/world_builders.h"

#include <memory>

namespace {

// Drives a player's car along the centre line; it finds its racer once the race has them.
class RacerPilot : public Autopilot {
public:
    explicit RacerPilot(RaceController* race) : _race(race) {}
    void drive(ArcadeCar& car, double delta) override {
        if (!_bound) {
            for (const auto& r : _race->_racers)
                if (r->car == &car) {
                    const Racer* racer = r.get();
                    RaceController* rc = _race;
                    _line.direction = rc->direction;
                    _line.closest_offset = [rc, racer](const Vec3& at) { return rc->course().follow(at, racer->curve_offset); };
                    _line.transform_at = [rc](double o) { return rc->track->transform_at(o, rc->direction); };
                    _bound = true;
                }
            if (!_bound) return;
        }
        _line.drive(car, delta);
    }

private:
    RaceController* _race;
    LinePilot _line;
    bool _bound = false;
};

class TitleToResults : public MenuSceneTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        MenuSceneTest::SetUp();
        Game::instance() = Game();
        WorldBuilders::install();
        TrackSceneLoader::install();
        ArcadeCar::register_scene();
        MainMenu::register_scene();
        RaceController::register_scene();
        // The real race, one lap long, the players' cars on autopilots.
        SceneRegistry::register_scene(RaceController::SCENE, [this] {
            auto race = std::make_unique<RaceController>();
            race->laps_override = 1;
            race->seed = 11;
            pilots.clear();
            for (size_t i = 0; i < Controls::instance().players.size(); ++i) {
                pilots.push_back(std::make_unique<RacerPilot>(race.get()));
                race->player_pilots.push_back(pilots.back().get());
            }
            return std::unique_ptr<Node>(std::move(race));
        });
        TrackSelect::register_scene();
        CarSelect::register_scene();
        tree->scene_changed.connect([this](Node*) { visited.push_back(scene_path()); });
    }
    void TearDown() override {
        SceneRegistry::unregister_scene(CarSelect::SCENE);
        SceneRegistry::unregister_scene(TrackSelect::SCENE);
        SceneRegistry::unregister_scene(RaceController::SCENE);
        Game::instance() = Game();
        MenuSceneTest::TearDown();
    }
    bool reach(const std::string& path, int limit = 20) {
        for (int i = 0; i < limit && scene_path() != path; ++i) frame();
        return scene_path() == path;
    }
    // A frame with its physics step, as the race runs.
    void race_frame() {
        tree->process_pass(SceneTree::PHYSICS_STEP);
        tree->physics_pass();
        AudioServer::singleton().mix_frames(int(SceneTree::PHYSICS_STEP * AudioServer::MIX_RATE));
        tree->end_of_frame();
    }
    std::vector<std::unique_ptr<RacerPilot>> pilots;
    std::vector<std::string> visited;
};

TEST_P(TitleToResults, JoinNamesTrackVehicleRaceResultsAndBack) {
    const int players = GetParam();
    tree->change_scene_to(MainMenu::SCENE);
    ASSERT_TRUE(reach(MainMenu::SCENE));
    auto* menu = dynamic_cast<MainMenu*>(tree->get_current_scene());
    ASSERT_NE(menu, nullptr);
    frame();
    if (players == 2) {
        layout();
        key(KEY_DOWN);  // "2 Spieler"
        ASSERT_EQ(focus(), menu->find_child_as<Control>("TwoPlayers"));
    }
    key(KEY_ENTER);
    ASSERT_TRUE(menu->join_visible());
    key(KEY_W);  // the keyboard joins
    if (players == 2) pad_button(0, Controls::PAD_CONFIRM);  // and a pad
    key(KEY_ENTER);
    ASSERT_NE(menu->naming(), nullptr);
    frame();
    press(InputEvent::make_text("Quimo"));
    key(KEY_ENTER);
    if (players == 2) {
        frame();
        pad_button(0, PAD_BUTTON_START);  // the pad player keeps the offered name
    }

    ASSERT_TRUE(reach(TrackSelect::SCENE));
    auto* select = dynamic_cast<TrackSelect*>(tree->get_current_scene());
    ASSERT_NE(select, nullptr);
    layout();
    ASSERT_EQ(select->step(), "world");
    key(KEY_UP);  // the mode row
    key(KEY_RIGHT);  // "Einzelrennen"
    key(KEY_ENTER);
    ASSERT_EQ(select->step(), "track");
    key(KEY_ENTER);  // the first track
    ASSERT_EQ(select->step(), "difficulty");
    key(KEY_ENTER);
    ASSERT_EQ(select->step(), "options");
    key(KEY_ENTER);

    ASSERT_TRUE(reach(CarSelect::SCENE));
    auto* cars = dynamic_cast<CarSelect*>(tree->get_current_scene());
    ASSERT_NE(cars, nullptr);
    ASSERT_EQ(int(cars->slots().size()), players);
    frames(2);
    EXPECT_EQ(cars->slot(0).title->get_text(), "Quimo");
    key(KEY_LEFT);  // the keyboard player goes from the racecar to the kart
    key(KEY_ENTER);
    EXPECT_TRUE(cars->slot(0).confirmed);
    if (players == 2) {
        EXPECT_EQ(scene_path(), CarSelect::SCENE) << "the second player is still choosing";
        pad_button(0, PAD_BUTTON_DPAD_RIGHT);  // the pad player moves on to the next vehicle
        pad_button(0, Controls::PAD_CONFIRM);
    }

    ASSERT_TRUE(reach(RaceController::SCENE));
    EXPECT_EQ(Game::instance().vehicles[0], "kart");
    if (players == 2) {
        EXPECT_EQ(Game::instance().vehicles[1], Vehicles::LIST[size_t(Vehicles::index_of("racecar_green")) + 1].id);
    }
    auto* race = dynamic_cast<RaceController*>(tree->get_current_scene());
    ASSERT_NE(race, nullptr);
    race_frame();
    EXPECT_EQ(race->track_id, Game::TRACKS[0].id);
    EXPECT_EQ(race->laps, 1);
    int humans = 0;
    for (const auto& r : race->_racers)
        if (!r->is_ai) {
            ++humans;
            EXPECT_EQ(r->car->vehicle_id, Game::instance().vehicles[size_t(r->number - 1)]);
        }
    EXPECT_EQ(humans, players);
    for (int f = 0; f < 240 * 60 && !race->results_showing; ++f) race_frame();
    ASSERT_TRUE(race->results_showing) << "after " << race->race_clock << " s";
    for (const auto& r : race->_racers) {
        if (!r->is_ai) {
            EXPECT_TRUE(r->finished) << "player " << r->number;
        }
    }

    // The results' first moments take no press (a key still held from the race presses nothing).
    for (int f = 0; f < int(PressGuard::GUARD_SECONDS * 60) + 6; ++f) race_frame();
    key(KEY_ESCAPE);  // from the results back to the title
    ASSERT_TRUE(reach(MainMenu::SCENE));
    const std::vector<std::string> way = {MainMenu::SCENE, TrackSelect::SCENE, CarSelect::SCENE, RaceController::SCENE,
                                          MainMenu::SCENE};
    EXPECT_EQ(visited, way);
}

INSTANTIATE_TEST_SUITE_P(Players, TitleToResults, ::testing::Values(1, 2));

}  // namespace
