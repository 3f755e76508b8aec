// The wheat rows: row and column counts, ragged ends, seeds, edge plants and the shared meshes.
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "track/props.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Builds a wheat field and picks out its parts by child order: soil, plain plants, detailed
// plants. The pointers are borrowed from nodes that the holder owns, so they are valid only as
// long as the Field itself.
struct Field {
    Node3D holder;
    MeshInstance3D* soil = nullptr;
    MultiMesh* plain = nullptr;
    MultiMesh* detailed = nullptr;
    Field(const Vec2& size, int64_t seed) {
        Props::Wheat::field(&holder, size, seed);
        soil = dynamic_cast<MeshInstance3D*>(holder.get_child(0));
        plain = dynamic_cast<MultiMeshInstance3D*>(holder.get_child(1))->get_multimesh().get();
        detailed = dynamic_cast<MultiMeshInstance3D*>(holder.get_child(2))->get_multimesh().get();
    }
    // The plain plants, with those that thin out from afar (under "Weizenreihen").
    int plain_count() const {
        int n = plain->get_instance_count();
        for (auto* c : holder.get_child(1)->get_children_as<MultiMeshInstance3D>()) n += c->get_multimesh()->get_instance_count();
        return n;
    }
    // Returns the places in instance order, so comparing two lists also compares the order in
    // which the plants were set.
    std::vector<Vec3> plants(MultiMesh* mm) const {
        std::vector<Vec3> out;
        for (int i = 0; i < mm->get_instance_count(); ++i) out.push_back(mm->get_instance_transform(i).origin);
        return out;
    }
};

}  // namespace

TEST(WheatField, ThreeNodesWithoutShadows) {
    Field f(Vec2(38, 32), 41);
    ASSERT_EQ(f.holder.get_child_count(), 3);
    EXPECT_EQ(f.holder.get_child(0)->get_name(), "Goldene Feldreihen");
    EXPECT_EQ(f.holder.get_child(1)->get_name(), "Weizenreihen");
    EXPECT_EQ(f.holder.get_child(2)->get_name(), "Ähren und Grannen");
    for (Node* c : f.holder.get_children()) EXPECT_FALSE(dynamic_cast<GeometryInstance3D*>(c)->is_casting_shadow());
}

TEST(WheatField, RowsColumnsAndRaggedEnds) {
    Field f(Vec2(38, 32), 41);
    // Two strips (four triangles) per row: 41 rows.
    EXPECT_EQ(f.soil->get_mesh()->get_triangle_count(), 41u * 4u);
    Aabb box = f.soil->get_mesh()->get_aabb();
    EXPECT_NEAR(box.position.x, -19.0, 1e-4);
    EXPECT_NEAR(box.end().x, 19.0, 1e-4);
    // The row ends are ragged and may reach past the nominal 16 m, by up to 0.72 m at one end and
    // 0.67 m at the other.
    EXPECT_GE(box.position.z, -16.0 - 0.72 - 1e-4);
    EXPECT_LE(box.end().z, 16.0 + 0.67 + 1e-4);
    // 41 x 40 places, about 6.5 % empty, about half of the edge plants doubled.
    int places = 41 * 40;
    // The outer three places on each side hold detailed plants. Inside are 35 * 34 = 1190 places
    // for plain ones, which leaves 1640 - 1190 = 450 at the edge.
    int edge_places = places - (41 - 6) * (40 - 6);
    int plain = f.plain_count();
    // With 6.5 % left empty, about 1113 of the 1190 inner places carry a plain plant; the
    // tolerance of 0.03 allows some 36 plants either way.
    EXPECT_NEAR(double(plain) / ((41 - 6) * (40 - 6)), 1.0 - 0.065, 0.03);
    int detailed = f.detailed->get_instance_count();
    double edge_used = edge_places * (1.0 - 0.065);
    // Of the 450 edge places about 421 are used, and since roughly every second one gets another
    // plant, about 640 detailed plants are expected.
    EXPECT_NEAR(detailed / edge_used, 1.52, 0.06);
}

// The seed decides only where plants stand. The soil positions must match exactly between seeds 7
// and 8, so the ridges depend on the size alone.
TEST(WheatField, SeedChangesPlantsButNotSoil) {
    Field a(Vec2(20, 12), 7), b(Vec2(20, 12), 7), c(Vec2(20, 12), 8);
    EXPECT_EQ(a.plants(a.plain), b.plants(b.plain));
    EXPECT_EQ(a.plants(a.detailed), b.plants(b.detailed));
    EXPECT_NE(a.plants(a.plain), c.plants(c.plain));
    const auto& sa = a.soil->get_mesh()->surface_get_arrays(0).positions;
    const auto& sc = c.soil->get_mesh()->surface_get_arrays(0).positions;
    EXPECT_EQ(sa, sc);
}

