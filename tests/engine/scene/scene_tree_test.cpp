/*
 * Drives a SceneTree by calling process_pass(), physics_pass() and end_of_frame() directly, with
 * no main loop behind it. The tests check which nodes run and in what order, what pausing stops,
 * and how changes made during a pass are put off. Deferred calls, queued frees and scene changes
 * take effect in end_of_frame(), so many tests look at the state both before and after that call.
 * Timers, subtree watchers, 3D worlds, input order and scene loading follow. Nodes write their
 * names into a log that is compared as a whole, so extra, missing and misplaced calls all fail.
 */
#include "engine/scene/scene_tree.h"

#include "engine/input/input_event.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/node_ref.h"
#include "engine/scene/scene_registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Processes (and physics-processes) by calling a hook and logging its name.
struct Worker : Node {
    // Borrowed from the test, which has to keep it alive as long as the node may be processed.
    Log* log;
    // May be empty. It gets the worker itself, so a test can change the tree from inside a pass.
    std::function<void(Worker*)> on_process;
    Worker(const std::string& name, Log* l) : Node(name), log(l) {}
    void _process(double) override {
        log->push_back(get_name());
        if (on_process) on_process(this);
    }
    void _physics_process(double) override { log->push_back("phys " + get_name()); }
};

// Overrides no hook, so the tree ends up in Node's own _process() and _physics_process().
struct Idle : Node {
    using Node::Node;
};

// The parent takes ownership; the returned pointer is for looking and configuring.
Worker* add_worker(Node* parent, const std::string& name, Log* log) {
    return parent->add_child(std::make_unique<Worker>(name, log));
}

}  // namespace

TEST(SceneTreeProcess, PriorityThenTreeOrder) {
    SceneTree tree;
    Log log;
    Node* root = tree.get_root();
    Worker* a = add_worker(root, "A", &log);
    add_worker(a, "A1", &log);
    Worker* b = add_worker(root, "B", &log);
    Worker* c = add_worker(root, "C", &log);
    c->set_process_priority(-1);
    b->set_process_priority(5);
    tree.process_pass(0.016);
    // Lower priorities run first: C at -1, then A and A1 at 0 in tree order, then B at 5.
    EXPECT_EQ(log, (Log{"C", "A", "A1", "B"}));
    log.clear();
    // A moved child changes the order without any priority change.
    b->set_process_priority(0);
    // Now B shares priority 0 with A and stands before it in the tree.
    root->move_child(b, 0);
    tree.process_pass(0.016);
    EXPECT_EQ(log, (Log{"C", "B", "A", "A1"}));
    log.clear();
    a->set_process(false);
    tree.process_pass(0.016);
    // Switching A off does not switch off its child A1.
    EXPECT_EQ(log, (Log{"C", "B", "A1"}));
    EXPECT_FALSE(a->is_processing());
}

TEST(SceneTreeProcess, LargeListsKeepPriorityThenTreeOrder) {
    // Enough members that the list is rebuilt by a walk instead of a sort.
    SceneTree tree;
    Log log;
    Node* root = tree.get_root();
    for (int g = 0; g < 10; ++g) {
        // Ten parents with ten children each make 110 workers.
        Worker* parent = add_worker(root, "G" + std::to_string(g), &log);
        if (g % 2) parent->set_process_priority(-3);
        for (int c = 0; c < 10; ++c) {
            Worker* w = add_worker(parent, parent->get_name() + "_" + std::to_string(c), &log);
            // Priorities alternate inside each parent, and half the parents differ too, so an
            // order by tree alone or by priority alone would fail.
            w->set_process_priority(c % 2 ? -3 : 0);
        }
    }
    // Expected: all priority -3 nodes in tree order, then the rest in tree order.
    Log want[2];
    for (int g = 0; g < 10; ++g) {
        Node* parent = root->get_child(g);
        // Slot 0 collects priority -3 and slot 1 priority 0, each in tree order because the walk
        // visits a parent before its children.
        want[parent->get_process_priority() == 0 ? 1 : 0].push_back(parent->get_name());
        for (Node* c : parent->get_children()) want[c->get_process_priority() == 0 ? 1 : 0].push_back(c->get_name());
    }
    Log all = want[0];
    all.insert(all.end(), want[1].begin(), want[1].end());
    tree.process_pass(0.016);
    EXPECT_EQ(log, all);
}

