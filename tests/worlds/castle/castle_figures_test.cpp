// The castle's figure meshes and the pose functions of its three looping scenes.
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/node_3d.h"
#include "worlds/castle/castle_courier.h"
#include "worlds/castle/castle_figures.h"
#include "worlds/castle/castle_gallery.h"
#include "worlds/castle/castle_horse.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Gathers the materials of a node and everything below it. Surface materials are added even where
// an override covers them, so hidden sharing shows up too.
void materials_of(const Node* node, std::set<const Material*>& out) {
    if (auto* m = dynamic_cast<const MeshInstance3D*>(node)) {
        if (m->get_material_override()) out.insert(m->get_material_override().get());
        if (m->get_mesh())
            for (int i = 0; i < m->get_mesh()->get_surface_count(); ++i)
                out.insert(m->get_mesh()->surface_get_material(i).get());
    }
    for (const Node* c : node->get_children()) materials_of(c, out);
}

// Entry 2 of an arm is the hand, and its position is relative to the hand's parent. at() throws on
// a shorter arm instead of reading past its end.
Vec3 hand_of(const std::vector<Node3D*>& arm) { return arm.at(2)->get_position(); }

// The far end of a rein segment: unit cylinders along y stretched by _span.
Vec3 segment_end(const Node3D* s) { return s->get_position() + s->get_basis() * Vec3(0, 0.5, 0); }

void expect_near(const Vec3& a, const Vec3& b, double eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(CastleMeshes, TubesHaveOneRingPerPathPoint) {
    struct Case {
        int points, sides, subdivisions;
        size_t rings;
    };
    // Each gap between two points is split into the given subdivisions, plus one closing ring: 7
    // points with 3 make 6 * 3 + 1 = 19 rings.
    for (const Case& c : {Case{2, 16, 3, 4}, Case{7, 24, 3, 19}, Case{4, 12, 2, 7}, Case{3, 8, 1, 3}}) {
        std::vector<Vec3> p;
        std::vector<Vec2> r;
        for (int i = 0; i < c.points; ++i) p.push_back(Vec3(0, 0.3 * i, 0.05 * i)), r.push_back(Vec2(0.1, 0.08));
        const auto rings = Meshes::rings(p, r, c.sides, c.subdivisions);
        ASSERT_EQ(rings.size(), c.rings) << c.points;
        for (const auto& ring : rings) EXPECT_EQ(ring.size(), size_t(c.sides));
    }
    // A straight tube through two points; zero radii stay at least 0.002 except the last ring.
    const auto path = Meshes::sweep({Vec3(0), Vec3(0, 1, 0)}, {Vec2(0.0), Vec2(0.0)}, 3);
    // Two points and 3 subdivisions give 1 * 3 + 1 = 4 path points.
    ASSERT_EQ(path.points.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(flat(path.points[size_t(i)]), Vec3(0.0));  // straight, in order along the line
        EXPECT_LT(path.points[size_t(i)].y, path.points[size_t(i + 1)].y);
        EXPECT_EQ(path.radii[size_t(i)], Vec2(0.002));
    }
    // The last ring may shrink to nothing, so a tube can end in a point.
    EXPECT_EQ(path.radii[3], Vec2(0.0));
    // One point has no direction to sweep along, so the result is empty and not an error.
    EXPECT_TRUE(Meshes::rings({Vec3(0)}, {Vec2(0.1)}).empty());
}

// A path running along x tests the ring frames away from the upright direction used above, where a
// badly chosen reference axis would give NaN or tilted rings.
TEST(CastleMeshes, SidewaysTubesKeepProperFrames) {
    const auto rings = Meshes::rings({Vec3(-0.1, 0, 0), Vec3(0, 0.01, 0), Vec3(0.1, 0, 0)},
                                     {Vec2(0.02, 0.01), Vec2(0.02, 0.01), Vec2(0.02, 0.01)}, 8, 2);
    ASSERT_EQ(rings.size(), 5u);
    for (const auto& ring : rings)
        for (const Vec3& p : ring) ASSERT_TRUE(is_finite(p));
    // The ring round the middle point spans its half-extents square to the path (along z and y).
    const Vec3 c = Vec3(0, 0.01, 0);
    // The outer points lie at equal height, so the path runs along x at the middle. A ring square
    // to it has almost no extent in x; a tilted one would.
    double across = 0.0;
    for (const Vec3& p : rings[2]) across = std::max(across, std::abs(p.x - c.x));
    EXPECT_LT(across, 1e-3);
}

// Both figures get the same look and equal colours but separate cloth objects, so a material found
// in both can come only from inside build.
TEST(CastleFigures, LooksAreTheSixAndFiguresShareNothing) {
    EXPECT_EQ(Figures::HAIR().size(), 6u);
    EXPECT_TRUE(Figures::is_look("stallmann"));
    EXPECT_FALSE(Figures::is_look("ritter"));
    Node3D parent;
    auto coat = Figures::cloth(Color(0.2f, 0.3f, 0.6f), 0.86), skin = Figures::cloth(Color(0.9f, 0.7f, 0.6f), 0.8);
    Node3D* a = Figures::build(&parent, "A", Vec3(1, 0, 0), 0.3, coat, skin, nullptr, "daniel");
    Node3D* b = Figures::build(&parent, "B", Vec3(-1, 0, 0), 0.0, Figures::cloth(Color(0.2f, 0.3f, 0.6f), 0.86),
                               Figures::cloth(Color(0.9f, 0.7f, 0.6f), 0.8), nullptr, "daniel");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->get_node_or_null(Figures::HEAD), nullptr);
    // The head's height is relative to the figure, so the figure's place and turn do not enter
    // into it.
    EXPECT_NEAR(dynamic_cast<Node3D*>(a->get_node_or_null(Figures::HEAD))->get_position().y, 1.61, 1e-12);
    std::set<const Material*> ma, mb;
    materials_of(a, ma);
    materials_of(b, mb);
    // Coat and skin were handed in by the caller; what remains was made by build and must not
    // appear in the other figure.
    ma.erase(coat.get()), ma.erase(skin.get());
    for (const Material* m : ma) EXPECT_EQ(mb.count(m), 0u);
}

