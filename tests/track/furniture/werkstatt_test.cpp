// The development track: every kind of furniture on one lap, built from its scene file.
#include "engine/io/assets.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene/scene_tree.h"
#include "track/boost_pad.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

namespace {

RaceTrack* load_werkstatt(SceneTree& tree) {
    auto node = TrackSceneLoader::load(Assets::source_folder() + "/tests/fixtures/tracks/werkstatt.json");
    if (!node || !cast<RaceTrack>(node.get())) return nullptr;
    return cast<RaceTrack>(tree.get_root()->add_child(std::move(node)));
}

TEST(Werkstatt, BuildsEveryKindOfFurniture) {
    SceneTree tree;
    RaceTrack* t = load_werkstatt(tree);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->scene_name, "werkstatt");
    EXPECT_EQ(t->get_node("Jumps")->get_child_count(), 2);
    for (const char* n : {"Hazards", "Bridges", "Tunnels", "MountainEdges", "Tufts", "Moonbase"})
        EXPECT_NE(t->get_node_or_null(n), nullptr) << n;
    int pads = 0;
    for (Node* c : t->get_node("Moonbase")->get_children()) pads += cast<BoostPad>(c) != nullptr;
    EXPECT_EQ(pads, 2);
    // The grass strip over the road is found as a gap two physics steps later.
    EXPECT_EQ(t->get_node_or_null("RoadPatches"), nullptr);
    tree.physics_pass();
    tree.physics_pass();
    EXPECT_NE(t->get_node_or_null("RoadPatches/Fahrbahnflicken"), nullptr);
}

TEST(Werkstatt, ACarInTheLavaPitAsksForARespawn) {
    SceneTree tree;
    RaceTrack* t = load_werkstatt(tree);
    ASSERT_NE(t, nullptr);
    auto car = ArcadeCar::instantiate_scene();
    car->device = "";
    Transform3D pit = t->transform_at(t->finish_offset() + t->lava[0]);
    car->set_position(pit.origin + Vec3(0, 1.1, 0));
    ArcadeCar* c = tree.get_root()->add_child(std::move(car));
    int asked = 0;
    c->respawn_requested.connect([&] { ++asked; });
    for (int i = 0; i < 90 && asked == 0; ++i) {
        tree.process_pass(1.0 / 60.0);
        tree.physics_pass();
    }
    EXPECT_GE(asked, 1);
    // Just before the pit a car is sent back with a run-up of 32 m.
    EXPECT_NEAR(t->wrap(t->finish_offset() + t->lava[0] - t->safe_offset(t->finish_offset() + t->lava[0] + 5.0)), 32.0, 1e-6);
}

}  // namespace
