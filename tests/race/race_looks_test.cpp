// What the race puts on its cars and screens: the paint jobs (drawn apart for AI drivers of one
// vehicle, kept per grand-prix driver, the player's own while it is open), the wet-leaf spray's
// colours and the touch pad of a touch player.
#include "tests/race/race_fixture.h"
#include "tests/race/records_sandbox.h"
#include "core/input/controls.h"
#include "core/game/game.h"
#include "core/game/highscores.h"
#include "core/input/touch_controls.h"
#include "engine/render/gradient.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/sub_viewport.h"
#include "engine/ui/control.h"
#include "models/paint_jobs.h"
#include "race/race_controller.h"
#include "tools/drive/race_starter.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The livery patterns on a car's model (empty: the built colours).
std::set<int> livery_patterns(const ArcadeCar& car) {
    std::set<int> out;
    std::vector<Node*> stack = {car.looks().holder};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (!n) continue;
        for (Node* c : n->get_children()) stack.push_back(c);
        auto* mi = dynamic_cast<MeshInstance3D*>(n);
        if (!mi || !mi->get_mesh()) continue;
        std::vector<std::shared_ptr<Material>> materials = {mi->get_material_override()};
        for (int s = 0; s < mi->get_mesh()->get_surface_count(); ++s)
            materials.push_back(mi->get_surface_override_material(s));
        for (const auto& m : materials)
            if (auto sm = std::dynamic_pointer_cast<ShaderMaterial>(m); sm && sm->get_program_name() == "livery")
                out.insert(sm->get_shader_parameter("pattern").as_int());
    }
    return out;
}

// The pattern a paint key gives a vehicle without a service design (the kart, the race car).
std::set<int> pattern_of(const std::string& paint) {
    if (paint == "zweite") return {0};
    if (paint == "sonder") return {1};
    if (paint == "gold") return {2};
    return {};
}

class RaceLooks : public ::testing::Test {
protected:
    void SetUp() override {
        Game::instance() = Game();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        RecordsSandbox::fresh(std::string(info->test_suite_name()) + "_" + info->name());
    }
    void TearDown() override {
        Game::instance() = Game();
        Controls::instance().players.clear();
    }
    static Game& game() { return Game::instance(); }
    // The fourth world's gold cups open every paint job.
    static void open_paints() {
        for (int d = 0; d < 3; ++d) Highscores::instance().record_cup(3, d, 1);
    }
    // A race scene of one player and `opponents` AI drivers in a tree of its own.
    struct Scene {
        SceneTree tree;
        RaceController* race = nullptr;
        explicit Scene(RaceStarter& starter, const std::vector<std::string>& devices = {}) {
            race = starter.race;
            if (!devices.empty()) Controls::instance().players = devices;
            tree.get_root()->add_child(std::move(starter.scene));
        }
    };
};

}  // namespace

TEST_F(RaceLooks, AiDriversOfOneVehicleDifferAndThePlayerWearsTheOpenChoice) {
    open_paints();
    RaceChoices c;
    c.opponents = 7;
    c.seed = 3;
    RaceStarter::choose(c);
    // A grand prix whose first four AI drivers share the kart: four different paint jobs.
    game().start_grand_prix(0, 1);
    for (size_t i = 0; i < 7; ++i) game().gp_drivers[i].vehicle = i < 4 ? "kart" : "racecar";
    game().paints = {"gold"};
    c.grand_prix_round = true;
    std::map<int, std::string> first_race;  // gp row -> paint
    {
        RaceStarter starter(c);
        Scene s(starter);
        ASSERT_EQ(s.race->total(), 8);
        std::set<std::string> kart_paints;
        for (const auto& r : s.race->_racers) {
            SCOPED_TRACE(r->display_name);
            EXPECT_EQ(livery_patterns(*r->car), pattern_of(r->paint)) << r->paint;
            if (!r->is_ai) {
                EXPECT_EQ(r->paint, "gold");
                continue;
            }
            ASSERT_GE(r->gp_index, 0);
            // The paint is written into the driver's row for the rest of the cup.
            EXPECT_EQ(game().gp_drivers[size_t(r->gp_index)].paint, r->paint);
            first_race[r->gp_index] = r->paint;
            if (r->car->vehicle_id == "kart") kart_paints.insert(r->paint);
        }
        EXPECT_EQ(kart_paints.size(), 4u);
    }
    // The next round: every driver keeps its paint.
    game().gp_next_round();
    RaceStarter starter(c);
    Scene s(starter);
    for (const auto& r : s.race->_racers)
        if (r->is_ai) EXPECT_EQ(r->paint, first_race[r->gp_index]) << r->display_name;
    game().end_grand_prix();
}

TEST_F(RaceLooks, ALockedPaintChoiceRacesInStandard) {
    RaceChoices c;
    c.opponents = 0;
    RaceStarter starter(c);
    game().paints = {"gold"};
    Scene s(starter);
    const Racer& me = *s.race->_racers.back();
    EXPECT_EQ(me.paint, "standard");
    EXPECT_TRUE(livery_patterns(*me.car).empty());
}

TEST_F(RaceLooks, WetLeavesSprayInTheFallingLeavesColours) {
    RaceChoices c;
    c.track = "herbst";
    c.opponents = 1;
    RaceStarter starter(c);
    Scene s(starter);
    ASSERT_TRUE(s.race->track);
    const auto expected = RaceController::_leaf_colors();
    for (const auto& r : s.race->_racers) {
        const CpuParticles3D* wake = r->car->looks().leaf_wake;
        ASSERT_TRUE(wake);
        const auto& ramp = wake->get_color_initial_ramp();
        ASSERT_TRUE(ramp);
        ASSERT_EQ(ramp->get_point_count(), expected->get_point_count());
        for (double t : {0.0, 0.25, 0.5, 1.0}) EXPECT_EQ(ramp->sample(t), expected->sample(t)) << t;
    }
}

TEST_F(RaceLooks, ATouchPlayerGetsThePadItsPauseButtonAndRoomForTheSpeedDial) {
    RaceChoices c;
    c.opponents = 1;
    c.players = 2;
    RaceStarter starter(c);
    int pauses = 0;
    starter.race->pause_requested = [&] { ++pauses; };
    Scene s(starter, {"keyboard", Controls::TOUCH});
    TouchControls* touch = nullptr;
    for (Node* n : s.race->get_children())
        if ((touch = dynamic_cast<TouchControls*>(n))) break;
    ASSERT_TRUE(touch);
    touch->menu_requested.emit();
    EXPECT_EQ(pauses, 1);
    // The touch player's speed dial moves beside the pad, not into the split-screen corner.
    Control* touch_speedo = nullptr;
    Control* keys_speedo = nullptr;
    for (const auto& r : s.race->_racers) {
        if (r->is_ai) continue;
        auto* speedo = r->hud->get_node_as<Control>("Speedometer");
        (r->car->device == Controls::TOUCH ? touch_speedo : keys_speedo) = speedo;
    }
    ASSERT_TRUE(touch_speedo && keys_speedo);
    EXPECT_EQ(touch_speedo->get_offset(Control::SIDE_TOP), TouchControls::SPEEDO_TOP);
    EXPECT_EQ(keys_speedo->get_offset(Control::SIDE_TOP), -136);
}

TEST_F(RaceLooks, NoTouchDeviceNoPad) {
    RaceChoices c;
    c.opponents = 0;
    RaceStarter starter(c);
    Scene s(starter);
    for (Node* n : s.race->get_children()) EXPECT_FALSE(dynamic_cast<TouchControls*>(n));
}
