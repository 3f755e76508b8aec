// The volcano island: the side channels' profile and flow coordinate, the keep-out grid, the
// landmark at unit scale, and the coast with its outline, surf, lava arm and hidden ground.
#include "tests/worlds/islands/islands_fixture.h"

#include "engine/render/mesh_instance_3d.h"
#include "track/lava_surface.h"
#include "worlds/islands/coast.h"
#include "worlds/islands/volcano_course.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The second argument runs from one bank (0) to the other (1). Taking half the difference of the
// two banks cancels a sideways shift they share, so the meander does not count as width.
double half_width_at(double t, double h) {
    return (VolcanoCourse::_channel_point(t, 1, h).z - VolcanoCourse::_channel_point(t, 0, h).z) / 2.0;
}

// Returns a reference, so the fallback for a missing node or mesh is a static empty set, not a
// temporary. Otherwise the reference points into the mesh, and the caller must keep that node
// alive while reading it.
const SurfaceArrays& arrays(Node* holder, const std::string& path) {
    auto* mi = cast<MeshInstance3D>(holder->get_node_or_null(path));
    static const SurfaceArrays none;
    return mi && mi->get_mesh() ? mi->get_mesh()->surface_get_arrays(0) : none;
}

}  // namespace

TEST(VolcanoCourse, ChannelProfileNarrowsAndMeanders) {
    // At the mouth the banks match the trench; the channel always ends 42.5 m out.
    for (double h : {4.0, 6.5}) {
        EXPECT_NEAR(VolcanoCourse::_channel_point(0, 0, h).z, -h, 1e-12);
        EXPECT_NEAR(VolcanoCourse::_channel_point(0, 1, h).z, h, 1e-12);
        EXPECT_NEAR(VolcanoCourse::_channel_point(0, 0.5, h).x, RaceTrack::HALF_WIDTH, 1e-12);
        EXPECT_NEAR(VolcanoCourse::_channel_point(1, 0.5, h).x, 42.5, 1e-12);
    }
    // With a half trench of 4 m the channel first swells, from 4 m at the mouth to 7.2 m at 0.54,
    // then tapers through 2.1 m to a 0.26 m tip.
    EXPECT_NEAR(half_width_at(0.54, 4.0), 7.2, 0.1);
    EXPECT_NEAR(half_width_at(0.82, 4.0), 2.1, 0.1);
    EXPECT_NEAR(half_width_at(1.0, 4.0), 0.26, 0.02);
    EXPECT_GT(half_width_at(0.3, 6.5), half_width_at(0.3, 4.0));
    // Straight at the mouth, meandering by up to about 3.2 m further out.
    double bend = 0.0;
    // Follows the midline (0.5 across) in steps of a hundredth and keeps the largest swing to
    // either side.
    for (double t = 0; t <= 1.0; t += 0.01) bend = std::max(bend, std::abs(VolcanoCourse::_channel_point(t, 0.5, 4).z));
    EXPECT_NEAR(VolcanoCourse::_channel_point(0, 0.5, 4).z, 0.0, 1e-12);
    EXPECT_NEAR(bend, 3.2, 0.3);
    EXPECT_NEAR(VolcanoCourse::_channel_point(0.5, 0.5, 4).y, 0.112, 1e-12);
}

