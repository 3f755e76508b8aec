/*
 * Checks the Node hierarchy: child order and indices, unique sibling names, path lookup, metadata,
 * life-cycle calls, reparenting, groups and NodeRef handles. Parents own their children through
 * unique_ptr, and the tests keep raw pointers to look at nodes after they were handed over. Tests
 * about entering, leaving, groups or deferred freeing use a SceneTree, while the others work on
 * loose nodes. Freeing through queue_free() takes effect at end_of_frame().
 */
#include "engine/scene/node.h"
#include "engine/scene/node_ref.h"
#include "engine/scene/scene_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> names(const std::vector<Node*>& nodes) {
    std::vector<std::string> out;
    for (Node* n : nodes) out.push_back(n->get_name());
    return out;
}

// Records its life-cycle calls into a shared log.
struct Probe : Node {
    // Not owned: the log must outlive the node, which still writes to it on leaving the tree.
    std::vector<std::string>* log;
    Probe(const std::string& name, std::vector<std::string>* l) : Node(name), log(l) {}
    void _enter_tree() override { log->push_back("enter " + get_name()); }
    void _ready() override { log->push_back("ready " + get_name()); }
    void _exit_tree() override { log->push_back("exit " + get_name()); }
};

}  // namespace

TEST(Node, ChildrenOrderInsertMoveAndIndices) {
    Node root("R");
    root.create_child<Node>("A");
    root.create_child<Node>("C");
    // The index is the place the new child takes: 1 puts B between A and C, and 0 then puts First
    // before them all.
    root.add_child(std::make_unique<Node>("B"), 1);
    root.add_child(std::make_unique<Node>("First"), 0);
    EXPECT_EQ(names(root.get_children()), (std::vector<std::string>{"First", "A", "B", "C"}));
    for (int i = 0; i < root.get_child_count(); ++i) EXPECT_EQ(root.get_child(i)->get_index(), i);
    // Negative indices count from the end. With four children, -1 is the last one, while 4 and -5
    // both lie outside and give null.
    EXPECT_EQ(root.get_child(-1)->get_name(), "C");
    EXPECT_EQ(root.get_child(4), nullptr);
    EXPECT_EQ(root.get_child(-5), nullptr);
    root.move_child(root.get_child(0), -1);
    EXPECT_EQ(names(root.get_children()), (std::vector<std::string>{"A", "B", "C", "First"}));
    for (int i = 0; i < root.get_child_count(); ++i) EXPECT_EQ(root.get_child(i)->get_index(), i);
    // Removing hands ownership back to the caller. The later siblings close the gap, so C goes
    // from index 2 to 1.
    std::unique_ptr<Node> b = root.remove_child(root.get_node_or_null("B"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->get_parent(), nullptr);
    EXPECT_EQ(root.get_node_or_null("C")->get_index(), 1);
    EXPECT_EQ(root.remove_child(b.get()), nullptr);  // not a child any more
}

TEST(Node, UniqueSiblingNames) {
    Node root("R");
    struct Case {
        const char* wanted;
        const char* got;
    };
    // The cases share one parent, so their order matters. By the time "Car2" is asked for, Car,
    // Car2 and Car3 are taken; the number is split off and counted on, which gives Car4. Slashes
    // and dots become underscores, since paths use them as syntax, and an empty name falls back to
    // "Node".
    const Case cases[] = {{"Car", "Car"}, {"Car", "Car2"}, {"Car", "Car3"}, {"Car2", "Car4"},
                          {"Wheel7", "Wheel7"}, {"Wheel7", "Wheel8"}, {"a/b.c", "a_b_c"}, {"", "Node"}};
    for (const Case& c : cases) EXPECT_EQ(root.create_child<Node>(c.wanted)->get_name(), c.got) << c.wanted;
    // A freed number is handed out again.
    root.remove_child(root.get_node_or_null("Car2"));
    // Car, Car3 and Car4 still exist, so the gap at 2 is filled before any higher number is used.
    EXPECT_EQ(root.create_child<Node>("Car")->get_name(), "Car2");
    // Renaming onto a sibling's name gets a unique one too.
    Node* x = root.create_child<Node>("X");
    x->set_name("Car");
    EXPECT_NE(x->get_name(), "Car");
    // Lookup by name has to follow a rename.
    EXPECT_EQ(root.get_node_or_null(x->get_name()), x);
}

TEST(Node, ManyEqualNamesStayFastAndUnique) {
    Node root("R");
    // Trying the numbers from 2 upward for each new child would add up to about 12.5 million
    // lookups here.
    for (int i = 0; i < 5000; ++i) root.create_child<Node>("Tree");
    EXPECT_EQ(root.get_child(0)->get_name(), "Tree");
    // The first child has no number, so the child at index i is called Tree followed by i + 1.
    EXPECT_EQ(root.get_child(4999)->get_name(), "Tree5000");
    EXPECT_EQ(root.get_node_or_null("Tree2500")->get_index(), 2499);
}

TEST(Node, PathsRelativeAbsoluteAndUnique) {
    SceneTree tree;
    auto scene = std::make_unique<Node>("Main");
    Node* hud = scene->create_child<Node>("Hud");
    Node* panel = hud->create_child<Node>("Panel");
    Node* label = panel->create_child<Node>("Label");
    // No owner is set by hand here, yet the % lookup from World, in another branch of the scene,
    // has to find the panel.
    panel->set_unique_name_in_owner(true);
    Node* world = scene->create_child<Node>("World");
    // Unique names resolve before the scene is in the tree, too.
    EXPECT_EQ(world->get_node_or_null("%Panel"), panel);
    // A unique name may begin a longer path; the rest is resolved from the node it names.
    EXPECT_EQ(world->get_node_or_null("%Panel/Label"), label);
    tree.get_root()->add_child(std::move(scene));

    struct Case {
        Node* from;
        const char* path;
        Node* want;
    };
    // An absolute path begins with the root's own name, so "/root" is the root itself and a wrong
    // first name gives null. An empty path gives null as well; a node refers to itself with ".".
    const Case cases[] = {
        {world, "../Hud/Panel/Label", label},
        {label, "..", panel},
        {label, ".", label},
        {label, "/root/Main/World", world},
        {label, "/root", tree.get_root()},
        {label, "/nope/Main", nullptr},
        {hud, "Panel/Missing", nullptr},
        {world, "%Panel", panel},
        {world, "%Label", nullptr},  // not marked unique
        {tree.get_root(), "Main/Hud", hud},
        {label, "", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(c.from->get_node_or_null(c.path), c.want) << c.path;
    EXPECT_EQ(label->get_path(), "/root/Main/Hud/Panel/Label");
    EXPECT_EQ(tree.get_root()->get_node_as<Node>("Main/World"), world);
}

TEST(Node, FindChildPatternDepthFirst) {
    Node root("R");
    Node* a = root.create_child<Node>("A");
    Node* wheel_deep = a->create_child<Node>("wheel-front-left");
    root.create_child<Node>("wheel-back");
    EXPECT_EQ(root.find_child("wheel*"), wheel_deep);  // A's subtree comes before the later sibling
    // With false the search stops at direct children, so the deeper match under A is passed over.
    EXPECT_EQ(root.find_child("wheel*", false)->get_name(), "wheel-back");
    // The question mark stands for exactly one character, so the longer names do not match.
    EXPECT_EQ(root.find_child("?"), a);
    EXPECT_EQ(root.find_child("nothing*"), nullptr);
    EXPECT_EQ(root.find_children("*wheel*").size(), 2u);
}

TEST(Node, MetasHoldAnyVariantIncludingCallables) {
    Node n;
    n.set_meta("antigrav", true);
    n.set_meta("count", 3);
    // A callable is stored like any other value and called through the Variant: 21 goes in, 42
    // comes out.
    n.set_meta("fn", Callable([](const VariantArray& args) { return Variant(args.empty() ? 0 : args[0].as_int() * 2); }));
    EXPECT_TRUE(n.get_meta("antigrav").as_bool());
    EXPECT_EQ(n.get_meta("count").as_int(), 3);
    EXPECT_EQ(n.get_meta("fn").call({Variant(21)}).as_int(), 42);
    EXPECT_EQ(n.get_meta("missing", 5).as_int(), 5);
    n.set_meta("count", 4);
    // Setting "count" a second time replaced its value and added no second entry.
    EXPECT_EQ(n.get_meta_list(), (std::vector<std::string>{"antigrav", "count", "fn"}));
    n.remove_meta("antigrav");
    EXPECT_FALSE(n.has_meta("antigrav"));
    EXPECT_EQ(n.get_meta("count").as_int(), 4);
}

TEST(Node, LifeCycleOrder) {
    std::vector<std::string> log;  // outlives the tree: the nodes log their exit when it goes
    SceneTree tree;
    auto a = std::make_unique<Probe>("A", &log);
    Node* b = a->add_child(std::make_unique<Probe>("B", &log));
    b->add_child(std::make_unique<Probe>("C", &log));
    a->add_child(std::make_unique<Probe>("D", &log));
    std::vector<std::string> signals;
    // Connected before A enters the tree, so nothing is missed. It reports direct children, which
    // is why C, a grandchild, is absent from the expected signals.
    a->child_entered_tree.connect([&](Node* c) { signals.push_back("child " + c->get_name()); });
    a->ready.connect([&] { signals.push_back("ready signal"); });
    tree.node_added.connect([&](Node* n) { signals.push_back("added " + n->get_name()); });
    Node* a_raw = tree.get_root()->add_child(std::move(a));
    // Entering runs from parent to child, while ready runs from child to parent, so a node's
    // children are ready before its own _ready() is called.
    EXPECT_EQ(log, (std::vector<std::string>{"enter A", "enter B", "enter C", "enter D", "ready C", "ready B", "ready D",
                                             "ready A"}));
    EXPECT_EQ(signals, (std::vector<std::string>{"added A", "added B", "child B", "added C", "added D", "child D",
                                                 "ready signal"}));
    log.clear();
    std::unique_ptr<Node> back = tree.get_root()->remove_child(a_raw);
    // Leaving is the exact reverse of entering, so children go while their parent is still in the
    // tree.
    EXPECT_EQ(log, (std::vector<std::string>{"exit D", "exit C", "exit B", "exit A"}));
    EXPECT_FALSE(back->is_inside_tree());
    // The one node left is the root.
    EXPECT_EQ(tree.get_node_count(), 1);
    // Entering again does not ready again.
    log.clear();
    tree.get_root()->add_child(std::move(back));
    EXPECT_EQ(log, (std::vector<std::string>{"enter A", "enter B", "enter C", "enter D"}));
}

TEST(Node, ReparentKeepsNodeAndIsRefusedForCycles) {
    SceneTree tree;
    Node* a = tree.get_root()->create_child<Node>("A");
    Node* b = tree.get_root()->create_child<Node>("B");
    Node* c = a->create_child<Node>("C");
    NodeRef<Node> ref(c);
    c->reparent(b);
    EXPECT_EQ(c->get_parent(), b);
    EXPECT_TRUE(c->is_inside_tree());
    // Moving a node keeps the same object alive, so handles to it stay valid.
    EXPECT_EQ(ref.get(), c);
    a->reparent(a);  // refused
    // Accepting this would make B its own ancestor and cut the pair off from the root.
    b->reparent(c);  // into its own descendant: refused
    EXPECT_EQ(b->get_parent(), tree.get_root());
}

TEST(Node, AddingAnAncestorIsRefused) {
    auto top = std::make_unique<Node>("Top");
    Node* mid = top->create_child<Node>("Mid");
    Node* top_raw = top.get();
    // Top owns Mid, so taking Top in as a child would close a ring of ownership.
    EXPECT_EQ(mid->add_child(std::move(top)), nullptr);
    // The refused node is left alone (not destroyed under our feet); free it ourselves.
    EXPECT_EQ(mid->get_parent(), top_raw);
    // This frees Mid as well, as Top owns it.
    delete top_raw;
    EXPECT_EQ(Node().add_child(nullptr), nullptr);
}

TEST(Node, TreeOrderComparison) {
    Node root("R");
    Node* a = root.create_child<Node>("A");
    Node* a1 = a->create_child<Node>("A1");
    Node* b = root.create_child<Node>("B");
    // Tree order puts a parent before its children and a whole subtree before the next sibling.
    EXPECT_TRUE(root.is_before(a));
    EXPECT_TRUE(a->is_before(a1));
    EXPECT_TRUE(a1->is_before(b));
    EXPECT_FALSE(b->is_before(a1));
    // The comparison is strict, as sorting needs: a node does not come before itself.
    EXPECT_FALSE(a->is_before(a));
    Node other("Other");
    // Nodes without a common root have no order, so both directions give false. Sorting by this
    // makes sense within one hierarchy.
    EXPECT_FALSE(a->is_before(&other));
    EXPECT_FALSE(other.is_before(a));
}

TEST(Node, GroupsInTreeOrder) {
    SceneTree tree;
    Node* a = tree.get_root()->create_child<Node>("A");
    Node* b = tree.get_root()->create_child<Node>("B");
    Node* a1 = a->create_child<Node>("A1");
    // Joined in the order B, A1, A, so the expected lists show that tree position decides and not
    // the time of joining.
    b->add_to_group("cars");
    a1->add_to_group("cars");
    a->add_to_group("cars");
    a->add_to_group("cars");  // once only
    EXPECT_EQ(names(tree.get_nodes_in_group("cars")), (std::vector<std::string>{"A", "A1", "B"}));
    EXPECT_EQ(tree.get_first_node_in_group("cars"), a);
    // No membership changes here; moving a child alone has to reorder the group.
    tree.get_root()->move_child(b, 0);
    EXPECT_EQ(names(tree.get_nodes_in_group("cars")), (std::vector<std::string>{"B", "A", "A1"}));
    // The view is the group's own list, in the same order, without a copy.
    EXPECT_EQ(names(tree.group_view("cars")), (std::vector<std::string>{"B", "A", "A1"}));
    // Equal addresses show that both calls refer to one list.
    EXPECT_EQ(&tree.group_view("cars"), &tree.group_view("cars"));
    EXPECT_TRUE(tree.group_view("nobody").empty());
    a->remove_from_group("cars");
    EXPECT_FALSE(a->is_in_group("cars"));
    EXPECT_EQ(tree.get_node_count_in_group("cars"), 2);
    // Membership leaves with the node and comes back with it.
    std::unique_ptr<Node> held = tree.get_root()->remove_child(b);
    EXPECT_EQ(names(tree.get_nodes_in_group("cars")), (std::vector<std::string>{"A1"}));
    tree.get_root()->add_child(std::move(held));
    EXPECT_EQ(names(tree.get_nodes_in_group("cars")), (std::vector<std::string>{"A1", "B"}));
    EXPECT_TRUE(tree.get_nodes_in_group("nobody").empty());
    // Asking for an unknown group earlier must not have created it.
    EXPECT_FALSE(tree.has_group("nobody"));
    int called = 0;
    // The callback queues each node instead of deleting it, so the members stay alive while the
    // group is being walked.
    tree.call_group("cars", [&](Node* n) {
        ++called;
        n->queue_free();
    });
    EXPECT_EQ(called, 2);
}

TEST(NodeRef, ReadsNullAfterFree) {
    SceneTree tree;
    Node* n = tree.get_root()->create_child<Node>("N");
    Node* child = n->create_child<Node>("Child");
    NodeRef<Node> ref(n), child_ref(child), empty;
    EXPECT_TRUE(ref);
    EXPECT_FALSE(empty);
    n->queue_free();
    EXPECT_TRUE(n->is_queued_for_deletion());
    EXPECT_EQ(ref.get(), n);  // still there until the end of the frame
    tree.end_of_frame();
    EXPECT_EQ(ref.get(), nullptr);
    // Freeing a node frees its subtree, so a handle to the child reads null too.
    EXPECT_EQ(child_ref.get(), nullptr);
    // A new node in the same memory does not revive the old handle.
    Node* again = tree.get_root()->create_child<Node>("N");
    // The allocator may hand out the same address again, so a handle has to tell nodes apart by
    // more than their pointer.
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_TRUE(NodeRef<Node>(again));
}
