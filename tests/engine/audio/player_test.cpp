/*
 * Checks the player nodes in a real scene tree against the samples that come out of the mixer. A
 * node starts its voice through play, the mixer moves it forward, and its end comes back as the
 * finished signal. Changes of position, pause and process mode are followed by a tree pass and
 * some mixed frames before the level is read.
 */
#include "audio_fixture.h"

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/audio/audio_stream_player_3d.h"
#include "engine/scene/scene_tree.h"

TEST_F(AudioTest, PlayerNodesPlayFinishAndStopWithTheTree) {
    SceneTree tree;
    auto* p = tree.get_root()->add_child(std::make_unique<AudioStreamPlayer>());
    p->set_stream(dc_clip(1000, 16384));
    p->set_volume_db(-6.0206);
    int finished = 0;
    p->finished.connect([&] { ++finished; });
    p->play();
    EXPECT_TRUE(p->is_playing());
    EXPECT_NEAR(left(server().mix_frames(10), 5), 0.25f, 1e-4);
    server().mix_frames(2000);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(p->is_playing());

    p->play(0.01);  // from 480 frames in
    // 520 of the 1000 frames are left, so 600 reach the end.
    server().mix_frames(600);
    EXPECT_EQ(finished, 2);

    p->play();
    // The returned owner keeps the node alive, so p stays valid below.
    auto held = tree.get_root()->remove_child(p);  // leaving the tree stops it
    server().mix_frames(10);
    EXPECT_FALSE(p->is_playing());
    EXPECT_EQ(server().get_playing_count(), 0);
    p->play();  // outside a tree nothing plays
    EXPECT_FALSE(p->is_playing());
}

TEST_F(AudioTest, PositionalPlayerFollowsItsNodeAndPausesWithTheTree) {
    SceneTree tree;
    AudioListener ear;
    auto* holder = tree.get_root()->add_child(std::make_unique<Node3D>("Halter"));
    auto* p = holder->add_child(std::make_unique<AudioStreamPlayer3D>());
    p->set_stream(dc_clip(48000 * 4, 16384));
    p->set_unit_size(2.0);
    p->set_max_db(0.0);
    holder->set_position(Vec3(0, 0, -4));
    p->play();
    // Distance 4 at unit size 2 gives 0.5, times the clip's 0.5. At distance 8 it is 0.25 * 0.5 =
    // 0.125.
    EXPECT_NEAR(left(server().mix_frames(10), 5), 0.25f, 1e-4);
    holder->set_position(Vec3(0, 0, -8));
    tree.process_pass(1.0 / 60.0);
    server().mix_frames(300);
    EXPECT_NEAR(left(server().mix_frames(10), 5), 0.125f, 1e-4);

    tree.set_paused(true);
    tree.process_pass(1.0 / 60.0);
    server().mix_frames(300);
    EXPECT_FLOAT_EQ(peak(server().mix_frames(10)), 0.0f);
    p->set_process_mode(Node::PROCESS_MODE_ALWAYS);  // a sound that plays on over the pause
    tree.process_pass(1.0 / 60.0);
    server().mix_frames(300);
    EXPECT_GT(peak(server().mix_frames(10)), 0.1f);
    tree.set_paused(false);
}
