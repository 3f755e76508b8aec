/*
 * Checks the easing curves on their own and then tweens as they run through time. Most tests
 * create a tween from a tree or a node, queue steps on it, and advance it with process_pass, whose
 * argument is the elapsed time in seconds; the setters write into local variables that are
 * compared afterwards. A tween can also be driven without a tree, through custom_step. Node
 * lifetime, pausing and a move between trees are covered because each decides whether a tween
 * still advances.
 */
#include "engine/scene/tween.h"

#include "engine/scene/node.h"
#include "engine/scene/scene_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(TweenEasing, EndsAndShapes) {
    using T = Tween;
    const T::TransitionType all[] = {T::TRANS_LINEAR, T::TRANS_SINE, T::TRANS_QUAD, T::TRANS_CUBIC,
                                     T::TRANS_EXPO,   T::TRANS_BACK, T::TRANS_ELASTIC};
    const T::EaseType eases[] = {T::EASE_IN, T::EASE_OUT, T::EASE_IN_OUT, T::EASE_OUT_IN};
    for (auto tr : all) {
        for (auto e : eases) {
            // Compared exactly, not with a tolerance: the plain expo formula 2^(10(t - 1)) would
            // give about 0.001 at t = 0. Times outside 0 to 1 are clamped to the ends.
            EXPECT_EQ(T::interpolate(tr, e, 0.0), 0.0);
            EXPECT_EQ(T::interpolate(tr, e, 1.0), 1.0);
            EXPECT_EQ(T::interpolate(tr, e, -3.0), 0.0);
            EXPECT_EQ(T::interpolate(tr, e, 7.0), 1.0);
        }
        // Symmetric curves pass through the middle.
        EXPECT_NEAR(T::interpolate(tr, T::EASE_IN_OUT, 0.5), 0.5, 1e-3);
    }
    struct Point {
        T::TransitionType trans;
        T::EaseType ease;
        double t, want;
    };
    // The two-part curves run one half at double speed and half height. Quad in-out at 0.25 is 0.5
    // * 0.5^2 = 0.125; quad out-in at 0.25 is 0.5 * 0.75 = 0.375, and at 0.75 it is 0.5 + 0.5 *
    // 0.25 = 0.625.
    const Point points[] = {
        {T::TRANS_LINEAR, T::EASE_IN, 0.25, 0.25},
        {T::TRANS_QUAD, T::EASE_IN, 0.5, 0.25},
        {T::TRANS_QUAD, T::EASE_OUT, 0.5, 0.75},
        {T::TRANS_QUAD, T::EASE_IN_OUT, 0.25, 0.125},
        {T::TRANS_CUBIC, T::EASE_IN, 0.5, 0.125},
        {T::TRANS_CUBIC, T::EASE_OUT, 0.5, 0.875},
        {T::TRANS_SINE, T::EASE_IN, 0.5, 1.0 - std::cos(PI / 4)},
        {T::TRANS_SINE, T::EASE_OUT, 0.5, std::sin(PI / 4)},
        {T::TRANS_EXPO, T::EASE_IN, 0.5, std::pow(2.0, -5.0)},
        {T::TRANS_EXPO, T::EASE_OUT, 0.5, 1.0 - std::pow(2.0, -5.0)},
        {T::TRANS_QUAD, T::EASE_OUT_IN, 0.25, 0.375},
        {T::TRANS_QUAD, T::EASE_OUT_IN, 0.75, 0.625},
    };
    for (const Point& p : points) EXPECT_NEAR(T::interpolate(p.trans, p.ease, p.t), p.want, 1e-12) << p.trans << " " << p.ease;
    // Back undershoots below 0 on the way in, elastic overshoots 1 on the way out.
    EXPECT_LT(T::interpolate(T::TRANS_BACK, T::EASE_IN, 0.3), 0.0);
    // Ease-out is ease-in turned around, 1 - in(1 - t), so an undershoot at 0.3 on the way in is
    // an overshoot at 0.7 on the way out.
    EXPECT_GT(T::interpolate(T::TRANS_BACK, T::EASE_OUT, 0.7), 1.0);
    EXPECT_GT(T::interpolate(T::TRANS_ELASTIC, T::EASE_OUT, 0.1), 1.0);
    EXPECT_LT(T::interpolate(T::TRANS_ELASTIC, T::EASE_IN, 0.9), 0.0);
}