TEST(SceneTreeProcess, IdleNodesLeaveTheListsAfterOneCall) {
    SceneTree tree;
    Log log;
    for (int i = 0; i < 100; ++i) tree.get_root()->create_child<Idle>("Idle");
    Worker* w = add_worker(tree.get_root(), "W", &log);
    // One pass of each kind is enough for the tree to learn that these nodes do nothing; W, which
    // overrides the hook, stays on.
    tree.process_pass(0.016);
    tree.physics_pass();
    EXPECT_FALSE(tree.get_root()->get_child(0)->is_processing());
    EXPECT_FALSE(tree.get_root()->get_child(0)->is_physics_processing());
    EXPECT_TRUE(w->is_processing());
    // An explicit request turns it back on; a base call then does not switch it off.
    Node* idle = tree.get_root()->get_child(0);
    // Without the explicit request, the next call of the base hook would take the node off the
    // list again.
    idle->set_process(true);
    tree.process_pass(0.016);
    EXPECT_TRUE(idle->is_processing());
}

TEST(SceneTreeProcess, FreeingSiblingsDuringProcess) {
    SceneTree tree;
    Log log;
    Node* root = tree.get_root();
    Worker* a = add_worker(root, "A", &log);
    Worker* b = add_worker(root, "B", &log);
    Worker* c = add_worker(root, "C", &log);
    // The hook runs in the second pass too, when both nodes are gone, so it has to test handles
    // instead of raw pointers.
    NodeRef<Worker> bref(b), cref(c);
    // A frees B at once (taking it out and dropping it) and queues C.
    a->on_process = [&](Worker*) {
        // The returned unique_ptr is discarded, which destroys B while the pass is still going
        // through its nodes.
        if (bref) root->remove_child(bref.get());
        if (cref) cref->queue_free();
    };
    tree.process_pass(0.016);
    EXPECT_EQ(log, (Log{"A", "C"}));  // C still runs this frame; B is gone
    EXPECT_FALSE(bref);
    EXPECT_TRUE(cref);
    tree.end_of_frame();
    EXPECT_FALSE(cref);
    log.clear();
    tree.process_pass(0.016);
    EXPECT_EQ(log, (Log{"A"}));
}

TEST(SceneTreeProcess, NodeAddedDuringProcessRunsFromNextFrame) {
    SceneTree tree;
    Log log;
    Worker* a = add_worker(tree.get_root(), "A", &log);
    a->on_process = [&](Worker* self) {
        // The check on the child count keeps the second pass from adding another node.
        if (self->get_child_count() == 0) add_worker(self, "New", &log);
    };
    tree.process_pass(0.016);
    EXPECT_EQ(log, (Log{"A"}));
    tree.process_pass(0.016);
    EXPECT_EQ(log, (Log{"A", "A", "New"}));
}

TEST(SceneTreeProcess, PauseModes) {
    SceneTree tree;
    Log log;
    Node* root = tree.get_root();
    auto holder = std::make_unique<Node>("Holder");
    Node* h = holder.get();
    root->add_child(std::move(holder));
    // Neither Holder nor this worker sets a mode, so both inherit, and the worker behaves as
    // pausable.
    add_worker(h, "Inherit", &log);
    add_worker(root, "Pausable", &log)->set_process_mode(Node::PROCESS_MODE_PAUSABLE);
    add_worker(root, "WhenPaused", &log)->set_process_mode(Node::PROCESS_MODE_WHEN_PAUSED);
    add_worker(root, "Always", &log)->set_process_mode(Node::PROCESS_MODE_ALWAYS);
    add_worker(root, "Disabled", &log)->set_process_mode(Node::PROCESS_MODE_DISABLED);
    tree.process_pass(0.016);
    // While the tree is not paused, WhenPaused and Disabled are the ones left out.
    EXPECT_EQ(log, (Log{"Inherit", "Pausable", "Always"}));
    log.clear();
    tree.set_paused(true);
    tree.process_pass(0.016);
    tree.physics_pass();
    // The pause rules are the same for frame and physics processing.
    EXPECT_EQ(log, (Log{"WhenPaused", "Always", "phys WhenPaused", "phys Always"}));
    log.clear();
    // A parent set to ALWAYS carries its inheriting children through the pause.
    h->set_process_mode(Node::PROCESS_MODE_ALWAYS);
    tree.process_pass(0.016);
    EXPECT_EQ(log, (Log{"Inherit", "WhenPaused", "Always"}));
    log.clear();
    // Moved under a pausable parent, it inherits that instead.
    Node* inherit = h->get_child(0);
    // The mode is inherited from the new parent at once; since the tree is still paused, the
    // worker stops.
    inherit->reparent(root->get_node_or_null("Pausable"));
    tree.process_pass(0.016);
    EXPECT_EQ(log, (Log{"WhenPaused", "Always"}));
}

