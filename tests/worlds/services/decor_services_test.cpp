// The scatterer's industrial words now place the industrial models.
#include "../../track/decor/decor_fixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(DecorIndustry, TheWorksCraneLandmarkStandsWhereTheEntrySays) {
    SceneTree tree;
    Decor* d = decor_of(decor_track(tree, [](RaceTrack&, Decor& dc) {
        dc.scenery = {};
        dc.lights = false;
        // The entry gives the model's word, its place, its turn in degrees and its size; the
        // checks below read the last three back from the crane's transform.
        dc.landmarks = {VariantArray{"@werkkran", Vec3(4, 0, -6), 90.0, 1.25}};
    }));
    auto* crane = dynamic_cast<Node3D*>(d->get_node_or_null("Werkkran"));
    ASSERT_NE(crane, nullptr);
    Transform3D t = crane->get_transform();
    EXPECT_NEAR(glm::distance(t.origin, Vec3(4, 0, -6)), 0.0, 1e-9);
    // The scale is uniform, so the length of the up column gives the size whatever the turn.
    EXPECT_NEAR(glm::length(t.basis[1]), 1.25, 1e-9);
    // Turned a quarter about the vertical: the model's +X now points to -Z.
    EXPECT_NEAR(t.basis[0].z, -1.25, 1e-9);
    EXPECT_GT(crane->get_child_count(), 0);
}

TEST(DecorIndustry, FactoryScenerySpotsHoldHallsAndTanksAtAnEighthOfTheirSize) {
    SceneTree tree;
    Decor* d = decor_of(decor_track(tree, [](RaceTrack&, Decor& dc) {
        dc.scenery = {"factory"};
        dc.lights = false;
    }));
    std::set<std::string> names;
    size_t count = 0;
    for (const auto& p : d->placed_scenery()) {
        ASSERT_EQ(p.kind, "factory");
        ASSERT_NE(p.node, nullptr);
        // Both model names are nine letters long, so cutting there drops anything appended to keep
        // node names apart.
        names.insert(p.node->get_name().substr(0, 9));
        double scale = glm::length(p.node->get_transform().basis[1]);
        // scenery_size 8 times the drawn 0.8 to 1.3, divided by 8.
        EXPECT_GE(scale, 0.8 - 1e-9);
        EXPECT_LE(scale, 1.3 + 1e-9);
        ++count;
    }
    // The loop also passes with nothing placed, so this count is what proves that there were spots
    // to check.
    EXPECT_GT(count, 10u);
    EXPECT_TRUE(names.count("Werkhalle")) << count;
    EXPECT_TRUE(names.count("Lagertank")) << count;
}

}  // namespace
