// The scenery prop library: kit scenery, primitive props, containers, bales, scatters, and the
// landmarks; the same seed must give the same props.
#include "engine/render/multi_mesh_instance_3d.h"
#include "track/grazer.h"
#include "track/props.h"
#include "tests/track/scenery/scenery_test_util.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// These words go to kit_scenery and the next list to scenery. The two look words up separately:
// cow, house, ruin and lava_rock are known to both, while crystal and hay are unknown to the kit,
// and rock and container to the primitives.
const std::vector<std::string> KIT_WORDS = {"container", "cow",  "sheep",    "horse",    "farm",
                                            "llama",     "rock", "cactus",   "bush",     "log",
                                            "ruin",      "lava_rock", "house", "industry", "parked"};
const std::vector<std::string> PRIMITIVE_WORDS = {"cow", "house", "ruin", "lava_rock", "crystal", "hay"};

// Passes one generator through all builds, so a prop that draws one number more or less shifts
// everything after it and the texts differ. Three rounds let each word meet different draws.
std::string build_all(uint64_t seed) {
    Rng rng(seed);
    std::string out;
    for (int round = 0; round < 3; ++round) {
        for (const std::string& w : KIT_WORDS) {
            auto n = Props::kit_scenery(w, 1.2, rng);
            // A word without a result is written down too, so that a prop missing from one build
            // shows as a difference instead of crashing the dump.
            out += n ? dump(n.get()) : w + " none\n";
        }
        for (const std::string& w : PRIMITIVE_WORDS) out += dump(Props::scenery(w, 1.2, rng).get());
    }
    // The next number shows how far the generator has advanced. It catches an extra draw at the
    // very end that left no trace in the nodes.
    out += "next draw " + std::to_string(rng.randi()) + "\n";
    return out;
}

}  // namespace

TEST(Props, SameSeedBuildsTheSamePropsAndAdvancesTheGeneratorAlike) {
    std::string a = build_all(11), b = build_all(11);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, build_all(12));
}

TEST(Props, EveryKitWordFindsItsModels) {
    Rng rng(3);
    for (const std::string& w : KIT_WORDS) {
        auto n = Props::kit_scenery(w, 1.0, rng);
        ASSERT_TRUE(n) << w;
        EXPECT_GT(Kit::_bounds(n.get(), Transform3D()).size.y, 0.1) << w;
    }
}

// Lookups are case-sensitive: "rock" is a kit word but "Rock" gives null. Unlike an unknown
// landmark, an unknown word yields no node at all, so callers have to check the result.
TEST(Props, UnknownWordsGiveNothing) {
    Rng rng(1);
    for (const char* w : {"", "Rock", "tree", "crystal", "hay"}) EXPECT_FALSE(Props::kit_scenery(w, 1.0, rng)) << w;
    for (const char* w : {"", "Cow", "rock", "container"}) EXPECT_FALSE(Props::scenery(w, 1.0, rng)) << w;
}

TEST(Props, ContainerStacksHoldOneToThreeContainersWhateverTheSize) {
    std::set<int> seen;
    for (uint64_t seed = 0; seed < 40; ++seed) {
        Rng rng(seed);
        // Even seeds ask for size 10 and odd ones for 0.1, so a size that crept into the number of
        // containers would break the range of one to three.
        auto stack = Props::kit_scenery("container", seed % 2 ? 0.1 : 10.0, rng);
        ASSERT_TRUE(stack);
        int n = count_named(stack.get(), "Frachtcontainer");
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 3);
        seen.insert(n);
        // The base stands on the ground.
        auto* base = dynamic_cast<MeshInstance3D*>(stack->get_child(0));
        EXPECT_NEAR(placed_bounds(base).position.y, 0.0, 1e-6);
    }
    // One, two and three containers must each turn up within the 40 seeds; otherwise a constant
    // count would pass the range checks.
    EXPECT_EQ(seen.size(), 3u);
}

// The colour sits in the override of surface 0 and not in the mesh, which is why containers of
// different colours can share one mesh. Equal colours must return the very same material object,
// so pointers are compared here.
TEST(Props, ContainersShareOneMeshAndOneMaterialPerColour) {
    Node3D holder;
    auto* a = Props::cargo_container(&holder, Vec3(0), Color::html("a64838"));
    auto* b = Props::cargo_container(&holder, Vec3(5, 0, 0), Color::html("a64838"));
    auto* c = Props::cargo_container(&holder, Vec3(10, 0, 0), Color::html("346c93"));
    EXPECT_EQ(a->get_mesh(), c->get_mesh());
    EXPECT_EQ(a->get_mesh()->get_surface_count(), 2);
    EXPECT_EQ(a->get_surface_override_material(0), b->get_surface_override_material(0));
    EXPECT_NE(a->get_surface_override_material(0), c->get_surface_override_material(0));
    EXPECT_FALSE(a->get_material_override());
    Aabb box = a->get_mesh()->get_aabb();
    EXPECT_NEAR(box.size.x, 2.5, 0.01);
    EXPECT_NEAR(box.size.y, 2.6, 0.01);
    EXPECT_NEAR(box.size.z, 6.14, 0.05);  // the handles stand a little proud of the doors
    // Scaling one container must stay on its own node and not reach the others through the mesh
    // they share.
    a->set_scale(Vec3(3));
    EXPECT_EQ(b->get_scale(), Vec3(1));
}