TEST(SceneTreeFrame, DeferredCallsRunAtEndOfFrameInOrder) {
    SceneTree tree;
    Log log;
    Node* n = tree.get_root()->create_child<Node>("N");
    Node* gone = tree.get_root()->create_child<Node>("Gone");
    n->call_deferred([&] { log.push_back("n"); });
    gone->call_deferred([&] { log.push_back("gone"); });  // dropped: its node is freed before
    // A call queued during the flush still runs in the same end_of_frame(), after those already
    // waiting, hence "chained" comes last.
    tree.call_deferred([&] {
        log.push_back("tree");
        tree.call_deferred([&] { log.push_back("chained"); });  // same flush, next round
    });
    gone->queue_free();
    gone->queue_free();  // twice is fine
    tree.get_root()->remove_child(gone).reset();  // freed at once; the queued free finds nothing
    EXPECT_TRUE(log.empty());
    tree.end_of_frame();
    EXPECT_EQ(log, (Log{"n", "tree", "chained"}));
    EXPECT_EQ(tree.get_root()->get_child_count(), 1);
}

TEST(SceneTreeFrame, DeferredCallThatKeepsQueueingDoesNotHang) {
    SceneTree tree;
    int runs = 0;
    // Queues itself again on each run, so a flush that went on until the queue was empty would not
    // return.
    std::function<void()> again = [&] {
        ++runs;
        tree.call_deferred(again);
    };
    tree.call_deferred(again);
    tree.end_of_frame();
    EXPECT_GT(runs, 1);
    int after_first = runs;
    tree.end_of_frame();
    // The call left over from the first flush is kept and runs in the next one.
    EXPECT_GT(runs, after_first);
}

TEST(SceneTreeFrame, QueueFreeParentAndChildTogether) {
    SceneTree tree;
    Node* p = tree.get_root()->create_child<Node>("P");
    Node* c = p->create_child<Node>("C");
    std::vector<std::string> exits;
    p->tree_exiting.connect([&] { exits.push_back("P"); });
    c->tree_exiting.connect([&] { exits.push_back("C"); });
    // The child is queued first and is gone when its parent's turn comes, so each of them exits
    // exactly once.
    c->queue_free();
    p->queue_free();
    tree.end_of_frame();
    EXPECT_EQ(exits, (std::vector<std::string>{"C", "P"}));
    EXPECT_EQ(tree.get_root()->get_child_count(), 0);
    EXPECT_EQ(tree.get_node_count(), 1);
}

TEST(SceneTreeFrame, OrphanQueueFreeIsHandledByTheNextFrame) {
    SceneTree tree;
    auto holder = std::make_unique<Node>("Holder");  // not in any tree
    Node* child = holder->create_child<Node>("Child");
    NodeRef<Node> ref(child);
    // Neither node is in a tree, yet end_of_frame() of this one still handles the request. The
    // child has a parent to be taken from, so it is freed.
    child->queue_free();
    // The unique_ptr above still owns the holder, so deleting it here as well would free it twice.
    holder->queue_free();  // no parent: its owner keeps it
    tree.end_of_frame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(holder->get_child_count(), 0);
}

TEST(SceneTreeFrame, SignalsToFreedReceiversAreDropped) {
    SceneTree tree;
    Signal<int> hit;
    int got = 0;
    Node* listener = tree.get_root()->create_child<Node>("L");
    // Naming a receiver ties the connection to that node's life.
    hit.connect(listener, [&](int v) { got += v; });
    hit.emit(1);
    listener->queue_free();
    hit.emit(2);  // still alive until the end of the frame
    tree.end_of_frame();
    hit.emit(4);
    // 1 and 2 arrived, and 4 came after the listener was freed.
    EXPECT_EQ(got, 3);
    EXPECT_EQ(hit.get_connection_count(), 0);
}

