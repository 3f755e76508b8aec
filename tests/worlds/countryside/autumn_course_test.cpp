// The autumn forest: the wet-leaf cover rule and its probe, the carpet that follows it, the creek
// that keeps off the road, and rebuilds.
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/alloc_counter.h"
#include "tests/track/track/track_fixture.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "worlds/countryside/autumn_course.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double LAP = 1000.0;

RaceTrack* forest_track(SceneTree& tree, Vec2 span, std::vector<Vec2> bridges = {}) {
    return make_track<RaceTrack>(tree, circle_curve(LAP), circle_point(LAP, 1.3), [&](RaceTrack& r) {
        r.scene_name = "herbstwald";
        r.barriers = false;
        r.markings = false;
        r.horizon = "none";
        r.wet_leaf_span = span;
        r.bridges = bridges;
    });
}

// The ground point `inside` metres left of the centre line, `distance` metres past the finish.
Vec3 ground(const RaceTrack& t, double distance, double inside, double direction = 1.0) {
    return t.transform_at(t.finish_offset() + distance, direction, -direction * inside).origin;
}

int holders(const RaceTrack& t) {
    int n = 0;
    for (const Node* c : t.get_children()) n += c->get_name() == AutumnCourse::HOLDER;
    return n;
}

}  // namespace

TEST(AutumnCourse, WetLeafCoverAcrossAndAlongTheZone) {
    SceneTree tree;
    RaceTrack* t = forest_track(tree, Vec2(100, 200));
    const double F = t->finish_offset();
    struct Row {
        double distance, inside, cover;
    };
    const Row rows[] = {
        {150, 3.0, 1.0},   {150, 1.0, 0.156}, {150, 1.3, 0.5}, {150, 5.5, 0.417}, {150, 5.7, 0.0},
        {150, 7.0, 0.0},   {150, 0.5, 0.0},   {105, 4.0, 0.5}, {100, 3.0, 0.0},   {200, 3.0, 0.0},
        {99, 3.0, 0.0},    {201, 3.0, 0.0},   {150, -3.0, 0.0}, {150, -0.2, 0.0}, {195, 4.0, 0.5},
    };
    for (const Row& r : rows) {
        EXPECT_NEAR(AutumnCourse::wet_leaf_cover(r.distance, r.inside, t->wet_leaf_span), r.cover, 1e-3)
            << r.distance << " / " << r.inside;
        // The probe finds the offset from the ground point, a few centimetres off on the ramps.
        EXPECT_NEAR(AutumnCourse::wet_leaf_cover_at(ground(*t, r.distance, r.inside), *t, F), r.cover, 1e-2)
            << r.distance << " / " << r.inside;
    }
    // Backwards the zone lies on the same stretch and on the same side of the road.
    // (A driver going backwards has it on the right.)
    EXPECT_NEAR(AutumnCourse::wet_leaf_cover_at(t->transform_at(F + 150, -1.0, 3.0).origin, *t, F), 1.0, 1e-3);
    EXPECT_EQ(AutumnCourse::wet_leaf_cover_at(t->transform_at(F + 150, -1.0, -3.0).origin, *t, F), 0.0);
    // The height of the ground point plays no part.
    EXPECT_NEAR(AutumnCourse::wet_leaf_cover_at(ground(*t, 150, 3.0) + Vec3(0, 2.5, 0), *t, F), 1.0, 1e-3);
}

TEST(AutumnCourse, ShortZoneStaysThinAndNoZoneCoversNothing) {
    // Shorter than 20 m: the zone never fully develops.
    for (double d = 100.0; d <= 118.0; d += 0.25)
        for (double inside = 0.0; inside <= 6.0; inside += 0.1)
            EXPECT_LT(AutumnCourse::wet_leaf_cover(d, inside, Vec2(100, 118)), 1.0);

    SceneTree tree;
    RaceTrack* t = forest_track(tree, Vec2(0, 0));
    for (double d = 0.0; d < LAP; d += 25.0)
        for (double inside : {-4.0, 0.0, 3.0})
            EXPECT_EQ(AutumnCourse::wet_leaf_cover_at(ground(*t, d, inside), *t, t->finish_offset()), 0.0);
    EXPECT_EQ(t->get_node_or_null("AutumnCourse/Feuchtes Laub in der Seekurve"), nullptr);
    EXPECT_NE(t->get_node_or_null("AutumnCourse/Laub am Fahrbahnrand"), nullptr);
}

TEST(AutumnCourse, ProbeAllocatesNothing) {
    SceneTree tree;
    RaceTrack* t = forest_track(tree, Vec2(100, 200));
    const double F = t->finish_offset();
    const Vec3 points[3] = {ground(*t, 150, 3.0), ground(*t, 20, 1.0), ground(*t, 199, 5.0)};
    double sum = AutumnCourse::wet_leaf_cover_at(points[0], *t, F);  // warm the curve's caches
    AllocScope scope;
    for (int i = 0; i < 300; ++i) sum += AutumnCourse::wet_leaf_cover_at(points[i % 3], *t, F);
    EXPECT_EQ(scope.stop(), 0);
    EXPECT_GT(sum, 0.0);
}