TEST(VolcanoCourse, BuildsLandmarkChannelsCoastAndKeepOutPoints) {
    SceneTree tree;
    RaceTrack* t = load_scene(tree, "vulkan");
    ASSERT_NE(t, nullptr);
    // Two trenches are assumed by what follows: the counts per trench, the four molten banks, and
    // the reads of the first and last entry.
    ASSERT_EQ(t->lava.size(), 2u);
    const std::vector<Vec3> keep = VolcanoCourse::build(t);
    EXPECT_EQ(children_named(*t, VolcanoCourse::HOLDER), 1) << "a rebuild leaves one holder";
    // 37 points 19 m apart round the crater, all within 67 m.
    ASSERT_GE(keep.size(), 37u + 780u);
    // On a 19 m grid the offset (3, 1) lies 60.1 m out and (3, 2) already 68.5 m, so a 67 m limit
    // leaves exactly 37 grid points.
    for (size_t i = 0; i < 37; ++i) {
        const Vec3 d = keep[i] - VolcanoCourse::CENTER;
        EXPECT_LT(glm::length(d), 67.0);
        EXPECT_NEAR(std::fmod(std::abs(d.x), 19.0), 0.0, 1e-9);
        EXPECT_NEAR(std::fmod(std::abs(d.z), 19.0), 0.0, 1e-9);
    }
    // Per trench and side: the rocks that came back, a palm and three trench points; then the coast.
    const size_t coast = 780, trench = keep.size() - 37 - coast;
    // The lower bound is 16: two trenches, two sides, and four points each (the palm and three
    // trench points) even when no rock came back. The upper bound of 40 leaves room for six rocks
    // a side.
    EXPECT_GE(trench, 2u * 2u * 4u);
    EXPECT_LE(trench, 2u * 2u * 10u);

    Node* holder = t->find_child(VolcanoCourse::HOLDER, false);
    ASSERT_NE(holder, nullptr);
    // The landmark at unit scale: rim near 68 m, lake at 61.5 m, the eruption at 67 m.
    const SurfaceArrays& cone = arrays(holder, "Ausbruch/Kraterrand und Flanken");
    // Six indices make a quad: COURSES rows of SECTORS quads, and one further ring of SECTORS.
    EXPECT_EQ(cone.index_count(), size_t(6 * (VolcanoCourse::COURSES * VolcanoCourse::SECTORS + VolcanoCourse::SECTORS)));
    double top = -1e9, low = 1e9;
    for (const glm::vec3& p : cone.positions) top = std::max(top, double(p.y)), low = std::min(low, double(p.y));
    EXPECT_NEAR(top, 71.1, 0.6);
    EXPECT_LT(low, 0.0);
    // The first argument runs down the flank: 1 is the foot, at the same height whatever the
    // angle, and 0 is the rim, whose radius may wander 1.4 m about 16 m.
    for (double a : {0.0, 1.3, 4.0}) EXPECT_NEAR(VolcanoCourse::flank_point(1.0, a).y, -0.12, 1e-9);
    for (double a : {0.0, 1.3, 4.0}) EXPECT_NEAR(glm::length(flat(VolcanoCourse::flank_point(0.0, a))), 16.0, 1.4);
    auto* lake = cast<Node3D>(holder->get_node_or_null("Ausbruch/Lavasee im Krater"));
    ASSERT_NE(lake, nullptr);
    EXPECT_NEAR(lake->get_global_position().y, 61.5, 1e-9);
    auto* ash = cast<Node3D>(holder->get_node_or_null("Ausbruch/Aschesäule"));
    ASSERT_NE(ash, nullptr);
    EXPECT_NEAR(ash->get_position().y, 67.0, 1e-9);

    // The flow coordinate runs on from the right channel's mouth (0) to the left one's (20 / 32.5).
    Node* channels = holder->find_child("Lavakanäle", false);
    ASSERT_NE(channels, nullptr);
    std::vector<MeshInstance3D*> molten;
    for (Node* c : channels->get_children())
        if (c->get_name().rfind("Glühendes Lavaufer", 0) == 0) molten.push_back(cast<MeshInstance3D>(c));
    // One bank mesh per trench and side. Child order is relied on below: the first trench's left
    // channel comes first, then its right one.
    ASSERT_EQ(molten.size(), 4u);
    // Reads the flow coordinate at a channel's mouth: among all vertices it picks the one whose
    // sideways distance from the centre line, in the first trench's pose, is closest to 10 m. The
    // distance is unsigned, so the same search serves left and right.
    auto mouth_v = [&](MeshInstance3D* m) {
        const SurfaceArrays& a = m->get_mesh()->surface_get_arrays(0);
        const Transform3D pose = t->transform_at(t->finish_offset() + t->lava[0]);
        double best = 1e9, v = 0;
        for (size_t i = 0; i < a.positions.size(); ++i) {
            const double lateral = std::abs(glm::dot(Vec3(a.positions[i]) - pose.origin, normalized(flat(pose.basis[0]))));
            if (std::abs(lateral - 10.0) < best) best = std::abs(lateral - 10.0), v = a.uvs[i].y;
        }
        return v;
    };
    // A channel runs from 10 m to 42.5 m out, 32.5 m in all, which is one unit of the coordinate.
    // The left mouth lies 20 m across the road from the right one, hence 20 / 32.5, about 0.615.
    EXPECT_NEAR(mouth_v(molten[0]), 20.0 / 32.5, 1e-4) << "left channel";
    EXPECT_NEAR(mouth_v(molten[1]), 0.0, 1e-4) << "right channel";

    // The coast: "Ground" hidden, still the collider off the road; the arm starts where the last
    // trench's left channel leaves off.
    auto* ground = cast<Node3D>(t->find_child("Ground", false));
    ASSERT_NE(ground, nullptr);
    EXPECT_FALSE(ground->is_visible());
    CollisionObject3D* under = ground_under(tree, Vec3(-100, 0, -100));
    ASSERT_NE(under, nullptr);
    EXPECT_TRUE(under->is_in_group("offroad"));
    const SurfaceArrays& arm = arrays(holder, "Basaltküste/Lavaarm bis ins Meer");
    ASSERT_FALSE(arm.uvs.empty());
    // The channel's midline at 0.82 of its length, where the arm is to take over.
    const Vec3 tip = VolcanoCourse::_channel_point(0.82, 0.5, t->lava_length / 2);
    double first = 1e9;
    for (const glm::vec2& uv : arm.uvs) first = std::min(first, double(uv.y));
    // The x of a channel point is measured from the road's centre, so adding HALF_WIDTH gives the
    // distance from the right mouth, where the coordinate is 0. The arm's smallest value must
    // equal that progress, or the flow pattern would jump at the joint.
    EXPECT_NEAR(first, LavaSurface::flow_progress(RaceTrack::HALF_WIDTH + tip.x), 1e-5);
    const Transform3D last = t->transform_at(t->finish_offset() + t->lava.back());
    // Negating x puts the point on the left side of the last trench; height and the offset along
    // the road stay as they are.
    const Vec3 source = last.xform(Vec3(-tip.x, tip.y, tip.z));
    double near = 1e9;
    // Only the horizontal distance counts. The arm's vertices need not lie on its midline, so the
    // nearest may be off by roughly the channel's half width there.
    for (const glm::vec3& p : arm.positions) near = std::min(near, glm::length(flat(Vec3(p) - source)));
    EXPECT_LT(near, 2.1);
}