TEST(SceneTreeFrame, FreedReceiverInsideItsOwnSubtreeExit) {
    // A receiver freed together with the emitter: the emitter's tree_exiting must not reach
    // a child that already went.
    SceneTree tree;
    Node* p = tree.get_root()->create_child<Node>("P");
    Node* c = p->create_child<Node>("C");
    int calls = 0;
    // The receiver is a child of the emitter, so both go in the same free.
    p->tree_exited.connect(c, [&] { ++calls; });
    p->queue_free();
    tree.end_of_frame();
    EXPECT_EQ(calls, 1);  // tree_exited comes before the delete
}

TEST(SceneTreeTimers, OneShotTimersAndPause) {
    SceneTree tree;
    int fired = 0, paused_fired = 0;
    auto t = tree.create_timer(0.5);
    t->timeout.connect([&] { ++fired; });
    // The second argument set to false makes this timer stand still while the tree is paused.
    auto tp = tree.create_timer(0.5, false);
    tp->timeout.connect([&] { ++paused_fired; });
    tree.process_pass(0.3);
    EXPECT_EQ(fired, 0);
    EXPECT_NEAR(t->get_time_left(), 0.2, 1e-12);
    tree.set_paused(true);
    // Both timers had 0.2 s left. The first one fires during the pause, and the second keeps its
    // 0.2 s until the tree runs again.
    tree.process_pass(0.3);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(paused_fired, 0);
    EXPECT_TRUE(t->has_fired());
    tree.set_paused(false);
    tree.process_pass(0.3);
    // One more pass, to show that neither timer fires a second time.
    tree.process_pass(0.3);
    EXPECT_EQ(fired, 1);  // one-shot
    EXPECT_EQ(paused_fired, 1);
    auto cancelled = tree.create_timer(0.1);
    int c = 0;
    cancelled->timeout.connect([&] { ++c; });
    cancelled->cancel();
    // Ten times the timer's length, so it would have fired had it not been cancelled.
    tree.process_pass(1.0);
    EXPECT_EQ(c, 0);
}

TEST(SceneTreeTimers, PhysicsTimersAndStepTimers) {
    SceneTree tree;
    int physics_timer = 0;
    // The third argument makes the timer count physics time. Half a step extra keeps the limit
    // away from a step boundary, where rounding could decide: three steps fall short and the
    // fourth passes it.
    tree.create_timer(3.5 / 60.0, true, true)->timeout.connect([&] { ++physics_timer; });
    std::vector<uint64_t> fired_at;
    tree.wait_physics_steps(2, nullptr, [&] { fired_at.push_back(tree.get_physics_frames()); });
    tree.process_pass(10.0);  // frame time does not count for either
    EXPECT_EQ(physics_timer, 0);
    tree.physics_pass();
    EXPECT_TRUE(fired_at.empty());
    // One created inside a step: that step does not count.
    tree.before_physics_callbacks.connect([&](double) {
        // Adding 100 marks entries made by this second wait. It is created when the counter reads
        // 2 and fires when it reads 3, so it logs 103.
        if (tree.get_physics_frames() == 2)
            tree.wait_physics_steps(1, nullptr, [&] { fired_at.push_back(100 + tree.get_physics_frames()); });
    });
    tree.physics_pass();
    tree.physics_pass();
    EXPECT_EQ(physics_timer, 0);  // 3 steps < 3.5 steps of time
    tree.physics_pass();
    EXPECT_EQ(fired_at, (std::vector<uint64_t>{2, 103}));
    EXPECT_EQ(physics_timer, 1);
}

TEST(SceneTreeTimers, StepWaitWithFreedReceiverIsDropped) {
    SceneTree tree;
    Node* n = tree.get_root()->create_child<Node>("N");
    int calls = 0;
    // The wait belongs to n, so freeing n drops the callback before its step comes.
    tree.wait_physics_steps(1, n, [&] { ++calls; });
    n->queue_free();
    tree.end_of_frame();
    tree.physics_pass();
    EXPECT_EQ(calls, 0);
}