TEST(AutumnCourse, CarpetFollowsTheCover) {
    SceneTree tree;
    RaceTrack* t = forest_track(tree, Vec2(100, 200));
    auto* carpet = t->get_node_as<MultiMeshInstance3D>("AutumnCourse/Feuchtes Laub in der Seekurve");
    ASSERT_NE(carpet, nullptr);
    const auto& mm = *carpet->get_multimesh();
    // About the cover's mean over the drawn band: most attempts of the fully wet middle are kept.
    EXPECT_GT(mm.get_instance_count(), 4000);
    EXPECT_LT(mm.get_instance_count(), 100 * 96);
    const double F = t->finish_offset();
    for (int i = 0; i < mm.get_instance_count(); i += 7) {
        const Vec3 p = mm.get_instance_transform(i).origin;
        EXPECT_GT(AutumnCourse::wet_leaf_cover_at(p, *t, F), 0.0) << i;
    }
    // No bridge: litter and carpet only, nothing kept clear.
    EXPECT_TRUE(AutumnCourse::build(t).empty());
    EXPECT_EQ(holders(*t), 1) << "building again replaces the holder";
    EXPECT_EQ(t->get_node("AutumnCourse")->get_child_count(), 2);
}

TEST(AutumnCourse, WheelLeafIsMadeOnce) {
    auto a = AutumnCourse::wheel_leaf_mesh();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, AutumnCourse::wheel_leaf_mesh());
    EXPECT_EQ(a->get_triangle_count(), 16u);
}

// The carpet's leaf from afar: a kite, then one triangle, each flat with the outline's area and
// the two halves' mean light; the full list stays the leaf's sixteen triangles.
TEST(AutumnCourse, CarpetLeafKeepsItsAreaAndLightFromAfar) {
    auto m = AutumnCourse::carpet_leaf_mesh();
    ASSERT_NE(m, nullptr);
    const SurfaceArrays& a = m->surface_get_arrays(0);
    const auto& lods = m->get_surface(0)->lods;
    ASSERT_EQ(lods.size(), 2u);
    EXPECT_EQ(a.indices.size(), 48u);
    EXPECT_LT(lods[0].error, lods[1].error);
    // Area seen from above and its mean red (the shaded half is darker), per list.
    auto measure = [&a](const std::vector<uint32_t>& list) {
        double area = 0.0, red = 0.0;
        for (size_t t = 0; t + 2 < list.size(); t += 3) {
            const glm::vec3 p = a.positions[list[t]], q = a.positions[list[t + 1]], r = a.positions[list[t + 2]];
            const double s = 0.5 * std::fabs((q.x - p.x) * (r.z - p.z) - (r.x - p.x) * (q.z - p.z));
            area += s;
            red += s * (a.colors[list[t]].r + a.colors[list[t + 1]].r + a.colors[list[t + 2]].r) / 3.0;
        }
        return std::pair{area, red / area};
    };
    const auto [area, red] = measure(a.indices);
    for (const Mesh::Lod& l : lods) {
        const auto [far_area, far_red] = measure(l.indices);
        EXPECT_NEAR(far_area / area, 1.0, 0.01);
        EXPECT_NEAR(far_red / red, 1.0, 0.02);
        for (uint32_t i : l.indices) EXPECT_GT(a.normals[i].y, 0.99f) << "flat and facing up as the leaf does";
    }
}

TEST(AutumnCourse, CreekKeepsOffTheRoadAndEndsInAPoint) {
    const auto course = AutumnCourse::sections(Vec2(-22, -120));
    ASSERT_EQ(course.size(), 157u);
    EXPECT_EQ(course[5 * 12], Vec3(-22, 9, -120));
    EXPECT_EQ(course.back(), Vec3(9, 0.16, 47));

    SceneTree tree;
    auto node = TrackSceneLoader::load("scenes/tracks/herbstwald");
    ASSERT_NE(cast<RaceTrack>(node.get()), nullptr);
    auto* t = cast<RaceTrack>(tree.get_root()->add_child(std::move(node)));
    Node* holder = t->get_node_or_null(AutumnCourse::HOLDER);
    ASSERT_NE(holder, nullptr);
    auto* water = holder->get_node_as<MeshInstance3D>("Mühlbach und Waldsee");
    ASSERT_NE(water, nullptr);
    // Every corner of the water keeps 11.7 m from the road on the ground.
    const auto& pos = water->get_mesh()->surface_get_arrays(0).positions;
    ASSERT_GT(pos.size(), 300u);
    double nearest = 1e9;
    for (size_t i = 0; i < pos.size(); i += 3) {
        const Vec3 p(pos[i]);
        for (double d = 0.0; d < t->length(); d += 3.0) {
            const Vec3 r = t->transform_at(d).origin;
            if (r.y < AutumnCourse::LOW_ROAD) nearest = std::min(nearest, std::hypot(p.x - r.x, p.z - r.z));
        }
    }
    EXPECT_GE(nearest, AutumnCourse::WATER_CLEARANCE - 1e-6);
    for (const char* n : {"Laub am Fahrbahnrand", "Feuchtes Laub in der Seekurve", "Uferböschung", "Baumgruppen"})
        EXPECT_NE(holder->get_node_or_null(n), nullptr) << n;
}
