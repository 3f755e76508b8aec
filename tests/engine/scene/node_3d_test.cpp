/*
 * Checks Node3D's local and global transforms, its visibility and its duplication on small
 * hierarchies, many of them without a SceneTree. Values are written through one accessor and read
 * back through another, often after an ancestor has moved, so that a stale cached global transform
 * would show. The last test duplicates a template with a subclassed child and places the copy in a
 * tree.
 */
#include "engine/scene/node_3d.h"
#include "engine/scene/scene_tree.h"

#include <gtest/gtest.h>

namespace {

// Compares by component, so a failure shows which axis is off.
void expect_vec_near(const Vec3& a, const Vec3& b, double eps = 1e-9) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct Watched : Node3D {
    int changes = 0;
    // Opts in to transform notifications, which the count in changes depends on.
    Watched() : Node3D("Watched") { set_notify_transform(true); }
    void _transform_changed() override { ++changes; }
};

}  // namespace

TEST(Node3D, RotationAndScaleReadBackAsWritten) {
    Node3D n;
    // The X angle lies within a quarter turn of zero. For this rotation order that leaves one set
    // of angles to find, so decomposing the basis can give back the same three numbers.
    const Vec3 rot(0.3, -1.2, 0.7);
    n.set_rotation(rot);
    n.set_scale(Vec3(2, 3, 4));
    expect_vec_near(n.get_rotation(), rot);
    expect_vec_near(n.get_scale(), Vec3(2, 3, 4));
    // The basis is rotation × scale in Z, X, Y order.
    Basis want = basis_from_euler(rot) * basis_from_scale(Vec3(2, 3, 4));
    for (int c = 0; c < 3; ++c) expect_vec_near(n.get_basis()[c], want[c]);
    // From a raw basis the decomposition finds them again.
    Node3D m;
    m.set_basis(want);
    // Looser than for the scale, since the angles have to be recovered from the matrix by inverse
    // trigonometry.
    expect_vec_near(m.get_rotation(), rot, 1e-7);
    expect_vec_near(m.get_scale(), Vec3(2, 3, 4), 1e-9);
    n.set_rotation_degrees(Vec3(0, 90, 0));
    expect_vec_near(n.get_rotation(), Vec3(0, PI / 2, 0));
    // Writing a new rotation must leave the scale alone.
    expect_vec_near(n.get_scale(), Vec3(2, 3, 4));
}

TEST(Node3D, GlobalTransformFollowsParentsAndCacheUpdates) {
    Node3D root;
    Node3D* a = root.create_child<Node3D>("A");
    Node3D* b = a->create_child<Node3D>("B");
    root.set_position(Vec3(10, 0, 0));
    a->set_rotation(Vec3(0, PI / 2, 0));
    b->set_position(Vec3(0, 0, -1));
    // -Z turned a quarter about +Y is -X.
    expect_vec_near(b->get_global_position(), Vec3(9, 0, 0));
    // Moving an ancestor after the cache was filled.
    root.set_position(Vec3(0, 5, 0));
    // The turned offset (-1, 0, 0) is added to the root's new position (0, 5, 0).
    expect_vec_near(b->get_global_position(), Vec3(-1, 5, 0));
    // The setter has to go back through the parent: A sits at (0, 5, 0), so the offset is (1, -3,
    // 3), and undoing A's quarter turn gives b the local position (-3, -3, 1).
    b->set_global_position(Vec3(1, 2, 3));
    expect_vec_near(b->get_global_position(), Vec3(1, 2, 3));
    // A position is local to the parent, so it is A that maps it to global space; b's own
    // to_local() puts b's origin at zero.
    expect_vec_near(a->to_global(b->get_position()), Vec3(1, 2, 3));
    expect_vec_near(b->to_local(Vec3(1, 2, 3)), Vec3(0));
    // A plain Node in between breaks the chain; top level ignores the parent.
    Node* plain = b->create_child<Node>("Plain");
    Node3D* under_plain = plain->create_child<Node3D>("UnderPlain");
    under_plain->set_position(Vec3(4, 0, 0));
    expect_vec_near(under_plain->get_global_position(), Vec3(4, 0, 0));
    Node3D* top = b->create_child<Node3D>("Top");
    top->set_position(Vec3(1, 0, 0));
    // Taken through b while Top still follows it: b is at (1, 2, 3), and its quarter turn sends +X
    // to -Z, which gives (1, 2, 2).
    Vec3 before = b->to_global(Vec3(1, 0, 0));
    top->set_as_top_level(true);
    expect_vec_near(top->get_global_position(), before);  // stays where it was
    root.set_position(Vec3(100, 0, 0));
    expect_vec_near(top->get_global_position(), before);
}

TEST(Node3D, ReparentKeepsGlobalTransform) {
    SceneTree tree;
    Node3D* a = tree.get_root()->create_child<Node3D>("A");
    Node3D* b = tree.get_root()->create_child<Node3D>("B");
    a->set_position(Vec3(1, 0, 0));
    b->set_position(Vec3(0, 0, 7));
    b->set_rotation(Vec3(0, 1, 0));
    Node3D* c = a->create_child<Node3D>("C");
    c->set_position(Vec3(0, 2, 0));
    // By default the global transform is kept, so the local one is worked out anew under b, which
    // is both moved and turned.
    c->reparent(b);
    expect_vec_near(c->get_global_position(), Vec3(1, 2, 0));
    // With false the local transform is carried over as it is, so the node jumps to wherever that
    // puts it under A.
    c->reparent(a, false);
    expect_vec_near(c->get_global_position(), a->get_global_transform().xform(c->get_position()));
}