TEST(SceneTreeWatch, SubtreeWatcherSeesOnlyItsSubtree) {
    SceneTree tree;
    Node* a = tree.get_root()->create_child<Node>("A");
    Node* b = tree.get_root()->create_child<Node>("B");
    std::vector<std::string> seen;
    tree.watch_subtree(a, nullptr, [&](Node* n) { seen.push_back(n->get_name()); });
    auto sub = std::make_unique<Node>("X");
    sub->create_child<Node>("Y");
    // X arrives with Y already below it, and the watcher reports both, parent first.
    a->add_child(std::move(sub));
    b->create_child<Node>("Z");
    EXPECT_EQ(seen, (std::vector<std::string>{"X", "Y"}));
    a->queue_free();
    tree.end_of_frame();
    b->create_child<Node>("W");  // watcher ended with its subtree
    EXPECT_EQ(seen.size(), 2u);
    // The watcher listens through node_added, so a count of zero shows that its connection was
    // removed as well.
    EXPECT_EQ(tree.node_added.get_connection_count(), 0);
}

TEST(SceneTreeWorlds, SubViewportWorldForItsSubtree) {
    struct Viewport : Node {
        World3D own;
        Viewport() : Node("Viewport") {}
        // Returning a world here gives it to the nodes below, in place of the tree's own.
        World3D* _own_world_3d() override { return &own; }
    };
    struct Space {
        int steps = 0;
    };
    SceneTree tree;
    Node3D* main_node = tree.get_root()->create_child<Node3D>("Main");
    Viewport* vp = tree.get_root()->create_child<Viewport>();
    // The plain Node in between does not stop the search for a world further up.
    Node3D* inner = vp->create_child<Node>("Holder")->create_child<Node3D>("Inner");
    EXPECT_EQ(main_node->get_world_3d(), tree.get_world_3d());
    EXPECT_EQ(inner->get_world_3d(), &vp->own);
    EXPECT_NE(vp->own.get_id(), tree.get_world_3d()->get_id());
    // Attachments are looked up by type and belong to one world, so the viewport's world still has
    // none.
    tree.get_world_3d()->get_or_create_attachment<Space>().steps = 3;
    EXPECT_EQ(tree.get_world_3d()->attachment<Space>()->steps, 3);
    EXPECT_EQ(vp->own.attachment<Space>(), nullptr);
    // A node takes its world from where it stands, so moving it out of the viewport changes the
    // answer.
    inner->reparent(main_node);
    EXPECT_EQ(inner->get_world_3d(), tree.get_world_3d());
    tree.get_world_3d()->remove_attachment<Space>();
    EXPECT_EQ(tree.get_world_3d()->attachment<Space>(), nullptr);
}

TEST(SceneTreeInput, ReverseOrderUiHookAndHandled) {
    struct Listener : Node {
        Log* log;
        bool consume = false;
        bool unhandled = false;
        Listener(const std::string& n, Log* l) : Node(n), log(l) {}
        void _input(const InputEvent&) override {
            log->push_back("input " + get_name());
            // Marks the event as handled, which ends its delivery.
            if (consume) get_tree()->set_input_as_handled();
        }
        void _unhandled_input(const InputEvent&) override { log->push_back("unhandled " + get_name()); }
    };
    SceneTree tree;
    Log log;
    Listener* a = tree.get_root()->add_child(std::make_unique<Listener>("A", &log));
    a->add_child(std::make_unique<Listener>("A1", &log));
    tree.get_root()->add_child(std::make_unique<Listener>("B", &log));
    tree.gui_input = [&](const InputEvent&) {
        log.push_back("ui");
        // False means that the UI did not take the event, so it goes on to the unhandled stage.
        return false;
    };
    InputEvent ev;
    tree.push_input(ev);
    // Input runs in reverse tree order, so later siblings and deeper nodes get the event before
    // their parents. The UI hook stands between the two stages.
    EXPECT_EQ(log, (Log{"input B", "input A1", "input A", "ui", "unhandled B", "unhandled A1", "unhandled A"}));
    log.clear();
    a->consume = true;
    tree.push_input(ev);
    // A comes last in the first stage, so the others still see the event, while the UI hook and
    // the unhandled stage are skipped.
    EXPECT_EQ(log, (Log{"input B", "input A1", "input A"}));
    EXPECT_TRUE(tree.is_input_handled());
}

