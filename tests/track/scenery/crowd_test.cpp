// Spectators: the places found on a small synthetic stand (open and covered, turned and scaled),
// the standing-point rule, and the same people for the same spots.
#include "engine/render/animation_player.h"
#include "engine/render/box_mesh.h"
#include "engine/render/camera_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/visible_on_screen_enabler_3d.h"
#include "engine/scene/scene_tree.h"
#include "engine/render/cpu_particles_3d.h"
#include "track/crowd.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

namespace {

// The box mesh is centred on its node, so the node goes to the midpoint of the two corners.
// Together, size and position make lo and hi the real corners in the stand's space.
void box(Node3D* stand, const Vec3& lo, const Vec3& hi) {
    auto* mi = stand->create_child<MeshInstance3D>("Stufe");
    mi->set_mesh(BoxMesh::create(hi - lo));
    mi->set_position((lo + hi) * 0.5);
}

// Four step slabs 2 m deep rising towards -Z (the front is +Z), 10 m wide; optionally a roof slab at
// 3.4 m. Slabs, not blocks: a block's underside would be a floor of its own for the ray.
std::unique_ptr<Node3D> stand(bool roof, const Transform3D& pose = Transform3D()) {
    auto s = std::make_unique<Node3D>("grandStand");
    // Step k has its top at 0.5 * (k + 1) and is 0.1 m thick. The tops are thus 0.5, 1.0, 1.5 and
    // 2.0, and the slabs run from z = 4 at the front to z = -4 at the back without overlapping.
    for (int k = 0; k < 4; ++k) box(s.get(), Vec3(-5, 0.5 * k + 0.4, 2 - 2 * k), Vec3(5, 0.5 * (k + 1), 4 - 2 * k));
    if (roof) box(s.get(), Vec3(-5, 3.4, -4), Vec3(5, 3.6, 4));
    s->set_transform(pose);
    return s;
}

template <class T>
T* first_of(Node* node) {
    // Depth first, and the node itself counts, so a direct match is returned before its children
    // are looked at. Null means nothing of that type in the whole subtree.
    if (auto* t = dynamic_cast<T*>(node)) return t;
    for (Node* c : node->get_children())
        if (T* t = first_of<T>(c)) return t;
    return nullptr;
}

}  // namespace

TEST(CrowdStand, OpenStandUsesEveryStepButTheTop) {
    Rng shuffle(1);
    auto s = stand(false);
    auto spots = Crowd::stand_spots(s.get(), 40, false, shuffle);
    ASSERT_EQ(spots.size(), 28u);  // 7 across x 4 steps; the highest step is the model's very top
    for (const Transform3D& t : spots) {
        // The tops a place may use are 0.5, 1.0 and 1.5; this bound rules out the one at 2.0.
        EXPECT_LE(t.origin.y, 1.5 + 1e-9);
        double step = std::fmod(t.origin.y, 0.5);
        EXPECT_NEAR(step, 0.0, 1e-6);
        // Facing the front (+Z) within 0.3 rad.
        EXPECT_GE(glm::dot(-t.basis[2], Vec3(0, 0, 1)), std::cos(0.3) - 1e-9);
    }
    // The requested number is an upper limit: 40 gives the 28 places there are, 10 gives exactly
    // 10, and 0 gives none.
    EXPECT_EQ(Crowd::stand_spots(s.get(), 10, false, shuffle).size(), 10u);
    EXPECT_TRUE(Crowd::stand_spots(s.get(), 0, false, shuffle).empty());
}

TEST(CrowdStand, CoveredStandKeepsHeadroomUnderTheRoof) {
    Rng shuffle(1);
    auto s = stand(true);
    auto covered = Crowd::stand_spots(s.get(), 100, true, shuffle);
    // The expected roof level lies 15 percent of the model's height below its top: 3.6 - 0.15 *
    // 3.2 = 3.12. Less 1.9 m of headroom that leaves 1.22, so the steps at 0.5 and 1.0 qualify and
    // the one at 1.5 does not.
    double roof = 3.6 - 0.15 * (3.6 - 0.4);
    ASSERT_EQ(covered.size(), 14u);  // only the two lowest steps have 1.9 m under the roof level
    for (const Transform3D& t : covered) EXPECT_LE(t.origin.y, roof - 1.9 + 1e-9);
    // Taken as open, the only flat tops a ray meets first are the roof, which is the very top.
    EXPECT_TRUE(Crowd::stand_spots(s.get(), 100, false, shuffle).empty());
}

