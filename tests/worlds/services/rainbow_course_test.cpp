// The rainbow track's dressing: the deck over the hidden road, the crystals and asteroids from
// their seeds, and the prism arch's crystals and ribbons.
#include "engine/physics/world_physics.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/scene/curve_3d.h"
#include "engine/scene/scene_tree.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "worlds/rainbow/rainbow_course.h"
#include "worlds/rainbow/rainbow_prism_arch.h"
#include "worlds/common/world_builders.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Built {
    SceneTree tree;
    RaceTrack* track = nullptr;
    RainbowCourse* course = nullptr;
};

// The rainbow track in a tree, one frame on so that the deferred build has run.
void build(Built& b) {
    WorldBuilders::install();
    auto node = TrackSceneLoader::load("scenes/tracks/regenbogen");
    ASSERT_TRUE(node && cast<RaceTrack>(node.get()));
    b.track = cast<RaceTrack>(b.tree.get_root()->add_child(std::move(node)));
    b.course = cast<RainbowCourse>(b.track->get_node_or_null("RainbowCourse"));
    ASSERT_NE(b.course, nullptr);
    EXPECT_FALSE(b.course->is_built()) << "the build waits for the end of the frame";
    b.tree.end_of_frame();
    ASSERT_TRUE(b.course->is_built());
}

const SurfaceArrays& arrays_of(Node* parent, const char* name) {
    auto* mi = cast<MeshInstance3D>(parent->get_node_or_null(name));
    EXPECT_NE(mi, nullptr) << name;
    return mi->get_mesh()->surface_get_arrays(0);
}

}  // namespace

TEST(RainbowCourse, DeckCoversTheHiddenRoadThatStillCarriesCars) {
    Built b;
    build(b);
    RaceTrack& t = *b.track;
    auto* road = cast<Node3D>(t.get_node_or_null("Road"));
    ASSERT_NE(road, nullptr);
    EXPECT_FALSE(road->is_visible());

    const double L = t.length();
    const int n = RainbowCourse::segments(L);
    EXPECT_EQ(n, int(std::ceil(L / 0.65)));
    EXPECT_LE(L / n, 0.65);
    const SurfaceArrays& deck = arrays_of(b.course, "Regenbogenbelag");
    ASSERT_EQ(deck.vertex_count(), size_t(n) * 6);
    // v runs 0..1 over the lap from the curve's start; u 0 on the left, 1 on the right.
    double vmin = 1, vmax = 0;
    for (const auto& uv : deck.uvs) {
        vmin = std::min(vmin, double(uv.y));
        vmax = std::max(vmax, double(uv.y));
        EXPECT_TRUE(uv.x == 0.0f || uv.x == 1.0f);
    }
    EXPECT_DOUBLE_EQ(vmin, 0.0);
    EXPECT_NEAR(vmax, 1.0, 1e-6);
    // The first segment starts at the curve's start, the last one closes onto it.
    const Vec3 start = t.path->get_curve()->sample_baked(0.0);
    bool starts = false, closes = false;
    for (size_t k = 0; k < deck.positions.size(); ++k) {
        const Vec3 p(deck.positions[k]);
        if (glm::length(flat(p - start)) < 10.4 && std::abs(p.y - start.y - 0.023) < 0.01) {
            if (deck.uvs[k].y == 0.0f) starts = true;
            if (deck.uvs[k].y > 0.999f) closes = true;
        }
    }
    EXPECT_TRUE(starts);
    EXPECT_TRUE(closes);
    auto* deck_node = cast<MeshInstance3D>(b.course->get_node_or_null("Regenbogenbelag"));
    auto* m = dynamic_cast<ShaderMaterial*>(deck_node->get_material_override().get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->get_program_name(), "rainbow_deck");
    EXPECT_NEAR(m->get_shader_parameter("lap_length").as_float(), L, 1e-2);
    EXPECT_NEAR(m->get_shader_parameter("finish_distance").as_float(), t.finish_offset(), 1e-2);
    EXPECT_EQ(arrays_of(b.course, "Violette Fahrbahnkante").vertex_count(), size_t(n) * 18);

    // A ray down onto the centre line still meets the road's collision, just under the deck.
    WorldPhysics* physics = WorldPhysics::of(b.tree.get_world_3d());
    ASSERT_NE(physics, nullptr);
    for (double d : {0.1, 0.3, 0.55, 0.8}) {
        const Vec3 p = t.transform_at(L * d).origin;
        RayHit3D hit = physics->intersect_ray(p + Vec3(0, 5, 0), p - Vec3(0, 5, 0));
        ASSERT_TRUE(hit) << d;
        EXPECT_NEAR(hit.position.y, p.y, 0.5) << d;
    }
}

