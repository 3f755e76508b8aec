// The first track dressed: its paddock, the drift line, and the scatter around both.
#include "decor_fixture.h"

#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "track/crowd.h"
#include "track/start_lights.h"
#include "track/test_course.h"
#include "track/track_scene_loader.h"

#include <gtest/gtest.h>

namespace {

// Loads the course through the scene loader and hands it to the tree's root. It returns null when
// the loaded root is no TestCourse, so each test asserts on the result before using it. The
// markings switch is set before add_child, because the tests look for the finished children as
// soon as this returns.
TestCourse* load(SceneTree& tree, bool markings = true) {
    auto node = TrackSceneLoader::load("scenes/tracks/teststrecke");
    auto* course = cast<TestCourse>(node.get());
    if (!course) return nullptr;
    course->markings = markings;
    // Ownership changes hands only after the cast has succeeded; on the early return above, the
    // loader's pointer still frees the scene.
    node.release();
    return tree.get_root()->add_child(std::unique_ptr<TestCourse>(course));
}

TEST(TestCourse, PaddockHasThreeCartsAndFourFlags) {
    SceneTree tree;
    TestCourse* t = load(tree);
    ASSERT_NE(t, nullptr);
    auto* paddock = t->get_node_as<Node3D>("Fahrerlager");
    ASSERT_NE(paddock, nullptr);
    // The carts stand 23 m apart in x, in one row at z = 72.
    const double cart_x[] = {-27, -4, 19};
    for (int c = 0; c < 3; ++c) {
        auto* cart = paddock->get_node_as<Node3D>("Teamwagen" + std::to_string(c));
        ASSERT_NE(cart, nullptr);
        EXPECT_EQ(cart->get_position(), Vec3(cart_x[c], 0, 72));
    }
    // The first three flags stand 2 m below their cart's x and 5 m nearer in z: cart 1 at x = -4
    // has its flag at -6. The fourth ends the row at 43.
    const Vec3 flags[] = {Vec3(-29, 0, 67), Vec3(-6, 0, 67), Vec3(17, 0, 67), Vec3(43, 0, 67)};
    for (int f = 0; f < 4; ++f) {
        auto* flag = paddock->get_node_as<Node3D>("Teamflagge" + std::to_string(f));
        ASSERT_NE(flag, nullptr);
        EXPECT_EQ(flag->get_position(), flags[f]);
        auto* cloth = flag->get_node_as<MeshInstance3D>("Teamfahne");
        ASSERT_NE(cloth, nullptr);
        // The cloth's inner edge touches the pole; it spans 7.8 to 9.45 m.
        EXPECT_NEAR(cloth->get_position().x, 1.525, 1e-9);
        // The middle between the cloth's edges: (7.8 + 9.45) / 2 = 8.625.
        EXPECT_NEAR(cloth->get_position().y, 8.625, 1e-9);
        auto m = std::dynamic_pointer_cast<ShaderMaterial>(cloth->get_material_override());
        ASSERT_NE(m, nullptr);
        // Each flag waves 1.7 further on: 0, 1.7, 3.4, 5.1. The product is formed in double and
        // then narrowed, so the exact comparison needs the builder to round the same way.
        EXPECT_EQ(m->get_shader_parameter("phase").as_float(), float(f * 1.7));
    }
}

TEST(TestCourse, DriftLineCrossesTheRoadAfterTheStart) {
    SceneTree tree;
    TestCourse* t = load(tree);
    ASSERT_NE(t, nullptr);
    auto* line = t->get_node_as<MeshInstance3D>("Driftlinie");
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->is_casting_shadow());
    const SurfaceArrays& a = line->get_mesh()->surface_get_arrays(0);
    const Curve3D& curve = *t->path->get_curve();
    const double F = t->finish_offset();
    double lo = 1e9, hi = -1e9, first_lateral = 0, middle_lateral = 0;
    for (const auto& v : a.positions) {
        Vec3 p(v);
        // Distances count from the finish line and wrap into one lap. A vertex just before the
        // finish would therefore come out close to the full length and break the upper bound
        // below.
        double off = fposmod(curve.get_closest_offset(p) - F, t->length());
        // The road's own frame at that distance splits the vertex into a sideways part (axis 0)
        // and a height over the road (axis 1).
        Transform3D f = t->transform_at(F + off);
        double lateral = glm::dot(p - f.origin, f.basis[0]);
        lo = std::min(lo, off);
        hi = std::max(hi, off);
        // The last vertex that matches is kept, whichever edge of the line it belongs to; hence
        // the wide tolerance of 0.45 in the checks.
        if (off < 43.0) first_lateral = lateral;
        if (std::abs(off - 78.5) < 0.5) middle_lateral = lateral;
        EXPECT_NEAR(glm::dot(p - f.origin, f.basis[1]), 0.052, 0.01);
    }
    EXPECT_NEAR(lo, 42.0 - 0.44, 0.05);
    EXPECT_NEAR(hi, 115.0 + 0.44, 0.1);  // the end lies in a bend
    EXPECT_NEAR(first_lateral, -3.65, 0.45);
    // 78.5 is halfway between 42 and 115. The line starts at -3.65 and has reached the other side
    // of the road by then.
    EXPECT_NEAR(middle_lateral, 3.9, 0.45);
    EXPECT_EQ((a.indices.empty() ? a.positions.size() : a.indices.size()) / 3, size_t(13 * 2 * 2));
}