TEST(WheatField, SmallFieldsHoldDetailedPlantsOnly) {
    // Three edge rows from each side use up all six rows, so no inner place is left for a plain
    // plant.
    Field f(Vec2(5, 30), 3);  // 6 rows
    EXPECT_EQ(f.plain->get_instance_count(), 0);
    EXPECT_GT(f.detailed->get_instance_count(), 0);
}

TEST(WheatField, PlantMeshesAreSharedAndStandOnTheRidges) {
    Field a(Vec2(38, 32), 41), b(Vec2(3, 4), 99);
    EXPECT_EQ(a.plain->get_mesh(), Props::Wheat::plant_mesh(0));
    EXPECT_EQ(b.detailed->get_mesh(), a.detailed->get_mesh());
    EXPECT_NEAR(Props::Wheat::plant_mesh(0)->get_aabb().end().y, 1.08, 1e-4);
    // Width of one row: 38 m over 41 rows, about 0.927 m.
    double gap = 38.0 / 41;
    for (const Vec3& p : a.plants(a.plain)) {
        // Finds the row a plant stands in and how far across it, as a share of the row's width. At
        // x = -18.5 the plant is 0.5 m from the edge, so in row 0 at 0.5 / 0.927 = 0.54, inside
        // the ridge from 0.43 to 0.9.
        double r = std::floor((p.x + 19.0) / gap);
        double in_row = (p.x + 19.0 - r * gap) / gap;
        EXPECT_GE(in_row, 0.43 - 1e-6);
        EXPECT_LE(in_row, 0.9 + 1e-6);
        EXPECT_DOUBLE_EQ(p.y, 0.025);
    }
}

TEST(WheatField, PlantsCarryCoarserListsForFarCopies) {
    for (int v = 0; v < 2; ++v) {
        const Mesh::Surface* s = Props::Wheat::plant_mesh(v)->get_surface(0);
        // Each plant mesh must have its coarser lists: two for the plain plant, three for the
        // detailed one.
        ASSERT_NE(s, nullptr);
        // The detailed plant's last list draws nothing (see below).
        ASSERT_EQ(s->lods.size(), 2u + size_t(v)) << v;
        // Starts with the full plant's index count, so the first coarser list must already save
        // triangles. From there the counts must fall and the errors rise strictly, starting above
        // zero.
        size_t before = s->arrays.indices.size();
        float error = 0.0f;
        for (const Mesh::Lod& l : s->lods) {
            EXPECT_EQ(l.indices.size() % 3, 0u);
            EXPECT_LT(l.indices.size(), before) << "each list coarser than the one before";
            EXPECT_GT(l.error, error);
            before = l.indices.size();
            error = l.error;
        }
    }
}

// From afar a plain plant is one triangle up in its ear, drawn from corners the full plant leaves
// out; far off the detailed plant's tiny tip is a triangle without area.
TEST(WheatField, FarPlantsAreOneTriangleInTheEar) {
    const Mesh::Surface* detailed = Props::Wheat::plant_mesh(1)->get_surface(0);
    ASSERT_NE(detailed, nullptr);
    ASSERT_FALSE(detailed->lods.empty());
    const std::vector<uint32_t>& nothing = detailed->lods.back().indices;
    ASSERT_EQ(nothing.size(), 3u);
    // Three equal indices form a triangle without area, so the list draws nothing although it is
    // not empty.
    EXPECT_TRUE(nothing[0] == nothing[1] && nothing[1] == nothing[2]);
    const Mesh::Surface* s = Props::Wheat::plant_mesh(0)->get_surface(0);
    ASSERT_NE(s, nullptr);
    const std::vector<uint32_t>& far = s->lods.back().indices;
    ASSERT_EQ(far.size(), 3u);
    const std::vector<uint32_t>& full = s->arrays.indices;
    Aabb ear;
    bool any = false;
    for (uint32_t i : full) {
        const Vec3 p(s->arrays.positions[i]);
        if (p.y < 0.72 * Props::Wheat::H) continue;  // above the leaves
        // The box starts at the first ear corner with no size. Growing a default box instead could
        // pull in a point that does not belong to the ear and make the test below too lenient.
        ear = any ? ear.expand(p) : Aabb(p, Vec3(0.0));
        any = true;
    }
    ASSERT_TRUE(any);
    for (uint32_t i : far) {
        // The far triangle has vertices of its own in the shared arrays. The full plant's list
        // must not use them, or close up the plant would show extra corners.
        EXPECT_EQ(std::count(full.begin(), full.end(), i), 0) << "a far corner in the full plant";
        const Vec3 p(s->arrays.positions[i]);
        // The box is grown by 1e-6 so that a corner lying exactly on its surface does not fail
        // through rounding.
        EXPECT_TRUE(ear.grow(1e-6).has_point(p)) << p.x << " " << p.y << " " << p.z;
        const glm::vec4 c = s->arrays.colors[i];
        EXPECT_GT(c.r, c.b * 2.0f) << "gold, as the ear";
    }
}