TEST(RainbowCourse, CrystalsFollowTheirSeedAndKeepOffTheRoadAndTheArch) {
    Built b;
    build(b);
    const RaceTrack& t = *b.track;
    const auto poses = RainbowCourse::crystal_poses(t);
    EXPECT_GT(poses.size(), 20u);
    EXPECT_LE(poses.size(), 42u);
    EXPECT_EQ(poses.size(), RainbowCourse::crystal_poses(t).size()) << "same seed, same crystals";
    const Vec3 arch = t.transform_at(t.finish_offset() + PrismArch::DISTANCE).origin;
    const Curve3D& curve = *t.path->get_curve();
    for (const auto& p : poses) {
        EXPECT_GE(glm::length(flat(curve.get_closest_point(p.origin) - p.origin)), 15.0);
        EXPECT_GE(glm::length(p.origin - arch), 38.0);
        const double size = glm::length(p.basis[0]);
        EXPECT_GE(size, 1.5);
        EXPECT_LE(size, 4.7);
    }
    auto* batch = cast<MultiMeshInstance3D>(b.course->get_node_or_null("Schwebende Kristalle"));
    ASSERT_NE(batch, nullptr);
    auto mm = batch->get_multimesh();
    ASSERT_EQ(mm->get_instance_count(), int(poses.size()));
    EXPECT_EQ(mm->get_instance_color(0), Color::html("#3edfff"));
    if (poses.size() > 6) {
        EXPECT_EQ(mm->get_instance_color(6), Color::html("#fa37d0"));
    }
    EXPECT_FALSE(batch->is_casting_shadow());

    // 24 flat triangles with their shade as colour and UVs (0,0), (1,0), (0,1).
    auto crystal = RainbowCourse::crystal_mesh();
    const SurfaceArrays& a = crystal->surface_get_arrays(0);
    ASSERT_EQ(a.vertex_count(), 72u);
    EXPECT_NEAR(a.colors[0].r, 0.33 + 0.31, 1e-5);
    EXPECT_EQ(dynamic_cast<ShaderMaterial*>(crystal->surface_get_material(0).get())->get_program_name(),
              "rainbow_crystal");
}

TEST(RainbowCourse, AsteroidsRingTheCourseFromTheirSeed) {
    const auto a = RainbowCourse::asteroid_poses();
    ASSERT_EQ(a.size(), 62u);
    const auto again = RainbowCourse::asteroid_poses();
    for (size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].origin, again[k].origin);
        const double d = glm::length(flat(a[k].origin));
        EXPECT_GE(d, 225.0);
        EXPECT_LE(d, 410.0);
        EXPECT_GE(a[k].origin.y, -87.0);
        EXPECT_LE(a[k].origin.y, 42.0);
        // Rocks go round in order: rock k lies in the k-th of 62 sectors.
        const double angle = fposmod(std::atan2(a[k].origin.z, a[k].origin.x), TAU);
        EXPECT_GE(angle, TAU * k / 62 - 1e-9);
        EXPECT_LE(angle, TAU * (k + 1) / 62 + 1e-9);
        // Squashed to 0.7 and stretched to 1.18 of the size.
        const double sx = glm::length(a[k].basis[0]), sy = glm::length(a[k].basis[1]), sz = glm::length(a[k].basis[2]);
        EXPECT_NEAR(sy / sx, 0.7, 1e-9);
        EXPECT_NEAR(sz / sx, 1.18, 1e-9);
    }
}

TEST(PrismArch, StandsAfterTheFinishLineWithRibbonsArcingOverTheRoad) {
    Built b;
    build(b);
    RaceTrack& t = *b.track;
    auto* arch = cast<Node3D>(b.course->get_node_or_null("Prismenbogen"));
    ASSERT_NE(arch, nullptr);
    const Transform3D frame = t.transform_at(t.finish_offset() + PrismArch::DISTANCE);
    EXPECT_NEAR(glm::length(arch->get_global_position() - frame.origin), 0.0, 1e-6);
    auto* group = cast<MultiMeshInstance3D>(arch->get_node_or_null("Kristallgruppen am Bogen"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->get_multimesh()->get_instance_count(), 8);
    int ribbons = 0;
    for (Node* c : arch->get_children())
        if (c->get_name().rfind("Schwebendes Lichtband", 0) == 0) ++ribbons;
    EXPECT_EQ(ribbons, 3);

    // The tips sit where the ribbons start and end.
    EXPECT_NEAR(PrismArch::tip(0).x, -18.1, 0.2);
    EXPECT_NEAR(PrismArch::tip(0).y, 14.1, 0.2);
    EXPECT_NEAR(PrismArch::tip(1).x, 20.5, 0.2);
    EXPECT_NEAR(PrismArch::tip(1).y, 13.2, 0.2);
    // Crystals 2, 3 and 6 hang below the road's level.
    for (int i : {2, 3, 6}) EXPECT_LT(PrismArch::prism_pose(i).origin.y, 0.0);

    // Each ribbon: 48 segments of two triangles, pointed at both tips, highest in the middle.
    const double middle[3] = {21.0, 22.7, 19.1};
    for (int r = 0; r < 3; ++r) {
        std::vector<Vec3> p;
        std::vector<Vec2> uv;
        PrismArch::ribbon_points(PrismArch::tip(0), PrismArch::tip(1), PrismArch::RIBBONS[r], p, uv);
        ASSERT_EQ(p.size(), 48u * 6u);
        EXPECT_NEAR(glm::length(p[0] - PrismArch::tip(0)), 0.0, 1e-9);
        // The last segment's far corners (1, 0) and (1, 1) both meet the other tip.
        EXPECT_NEAR(glm::length(p[p.size() - 5] - PrismArch::tip(1)), 0.0, 1e-9);
        EXPECT_NEAR(glm::length(p[p.size() - 4] - PrismArch::tip(1)), 0.0, 1e-9);
        // Halfway the edges (0, 0) and (0, 1) of segment 24 lie the full width apart about the centre.
        const Vec3 lo = p[24 * 6], hi = p[24 * 6 + 5];
        EXPECT_NEAR(0.5 * (lo.y + hi.y), middle[r], 0.6) << r;
        EXPECT_NEAR(hi.y - lo.y, PrismArch::RIBBONS[r].width, 1e-9) << r;
        EXPECT_GT(std::ranges::min(p, {}, &Vec3::y).y, 13.0 - 1.0);
        for (const Vec2& c : uv) {
            EXPECT_GE(c.x, 0.0);
            EXPECT_LE(c.x, 1.0);
        }
    }
}