TEST(Node3D, LookAtTurnsMinusZToTargetKeepingScale) {
    Node3D n;
    n.set_scale(Vec3(2));
    n.set_position(Vec3(1, 0, 1));
    // The target differs from the node's position in Z alone, so the node has to face -Z; the next
    // target differs in X alone.
    n.look_at(Vec3(1, 0, -9));
    // Column 2 is the node's Z axis. It carries the scale of 2, so it is normalized before the
    // comparison.
    expect_vec_near(-normalized(n.get_global_basis()[2]), Vec3(0, 0, -1));
    n.look_at(Vec3(5, 0, 1));
    expect_vec_near(-normalized(n.get_global_basis()[2]), Vec3(1, 0, 0));
    expect_vec_near(n.get_scale(), Vec3(2), 1e-9);
    Transform3D before = n.get_transform();
    // A zero-length direction cannot be normalized, so the transform is expected to stay exactly
    // equal, with no tolerance.
    n.look_at(n.get_global_position());  // no direction: unchanged
    EXPECT_EQ(n.get_transform(), before);
}

TEST(Node3D, VisibilityInTree) {
    Node3D root;
    Node3D* a = root.create_child<Node3D>("A");
    Node3D* b = a->create_child<Node3D>("B");
    int changes = 0;
    // The signal is watched on the child while the parent is hidden and shown: it reports a change
    // of the effective visibility, not of the node's own flag.
    b->visibility_changed.connect([&] { ++changes; });
    EXPECT_TRUE(b->is_visible_in_tree());
    a->hide();
    EXPECT_TRUE(b->is_visible());
    EXPECT_FALSE(b->is_visible_in_tree());
    EXPECT_EQ(changes, 1);
    a->show();
    EXPECT_TRUE(b->is_visible_in_tree());
    EXPECT_EQ(changes, 2);
}

TEST(Node3D, TransformNotificationReachesDescendantsInTree) {
    SceneTree tree;
    Node3D* a = tree.get_root()->create_child<Node3D>("A");
    Watched* w = a->add_child(std::make_unique<Watched>());
    // Fills the cached global transform, so that the move below has something to invalidate. The
    // base count is read afterwards, which leaves out notifications from entering the tree.
    w->get_global_transform();
    int base = w->changes;
    a->set_position(Vec3(1, 0, 0));
    EXPECT_EQ(w->changes, base + 1);
    expect_vec_near(w->get_global_position(), Vec3(1, 0, 0));
    w->set_position(Vec3(0, 1, 0));
    EXPECT_EQ(w->changes, base + 2);
    expect_vec_near(w->get_global_position(), Vec3(1, 1, 0));
}

TEST(Templates, DuplicateCopiesSettingsAndSharedData) {
    struct Mesh {
        int id = 7;
    };
    // A class with data of its own, shared between copies (as meshes are).
    struct MeshNode : Node3D {
        std::shared_ptr<Mesh> mesh;
        MeshNode() : Node3D("MeshNode") {}

    protected:
        // A subclass makes an object of its own type, lets the base copy its settings into it,
        // then adds its own fields. Copying the shared_ptr shares the mesh instead of cloning it.
        std::unique_ptr<Node> _copy_self() const override {
            auto c = std::make_unique<MeshNode>();
            Node3D::_copy_into(*c);
            c->mesh = mesh;
            return c;
        }
    };
    auto tmpl = std::make_unique<Node3D>("Tree");
    tmpl->set_position(Vec3(1, 2, 3));
    tmpl->set_scale(Vec3(2));
    tmpl->add_to_group("scenery");
    tmpl->set_meta("kind", "pine");
    MeshNode* trunk = tmpl->add_child(std::make_unique<MeshNode>());
    trunk->mesh = std::make_shared<Mesh>();
    trunk->hide();
    trunk->set_unique_name_in_owner(true);
    // The owner points into the template, so duplicate() must map it to the matching node of the
    // copy; the check on get_owner() below covers that.
    trunk->set_owner(tmpl.get());
    tmpl->create_child<Node>("Plain")->set_process_mode(Node::PROCESS_MODE_ALWAYS);

    SceneTree tree;
    std::unique_ptr<Node> copy = tmpl->duplicate();
    Node3D* c = dynamic_cast<Node3D*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->get_name(), "Tree");
    expect_vec_near(c->get_position(), Vec3(1, 2, 3));
    expect_vec_near(c->get_scale(), Vec3(2));
    EXPECT_TRUE(c->is_in_group("scenery"));
    EXPECT_EQ(c->get_meta("kind").as_string(), "pine");
    auto* ct = dynamic_cast<MeshNode*>(c->get_child(0));
    ASSERT_NE(ct, nullptr);
    EXPECT_EQ(ct->mesh, trunk->mesh);  // shared, not copied
    EXPECT_FALSE(ct->is_visible());
    EXPECT_EQ(ct->get_owner(), c);
    EXPECT_EQ(c->get_child(1)->get_process_mode(), Node::PROCESS_MODE_ALWAYS);
    // Ownership moves to the tree, but the node object stays where it is, so c and ct remain
    // valid.
    Node* placed = tree.get_root()->add_child(std::move(copy));
    EXPECT_EQ(placed->get_node_or_null("%MeshNode"), ct);
    // The template is in the group too, but it is outside the tree and does not count.
    EXPECT_EQ(tree.get_nodes_in_group("scenery").size(), 1u);
    // The trunk has no offset of its own, so it sits at its parent's position.
    expect_vec_near(ct->get_global_position(), Vec3(1, 2, 3));
    // The template itself is untouched and still off the tree.
    EXPECT_FALSE(tmpl->is_inside_tree());
    EXPECT_EQ(tmpl->get_child_count(), 2);
}