TEST(CrowdStand, TurnedAndScaledStandsKeepWorldMetres) {
    Rng shuffle(1);
    // Read from right to left: the stand is doubled in size, then turned a quarter about Y, then
    // moved. Its front, +Z in its own space, ends up facing +X in the world.
    Transform3D pose(basis_from_axis_angle(Vec3(0, 1, 0), PI / 2) * basis_from_scale(Vec3(2.0)), Vec3(40, 0, 10));
    auto s = stand(false, pose);
    auto spots = Crowd::stand_spots(s.get(), 1000, false, shuffle);
    // The bound is three times the unscaled count rather than four, because the number of places
    // that fit across and along the steps need not double exactly.
    EXPECT_GT(spots.size(), 28u * 3);  // twice as large each way: about four times the places
    // The basis column still carries the scale of 2. Without normalising, the dot product below
    // would be doubled and the angle check would fail.
    Vec3 front = normalized(Vec3(pose.basis[2].x, 0, pose.basis[2].z));
    for (const Transform3D& t : spots) EXPECT_GE(glm::dot(-t.basis[2], front), std::cos(0.3) - 1e-9);
    // The headings follow the stand's place: the same on every call.
    std::vector<double> a, b;
    // Both calls draw from the same running generator, so its state differs between them. Equal
    // headings therefore show that they do not depend on the shuffle.
    for (const Transform3D& t : Crowd::stand_spots(s.get(), 5, false, shuffle)) a.push_back(t.basis[2].x);
    for (const Transform3D& t : Crowd::stand_spots(s.get(), 5, false, shuffle)) b.push_back(t.basis[2].x);
    EXPECT_EQ(a, b);
    // The places follow the shuffle: one seed, one choice.
    Rng once(9), again(9);
    const std::vector<Transform3D> first = Crowd::stand_spots(s.get(), 5, false, once);
    const std::vector<Transform3D> second = Crowd::stand_spots(s.get(), 5, false, again);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].origin, second[i].origin) << i;
}

TEST(CrowdStand, StandingPointRules) {
    struct Case {
        const char* what;
        // Each hit is a height followed by the upward part of the surface normal: 1.0 is level
        // ground, and 0.7 is a slope of about 45.6 degrees, since acos(0.7) is 45.57.
        std::vector<Crowd::Hit> hits;
        bool covered;
        // The roof level matters for the covered rows. The open rows pass 10, which is above every
        // height in the table.
        double roof;
        bool found;
        double y;
    };
    // A place needs a flat enough hit with more than 1.9 m free above it. A steep face at 1.0 over
    // a floor at 0.0 leaves 1.0 m and fails, while one at 3.0 leaves enough. In the covered row
    // with the roof at 4.0, the hits at 5.0 and 4.5 are above it and 3.5 has only 0.5 m left, so
    // the floor at 0.0 wins with 3.5 m free.
    const Case cases[] = {
        {"flat floor", {{0.0, 1.0}}, false, 10, true, 0.0},
        {"steep face is no floor", {{1.0, 0.5}, {0.0, 1.0}}, false, 10, false, 0.0},
        {"steep face far above", {{3.0, 0.5}, {0.0, 1.0}}, false, 10, true, 0.0},
        {"upper floor first", {{1.9, 1.0}, {0.0, 1.0}}, false, 10, true, 1.9},
        {"exactly 1.9 m headroom is too little", {{2.0, 0.3}, {0.1, 1.0}}, false, 10, false, 0.0},
        {"under a low floor", {{1.8, 1.0}, {0.0, 1.0}, {-3, 1.0}}, false, 10, true, 1.8},
        {"unsorted hits", {{0.0, 1.0}, {5.0, 1.0}}, false, 10, true, 5.0},
        {"roof hit first", {{5.0, 1.0}, {2.0, 1.0}}, true, 4.0, true, 2.0},
        {"covered, too close under the roof", {{5.0, 1.0}, {4.5, 1.0}, {3.5, 1.0}, {0.0, 1.0}}, true, 4.0, true, 0.0},
        {"slope of 45.6 degrees", {{0.0, 0.7}}, false, 10, true, 0.0},
        {"nothing", {}, false, 10, false, 0.0},
    };
    for (const Case& c : cases) {
        // No row expects -99, so a call that returns true without writing y fails the comparison.
        double y = -99;
        bool found = Crowd::standing_point(c.hits, c.covered, c.roof, y);
        EXPECT_EQ(found, c.found) << c.what;
        // When no place is expected, the content of y is left unchecked.
        if (c.found) {
            EXPECT_DOUBLE_EQ(y, c.y) << c.what;
        }
    }
}

