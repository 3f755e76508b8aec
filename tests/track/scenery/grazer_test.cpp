// Grazing animals: seeded start poses, turns that end exactly, models missing a clip, and animals
// that never move from their place.
#include "engine/render/animation.h"
#include "engine/render/animation_player.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/node_3d.h"
#include "track/grazer.h"

#include <gtest/gtest.h>

namespace {

// Builds a cow in memory, with no model file: the body holds Model, which holds Armature and, if
// asked for, an AnimationPlayer. The clips move Armature and never the body, and the body stands
// away from the origin, so a grazer that resets or shifts its place shows up in the position
// checks.
std::unique_ptr<Node3D> animal(bool idle, bool walk, bool player = true) {
    auto body = std::make_unique<Node3D>("Cow");
    body->set_position(Vec3(3, 0, -7));
    Node3D* model = body->create_child<Node3D>("Model");
    model->create_child<Node3D>("Armature");
    if (!player) return body;
    auto* p = model->create_child<AnimationPlayer>("AnimationPlayer");
    auto clip = [](double length) {
        auto a = std::make_shared<Animation>();
        a->set_length(length);
        int t = a->add_track(Animation::TrackType::POSITION_3D, "Armature");
        a->track_insert_key(t, 0.0, Vec4(0, 0, 0, 0));
        a->track_insert_key(t, length, Vec4(0, 0.1, 0, 0));
        return a;
    };
    if (idle) p->add_animation(Grazer::IDLE, clip(2.0));
    if (walk) p->add_animation(Grazer::WALK, clip(1.0));
    return body;
}

struct GrazerTest : testing::Test {
    SceneTree tree;
    Grazer* add(std::unique_ptr<Node3D> body, int64_t seed) {
        Node3D* b = tree.get_root()->add_child(std::move(body));
        Grazer* g = Grazer::attach(b, seed);
        return g;
    }
    // The 1e-9 keeps rounding in the summed time from adding a pass: run(4.2, 0.7) must make six
    // passes, even if six times 0.7 adds up to slightly less than 4.2.
    void run(double seconds, double step) {
        for (double t = 0; t < seconds - 1e-9; t += step) {
            tree.process_pass(step);
            tree.end_of_frame();
        }
    }
};

}  // namespace

TEST_F(GrazerTest, SameSeedSameStart) {
    Grazer* a = add(animal(true, true), 99);
    Grazer* b = add(animal(true, true), 99);
    Grazer* c = add(animal(true, true), 100);
    ASSERT_TRUE(a->player());
    EXPECT_EQ(a->get_meta("seed").as_int(), 99);
    EXPECT_DOUBLE_EQ(a->player()->get_current_animation_position(), b->player()->get_current_animation_position());
    EXPECT_DOUBLE_EQ(a->play_speed(), b->play_speed());
    EXPECT_NE(a->play_speed(), c->play_speed());
    EXPECT_GE(a->play_speed(), 0.8);
    EXPECT_LT(a->play_speed(), 1.15);
    EXPECT_GE(a->countdown(), 4.0);
    EXPECT_LT(a->countdown(), 14.0);
    EXPECT_EQ(a->player()->get_current_animation(), Grazer::IDLE);
}

TEST_F(GrazerTest, TurnsEndExactlyAtTheDrawnAngleAndNeverMove) {
    // Fixes the tree's own generator as well as the animal's seed, so that whatever is drawn from
    // either repeats from run to run.
    tree.rng().set_seed(5);
    Grazer* g = add(animal(true, true), 1);
    auto* body = dynamic_cast<Node3D*>(g->get_parent());
    // Count down to the first turn, then watch one turn with long frames.
    for (int i = 0; i < 100 && g->remaining_turn() == 0.0; ++i) run(0.5, 0.5);
    // Fails if the loop above gave up: its 100 passes of 0.5 s make 50 s, far beyond the 14 s that
    // bound a starting countdown.
    ASSERT_GT(g->remaining_turn(), 0.0);
    // The loop stops after the first pass that leaves a turn open, so this is still the whole
    // drawn angle, which the bounds of 30 and 90 degrees below rely on.
    double angle = g->remaining_turn();
    double sign = g->turn_speed() > 0 ? 1 : -1;
    EXPECT_NEAR(std::abs(g->turn_speed()), Grazer::TURN_SPEED, 1e-12);
    EXPECT_GE(angle, deg_to_rad(30) - 1e-9);
    EXPECT_LE(angle, deg_to_rad(90) + 1e-9);
    EXPECT_EQ(g->player()->get_current_animation(), Grazer::WALK);
    Vec3 forward_before = body->get_basis()[2];
    double left = g->countdown();
    run(4.2, 0.7);  // longer than any turn: the last step is cut to the remainder
    EXPECT_EQ(g->remaining_turn(), 0.0);
    Vec3 forward_after = body->get_basis()[2];
    double turned = signed_angle_to(forward_before, forward_after, Vec3(0, 1, 0));
    EXPECT_NEAR(turned, sign * angle, 1e-9);
    EXPECT_EQ(body->get_position(), Vec3(3, 0, -7));
    EXPECT_EQ(g->player()->get_current_animation(), Grazer::IDLE);
    EXPECT_LT(g->countdown(), left);  // counting again towards the next turn
}

TEST_F(GrazerTest, ModelsWithoutAClipStillWork) {
    tree.rng().set_seed(8);
    Grazer* no_walk = add(animal(true, false), 2);
    Grazer* no_idle = add(animal(false, true), 3);
    EXPECT_EQ(no_idle->player()->get_current_animation(), "");
    // 16 s outlast the longest starting countdown of 14 s, so both animals have begun a turn by
    // then. The one without a walk clip must still show idle, and the one without idle has gone
    // from no clip to walk.
    run(16.0, 0.1);
    EXPECT_EQ(no_walk->player()->get_current_animation(), Grazer::IDLE);
    EXPECT_EQ(no_idle->player()->get_current_animation(), Grazer::WALK);
}

TEST_F(GrazerTest, WithoutPlayerTheAnimalStaysStill) {
    Grazer* g = add(animal(false, false, false), 4);
    auto* body = dynamic_cast<Node3D*>(g->get_parent());
    // The whole transform is kept, not just the position, so that a turn on the spot would fail
    // the comparison too.
    Transform3D before = body->get_transform();
    run(40.0, 0.25);
    EXPECT_FALSE(g->player());
    EXPECT_FALSE(g->is_processing());
    EXPECT_EQ(body->get_transform(), before);
}