// Other code finds the neck and the bit by name, so both colours need the same node names and the
// same marker position.
TEST(CastleHorse, GreyAndChestnutShareShapeNamesAndMarker) {
    Node3D parent;
    Node3D* fuchs = Horse::build(&parent, Vec3(0), 0.0, false);
    Node3D* grey = Horse::build(&parent, Vec3(3, 0, 0), 0.0, true);
    EXPECT_EQ(fuchs->get_name(), "Fuchs mit Sattel und Zaumzeug");
    EXPECT_EQ(grey->get_name(), "Schimmel mit Sattel und Zaumzeug");
    for (Node3D* h : {fuchs, grey}) {
        auto* neck = dynamic_cast<Node3D*>(h->get_node_or_null(Horse::NECK));
        ASSERT_NE(neck, nullptr);
        auto* bit = dynamic_cast<Node3D*>(neck->get_node_or_null(Horse::BIT));
        ASSERT_NE(bit, nullptr);
        EXPECT_EQ(bit->get_position(), Horse::BIT_RING);
        // The marker moves with the head.
        neck->set_rotation(Vec3(0.4, 0.2, 0));
        // The expected place goes through the frames from the inside out: the ring in the neck's
        // frame, then the neck in the horse's, then the horse in the world.
        expect_near(bit->get_global_position(), h->get_global_transform().xform(neck->get_transform().xform(Horse::BIT_RING)),
                    1e-9);
    }
}

