// The arenas as they stand in a tree: one level per entry, colliders a car really drives on or
// falls out through, the same level in every build, and the same on a headless server.
#include "battle/arenas/battle_arena.h"
#include "battle/arenas/colosseum_art.h"
#include "battle/arenas/crater_arena.h"
#include "battle/arenas/harbor_arena.h"
#include "engine/core/features.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "engine/scene/scene_tree.h"
#include "toolkit/kit.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>

namespace {

struct Stage {
    SceneTree tree;

    template <class A>
    A* add(std::unique_ptr<A> arena = std::make_unique<A>()) {
        return tree.get_root()->add_child(std::move(arena));
    }
    ArcadeCar* car_at(const Vec3& at) {
        auto car = ArcadeCar::instantiate_scene();
        car->vehicle_id = "racecar";
        car->device = "";
        car->set_position(at + Vec3(0, 1.1, 0));
        return tree.get_root()->add_child(std::move(car));
    }
    void seconds(double s) {
        for (int i = 0; i < int(s * 60); ++i) {
            tree.process_pass(SceneTree::PHYSICS_STEP);
            tree.physics_pass();
            tree.end_of_frame();
        }
    }
};

// Siblings of one name are numbered ("Name2"), so the name counts as a prefix.
int count_named(const Node* node, const std::string& name) {
    int n = node->get_name().rfind(name, 0) == 0 ? 1 : 0;
    for (const Node* c : node->get_children()) n += count_named(c, name);
    return n;
}

int count_in_group(const Node* node, const std::string& group) {
    int n = node->is_in_group(group) ? 1 : 0;
    for (const Node* c : node->get_children()) n += count_in_group(c, group);
    return n;
}

int count_colliders(const Node* node) {
    int n = dynamic_cast<const CollisionShape3D*>(node) ? 1 : 0;
    for (const Node* c : node->get_children()) n += count_colliders(c);
    return n;
}

void collect_colours(const Node* node, const std::string& name, std::vector<Color>& out) {
    // The stacks' containers only, not the ship's deck cargo.
    if (node->get_name() == name && node->get_parent()->get_name().rfind("Container", 0) == 0)
        if (auto* mi = dynamic_cast<const MeshInstance3D*>(node))
            if (auto m = std::dynamic_pointer_cast<StandardMaterial>(mi->get_surface_override_material(0)))
                out.push_back(m->albedo_color);
    for (const Node* c : node->get_children()) collect_colours(c, name, out);
}

using Maker = std::function<std::unique_ptr<BattleArena>()>;

TEST(ArenaBuild, ReenteringTheTreeLeavesOneLevel) {
    for (const Maker& make : {Maker([] { return std::make_unique<BattleArena>(); }),
                              Maker([] { return std::make_unique<CraterArena>(); }),
                              Maker([] { return std::make_unique<HarborArena>(); })}) {
        Stage stage;
        BattleArena* arena = stage.tree.get_root()->add_child(make());
        const int colliders = count_colliders(arena);
        EXPECT_GT(colliders, 10) << arena->get_name();
        auto detached = stage.tree.get_root()->remove_child(arena);
        arena = static_cast<BattleArena*>(stage.tree.get_root()->add_child(std::move(detached)));
        EXPECT_EQ(count_named(arena, "Built"), 1) << arena->get_name();
        EXPECT_EQ(count_colliders(arena), colliders) << arena->get_name();
    }
}

TEST(ArenaBuild, OnlyTheLavaAndTheBasinFloorJoinGroups) {
    Stage stage;
    auto* crater = stage.add<CraterArena>();
    EXPECT_EQ(count_in_group(crater, "lava"), 4);
    EXPECT_DOUBLE_EQ(crater->radius, 68.0);
    EXPECT_DOUBLE_EQ(crater->platform_radius, crater->island_radius);
    auto* harbour = stage.add<HarborArena>();
    EXPECT_EQ(count_in_group(harbour, "lava"), 1);
    EXPECT_EQ(count_in_group(harbour, "water"), 1);
    EXPECT_DOUBLE_EQ(harbour->radius, 60.0);
}

TEST(ArenaBuild, TheLavaFallSprayStaysOffTheHeadlessServer) {
    const bool was = Features::headless();
    for (bool headless : {true, false}) {
        Features::set_headless(headless);
        Stage stage;
        auto* crater = stage.add<CraterArena>();
        EXPECT_EQ(count_named(crater, "Rauch und Glut am Lavafall"), headless ? 0 : 4);
        // Everything that collides is there either way.
        EXPECT_EQ(count_in_group(crater, "lava"), 4);
    }
    Features::set_headless(was);
}

TEST(ArenaBuild, ContainersComeOutTheSameInEveryBuild) {
    std::vector<Color> first, second;
    {
        Stage stage;
        auto* harbour = stage.add<HarborArena>();
        collect_colours(harbour, "Frachtcontainer", first);
    }
    {
        Stage stage;
        auto* harbour = stage.add<HarborArena>();
        collect_colours(harbour, "Frachtcontainer", second);
    }
    ASSERT_EQ(first.size(), 27u);
    EXPECT_EQ(first, second);
}

// A car dropped at each point: over lava or the basin it asks to be put back, elsewhere not.
TEST(ArenaBuild, CarsFallOutOnlyWhereTheArenaSaysHazard) {
    struct Case {
        int arena;  // 0 colosseum, 1 crater, 2 harbour
        Vec3 at;
    };
    for (const Case& c : {Case{0, {30, 0, 10}}, Case{1, {50, 0, 0}}, Case{1, {50, 0, 12}}, Case{1, {38, 1, 0}},
                          Case{2, {0, 0, 0}}, Case{2, {9, 0, 0}}, Case{2, {-30, 0, 0}}}) {
        Stage stage;
        BattleArena* arena = nullptr;
        if (c.arena == 0) arena = stage.add<BattleArena>();
        else if (c.arena == 1) arena = stage.add<CraterArena>();
        else arena = stage.add<HarborArena>();
        ArcadeCar* car = stage.car_at(c.at);
        int requests = 0;
        car->respawn_requested.connect([&] { ++requests; });
        stage.seconds(2.0);
        EXPECT_EQ(requests > 0, arena->is_hazard(c.at)) << arena->get_name() << " at " << c.at.x << ", " << c.at.z;
        EXPECT_GT(car->ball->get_global_position().y, -6.0) << "something holds the car up";
    }
}

}  // namespace