TEST(Props, HerdsIgnoreSizeAndEveryAnimalGrazes) {
    for (uint64_t seed = 0; seed < 12; ++seed) {
        // Two generators with the same seed make the same draws, so any difference between the
        // dumps could come only from the sizes 0.2 and 5.0.
        Rng r1(seed), r2(seed);
        auto small = Props::kit_scenery("farm", 0.2, r1);
        auto big = Props::kit_scenery("farm", 5.0, r2);
        ASSERT_TRUE(small && big);
        EXPECT_EQ(dump(small.get()), dump(big.get()));
        EXPECT_EQ(small->get_name(), "herd");
        int animals = small->get_child_count();
        EXPECT_GE(animals, 1);
        EXPECT_LE(animals, 3);
        auto* first = dynamic_cast<Node3D*>(small->get_child(0));
        // The first animal stands at the herd's origin, so the place where a herd is put is never
        // bare.
        EXPECT_EQ(first->get_position(), Vec3(0.0));
        for (Node* animal : small->get_children()) {
            auto* g = dynamic_cast<Grazer*>(animal->find_child("Grazer", false));
            ASSERT_TRUE(g);
            EXPECT_TRUE(g->has_meta("seed"));
        }
    }
}

TEST(Props, MissingAnimalFileLeavesItsPlaceEmpty) {
    // Builds a row by hand with one model that has no file and calls _herd directly. A draw of the
    // missing model must be skipped, leaving neither a null child nor an empty node in the herd.
    Props::KitRow row{Props::FARM, {"Cow", "Unicorn"}, Props::Sizing::HERD, 0.0};
    int cows = 0;
    for (uint64_t seed = 0; seed < 20; ++seed) {
        Rng rng(seed);
        auto herd = Props::_herd(row, rng);
        for (Node* animal : herd->get_children()) {
            EXPECT_EQ(animal->get_name().rfind("Cow", 0), 0u) << animal->get_name();
            ++cows;
        }
    }
    // Without this the test would pass with herds that were all empty, as the loop above would
    // check nothing.
    EXPECT_GT(cows, 0);
}

TEST(Props, FitRowsKeepTheirSizeAndHeightRowsScale) {
    for (const char* w : {"rock", "house", "parked"}) {
        // Both generators start alike so that both calls pick the same model; with different
        // models the scales and heights could not be compared.
        Rng r1(4), r2(4);
        auto a = Props::kit_scenery(w, 0.5, r1), b = Props::kit_scenery(w, 2.0, r2);
        EXPECT_EQ(a->get_scale(), b->get_scale()) << w;
    }
    for (const char* w : {"cactus", "bush", "log", "ruin"}) {
        Rng r1(4), r2(4);
        auto a = Props::kit_scenery(w, 1.0, r1), b = Props::kit_scenery(w, 2.0, r2);
        double ha = Kit::height_of(a.get()), hb = Kit::height_of(b.get());
        // Doubling the size doubles the height: a cactus 5 m tall at size 1 is 10 m tall at size
        // 2. The tolerance is relative to the height, so tall and low props are judged equally
        // strictly.
        EXPECT_NEAR(hb, 2.0 * ha, 1e-6 * ha) << w;
    }
    Rng rng(9);
    auto cactus = Props::kit_scenery("cactus", 1.0, rng);
    EXPECT_NEAR(Kit::height_of(cactus.get()), 5.0, 1e-6);
}