TEST(VolcanoCourse, TrackWithoutLavaKeepsItsGround) {
    SceneTree tree;
    // The lava list is emptied through the loader's hook; without trenches there are no channels
    // and no coast.
    RaceTrack* t = load_scene(tree, "vulkan", [](RaceTrack& r) { r.lava.clear(); });
    ASSERT_NE(t, nullptr);
    const std::vector<Vec3> keep = VolcanoCourse::build(t);
    // Just the 37 crater points are left, as neither trenches nor coast add any.
    EXPECT_EQ(keep.size(), 37u);
    Node* holder = t->find_child(VolcanoCourse::HOLDER, false);
    EXPECT_EQ(holder->find_child("Basaltküste", false), nullptr);
    EXPECT_TRUE(cast<Node3D>(t->find_child("Ground", false))->is_visible());
}

// The landmark needs no track: a bare node is enough as its parent, and two builds are compared
// vertex by vertex with exact equality.
TEST(VolcanoCourse, LandmarkGoesIntoAnyHolder) {
    Node3D a("A"), b("B");
    VolcanoCourse::build_landmark(&a);
    VolcanoCourse::build_landmark(&b);
    for (const char* name : {"Kraterrand und Flanken", "Lavasee im Krater", "Lavaströme am Hang", "Aschesäule", "Auswurf"})
        EXPECT_NE(a.find_child(name, false), nullptr) << name;
    const SurfaceArrays& x = cast<MeshInstance3D>(a.find_child("Kraterrand und Flanken", false))->get_mesh()->surface_get_arrays(0);
    const SurfaceArrays& y = cast<MeshInstance3D>(b.find_child("Kraterrand und Flanken", false))->get_mesh()->surface_get_arrays(0);
    EXPECT_EQ(x.positions, y.positions) << "the landmark draws nothing random";
}

TEST(Coast, OutlineSurfAndKeepOutPoints) {
    const std::vector<Vec2> line = Coast::outline();
    ASSERT_EQ(line.size(), 311u);
    double total = 0, shortest = 1e9, longest = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        // The modulo joins the last point to the first, so the closing edge is measured too. 1456
        // m over 311 edges is 4.7 m on average, inside the bounds checked below.
        const double d = glm::length(line[(i + 1) % line.size()] - line[i]);
        total += d, shortest = std::min(shortest, d), longest = std::max(longest, d);
        // Seaward everywhere: away from the island's middle.
        EXPECT_GT(glm::dot(Coast::seaward(line, i), normalized(line[i] - Vec2(0, 0))), 0.0) << i;
    }
    EXPECT_NEAR(total, 1456, 6);
    EXPECT_GT(shortest, 3.6);
    EXPECT_LT(longest, 5.6);
    EXPECT_NEAR(glm::length(line[0] - Coast::COASTLINE()[0]), 0.0, 1e-9) << "no wobble on the first point";

    SceneTree tree;
    RaceTrack* t = load_scene(tree, "vulkan");
    ASSERT_NE(t, nullptr);
    // A parent of its own, so the paths below can only find the coast built by this call and not
    // one made while the scene was loaded.
    Node3D* parent = t->create_child<Node3D>("Probe");
    const std::vector<Vec3> keep = Coast::build(t, parent, Vec3(110, 0, 150), nullptr, 0.4);
    // Five points for each of 156 outline points, which is what taking every second of the 311
    // gives, the first included.
    ASSERT_EQ(keep.size(), 780u);
    // The first five points start on the outline's first point and go out to sea in 12 m steps: 0,
    // 12, 24, 36 and 48 m.
    for (size_t k = 0; k < 5; ++k) {
        const Vec2 s = Coast::seaward(line, 0);
        EXPECT_NEAR(glm::length(Vec2(keep[k].x, keep[k].z) - (line[0] + s * (12.0 * k))), 0.0, 1e-9);
        EXPECT_EQ(keep[k].y, 0.0);
    }
    const SurfaceArrays& surf = arrays(parent, "Basaltküste/Brandung am Basalt");
    double vmax = 0;
    for (const glm::vec2& uv : surf.uvs) vmax = std::max(vmax, double(uv.y));
    // The surf's v coordinate is the length run along the coast in metres, so its largest value is
    // the whole circumference and the texture is not stretched where edges differ in length.
    EXPECT_NEAR(vmax, total, 0.1);
    for (const glm::vec3& p : surf.positions) EXPECT_NEAR(p.y, Coast::SEA_LEVEL + 0.017, 1e-5);
    const SurfaceArrays& columns = arrays(parent, "Basaltküste/Schwarze Basaltsäulen");
    EXPECT_EQ(columns.index_count(), size_t(182 * 6 * 9));
}