TEST(SceneTreeScenes, ChangeSceneIsDeferredAndSafeFromHandlers) {
    // The registry is shared by the whole process, so the scenes are unregistered at the end to
    // keep them out of other tests.
    SceneRegistry::register_scene("test/menu", [] { return std::make_unique<Node>("Menu"); });
    SceneRegistry::register_scene("test/race", [] {
        auto n = std::make_unique<Node>("Race");
        n->create_child<Node>("Track");
        return n;
    });
    SceneTree tree;
    EXPECT_TRUE(tree.change_scene_to("test/menu"));
    // The request is accepted, but the switch waits for the end of the frame.
    EXPECT_EQ(tree.get_current_scene(), nullptr);
    tree.end_of_frame();
    ASSERT_NE(tree.get_current_scene(), nullptr);
    Node* menu = tree.get_current_scene();
    EXPECT_EQ(menu->get_name(), "Menu");
    EXPECT_EQ(tree.get_current_scene_path(), "test/menu");
    NodeRef<Node> menu_ref(menu);

    // A handler of the old scene switches; the old scene stays whole until the end of frame.
    Log log;
    Worker* w = menu->add_child(std::make_unique<Worker>("Button", &log));
    // This runs inside the scene that is being replaced, so freeing that scene at once would
    // destroy the node whose hook is executing.
    w->on_process = [&](Worker* self) {
        EXPECT_TRUE(self->get_tree()->change_scene_to("test/race"));
        EXPECT_TRUE(self->is_inside_tree());
    };
    tree.process_pass(0.016);
    EXPECT_TRUE(menu_ref);
    tree.end_of_frame();
    EXPECT_FALSE(menu_ref);
    ASSERT_NE(tree.get_current_scene(), nullptr);
    EXPECT_EQ(tree.get_current_scene()->get_name(), "Race");
    EXPECT_EQ(tree.get_root()->get_child_count(), 1);

    // A reload gives a scene of the same name, so a handle to the old root is what shows that a
    // new one was built.
    NodeRef<Node> race(tree.get_current_scene());
    EXPECT_TRUE(tree.reload_current_scene());
    tree.end_of_frame();
    EXPECT_FALSE(race);
    ASSERT_NE(tree.get_current_scene(), nullptr);
    EXPECT_NE(tree.get_current_scene()->get_node_or_null("Track"), nullptr);

    // An unknown path is refused at the call, and the current scene stays.
    EXPECT_FALSE(tree.change_scene_to("test/unknown"));
    tree.end_of_frame();
    EXPECT_EQ(tree.get_current_scene_path(), "test/race");

    tree.unload_current_scene();
    tree.end_of_frame();
    EXPECT_EQ(tree.get_current_scene(), nullptr);
    // With no scene loaded there is nothing to reload.
    EXPECT_FALSE(tree.reload_current_scene());
    SceneRegistry::unregister_scene("test/menu");
    SceneRegistry::unregister_scene("test/race");
    EXPECT_FALSE(SceneRegistry::has_scene("test/menu"));
}

TEST(SceneTreeScenes, DataLoaderHookAndFailingFactory) {
    // The first function builds a scene and the second says which paths it serves. The node is
    // named after the part behind the last slash, so "scenes/tracks/level1" gives "level1".
    // Searching backwards from position 0 can match just at the start, which makes the second a
    // prefix test.
    SceneRegistry::set_data_loader(
        [](const std::string& path) { return std::make_unique<Node>(path.substr(path.rfind('/') + 1)); },
        [](const std::string& path) { return path.rfind("scenes/tracks/", 0) == 0; });
    SceneRegistry::register_scene("test/broken", [] { return std::unique_ptr<Node>(); });
    SceneTree tree;
    EXPECT_TRUE(SceneRegistry::has_scene("scenes/tracks/level1"));
    EXPECT_TRUE(tree.change_scene_to("scenes/tracks/level1"));
    tree.end_of_frame();
    EXPECT_EQ(tree.get_current_scene()->get_name(), "level1");
    // The path is registered, but its factory returns null, so the change is refused and level1
    // stays current.
    EXPECT_FALSE(tree.change_scene_to("test/broken"));
    // Outside the loader's prefix and not registered, so nothing can build it.
    EXPECT_FALSE(tree.change_scene_to("scenes/arenas/x"));
    tree.end_of_frame();
    EXPECT_EQ(tree.get_current_scene()->get_name(), "level1");
    SceneRegistry::unregister_scene("test/broken");
    // The loader hooks are shared as well and have to be cleared for the tests that follow.
    SceneRegistry::set_data_loader(nullptr, nullptr);
}