// _animate sets the whole pose from the time given, so the test can jump forwards and backwards
// through the cycle.
TEST(CastleCourier, HandOverPosesFollowTheCycle) {
    Node3D gate;
    const Courier::Cast c = Courier::build(&gate);
    ASSERT_NE(c.letter, nullptr);
    ASSERT_NE(c.bit, nullptr);
    // At rest: before the letter shows and after it vanishes.
    for (double t : {0.3, 8.0, 10.9, 11.3}) {
        SCOPED_TRACE(t);
        Courier::_animate(t, c);
        EXPECT_FALSE(c.letter->is_visible());
        // Hand positions are in each figure's own frame, which is why the two rest poses are
        // nearly mirror images in x.
        expect_near(hand_of(c.passing), Vec3(-0.3, 1.07, 0.2), 1e-9);
        expect_near(hand_of(c.receiving), Vec3(0.3, 1.1, 0.2), 1e-9);
        EXPECT_NEAR(dynamic_cast<Node3D*>(c.guard->get_node_or_null(Figures::HEAD))->get_rotation().x, 0.0, 1e-9);
    }
    // The start pose: letter raised at the meeting point in the courier's hand.
    Courier::_animate(Courier::START, c);
    EXPECT_TRUE(c.letter->is_visible());
    // The meeting point is brought into the courier's frame because the hand is placed there. The
    // hand stops 0.13 short of it in x.
    const Vec3 meet = c.courier->get_transform().xform_inv(Courier::MEETING) - Vec3(0.13, 0, 0);
    expect_near(hand_of(c.passing), meet, 1e-9);
    EXPECT_LT(glm::length(c.letter->get_position() - Courier::MEETING), 0.35);
    // Both hands are near the meeting point through the whole pass of the letter.
    for (double t : {3.04, 3.19, 3.34}) {
        Courier::_animate(t, c);
        // The two hands live in different frames, so each goes through its own figure's transform
        // before it is measured against the shared meeting point.
        const Vec3 courier = c.courier->get_transform().xform(hand_of(c.passing));
        const Vec3 guard = c.guard->get_transform().xform(hand_of(c.receiving));
        EXPECT_LT(glm::length(courier - Courier::MEETING), 0.2) << t;
        EXPECT_LT(glm::length(guard - Courier::MEETING), 0.2) << t;
    }
    // The guard nods only while he holds the letter.
    Courier::_animate(3.6, c);
    // The nod can go either way, so its size is tested and not its sign.
    EXPECT_GT(std::abs(dynamic_cast<Node3D*>(c.guard->get_node_or_null(Figures::HEAD))->get_rotation().x), 0.01);
    // The reins end at the bit, whatever the neck does.
    for (double t : {0.0, 2.6, 4.1, 7.7, 9.9}) {
        Courier::_animate(t, c);
        // The bit hangs below the moving neck while the rein segments are placed in the scene's
        // frame, so its world position is converted back before the comparison.
        const Vec3 jaw = c.scene->get_global_transform().xform_inv(c.bit->get_global_position());
        // The last of the three segments ends at the jaw; 0.02 is the gap allowed at the join.
        expect_near(segment_end(c.reins[2]), jaw, 0.02);
    }
}

TEST(CastleGallery, SpectatorsWaveLeanAndRest) {
    Node3D castle;
    const Gallery::Crowd g = Gallery::build(&castle, Vec3(18, 4.65, 18.75));
    ASSERT_NE(g.figures[1], nullptr);
    // build already applies a start pose. The waving hand is above 1.9 there, against 1.11 at
    // rest.
    EXPECT_GT(hand_of(g.arms[1]).y, 1.9);  // the start pose: the wave under way
    EXPECT_NEAR(g.figures[0]->get_rotation().x, 0.12, 1e-6);
    // Moments between the waves: the arm is down and the first spectator's lean is back from 0.12
    // to 0.04.
    for (double t : {7.5, 13.0, 25.5}) {
        Gallery::_animate(t, g);
        expect_near(hand_of(g.arms[1]), Vec3(-0.32, 1.11, 0.37), 1e-9);
        EXPECT_NEAR(g.figures[0]->get_rotation().x, 0.04, 1e-6);
    }
    Gallery::_animate(3.0, g);
    const double spectator2 = hand_of(g.arms[2]).z;
    // The sway has a period of 12 s, so 3 s is a quarter of it and the sine is at its peak: 0.09 +
    // 0.13 = 0.22.
    EXPECT_NEAR(spectator2, 0.09 + 0.13 * std::sin(TAU * 3.0 / 12.0), 1e-9);
    // Leaning and waving turn the bodies but must not lift them: the feet stay at height 0 in the
    // gallery's frame.
    for (Node3D* f : g.figures) EXPECT_NEAR(f->get_position().y, 0.0, 1e-12);
}
