/*
 * Feeds chosen frame times to MainLoop and checks how many fixed physics steps come out of them. A
 * counting node under the loop's tree root keeps its own tally, which is compared with what step()
 * returns. The later tests cover a long stall, invalid deltas, the order of the per-frame hooks
 * and the exit code of run_until_quit().
 */
#include "engine/scene/main_loop.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct Counter : Node {
    int frames = 0, steps = 0;
    Counter() : Node("Counter") {}
    void _process(double) override { ++frames; }
    void _physics_process(double delta) override {
        ++steps;
        // A step gets the fixed length, however long the frame was.
        EXPECT_DOUBLE_EQ(delta, 1.0 / 60.0);
    }
};
}  // namespace

TEST(MainLoop, FixedStepsOverUnevenFrameTimes) {
    MainLoop loop;
    Counter* c = loop.tree().get_root()->add_child(std::make_unique<Counter>());
    // The cases build on each other through the accumulator: 0.010 s is 0.6 of a step, so none
    // runs; 0.025 s adds 1.5, which gives 2.1, so two run and 0.1 stays.
    struct Case {
        double delta;
        int steps;
    };
    // Time left in the accumulator after each frame, in steps of 1/60: 0.6, 0.1, 0.4, 0.48, 0, 0.
    const Case cases[] = {{0.010, 0}, {0.025, 2}, {0.005, 0}, {0.018, 1}, {0.042, 3}, {1.0 / 60.0, 1}, {0.0, 0}};
    int total = 0;
    for (const Case& k : cases) {
        int got = loop.step(k.delta);
        EXPECT_EQ(got, k.steps) << k.delta;
        total += got;
    }
    EXPECT_EQ(c->steps, total);
    EXPECT_EQ(c->frames, int(std::size(cases)));
    // A second of 60 even frames makes exactly 60 steps.
    MainLoop even;
    Counter* e = even.tree().get_root()->add_child(std::make_unique<Counter>());
    for (int i = 0; i < 60; ++i) even.step(1.0 / 60.0);
    EXPECT_EQ(e->steps, 60);
    // And 144 Hz frames for a second too (within one step).
    MainLoop fast;
    Counter* f = fast.tree().get_root()->add_child(std::make_unique<Counter>());
    for (int i = 0; i < 144; ++i) fast.step(1.0 / 144.0);
    // 1/144 has no exact binary form, so the last step may fall on either side of the second.
    EXPECT_NEAR(f->steps, 60, 1);
}

TEST(MainLoop, StallIsCappedAndBadDeltasIgnored) {
    MainLoop loop;
    Counter* c = loop.tree().get_root()->add_child(std::make_unique<Counter>());
    // Five seconds would be 300 steps at 60 Hz.
    EXPECT_EQ(loop.step(5.0), MainLoop::MAX_PHYSICS_STEPS_PER_FRAME);
    EXPECT_LT(loop.get_physics_accumulator(), 1.0 / 60.0);  // the rest of the stall is dropped
    EXPECT_EQ(loop.step(-1.0), 0);
    // NaN compares false with everything, so a plain "less than zero" check would not catch it.
    EXPECT_EQ(loop.step(std::nan("")), 0);
    EXPECT_EQ(c->steps, MainLoop::MAX_PHYSICS_STEPS_PER_FRAME);
}

TEST(MainLoop, FrameOrderOfHooks) {
    MainLoop loop;
    std::vector<std::string> log;
    SceneTree& tree = loop.tree();
    loop.poll_input = [&] { log.push_back("input"); };
    tree.process_frame.connect([&] { log.push_back("process"); });
    tree.before_physics_callbacks.connect([&](double) { log.push_back("before"); });
    tree.after_physics_callbacks.connect([&](double) { log.push_back("after"); });
    loop.render = [&](double fraction) {
        log.push_back("render");
        EXPECT_NEAR(fraction, 0.5, 1e-9);
    };
    tree.call_deferred([&] { log.push_back("deferred"); });
    // One and a half steps: one physics step runs, and the half left over reaches render as the
    // fraction 0.5.
    loop.step(1.5 / 60.0);
    EXPECT_EQ(log, (std::vector<std::string>{"input", "process", "before", "after", "render", "deferred"}));
}

TEST(MainLoop, RunUntilQuitReturnsExitCode) {
    MainLoop loop;
    loop.set_headless(true);
    loop.set_max_fps(1000);
    int frames = 0;
    loop.tree().process_frame.connect([&] {
        if (++frames == 3) loop.tree().quit(7);
    });
    EXPECT_EQ(loop.run_until_quit(), 7);
    // Quitting inside the third frame means no fourth one starts.
    EXPECT_EQ(frames, 3);
}
