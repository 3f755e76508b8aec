// The landmarks: names, scaling, the ship's cargo, the crane's container and repeatable fields.
#include "track/props.h"
#include "tests/track/scenery/scenery_test_util.h"

#include <gtest/gtest.h>

#include <set>

// An unknown name also yields a node, so a result alone proves nothing. The test therefore
// captures stderr and looks for the warning, then asks for children and a measurable height.
TEST(Landmarks, AllNineteenBuildSomething) {
    ASSERT_EQ(Props::LANDMARKS().size(), 19u);
    for (const std::string& name : Props::LANDMARKS()) {
        testing::internal::CaptureStderr();
        auto n = Props::landmark(name, 1.0);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("unbekanntes Wahrzeichen"), std::string::npos) << name;
        EXPECT_EQ(n->get_name(), name);
        EXPECT_GT(n->get_child_count(), 0) << name;
        // Fields are multi-instance meshes, which the kit's bounds do not measure.
        if (name != "cornfield" && name != "pumpkins" && name != "wheat") {
            EXPECT_GT(Kit::_bounds(n.get(), Transform3D()).size.y, 0.05) << name;
        }
    }
}

// An unknown name gives an empty node and not null, so the result can be used without a check; the
// warning on stderr is the sign that the name was wrong.
TEST(Landmarks, UnknownNamesWarnAndStayEmpty) {
    for (const char* name : {"Volcano", "castle", ""}) {
        testing::internal::CaptureStderr();
        auto n = Props::landmark(name, 2.0);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(std::string("Props: unbekanntes Wahrzeichen '") + name + "'"), std::string::npos) << err;
        ASSERT_TRUE(n);
        EXPECT_EQ(n->get_child_count(), 0);
    }
}

TEST(Landmarks, PillarStretchesOnlyInHeightOthersScaleUniformly) {
    auto pillar = Props::landmark("pillar", 12.0);
    Aabb box = placed_bounds(pillar.get());
    // At size 12 the pillar is 12 m tall but still 2.4 m wide, while the silo below doubles in
    // both directions from size 1 to size 2.
    EXPECT_NEAR(box.size.x, 2.4, 1e-5);
    EXPECT_NEAR(box.size.y, 12.0, 1e-5);
    auto one = Props::landmark("silo", 1.0), two = Props::landmark("silo", 2.0);
    Aabb a = placed_bounds(one.get()), b = placed_bounds(two.get());
    EXPECT_NEAR(b.size.x, 2 * a.size.x, 1e-6);
    EXPECT_NEAR(b.size.y, 2 * a.size.y, 1e-6);
    // Pins the height at size 1, since the ratios above would also hold for a silo of the wrong
    // size.
    EXPECT_NEAR(a.size.y, 17.04, 0.05);
}

TEST(Landmarks, ShipCarriesFiftySevenContainersInTwentyEightStacks) {
    auto ship = Props::landmark("ship", 1.0);
    Node* cargo = ship->find_child("Ladung");
    ASSERT_TRUE(cargo);
    // A stack is identified by x in centimetres and z in whole metres. Height is left out of the
    // key, so containers on top of each other fall together and 57 boxes give 28 entries.
    std::set<std::pair<long, long>> stacks;
    std::map<long, std::set<long>> rows;
    int containers = 0;
    for (Node* c : cargo->get_children()) {
        auto* box = dynamic_cast<Node3D*>(c);
        // Compares the start of the name only, because siblings with the same name get a number
        // appended.
        ASSERT_EQ(box->get_name().rfind("Frachtcontainer", 0), 0u);
        ++containers;
        Vec3 p = box->get_position();
        stacks.insert({std::lround(p.x * 100), std::lround(p.z)});
        rows[std::lround(p.z)].insert(std::lround(p.x * 100));
    }
    EXPECT_EQ(containers, 57);
    EXPECT_EQ(stacks.size(), 28u);
    // The row at z = -27 is the short one with three stacks. With five in each other row, the 28
    // stacks make six rows: 3 + 5 * 5. If no row lay at -27, the lookup would add an empty one and
    // this check would fail.
    EXPECT_EQ(rows[-27].size(), 3u);
    for (auto& [z, xs] : rows) {
        if (z != -27) {
            EXPECT_EQ(xs.size(), 5u);
        }
    }
    Aabb hull = Kit::_bounds(ship.get(), Transform3D());
    EXPECT_NEAR(hull.size.z, 80.0, 0.5);
}

TEST(Landmarks, CraneContainerHangsFromTheCable) {
    auto crane = Props::landmark("crane", 1.0);
    auto* box = dynamic_cast<MeshInstance3D*>(crane->find_child("Frachtcontainer", false));
    ASSERT_TRUE(box);
    // The box's own transform is applied, so the result is in the crane's frame and its upper edge
    // can be compared with the 18 m at which the cable ends.
    Aabb b = placed_bounds(box);
    EXPECT_NEAR(b.end().y, 18.0, 1e-6);
}

// A landmark is given no generator or seed, so its scattered parts have to come out alike on each
// call. Two fresh builds are compared as text, with names, transforms and instance counts.
TEST(Landmarks, FieldsAndPasturesLookTheSameEveryTime) {
    for (const char* name : {"cornfield", "pumpkins", "pasture", "wheat", "ploughed"})
        EXPECT_EQ(dump(Props::landmark(name, 1.0).get()), dump(Props::landmark(name, 1.0).get())) << name;
    auto corn = Props::landmark("cornfield", 1.0);
    auto* mm = dynamic_cast<MultiMeshInstance3D*>(corn->get_child(0));
    ASSERT_TRUE(mm);
    EXPECT_EQ(mm->get_multimesh()->get_instance_count(), 49);
    auto ploughed = Props::landmark("ploughed", 1.0);
    EXPECT_EQ(ploughed->get_child_count(), 22);  // the soil and 21 furrows
    auto pasture = Props::landmark("pasture", 1.0);
    // Counts by the start of the name through the whole subtree, so a herd is found at whatever
    // depth it hangs.
    EXPECT_EQ(count_named(pasture.get(), "herd"), 2);
}