TEST(TestCourse, WithoutMarkingsNoDriftLineButThePaddock) {
    SceneTree tree;
    TestCourse* t = load(tree, false);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->get_node_or_null("Driftlinie"), nullptr);
    EXPECT_EQ(t->get_node_or_null("Markings"), nullptr);
    EXPECT_NE(t->get_node_or_null("Fahrerlager"), nullptr);
}

TEST(TestCourse, DressedWithTheGantryAndNoTreeInThePaddock) {
    SceneTree tree;
    TestCourse* t = load(tree);
    ASSERT_NE(t, nullptr);
    auto* d = decor_of(t);
    ASSERT_NE(d, nullptr);
    EXPECT_GT(d->placed_scenery().size(), 60u);
    EXPECT_GT(d->placed_lights().size(), 10u);
    auto* gantry = d->get_node_as<StartLights>("RacePortal");
    ASSERT_NE(gantry, nullptr);
    EXPECT_EQ(tree.get_first_node_in_group("start_lights"), gantry);
    EXPECT_LT(glm::length(gantry->get_global_position() - t->finish_line->get_global_position()), 1e-9);
    // The marshal stands there exactly when the crowd is available, so the test holds either way.
    EXPECT_EQ(d->get_node_or_null("Marshal") != nullptr, Crowd::available());
    const Vec3 lo = TestCourse::PAD_CENTER - TestCourse::PAD_SIZE * 0.5;
    const Vec3 hi = TestCourse::PAD_CENTER + TestCourse::PAD_SIZE * 0.5;
    auto samples = centre_samples(t);
    for (const auto& p : d->placed_scenery()) {
        // The paddock's rectangle with a margin: 4 m on three sides, 8 m towards negative z.
        bool on_pad = p.position.x > lo.x - 4 && p.position.x < hi.x + 4 && p.position.z > lo.z - 8 &&
                      p.position.z < hi.z + 4;
        EXPECT_FALSE(on_pad) << p.kind << " " << p.position.x << ", " << p.position.z;
        EXPECT_GE(nearest_gap(p.position, samples), 15.0);
    }
}

TEST(TestCourse, TheFirstTrackIsTheSameOnEveryLoad) {
    // Two trees, so the second load cannot find anything the first one left in its scene.
    SceneTree a, b;
    TestCourse* ta = load(a);
    TestCourse* tb = load(b);
    ASSERT_NE(ta, nullptr);
    ASSERT_NE(tb, nullptr);
    EXPECT_EQ(picture(decor_of(ta)), picture(decor_of(tb)));
    EXPECT_EQ(picture(ta->get_node("Fahrerlager")), picture(tb->get_node("Fahrerlager")));
}

}  // namespace