TEST(Tween, PropertyEndsOnExactlyTheEndValue) {
    SceneTree tree;
    double v = -1.0;
    Vec3 p(0.0);
    Color c;
    auto tw = tree.create_tween();
    tw->set_trans(Tween::TRANS_ELASTIC).set_ease(Tween::EASE_OUT);
    // 0.1 + 0.2 is not the double 0.3, so the exact comparison below holds only if the last call
    // passes the end value itself rather than a computed one.
    tw->tween_property<double>([&](double x) { v = x; }, 0.0, 0.1 + 0.2, 0.7);
    // parallel() puts the next tweener into the same step as the one before it. The step lasts as
    // long as its longest member, here 0.7 s.
    tw->parallel().tween_property<Vec3>([&](const Vec3& x) { p = x; }, Vec3(0.0), Vec3(1.0 / 3.0, 2, 3), 0.3);
    tw->parallel().tween_property<Color>([&](const Color& x) { c = x; }, Color(0, 0, 0, 0), Color(0.3f, 0.6f, 0.9f, 1), 0.5);
    int finished = 0;
    tw->finished.connect([&] { ++finished; });
    // Frame times that do not add up to the durations.
    for (int i = 0; i < 100 && tw->is_valid(); ++i) tree.process_pass(0.0173);
    // 40 passes make 0.692 s and the 41st makes 0.7093 s, so the tween ends past its duration. The
    // limit of 100 passes only keeps a tween that fails to end from hanging the test.
    EXPECT_EQ(v, 0.1 + 0.2);
    EXPECT_EQ(p, Vec3(1.0 / 3.0, 2, 3));
    EXPECT_EQ(c, Color(0.3f, 0.6f, 0.9f, 1));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(tree.get_tween_count(), 0);
}

TEST(Tween, SequenceParallelIntervalCallbackAndCarryOver) {
    SceneTree tree;
    std::vector<std::string> log;
    double a = 0, b = 0;
    auto tw = tree.create_tween();
    tw->tween_property<double>([&](double x) { a = x; }, 0.0, 1.0, 1.0);
    tw->tween_interval(0.5);
    tw->tween_callback([&] { log.push_back("cb"); });
    tw->tween_property<double>([&](double x) { b = x; }, 10.0, 20.0, 1.0);
    std::vector<int> steps;
    tw->step_finished.connect([&](int s) { steps.push_back(s); });

    tree.process_pass(0.5);
    EXPECT_DOUBLE_EQ(a, 0.5);
    tree.process_pass(0.75);  // 0.25 into the interval
    EXPECT_EQ(a, 1.0);
    EXPECT_TRUE(log.empty());
    tree.process_pass(0.5);  // interval ends at 0.25 in; callback; 0.25 into b
    EXPECT_EQ(log, (std::vector<std::string>{"cb"}));
    // 10 + 10 * 0.25 = 12.5, which also shows that the default curve is linear; quad in-out would
    // give 11.25 here.
    EXPECT_DOUBLE_EQ(b, 12.5);
    // Steps are numbered from 0 in the order they were added, and the interval and the callback
    // count as steps too. Step 3 is still running.
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2}));
    tree.process_pass(5.0);
    EXPECT_EQ(b, 20.0);
    EXPECT_FALSE(tw->is_valid());
}

TEST(Tween, GetterStartsFromCurrentValueAfterDelay) {
    SceneTree tree;
    Node* n = tree.get_root()->create_child<Node>("N");
    double value = 5.0;
    auto tw = n->create_tween();
    // With a getter the start value is not fixed by this call, so the change to 7 just below still
    // counts.
    tw->tween_property<double>(n, [&] { return value; }, [&](double x) { value = x; }, 9.0, 1.0).set_delay(0.5);
    value = 7.0;  // changed before the step begins
    tree.process_pass(0.25);
    EXPECT_EQ(value, 7.0);
    tree.process_pass(0.75);  // delay over, halfway from 7
    // 1.0 s has passed, 0.5 of it delay, so the tweener is halfway: 7 + (9 - 7) * 0.5 = 8.
    EXPECT_DOUBLE_EQ(value, 7.0 + 2.0 * Tween::interpolate(Tween::TRANS_LINEAR, Tween::EASE_IN_OUT, 0.5));
}

TEST(Tween, BoundTweenDiesWithNodeAndPausesWithIt) {
    SceneTree tree;
    Node* n = tree.get_root()->create_child<Node>("N");
    double v = 0;
    int finished = 0;
    auto tw = n->create_tween();
    tw->tween_property<double>([&](double x) { v = x; }, 0.0, 1.0, 1.0);
    tw->finished.connect([&] { ++finished; });
    tree.set_paused(true);
    tree.process_pass(0.5);
    EXPECT_EQ(v, 0.0);  // the node is paused, so is its tween
    tree.set_paused(false);
    tree.process_pass(0.5);
    EXPECT_DOUBLE_EQ(v, 0.5);
    n->queue_free();
    tree.end_of_frame();
    tree.process_pass(0.5);
    EXPECT_DOUBLE_EQ(v, 0.5);
    EXPECT_FALSE(tw->is_valid());
    // Dying with its node is not finishing, so code waiting on this signal is not told.
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(tree.get_tween_count(), 0);
}