namespace {

// Sums the triangle areas of an index list as half the length of the cross product of two edges:
// edges of 2 and 1 at a right angle give 2 / 2 = 1. A triangle of three equal corners adds zero,
// and an incomplete group at the end is ignored.
double area(const SurfaceArrays& a, const std::vector<uint32_t>& list) {
    double sum = 0.0;
    for (size_t i = 0; i + 2 < list.size(); i += 3) {
        const glm::dvec3 p(a.positions[list[i]]), q(a.positions[list[i + 1]]), r(a.positions[list[i + 2]]);
        sum += glm::length(glm::cross(q - p, r - p)) * 0.5;
    }
    return sum;
}

}  // namespace

// Far off a quarter of the plain plants draw a sliver three times the size and half none: as
// many plants, the same area of sliver, half the copies handing any over. Nearer they are the
// plain plant.
TEST(WheatField, PlainPlantsThinOutFromAfarKeepingTheirArea) {
    Field f(Vec2(55, 31), 3819);
    MultiMeshInstance3D* rows = dynamic_cast<MultiMeshInstance3D*>(f.holder.get_child(1));
    const auto thin = rows->get_children_as<MultiMeshInstance3D>();
    ASSERT_EQ(thin.size(), 2u);
    EXPECT_EQ(thin[0]->get_name(), "Breite Weizenreihen");
    EXPECT_EQ(thin[1]->get_name(), "Ausgedünnte Weizenreihen");
    const double all = f.plain_count();
    // Shares of all plain plants: those kept on the rows node itself, then its two child nodes in
    // order. The counts must add up to the whole, as plain_count sums the same three.
    const double share[3] = {f.plain->get_instance_count() / all, thin[0]->get_multimesh()->get_instance_count() / all,
                             thin[1]->get_multimesh()->get_instance_count() / all};
    EXPECT_NEAR(share[0], 0.25, 0.03);
    EXPECT_NEAR(share[1], 0.25, 0.03);
    EXPECT_NEAR(share[2], 0.5, 0.03);
    const Mesh::Surface* plain = Props::Wheat::plant_mesh(0)->get_surface(0);
    const double sliver = area(plain->arrays, plain->lods.back().indices);
    ASSERT_GT(sliver, 0.0);
    // Factors on the sliver's area for the last list of the two thinned meshes: the first draws it
    // threefold, the second not at all.
    const double kept[2] = {3.0, 0.0};
    for (int k = 0; k < 2; ++k) {
        EXPECT_FALSE(thin[size_t(k)]->is_casting_shadow());
        const std::shared_ptr<Mesh>& mesh = thin[size_t(k)]->get_multimesh()->get_mesh();
        EXPECT_EQ(mesh, Props::Wheat::plant_mesh(2 + k));
        const Mesh::Surface* s = mesh->get_surface(0);
        // The thinned meshes repeat the plain plant's full list and all of its coarser ones, with
        // equal errors, and add one more at the end. The three groups therefore look alike until
        // that last list takes over.
        ASSERT_EQ(s->lods.size(), plain->lods.size() + 1);
        EXPECT_EQ(s->arrays.indices, plain->arrays.indices);
        for (size_t l = 0; l < plain->lods.size(); ++l) {
            EXPECT_EQ(s->lods[l].indices, plain->lods[l].indices);
            EXPECT_EQ(s->lods[l].error, plain->lods[l].error);
        }
        EXPECT_GT(s->lods.back().error, plain->lods.back().error);
        EXPECT_NEAR(area(s->arrays, s->lods.back().indices), kept[k] * sliver, 1e-9);
    }
    // The quarter that stays plain counts once and the widened quarter three times: 0.25 + 3 *
    // 0.25 = 1, so the half that vanishes is made up for.
    EXPECT_NEAR(share[0] + 3.0 * share[1], 1.0, 0.05) << "the far area of sliver kept";
}