TEST(CrowdStand, NoTrianglesNoPlaces) {
    Rng shuffle(1);
    // A node without any mesh and a null pointer must both end in an empty list, not a crash.
    Node3D empty;
    EXPECT_TRUE(Crowd::stand_spots(&empty, 30, false, shuffle).empty());
    EXPECT_TRUE(Crowd::stand_spots(nullptr, 30, false, shuffle).empty());
}

TEST(CrowdPeople, SameSpotsSamePeople) {
    ASSERT_TRUE(Crowd::available()) << "the generated character models do not load";
    SceneTree tree;
    std::vector<Transform3D> spots;
    for (int i = 0; i < 6; ++i) spots.push_back(Transform3D(Basis(1.0), Vec3(i * 1.3, 2.0, 0)));
    Crowd* a = tree.get_root()->add_child(Crowd::at_spots(spots));
    Crowd* b = tree.get_root()->add_child(Crowd::at_spots(spots));
    ASSERT_EQ(a->animated_count(), 6);
    // Turns a crowd into text, one line per figure, holding name, scale and animation speed.
    // Comparing the two texts checks all of these and the order of the figures at once. Screen
    // enablers are left out because they are not people.
    auto picture = [](Crowd* c) {
        std::string out;
        for (Node* n : c->get_children()) {
            auto* p = dynamic_cast<Node3D*>(n);
            if (!p || dynamic_cast<VisibleOnScreenEnabler3D*>(n)) continue;
            out += p->get_name() + " " + std::to_string(p->get_scale().x);
            if (auto* ap = dynamic_cast<AnimationPlayer*>(p->find_child("*", true)))
                out += " " + std::to_string(ap->get_speed_scale());
            out += "\n";
        }
        return out;
    };
    EXPECT_EQ(picture(a), picture(b));
    // The six spots run from x = 0 to 6.5 in steps of 1.3, so their middle is 3.25.
    EXPECT_EQ(a->centre(), Vec3(3.25, 2.0, 0));
    // People stand at the spots looking along the spot's forward (-Z).
    auto* first = dynamic_cast<Node3D*>(a->get_child(0));
    EXPECT_NEAR(length(first->get_global_position() - spots[0].origin), 0.0, 1e-9);
    // The models face along their own +Z while a spot looks along -Z, so a correctly placed figure
    // has its +Z column pointing down the spot's -Z.
    Vec3 model_forward = normalized(first->get_global_basis()[2]);
    EXPECT_NEAR(glm::dot(model_forward, Vec3(0, 0, -1)), 1.0, 1e-9);
}

TEST(CrowdPeople, MarshalHoldsTheFlag) {
    ASSERT_TRUE(Crowd::available()) << "the generated character models do not load";
    SceneTree tree;
    Crowd* m = tree.get_root()->add_child(Crowd::marshal(Transform3D(Basis(1.0), Vec3(14.5, 0, 0))));
    EXPECT_EQ(m->get_name(), "Marshal");
    EXPECT_TRUE(m->is_marshal());
    EXPECT_EQ(m->animated_count(), 1);
    EXPECT_TRUE(m->find_child("Flaggenhand"));
    EXPECT_TRUE(m->find_child("flagCheckers"));
}

TEST(CrowdPeople, EmptyStandGivesAnEmptyCrowd) {
    SceneTree tree;
    Node3D* s = tree.get_root()->create_child<Node3D>("grandStand");
    // The stand has no meshes and so yields no places. The result is still a valid crowd node that
    // can be added to the tree, just without children.
    Crowd* c = s->add_child(Crowd::on_stand(s, 30));
    EXPECT_EQ(c->animated_count(), 0);
    EXPECT_EQ(c->get_child_count(), 0);
}

namespace {

// A car as the crowd sees it: in the group "cars", with a ball, a speed and its flags. Its scene is
// not built (the crowd only reads these fields).
struct CheerTest : testing::Test {
    SceneTree tree;
    // Owned by the tree's root; the fixture keeps only a borrowed pointer to steer it.
    ArcadeCar* car = nullptr;
    // Whatever the bare car writes to stderr while it enters the tree without its scene is
    // captured and dropped. The ball is attached by hand, since place_car moves it. The speed of
    // 5.0 is enough for cheering, so a test that leaves it alone only has to choose the distance.
    void SetUp() override {
        testing::internal::CaptureStderr();
        car = tree.get_root()->add_child(std::make_unique<ArcadeCar>());
        car->ball = car->create_child<RigidBody3D>("Ball");
        testing::internal::GetCapturedStderr();
        car->add_to_group("cars");
        car->forward_speed = 5.0;
    }
    // Puts people 1.3 m apart along X. The crowd's centre therefore lies to the side of `at` as
    // soon as there is more than one person.
    Crowd* crowd(int people, const Vec3& at = Vec3(0.0)) {
        std::vector<Transform3D> spots;
        for (int i = 0; i < people; ++i) spots.push_back(Transform3D(Basis(1.0), at + Vec3(i * 1.3, 0, 0)));
        return tree.get_root()->add_child(Crowd::at_spots(spots));
    }
    void run(double seconds) {
        // The small margin stops rounding from adding a step: adding 0.05 eight times can land
        // just short of 0.4, which would otherwise start a ninth pass.
        for (double t = 0; t < seconds - 1e-9; t += 0.05) {
            tree.process_pass(0.05);
            tree.end_of_frame();
        }
    }
    // Measured from the centre straight along Z, so `distance` is the exact distance between ball
    // and crowd. The ball is moved, not the car node, because the ball's place is what counts as
    // the car's.
    void place_car(const Crowd* c, double distance) { car->ball->set_global_position(c->centre() + Vec3(0, 0, distance)); }
};

}  // namespace