TEST(Props, LavaRockEmbersKeepTheirSizeInMetres) {
    for (uint64_t seed = 0; seed < 6; ++seed) {
        Rng rng(seed);
        auto rock = Props::kit_scenery("lava_rock", 1.0, rng);
        ASSERT_TRUE(rock);
        int embers = 0;
        for (Node* c : rock->get_children()) {
            if (c->get_name().rfind("Glut", 0) != 0) continue;
            ++embers;
            auto* e = dynamic_cast<MeshInstance3D*>(c);
            // Takes the ember's box through its own transform and then the rock's, so the rock's
            // scale is included. To come out at 0.7 m, the ember has to cancel that scale in its
            // own transform.
            Aabb world = e->get_mesh()->get_aabb().transformed(rock->get_transform() * e->get_transform());
            EXPECT_NEAR(world.size.y, 0.7, 1e-6);
            Vec3 centre = world.center();
            EXPECT_LE(std::abs(centre.x), 1.0 + 1e-9);
            EXPECT_LE(std::abs(centre.z), 1.0 + 1e-9);
        }
        EXPECT_EQ(embers, 3);
    }
}

TEST(Props, PrimitivePropsIgnoreOrUseTheSizeAsTheirRowSays) {
    for (const char* w : {"cow", "house", "hay"}) {
        Rng rng(2);
        EXPECT_EQ(Props::scenery(w, 3.0, rng)->get_scale(), Vec3(1.0)) << w;
    }
    // These rows take the size as a plain scale, so 3.0 gives a scale of 3 on each axis, while the
    // rows above stay at 1 for the same request.
    for (const char* w : {"ruin", "lava_rock", "crystal"}) {
        Rng rng(2);
        EXPECT_EQ(Props::scenery(w, 3.0, rng)->get_scale(), Vec3(3.0)) << w;
    }
}

TEST(Props, HousesShareTheBuildingMaterialWithoutChangingIt) {
    Rng rng(1);
    auto a = Props::scenery("house", 1.0, rng);
    auto b = Props::scenery("house", 1.0, rng);
    auto ma = dynamic_cast<MeshInstance3D*>(a->get_child(0))->get_material_override();
    auto mb = dynamic_cast<MeshInstance3D*>(b->get_child(0))->get_material_override();
    // Both houses must hold the same material object. A house that set its own lit_share on it
    // would change the others too, hence the check below that the value is still 0.4 after two
    // builds.
    EXPECT_EQ(ma, mb);
    auto shader = std::dynamic_pointer_cast<ShaderMaterial>(ma);
    ASSERT_TRUE(shader);
    EXPECT_FLOAT_EQ(shader->get_shader_parameter("lit_share").as_float(), 0.4f);
}

TEST(Props, ScatterMakesOneMultiMeshPerMeshPart) {
    Node3D empty, tinted, plain;
    // An empty list of places still creates the nodes, with zero instances each, so callers need
    // no special case for it.
    Props::scatter(&empty, "rock_largeA", 2.0, {});
    ASSERT_GT(empty.get_child_count(), 0);
    for (Node* c : empty.get_children()) {
        auto* mm = dynamic_cast<MultiMeshInstance3D*>(c);
        ASSERT_TRUE(mm);
        EXPECT_EQ(mm->get_multimesh()->get_instance_count(), 0);
    }
    std::vector<Transform3D> plants = {Transform3D(), Transform3D(Basis(1.0), Vec3(10, 0, 0))};
    Props::scatter(&tinted, "plant_bushDetailed", 1.5, plants, Color(1, 0, 0));
    Props::scatter(&plain, "plant_bushDetailed", 1.5, plants);
    // Collects the raw pointers of the tint materials: one entry means that all mesh parts share
    // one. A set holding only null would also have size one, so null is ruled out separately.
    std::set<const Material*> mats;
    for (Node* c : tinted.get_children()) {
        auto* mm = dynamic_cast<MultiMeshInstance3D*>(c);
        EXPECT_EQ(mm->get_multimesh()->get_instance_count(), 2);
        mats.insert(mm->get_material_override().get());
    }
    EXPECT_EQ(mats.size(), 1u);
    EXPECT_NE(*mats.begin(), nullptr);
    for (Node* c : plain.get_children()) EXPECT_FALSE(dynamic_cast<MultiMeshInstance3D*>(c)->get_material_override());
    // The height fit is part of every instance: the plants reach 1.5 m.
    auto* first = dynamic_cast<MultiMeshInstance3D*>(plain.get_child(0));
    EXPECT_NEAR(first->get_multimesh()->get_aabb().end().y, 1.5, 0.05);
}

TEST(Props, HayRollsLieOnTheirSide) {
    Node3D holder;
    // The roll's centre is placed at 0.85 m, half of its 1.7 m diameter, so the lying roll touches
    // the ground at 0. The turn of 30 degrees must change neither its height nor its lowest point.
    auto* roll = Props::hay_roll(&holder, Vec3(0, 0.85, 0), 30.0);
    Aabb box = placed_bounds(roll);
    EXPECT_NEAR(box.position.y, 0.0, 1e-6);
    EXPECT_NEAR(box.size.y, 1.7, 1e-6);
}