TEST(Tween, TargetFreedEndsOnlyItsTweener) {
    SceneTree tree;
    Node* target = tree.get_root()->create_child<Node>("T");
    double v = 0;
    bool called = false;
    auto tw = tree.create_tween();
    tw->tween_property<double>(target, [&](double x) { v = x; }, 0.0, 1.0, 1.0);
    tw->tween_callback([&] { called = true; });
    tree.process_pass(0.5);
    target->queue_free();
    tree.end_of_frame();
    // 0.1 s is less than the 0.5 s the tweener had left. The callback is reached anyway, because a
    // tweener whose target is gone no longer holds up its step.
    tree.process_pass(0.1);
    EXPECT_DOUBLE_EQ(v, 0.5);
    EXPECT_TRUE(called);
}

TEST(Tween, LoopsKillAndPauseModes) {
    SceneTree tree;
    int count = 0;
    auto tw = tree.create_tween();
    tw->set_loops(3);
    tw->tween_interval(0.1);
    tw->tween_callback([&] { ++count; });
    int loops = 0;
    tw->loop_finished.connect([&](int) { ++loops; });
    tree.process_pass(1.0);  // all three loops in one frame thanks to carry-over
    EXPECT_EQ(count, 3);
    // The last round ends the tween and does not emit loop_finished, so three rounds give two
    // signals.
    EXPECT_EQ(loops, 2);
    EXPECT_FALSE(tw->is_valid());

    auto forever = tree.create_tween();
    // 0 loops means endless. The pause mode lets this tween advance although the tree is paused
    // below.
    forever->set_loops(0).set_pause_mode(Tween::TWEEN_PAUSE_PROCESS);
    int ticks = 0;
    forever->tween_interval(0.1);
    forever->tween_callback([&] { ++ticks; });
    tree.set_paused(true);
    tree.process_pass(0.35);
    // 0.35 s holds three full rounds of 0.1 s, with 0.05 s left in the fourth.
    EXPECT_EQ(ticks, 3);
    forever->kill();
    tree.process_pass(1.0);
    EXPECT_EQ(ticks, 3);

    // A loop without duration would never end: it is stopped.
    tree.set_paused(false);
    auto zero = tree.create_tween();
    zero->set_loops(0);
    zero->tween_callback([] {});
    tree.process_pass(0.1);
    EXPECT_FALSE(zero->is_valid());
}

TEST(Tween, EmptyTweenFinishesAndCustomStep) {
    Tween tw;
    int finished = 0;
    tw.finished.connect([&] { ++finished; });
    // custom_step returns false once the tween is over. With no steps that is at the first call,
    // and finished is still emitted.
    EXPECT_FALSE(tw.custom_step(0.1));
    EXPECT_EQ(finished, 1);
    Tween two;
    double v = 0;
    two.tween_property<double>([&](double x) { v = x; }, 0.0, 2.0, 0.0);  // zero length jumps to the end
    EXPECT_FALSE(two.custom_step(0.0));
    EXPECT_EQ(v, 2.0);
}

// A subtree built in one tree and moved to another takes the tweens bound to its nodes along.
TEST(Tween, BoundTweensMoveWithTheirSubtreeToAnotherTree) {
    SceneTree bau, spiel;
    Node* teil = bau.get_root()->add_child(std::make_unique<Node>("Teil"));
    Node* kind = teil->add_child(std::make_unique<Node>("Kind"));
    Node* fremd = bau.get_root()->add_child(std::make_unique<Node>("Fremd"));
    double a = 0.0, b = 0.0, c = 0.0;
    // The returned pointer is dropped at once; the tree's own hold keeps the tween alive.
    teil->create_tween()->tween_property<double>([&](double x) { a = x; }, 0.0, 1.0, 1.0);
    kind->create_tween()->tween_property<double>([&](double x) { b = x; }, 0.0, 1.0, 1.0);
    fremd->create_tween()->tween_property<double>([&](double x) { c = x; }, 0.0, 1.0, 1.0);
    bau.create_tween()->tween_property<double>([](double) {}, 0.0, 1.0, 1.0);  // bound to nothing
    // Takes the tweens of teil and of its descendant kind. Those of fremd and of no node stay,
    // which leaves two on each side.
    std::vector<std::shared_ptr<Tween>> mit = bau.take_tweens_of(teil);
    EXPECT_EQ(mit.size(), 2u);
    EXPECT_EQ(bau.get_tween_count(), 2);
    // The raw pointers teil and kind stay valid through the move, since ownership passes from one
    // tree to the other without a copy.
    std::unique_ptr<Node> weg = bau.get_root()->remove_child(teil);
    spiel.get_root()->add_child(std::move(weg));
    spiel.adopt_tweens(std::move(mit));
    EXPECT_EQ(spiel.get_tween_count(), 2);
    spiel.process_pass(0.5);
    EXPECT_DOUBLE_EQ(a, 0.5);
    EXPECT_DOUBLE_EQ(b, 0.5);
    EXPECT_EQ(c, 0.0) << "the node left behind keeps its tween in its own tree";
}