TEST_F(CheerTest, FastNearVisibleCarsStartTheCheering) {
    ASSERT_TRUE(Crowd::available()) << "the generated character models do not load";
    Crowd* c = crowd(5);
    place_car(c, 34.0);
    // From here on one condition at a time blocks the cheering: a speed of exactly 4.0, then a
    // frozen car, then a hidden one, then 35.5 m of distance. Each obstacle is removed before the
    // next is set, so a failure points at a single rule.
    car->forward_speed = 4.0;
    // A full second is long enough for the crowd to look for cars, as the 0.4 s at the end of this
    // test show, so silence here means the car was rejected.
    run(1.0);
    EXPECT_FALSE(c->is_cheering());
    car->forward_speed = -4.5;  // reversing fast counts too
    car->frozen = true;
    run(1.0);
    EXPECT_FALSE(c->is_cheering());
    car->frozen = false;
    car->hide();
    run(1.0);
    EXPECT_FALSE(c->is_cheering());
    car->show();
    place_car(c, 35.5);
    run(1.0);
    EXPECT_FALSE(c->is_cheering());
    place_car(c, 34.0);
    run(0.4);
    EXPECT_TRUE(c->is_cheering());
    EXPECT_EQ(c->sounds_played(), 1);
}

TEST_F(CheerTest, CheeringLastsWhileTheCarStaysAndSoundsKeepTheirGap) {
    ASSERT_TRUE(Crowd::available()) << "the generated character models do not load";
    Crowd* c = crowd(4);
    place_car(c, 10.0);
    run(5.0);
    EXPECT_TRUE(c->is_cheering());
    EXPECT_EQ(c->sounds_played(), 1);  // one cheer, renewed at every check
    place_car(c, 100.0);
    // Two seconds after the car has gone the cheer is still running, and after a third it is over.
    // This brackets how long it lasts beyond the last check that saw the car.
    run(2.0);
    EXPECT_TRUE(c->is_cheering());
    run(1.0);
    EXPECT_FALSE(c->is_cheering());
    // The next pass, more than 6 s after the first sound, sounds again.
    place_car(c, 10.0);
    run(0.5);
    EXPECT_TRUE(c->is_cheering());
    EXPECT_EQ(c->sounds_played(), 2);  // 8.5 s after the first
}

TEST_F(CheerTest, SmallCrowdsAndMarshalsCheerSilently) {
    ASSERT_TRUE(Crowd::available()) << "the generated character models do not load";
    Crowd* three = crowd(3);
    // Three people stand at x = 0, 1.3 and 2.6, so their centre is 1.3, exactly where the marshal
    // stands. One car position is then 5 m from both crowds.
    Crowd* m = tree.get_root()->add_child(Crowd::marshal(Transform3D(Basis(1.0), Vec3(1.3, 0, 0))));
    place_car(three, 5.0);
    run(0.5);
    EXPECT_TRUE(three->is_cheering());
    EXPECT_TRUE(m->is_cheering());
    // Three people stay silent, while the crowd of four in the test above does make a sound.
    EXPECT_EQ(three->sounds_played(), 0);
    EXPECT_EQ(m->sounds_played(), 0);
}

TEST_F(CheerTest, TwoCarsThreeSecondsApartStartOneSound) {
    ASSERT_TRUE(Crowd::available()) << "the generated character models do not load";
    Crowd* c = crowd(6);
    place_car(c, 8.0);
    run(0.2);
    place_car(c, 200.0);
    // Brings the clock to 3.0 s. The first cheer must have ended by then, or the check further
    // down would only see the old one still running.
    run(2.8);
    EXPECT_FALSE(c->is_cheering());
    place_car(c, 8.0);  // 3 s after the first
    run(0.4);
    EXPECT_TRUE(c->is_cheering());
    // The crowd cheers again, but the first sound is only about three seconds old, which is inside
    // the gap of 6 s.
    EXPECT_EQ(c->sounds_played(), 1);
}