// Every harbour lamp's bulb sits on a real post: the generated quay lamp stands 6.6 m high,
// centred under the bulb, its cup reaching up to the bulb's underside.
TEST(ArenaBuild, HarbourLampBulbsSitOnTheirPosts) {
    Stage stage;
    auto* harbour = stage.add<HarborArena>();
    int posts = 0;
    for (Node* n : harbour->get_node("Built")->get_children()) {
        if (n->get_name().rfind("Laterne", 0) != 0) continue;
        ++posts;
        auto* holder = dynamic_cast<Node3D*>(n->get_child(0));
        ASSERT_TRUE(holder && holder->get_child_count() > 0) << n->get_name();
        auto* bulb = n->get_node_as<Node3D>("Lampe");
        ASSERT_TRUE(bulb);
        const Aabb box = Kit::_bounds(holder, holder->get_transform());
        EXPECT_NEAR(box.size.y, 6.6, 0.01);
        const Vec3 centre = box.position + box.size * 0.5;
        EXPECT_NEAR(centre.x, 0.0, 0.05);
        EXPECT_NEAR(centre.z, 0.0, 0.05);
        const double underside = bulb->get_position().y - 0.35;
        EXPECT_GT(box.position.y + box.size.y, underside);
        EXPECT_NEAR(box.position.y, 0.0, 0.01);
    }
    EXPECT_EQ(posts, 12);
}

// The land around the colosseum lies under its sand: drawn first, it was shaded under most of the
// picture and covered again; drawn after the solid parts (priority 0), the depth test drops it.
TEST(ArenaBuild, TheLandAroundTheColosseumDrawsLastAndCastsNoShadow) {
    Stage stage;
    auto* arena = stage.add<BattleArena>();
    auto* land = dynamic_cast<MeshInstance3D*>(arena->get_node_or_null("Built/Umland"));
    ASSERT_NE(land, nullptr);
    ASSERT_NE(land->get_material_override(), nullptr);
    EXPECT_GT(land->get_material_override()->render_priority, 0);
    EXPECT_FALSE(land->is_casting_shadow());
}

// The tiers' seated spectators: far ones take coarser blobs over the same vertices, each list at
// least halving the one before, with an outline error that keeps them to far copies.
TEST(ArenaBuild, SeatedSpectatorsHaveCoarserBlobsForTheFarTiers) {
    for (const auto& [radius, height] : {std::pair{0.46, 0.94}, std::pair{0.25, 0.54}}) {
        std::shared_ptr<Mesh> blob = ColosseumArt::spectator_blob(radius, height);
        const Mesh::Surface* s = blob->get_surface(0);
        ASSERT_NE(s, nullptr);
        ASSERT_FALSE(s->lods.empty());
        size_t before = s->arrays.indices.size();
        for (const Mesh::Lod& l : s->lods) {
            EXPECT_LE(2 * l.indices.size(), before);
            EXPECT_GE(l.indices.size(), 3 * 4u);  // still a body, not a sliver
            // At least the outline's own stray (a square section in a round one), within the blob.
            EXPECT_GT(l.error, float(radius * (1.0 - std::cos(PI / 4))));
            EXPECT_LT(l.error, float(2.0 * radius));
            for (uint32_t i : l.indices) EXPECT_LT(i, s->arrays.positions.size());
            before = l.indices.size();
        }
    }
}

// The arcade bays and the cloth canopies fold, a few neighbours at a time, into one spread mesh
// per stretch of the ring: every part keeps its own paint (a folded banner once came out white),
// and each stretch stays short, so that a light near the wall lights few of them.
TEST(ArenaBuild, ArcadesAndCanopiesFoldIntoShortStretchesKeepingTheirPaint) {
    const double radius = 75.0, height = BattleArena::WALL_HEIGHT;
    struct Case {
        const char* holder;
        int pieces;
        double longest;  // metres across a piece's box on the ground
    };
    const double bay = TAU * radius / ColosseumArt::SECTIONS, cloth = TAU * (radius + 21) / 24;
    for (const Case& c : {Case{"Arkaden", ColosseumArt::SECTIONS / ColosseumArt::BAYS_PER_PIECE,
                               1.1 * bay * ColosseumArt::BAYS_PER_PIECE},
                          Case{"RoteStoffdaecher", 4, 1.1 * cloth * 5}}) {
        Node3D root;
        ColosseumArt::arcades(&root, radius, height);
        ColosseumArt::canopies(&root, radius, height);
        Node* holder = root.get_node_or_null(c.holder);
        ASSERT_NE(holder, nullptr) << c.holder;
        ASSERT_EQ(int(holder->get_children().size()), c.pieces) << c.holder;
        std::set<const Material*> paints;
        for (Node* piece : holder->get_children()) {
            ASSERT_EQ(piece->get_children().size(), 1u) << c.holder;
            auto* mi = dynamic_cast<MeshInstance3D*>(piece->get_child(0));
            ASSERT_NE(mi, nullptr);
            const Mesh& mesh = *mi->get_mesh();
            EXPECT_TRUE(mesh.is_spread());
            for (int s = 0; s < mesh.get_surface_count(); ++s) {
                ASSERT_NE(mesh.surface_get_material(s), nullptr) << c.holder << " surface " << s;
                paints.insert(mesh.surface_get_material(s).get());
            }
            const Aabb box = mesh.get_aabb();
            EXPECT_LT(std::hypot(box.size.x, box.size.z), c.longest) << c.holder;
        }
        // Stone, trim, two seat colours and the banners' gold and field; poles, knobs, roof and valance.
        EXPECT_GE(paints.size(), std::string(c.holder) == "Arkaden" ? 6u : 4u) << c.holder;
    }
}