TEST(CrowdPeople, PeopleOnlyAFewPixelsHighAreBlobsInTheirOwnColours) {
    ASSERT_TRUE(Crowd::available()) << "the generated character models do not load";
    SceneTree tree;
    std::vector<Transform3D> spots;
    for (int i = 0; i < 4; ++i) spots.push_back(Transform3D(Basis(1.0), Vec3(i * 1.3, 0, 0)));
    std::unique_ptr<Crowd> made = Crowd::at_spots(spots);
    // The far meshes are handed over before the crowd enters the tree. The 0.6 is the height of
    // the body's centre for a figure of scale 1, which the last check of this test relies on.
    made->set_far_stand_ins({BoxMesh::create(Vec3(0.9)), BoxMesh::create(Vec3(0.5)), 0.6, 1.2});
    Crowd* crowd = tree.get_root()->add_child(std::move(made));
    ASSERT_EQ(crowd->animated_count(), 4);
    auto* bodies = dynamic_cast<MultiMeshInstance3D*>(crowd->find_child("Fernkoerper"));
    auto* heads = dynamic_cast<MultiMeshInstance3D*>(crowd->find_child("Fernkoepfe"));
    ASSERT_TRUE(bodies && heads);
    auto* cam = tree.get_root()->create_child<Camera3D>();
    // The switch depends on how many pixels a person covers, so the height of 720 is part of the
    // expected results.
    cam->set_viewport_size(Vec2(1280, 720));
    cam->make_current();
    // Counts children that contain a mesh instance somewhere below them and are visible
    // themselves, so hidden figures drop out of the count.
    auto people_shown = [&] {
        int n = 0;
        for (Node* c : crowd->get_children())
            if (first_of<MeshInstance3D>(c) && dynamic_cast<Node3D*>(c)->is_visible()) ++n;
        return n;
    };
    struct Case {
        const char* what;
        Vec3 eye, target;
        int stood_in;
    };
    // 1.5 m at 200 m is ~6 pixels, at 8 m ~100; turned away nobody sees them (nor their shadows).
    const Case cases[] = {{"near", Vec3(2, 1, 8), Vec3(2, 1, 0), 0},
                          {"far", Vec3(2, 1, 200), Vec3(2, 1, 0), 4},
                          {"near again", Vec3(2, 1, 8), Vec3(2, 1, 0), 0},
                          {"turned away", Vec3(2, 1, 8), Vec3(2, 1, 20), 4}};
    // The order of the cases matters, since each starts from the state the last one left. Going
    // near, far and near again shows that the figures come back after being replaced.
    for (const Case& c : cases) {
        cam->look_at_from_position(c.eye, c.target, Vec3(0, 1, 0));
        // One whole frame has to pass after the camera moves, because the swap between figures and
        // blobs happens during the frame, not when the camera is set.
        tree.process_pass(1.0 / 60.0);
        tree.end_of_frame();
        EXPECT_EQ(crowd->stood_in_count(), c.stood_in) << c.what;
        // Each person is shown either as a figure or as a blob, so the two counts must add up to
        // four.
        EXPECT_EQ(people_shown(), 4 - c.stood_in) << c.what;
        EXPECT_EQ(bodies->get_multimesh()->get_instance_count(), c.stood_in) << c.what;
        EXPECT_EQ(heads->get_multimesh()->get_instance_count(), c.stood_in) << c.what;
    }
    // The blobs take the figure's colours: its clothes below, its head above, not a stand-in grey.
    const MultiMesh& far_bodies = *bodies->get_multimesh();
    // The last case leaves all four people stood in, so there are instances to look at; after a
    // near view this loop would check nothing.
    for (int i = 0; i < far_bodies.get_instance_count(); ++i) {
        const Color coat = far_bodies.get_instance_color(i), top = heads->get_multimesh()->get_instance_color(i);
        EXPECT_FALSE(coat.r == 0.5f && coat.g == 0.5f && coat.b == 0.5f) << i;
        EXPECT_FALSE(coat.r == top.r && coat.g == top.g && coat.b == top.b) << i;
        // The length of the Y column is the instance's vertical scale, so a taller person's body
        // blob sits proportionally higher and keeps its base at the same level.
        EXPECT_NEAR(far_bodies.get_instance_transform(i).origin.y, 0.6 * glm::length(far_bodies.get_instance_transform(i).basis[1]), 1e-9);
    }
}
