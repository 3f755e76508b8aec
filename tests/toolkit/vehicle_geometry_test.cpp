/*
 * Checks the builders that turn boxes, bars, outlines and quads into mesh nodes, and the passes
 * that later join those nodes into fewer meshes and surfaces. Most tests build parts under a local
 * root, run one pass and compare triangles, bounds, materials and coarse index lists with what the
 * parts had before. The passes build on each other: merge_solids gathers sibling parts by material
 * object, and fold_flat_colours then joins surfaces of that merged mesh whose materials can be
 * expressed per vertex. Since a pass may delete nodes or swap meshes, the tests save an object id
 * or a shared mesh pointer before running it.
 */
#include "toolkit/vehicle_geometry.h"

#include "engine/render/quad_mesh.h"
#include "engine/render/label_3d.h"
#include "engine/render/shader_material.h"
#include "engine/scene/node_3d.h"
#include "tests/toolkit/toolkit_test_util.h"
#include "toolkit/fleet_parts.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Compares axis by axis, so a failure shows which component is off. The checks are not fatal, and
// the calling test goes on.
void expect_vec(const Vec3& a, const Vec3& b, double eps = 1e-5) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(VehicleGeometry, SolidIsAClosedBoxFacingOutwards) {
    struct Case {
        Vec3 size;
        double bevel;
    };
    // The last two bevels are larger than the box allows: 0.2 on a box only 0.05 high, and 5.0 on
    // a box 1 wide. They must be cut down without turning faces inside out. The triangle count
    // stays 60 for every row, the one with no bevel included.
    const Case cases[] = {{{2, 1, 3}, 0.1}, {{1, 1, 1}, 0.0}, {{0.5, 0.05, 2}, 0.2}, {{1, 2, 1}, 5.0}};
    for (const Case& c : cases) {
        Node3D root;
        auto mat = VehicleGeometry::material(Color(1, 0, 0));
        MeshInstance3D* node = VehicleGeometry::solid(&root, Vec3(1, 2, 3), c.size, mat, c.bevel);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->get_parent(), &root);
        EXPECT_EQ(node->get_material_override(), mat);
        expect_vec(node->get_position(), Vec3(1, 2, 3));
        const Mesh& mesh = *node->get_mesh();
        ASSERT_EQ(mesh.get_surface_count(), 1);
        EXPECT_EQ(mesh.get_triangle_count(), 60u);
        expect_vec(mesh.get_aabb().size, c.size);
        // The mesh is centred on its own origin and the position lives on the node, which is why
        // the inward test below uses the origin and not (1, 2, 3).
        expect_vec(mesh.get_aabb().center(), Vec3(0.0));
        auto tris = triangles_of(mesh, 0);
        EXPECT_EQ(inward_faces(tris, Vec3(0.0)), 0) << "bevel " << c.bevel;
        EXPECT_EQ(normals_against_faces(tris), 0) << "bevel " << c.bevel;
    }
}

TEST(VehicleGeometry, SolidWithoutBevelSmoothsItsCornersAcrossThreeFaces) {
    Node3D root;
    MeshInstance3D* node = VehicleGeometry::solid(&root, Vec3(0.0), Vec3(2, 2, 2), nullptr, 0.0);
    // Without this flag the test would pass when no vertex lies at the corner, because the checks
    // in the loop would simply not run.
    bool found = false;
    for (const Tri& t : triangles_of(*node->get_mesh(), 0))
        for (int c = 0; c < 3; ++c)
            if (glm::length(t.p[c] - Vec3(1, 1, 1)) < 1e-6) {
                found = true;
                // A normal of one flat face would score only about 0.58 against the diagonal and
                // have two components at 0. Passing both limits takes a blend of all three faces,
                // ideally about 0.58 on each axis.
                EXPECT_GT(glm::dot(t.n[c], normalized(Vec3(1, 1, 1))), 0.9);
                EXPECT_GT(std::min({t.n[c].x, t.n[c].y, t.n[c].z}), 0.3);
            }
    EXPECT_TRUE(found);
}

TEST(VehicleGeometry, SolidBevelIsLimitedByTheBoxSize) {
    Node3D root;
    // Half sizes 0.5, 1, 0.5: vertical bevel 0.8 x 0.5 = 0.4; the chamfer of the middle rings
    // 0.65 x 0.5.
    MeshInstance3D* node = VehicleGeometry::solid(&root, Vec3(0.0), Vec3(1, 2, 1), nullptr, 5.0);
    std::set<double> heights;
    double max_x_at_corner_z = 0;
    for (const Tri& t : triangles_of(*node->get_mesh(), 0))
        for (const Vec3& p : t.p) {
            // Rounding to a millionth keeps tiny numerical differences from splitting one height
            // into several set entries. With the bevel limited to 0.4, the rings sit at 1 and 1 -
            // 0.4 = 0.6, and likewise below the middle.
            heights.insert(std::round(p.y * 1e6) / 1e6);
            // Picks vertices on the z faces of the two middle rings; the limit of 0.7 on y leaves
            // out the end rings at 1. The widest x found there is where the corner chamfer starts:
            // 0.5 - 0.325 = 0.175.
            if (std::abs(std::abs(p.z) - 0.5) < 1e-9 && std::abs(p.y) < 0.7) max_x_at_corner_z = std::max(max_x_at_corner_z, std::abs(p.x));
        }
    EXPECT_EQ(heights, (std::set<double>{-1.0, -0.6, 0.6, 1.0}));
    EXPECT_NEAR(max_x_at_corner_z, 0.5 - 0.65 * 0.5, 1e-6);
}

TEST(VehicleGeometry, BarRunsFromAToBWithAFlatTopWhenLevel) {
    Node3D root;
    MeshInstance3D* bar = VehicleGeometry::bar(&root, Vec3(-1, 1, 0), Vec3(3, 1, 0), 0.2, nullptr);
    ASSERT_NE(bar, nullptr);
    expect_vec(bar->get_position(), Vec3(1, 1, 0));
    // The mesh is built in the bar's own frame, so its box has to go through the node's transform
    // before it can be compared with the end points. From x = -1 to x = 3 the length is 4, and the
    // node sits halfway, at x = 1.
    Aabb box = bar->get_mesh()->get_aabb().transformed(bar->get_transform());
    expect_vec(box.size, Vec3(4, 0.2, 0.2));
    int up = 0;
    // Counts triangles whose drawn side points almost exactly up. A bar rolled about its length,
    // with an edge on top, would have none, although its length and middle would still be right.
    for (const Tri& t : triangles_of(*bar->get_mesh(), 0, bar->get_transform()))
        if (!t.degenerate() && glm::dot(normalized(t.front()), Vec3(0, 1, 0)) > 0.9999) ++up;
    EXPECT_GT(up, 0);  // the flat top

    // Straight down: a half turn, still the full length.
    MeshInstance3D* down = VehicleGeometry::bar(&root, Vec3(0, 2, 0), Vec3(0, -1, 0), 0.1, nullptr);
    Aabb dbox = down->get_mesh()->get_aabb().transformed(down->get_transform());
    expect_vec(dbox.size, Vec3(0.1, 3, 0.1));
    expect_vec(dbox.center(), Vec3(0, 0.5, 0));
    // The triangles are already in the root's frame here, so the inside point is the bar's middle,
    // halfway between y = 2 and y = -1.
    EXPECT_EQ(inward_faces(triangles_of(*down->get_mesh(), 0, down->get_transform()), Vec3(0, 0.5, 0)), 0);
}

TEST(VehicleGeometry, RoundedPointsCutEveryCorner) {
    std::vector<Vec3> tri = {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}};
    auto out = VehicleGeometry::rounded_points(tri, 0.5);
    // Three corners give four points each. Points 0 to 3 replace the first corner, running from
    // the edge before it to the edge after it.
    ASSERT_EQ(out.size(), 12u);
    expect_vec(out[0], Vec3(0, 0.5, 0));  // towards the point before (0, 3)
    // The inner points follow a quadratic curve with the corner as its control point. At one third
    // the weights are 4/9 for the start, 4/9 for the corner and 1/9 for the end; the corner is the
    // origin and adds nothing, which gives about (0.056, 0.222, 0).
    expect_vec(out[1], Vec3(0, 0, 0) + (Vec3(0, 0.5, 0) * (4.0 / 9) + Vec3(0.5, 0, 0) * (1.0 / 9)));
    expect_vec(out[3], Vec3(0.5, 0, 0));

    // A 0.1 long edge loses 20 % from each end.
    std::vector<Vec3> quad = {{0, 0, 0}, {0.1, 0, 0}, {0.1, 0, 5}, {0, 0, 5}};
    auto r = VehicleGeometry::rounded_points(quad, 1.0);
    // Points 3 and 4 are the last of one corner and the first of the next, so they bound what is
    // left of the short edge. The radius of 1.0 would overrun it; 20 % of 0.1 is 0.02, and the
    // stretch from 0.02 to 0.08 stays straight.
    expect_vec(r[3], Vec3(0.02, 0, 0));
    expect_vec(r[4], Vec3(0.08, 0, 0));
}

TEST(VehicleGeometry, PolygonFacesTheGivenSideWhicheverWayItRuns) {
    std::vector<Vec3> outline = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::vector<Vec3> reversed(outline.rbegin(), outline.rend());
    // Both running orders are paired with both facings. The drawn side and the normals must follow
    // the facing argument alone, so callers need not care about the order of their outline.
    for (const auto& pts : {outline, reversed}) {
        for (Vec3 facing : {Vec3(0, 0, 1), Vec3(0, 0, -1)}) {
            Node3D root;
            VehicleGeometry::polygon(&root, pts, nullptr, facing);
            auto* node = dynamic_cast<MeshInstance3D*>(root.get_child(0));
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->get_name(), "FlushWindow");
            auto tris = triangles_of(*node->get_mesh(), 0);
            // One triangle per edge of the outline, not the two that a split from corner to corner
            // would give.
            EXPECT_EQ(tris.size(), 4u);
            for (const Tri& t : tris) {
                EXPECT_GT(glm::dot(t.front(), facing), 0.0);
                for (const Vec3& n : t.n) EXPECT_GT(glm::dot(n, facing), 0.999);
            }
        }
    }
}

TEST(VehicleGeometry, TriangleEmitsItsCornersInTheRenderersOrder) {
    SurfaceBuilder sb;
    sb.begin();
    // Counter-clockwise seen from +Z.
    VehicleGeometry::face(sb, Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0));
    sb.generate_normals();
    auto mesh = sb.commit();
    auto tris = triangles_of(*mesh, 0);
    ASSERT_EQ(tris.size(), 2u);
    for (const Tri& t : tris) {
        EXPECT_GT(t.front().z, 0.0);
        EXPECT_GT(t.n[0].z, 0.99);
    }
}

// Equal arguments must still give separate objects. merge_solids groups by object, and callers
// rename a returned material or change its metallic value, which would leak into other parts if
// the object were shared.
TEST(VehicleGeometry, MaterialIsNewOnEveryCall) {
    auto a = VehicleGeometry::material(Color(0.2f, 0.3f, 0.4f));
    auto b = VehicleGeometry::material(Color(0.2f, 0.3f, 0.4f));
    EXPECT_NE(a, b);
    EXPECT_DOUBLE_EQ(a->roughness, 0.7);
    EXPECT_EQ(a->albedo_color, Color(0.2f, 0.3f, 0.4f));
    EXPECT_DOUBLE_EQ(VehicleGeometry::material(Color(), 0.3)->roughness, 0.3);
}

TEST(VehicleGeometry, MergeKeepsOneSurfacePerMaterialObject) {
    Node3D root;
    auto red = VehicleGeometry::material(Color(1, 0, 0));
    auto red_too = VehicleGeometry::material(Color(1, 0, 0));
    MeshInstance3D* a = VehicleGeometry::solid(&root, Vec3(-2, 0, 0), Vec3(1), red, 0.1);
    VehicleGeometry::solid(&root, Vec3(2, 0, 0), Vec3(1), red, 0.1);
    MeshInstance3D* c = VehicleGeometry::solid(&root, Vec3(0, 3, 0), Vec3(1), red_too, 0.1);
    c->set_scale(Vec3(2, 1, 1));
    auto* group = root.create_child<Node3D>("Gruppe");
    VehicleGeometry::solid(group, Vec3(0.0), Vec3(1), red, 0.1);  // a grandchild: stays
    auto* quad = VehicleGeometry::mesh_instance(&root, std::make_shared<QuadMesh>(Vec2(1, 1)), red, "PaintedDecal");
    root.create_child<Label3D>("Schild");
    // The merge deletes the parts it takes in, so a would dangle afterwards. The id can still be
    // asked whether its object lives.
    ObjectId gone = a->get_instance_id();

    VehicleGeometry::merge_solids(&root);

    EXPECT_FALSE(Object::is_valid(gone));
    // Of six children the three boxes go and one merged node is added at the end: group, quad,
    // label, merged. The quad stays although it uses the same red, since the merge takes no
    // QuadMesh.
    ASSERT_EQ(root.get_child_count(), 4);
    EXPECT_EQ(root.get_child(0), group);
    EXPECT_EQ(root.get_child(1), quad);
    EXPECT_EQ(group->get_child_count(), 1);
    auto* merged = dynamic_cast<MeshInstance3D*>(root.get_child(3));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->get_name(), "BodyAndDetails");
    // A node override would cover both surface materials, so it has to stay empty.
    EXPECT_EQ(merged->get_material_override(), nullptr);
    const Mesh& mesh = *merged->get_mesh();
    ASSERT_EQ(mesh.get_surface_count(), 2);
    EXPECT_EQ(mesh.surface_get_material(0), red);
    EXPECT_EQ(mesh.surface_get_material(1), red_too);
    EXPECT_EQ(triangles_of(mesh, 0).size(), 120u);
    EXPECT_EQ(triangles_of(mesh, 1).size(), 60u);
    // Poses are baked in, the scaled box included.
    expect_vec(mesh.get_aabb().position, Vec3(-2.5, -0.5, -0.5));
    // The box at (0, 3, 0) reaches y = 3.5 and, scaled to a width of 2, x from -1 to 1. The x
    // bounds of 2.5 therefore come from the two unscaled boxes.
    expect_vec(mesh.get_aabb().end(), Vec3(2.5, 3.5, 0.5));
    EXPECT_EQ(inward_faces(triangles_of(mesh, 1), Vec3(0, 3, 0)), 0);
    EXPECT_EQ(normals_against_faces(triangles_of(mesh, 1)), 0);
}

// A negative scale on one axis reverses the corner order of every triangle. The merge bakes the
// scale into the vertices, so it must turn the order back, or the box would be drawn from the
// inside. The scale acts about the part's own origin, so the middle stays at (1, 0, 0).
TEST(VehicleGeometry, MergeOfAMirroredPartStillFacesOutwards) {
    Node3D root;
    MeshInstance3D* part = VehicleGeometry::solid(&root, Vec3(1, 0, 0), Vec3(1, 2, 3), nullptr, 0.1);
    part->set_scale(Vec3(-1, 1, 1));
    VehicleGeometry::merge_solids(&root);
    auto* merged = dynamic_cast<MeshInstance3D*>(root.get_child(0));
    ASSERT_NE(merged, nullptr);
    auto tris = triangles_of(*merged->get_mesh(), 0);
    EXPECT_EQ(inward_faces(tris, Vec3(1, 0, 0)), 0);
    EXPECT_EQ(normals_against_faces(tris), 0);
}

TEST(VehicleGeometry, MergeWithoutMeshChildrenAddsAnEmptyNode) {
    Node3D root;
    root.create_child<Node3D>("Rad");
    VehicleGeometry::mesh_instance(&root, std::make_shared<QuadMesh>(Vec2(1, 1)), nullptr, "Headlamp");
    VehicleGeometry::merge_solids(&root);
    ASSERT_EQ(root.get_child_count(), 3);
    auto* merged = dynamic_cast<MeshInstance3D*>(root.get_child(2));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->get_name(), "BodyAndDetails");
    // The mesh object exists even with nothing to merge, so code that looks up the node by name
    // can use its mesh without a special case.
    EXPECT_EQ(merged->get_mesh()->get_surface_count(), 0);
}

TEST(VehicleGeometry, AWideMergeComesInPiecesThatShowWhatThePartsShowed) {
    // Posts along 100 m of road and a stone among them, merged on a 30 m grid: one piece per
    // cell the parts' middles fall in, each sat at the middle of its parts and holding them where
    // they were; a merge without a cell stays one mesh at the holder's origin.
    auto build = [](Node3D& root) {
        auto wood = VehicleGeometry::material(Color(0.6f, 0.4f, 0.2f));
        auto stone = VehicleGeometry::material(Color(0.5f, 0.5f, 0.5f));
        // 21 posts from x = -50 to x = 50. Split at -30, 0 and 30 they fall into groups of 4, 6, 6
        // and 5; a post exactly on a border belongs to the cell that starts there.
        for (int k = 0; k <= 20; ++k) VehicleGeometry::solid(&root, Vec3(5.0 * k - 50.0, 0.5, 2.0), Vec3(0.3, 1, 0.3), wood, 0.05);
        MeshInstance3D* s = VehicleGeometry::solid(&root, Vec3(-44, 0.2, 3), Vec3(1), stone, 0.1);
        s->set_scale(Vec3(-1, 1, 1));  // mirrored: still faces outwards
        root.create_child<Label3D>("Schild");
    };
    // Two equal scenes: one is merged as a whole and serves as the reference for the one cut into
    // pieces.
    Node3D whole, cut;
    build(whole);
    build(cut);
    VehicleGeometry::merge_solids(&whole);
    VehicleGeometry::merge_solids(&cut, 30.0);

    auto* one = whole.find_child_as<MeshInstance3D>("BodyAndDetails", false);
    ASSERT_NE(one, nullptr);
    EXPECT_FALSE(one->get_mesh()->is_spread());
    expect_vec(one->get_position(), Vec3(0.0));
    std::vector<MeshInstance3D*> pieces;
    for (auto* mi : cut.get_children_as<MeshInstance3D>()) pieces.push_back(mi);
    // Cells [-60,-30), [-30,0), [0,30), [30,60) along x.
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_NE(cut.get_node_or_null("Schild"), nullptr);
    std::set<std::string> names;
    size_t triangles = 0;
    Aabb all;
    for (size_t i = 0; i < pieces.size(); ++i) {
        MeshInstance3D* p = pieces[i];
        names.insert(p->get_name());
        EXPECT_EQ(p->get_material_override(), nullptr);
        const Mesh& mesh = *p->get_mesh();
        EXPECT_TRUE(mesh.is_spread());
        triangles += mesh.get_triangle_count();
        // Sat at the middle of what it holds, every part within its own cell's reach.
        expect_vec(mesh.get_aabb().center(), Vec3(0.0));
        const Aabb box = mesh.get_aabb().transformed(p->get_transform());
        // Parts are sorted by their middles and are not cut at the border, so a piece can stick
        // out by half a post, 0.15, at either end.
        EXPECT_LE(box.size.x, 30.0 + 0.3 + 1e-9) << i;
        all = i == 0 ? box : all.merge(box);
        for (int s = 0; s < mesh.get_surface_count(); ++s)
            EXPECT_EQ(normals_against_faces(triangles_of(mesh, s, p->get_transform())), 0) << i;
    }
    // The first piece keeps the plain name, so a lookup of "BodyAndDetails" still finds a node
    // after a cut merge.
    EXPECT_EQ(names, (std::set<std::string>{"BodyAndDetails", "BodyAndDetails2", "BodyAndDetails3", "BodyAndDetails4"}));
    EXPECT_EQ(triangles, one->get_mesh()->get_triangle_count());
    expect_vec(all.position, one->get_mesh()->get_aabb().position, 1e-4);
    expect_vec(all.end(), one->get_mesh()->get_aabb().end(), 1e-4);
    // The stone shares the first piece with the posts of its cell, on a surface of its own.
    const Mesh& first = *pieces[0]->get_mesh();
    ASSERT_EQ(first.get_surface_count(), 2);
    EXPECT_EQ(inward_faces(triangles_of(first, 1, pieces[0]->get_transform()), Vec3(-44, 0.2, 3)), 0);
}

TEST(VehicleGeometry, PiecesCoarsenEachPartAloneOrAsAWhole) {
    // Boxes of 60 triangles have no coarser list that keeps them: alone, each stays whole at
    // every level and the piece carries one full list, so the renderer derives none over its
    // box (which would thicken thin rails); a round part among them coarsens on its own. As a
    // whole, the piece leaves its lists to the renderer.
    struct Case {
        bool ball;
        VehicleGeometry::Far far;
        int lists;  // -1: some
    };
    const Case cases[] = {{false, VehicleGeometry::Far::EACH_PART, 1},
                          {true, VehicleGeometry::Far::EACH_PART, -1},
                          {true, VehicleGeometry::Far::WHOLE_PIECE, 0}};
    for (const Case& c : cases) {
        Node3D root;
        auto paint = VehicleGeometry::material(Color(1, 1, 1));
        for (int k = 0; k < 4; ++k) VehicleGeometry::solid(&root, Vec3(2.0 * k, 0.5, 0), Vec3(0.2, 1, 0.2), paint, 0.02);
        if (c.ball) FleetParts::ellipsoid(&root, Vec3(3, 1, 4), Vec3(1.5), paint);
        // The middles of all parts lie between 0 and 50 on each axis, so the 50 m grid yields a
        // single piece.
        VehicleGeometry::merge_solids(&root, 50.0, c.far);
        auto* piece = root.find_child_as<MeshInstance3D>("BodyAndDetails", false);
        ASSERT_NE(piece, nullptr);
        const Mesh::Surface* s = piece->get_mesh()->get_surface(0);
        ASSERT_NE(s, nullptr);
        const std::vector<uint32_t>& full = s->arrays.indices;
        if (c.lists >= 0) ASSERT_EQ(int(s->lods.size()), c.lists) << int(c.far);
        if (c.lists == 1) {
            // This one list repeats the full indices with an error of 0: drawing it loses nothing,
            // and its presence keeps the renderer from making lists of its own.
            EXPECT_EQ(s->lods[0].indices, full);
            EXPECT_EQ(s->lods[0].error, 0.0f);
        }
        // Only the row with -1 goes on, where posts and ball share a surface.
        if (c.lists >= 0) continue;
        ASSERT_FALSE(s->lods.empty());
        const size_t boxes = 4 * 60 * 3;  // the posts come first and stay whole
        for (const Mesh::Lod& l : s->lods) {
            ASSERT_GT(l.indices.size(), boxes);
            // The first 720 indices of each coarse list must equal those of the full mesh, which
            // shows the posts were copied unchanged and only the indices after them were thinned.
            EXPECT_TRUE(std::equal(full.begin(), full.begin() + ptrdiff_t(boxes), l.indices.begin()));
            EXPECT_LT(l.indices.size(), full.size());
            EXPECT_GT(l.error, 0.0f);
        }
        for (size_t k = 1; k < s->lods.size(); ++k) EXPECT_LT(s->lods[k].indices.size(), s->lods[k - 1].indices.size());
    }
}

TEST(VehicleGeometry, JoinedSmallRoundPartsThinOutFromAfarEachAlone) {
    // Rings of 192 triangles get no lists of their own, yet have something to lose: joined into
    // one surface they thin out level by level (a far car need not draw every bolt and hoop
    // whole), each clustered alone so that no triangle bridges two of them, the last list with a
    // fraction of the triangles.
    Node3D root;
    auto* body = root.create_child<Node3D>("Body");
    constexpr int RINGS = 6;
    for (int k = 0; k < RINGS; ++k)
        FleetParts::ring(body, Vec3(0.5 * k, 0.5, 0), Vec3(0, 0, 1), 0.12, 0.18,
                         VehicleGeometry::material(Color(0.1f * float(k), 0.5f, 0.5f)), 12, 8);
    VehicleGeometry::merge_solids(body);
    VehicleGeometry::fold_flat_colours(&root);
    auto* merged = dynamic_cast<MeshInstance3D*>(body->find_child("BodyAndDetails", false));
    ASSERT_NE(merged, nullptr);
    ASSERT_EQ(merged->get_mesh()->get_surface_count(), 1);
    const Mesh::Surface* s = merged->get_mesh()->get_surface(0);
    const size_t full = s->arrays.indices.size();
    ASSERT_EQ(full, size_t(RINGS * 192 * 3));
    ASSERT_GE(s->lods.size(), 2u);
    // The rings have equally many vertices, stored one ring after another, so an index divided by
    // this number tells which ring it belongs to. All three corners of a triangle must give the
    // same result.
    const size_t per_ring = s->arrays.positions.size() / RINGS;
    expect_lists_thin_out(*s);
    for (const Mesh::Lod& l : s->lods) {
        for (size_t t = 0; t + 2 < l.indices.size(); t += 3) {
            EXPECT_EQ(l.indices[t] / per_ring, l.indices[t + 1] / per_ring);
            EXPECT_EQ(l.indices[t] / per_ring, l.indices[t + 2] / per_ring);
        }
    }
    // The full list has 6 x 192 x 3 = 3456 indices, so the last one must stay below 864, or 288
    // triangles.
    EXPECT_LT(s->lods.back().indices.size() * 4, full);
}

TEST(VehicleGeometry, FoldingAPieceKeepsItSpread) {
    Node3D root;
    VehicleGeometry::solid(&root, Vec3(0), Vec3(1), VehicleGeometry::material(Color(1, 0, 0)), 0.1);
    VehicleGeometry::solid(&root, Vec3(3, 0, 0), Vec3(1), VehicleGeometry::material(Color(0, 1, 0)), 0.1);
    VehicleGeometry::merge_solids(&root, 30.0, VehicleGeometry::Far::WHOLE_PIECE);
    auto* piece = root.find_child_as<MeshInstance3D>("BodyAndDetails", false);
    ASSERT_NE(piece, nullptr);
    // Keeping the old mesh alive means its address cannot be reused, so the comparison after the
    // fold really proves a new mesh. The spread mark has to be carried over to it.
    const std::shared_ptr<Mesh> before = piece->get_mesh();
    VehicleGeometry::fold_flat_colours(&root);
    ASSERT_NE(piece->get_mesh(), before);
    EXPECT_EQ(piece->get_mesh()->get_surface_count(), 1);
    EXPECT_TRUE(piece->get_mesh()->is_spread());
}

TEST(VehicleGeometry, SetOwnerMarksEveryDescendant) {
    Node3D root;
    auto* a = root.create_child<Node3D>("A");
    auto* b = a->create_child<Node3D>("B");
    VehicleGeometry::set_owner(&root, &root);
    EXPECT_EQ(a->get_owner(), &root);
    // b is a grandchild of the root, so marking direct children alone would fail here.
    EXPECT_EQ(b->get_owner(), &root);
}

TEST(VehicleGeometry, FoldFlatColoursJoinsPlainPartsAndKeepsTheirLooks) {
    Node3D root;
    auto red = VehicleGeometry::material(Color(1, 0, 0), 0.3);
    auto blue = VehicleGeometry::material(Color(0, 0, 1), 0.9);
    blue->metallic = 0.4;
    auto named = VehicleGeometry::material(Color(0, 1, 0));
    // A name of its own keeps this plain material out of the fold. The mirror glass is named too,
    // but still joins the other glass.
    named->set_name("FleetPaint");
    auto glass = ShaderMaterial::create("materials/fleet_glass");
    // Another glass that draws alike joins the first; one with its own values stays apart.
    auto mirror = ShaderMaterial::create("materials/fleet_glass");
    mirror->set_name("MirrorGlass");
    auto high = ShaderMaterial::create("materials/fleet_glass");
    high->set_shader_parameter("reflection_height", 1.7);
    auto* body = root.create_child<Node3D>("Body");
    VehicleGeometry::solid(body, Vec3(-2, 0, 0), Vec3(1), red, 0.1);
    VehicleGeometry::solid(body, Vec3(2, 0, 0), Vec3(1), glass, 0.1);
    VehicleGeometry::solid(body, Vec3(0, 2, 0), Vec3(1), blue, 0.1);
    VehicleGeometry::solid(body, Vec3(0, -2, 0), Vec3(1), named, 0.1);
    // A big round part, which the renderer draws coarser from afar and in the shadow map.
    FleetParts::ellipsoid(body, Vec3(0, 0, 3), Vec3(0.5), blue);
    VehicleGeometry::solid(body, Vec3(3, 0, 0), Vec3(0.2), mirror, 0.01);
    VehicleGeometry::solid(body, Vec3(4, 0, 0), Vec3(0.2), high, 0.01);
    VehicleGeometry::merge_solids(body);
    // The same parts under a wheel pivot stay as they are: the wheel look reads their materials.
    auto* wheel = root.create_child<Node3D>("wheel-front-left");
    VehicleGeometry::solid(wheel, Vec3(0), Vec3(1), red, 0.1);
    VehicleGeometry::solid(wheel, Vec3(0, 2, 0), Vec3(1), blue, 0.1);
    VehicleGeometry::merge_solids(wheel);
    auto* merged = dynamic_cast<MeshInstance3D*>(body->find_child("BodyAndDetails", false));
    ASSERT_NE(merged, nullptr);
    const std::shared_ptr<Mesh> kept = merged->get_mesh();  // the fold makes a new mesh
    const Mesh& before = *kept;
    // In order of first use: red 0, glass 1, blue 2, named 3, mirror 4, high 5. The ellipsoid
    // shares the blue object and so adds no surface.
    ASSERT_EQ(before.get_surface_count(), 6);

    VehicleGeometry::fold_flat_colours(&root);

    const Mesh& after = *merged->get_mesh();
    // Red and blue become the flat surface 0, glass and mirror surface 1, while the named paint
    // and the high glass keep surfaces of their own as 2 and 3.
    ASSERT_EQ(after.get_surface_count(), 4);
    auto flat = std::dynamic_pointer_cast<ShaderMaterial>(after.surface_get_material(0));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->get_program_name(), "fleet_flat");
    EXPECT_EQ(after.surface_get_material(1), glass);
    EXPECT_EQ(after.surface_get_arrays(1).index_count(),
              before.surface_get_arrays(1).index_count() + before.surface_get_arrays(4).index_count());
    EXPECT_EQ(after.surface_get_material(2), named);
    EXPECT_EQ(after.surface_get_material(3), high);
    // Every vertex carries its part's colour, roughness and metallic.
    const SurfaceArrays& a = after.surface_get_arrays(0);
    ASSERT_EQ(a.positions.size(), before.surface_get_arrays(0).positions.size() + before.surface_get_arrays(2).positions.size());
    for (size_t i = 0; i < a.positions.size(); ++i) {
        // Source surfaces are appended in order, so red's vertices come first and blue's follow.
        // Roughness and metallic are stored in the texture coordinates, x and y: 0.3 and 0 for
        // red, 0.9 and 0.4 for blue.
        const bool is_red = i < before.surface_get_arrays(0).positions.size();
        EXPECT_EQ(a.colors[i], is_red ? glm::vec4(1, 0, 0, 1) : glm::vec4(0, 0, 1, 1));
        EXPECT_NEAR(a.uvs[i].x, is_red ? 0.3 : 0.9, 1e-6);
        EXPECT_NEAR(a.uvs[i].y, is_red ? 0.0 : 0.4, 1e-6);
    }
    EXPECT_EQ(a.index_count(), before.surface_get_arrays(0).index_count() + before.surface_get_arrays(2).index_count());
    // The coarse lists keep the small box whole and coarsen only the round part.
    const Mesh::Surface* s = after.get_surface(0);
    ASSERT_FALSE(s->lods.empty());
    const size_t box = before.surface_get_arrays(0).index_count();
    EXPECT_LT(s->lods[0].indices.size(), a.index_count());
    EXPECT_GT(s->lods[0].indices.size(), box);
    EXPECT_GT(s->lods[0].error, 0.0f);
    auto* wheel_mesh = dynamic_cast<MeshInstance3D*>(wheel->find_child("BodyAndDetails", false));
    ASSERT_NE(wheel_mesh, nullptr);
    EXPECT_EQ(wheel_mesh->get_mesh()->get_surface_count(), 2);
}

TEST(VehicleGeometry, JoinIntoMovesAGroupsPartsIntoTheBodyWhereTheyShowed) {
    Node3D root;
    auto red = VehicleGeometry::material(Color(1, 0, 0));
    VehicleGeometry::solid(&root, Vec3(0), Vec3(1), red, 0.1);
    VehicleGeometry::merge_solids(&root);
    auto* body = dynamic_cast<MeshInstance3D*>(root.find_child("BodyAndDetails", false));
    ASSERT_NE(body, nullptr);
    // A second holder of the old mesh, to show that join_into builds a new one and does not alter
    // a mesh that others may share.
    const std::shared_ptr<Mesh> kept = body->get_mesh();
    auto* group = root.create_child<Node3D>("Fenders");
    group->set_position(Vec3(0, 0, 2));
    auto grey = VehicleGeometry::material(Color(0.5, 0.5, 0.5));
    MeshInstance3D* part = VehicleGeometry::solid(group, Vec3(1, 0, 0), Vec3(1), grey, 0.1);
    auto* decal = VehicleGeometry::mesh_instance(group, std::make_shared<QuadMesh>(Vec2(1, 1)), grey, "PaintedDecal");

    VehicleGeometry::join_into(body, group);

    // The body's old mesh is untouched; the new one holds the part, placed and drawn as it was.
    EXPECT_EQ(kept->get_surface_count(), 1);
    const Mesh& mesh = *body->get_mesh();
    ASSERT_EQ(mesh.get_surface_count(), 2);
    EXPECT_EQ(mesh.surface_get_material(1), grey);
    // The group's offset and the part's own add up to (1, 0, 2); half a box further is (1.5, 0.5,
    // 2.5). Leaving out the group's transform would end at z = 0.5.
    expect_vec(mesh.get_aabb().end(), Vec3(1.5, 0.5, 2.5));
    // Unlike merge_solids, this pass leaves the part's node in place and only empties its mesh and
    // override, so pointers to it stay valid.
    EXPECT_EQ(part->get_parent(), group);
    EXPECT_EQ(part->get_mesh()->get_surface_count(), 0);
    EXPECT_EQ(part->get_material_override(), nullptr);
    EXPECT_EQ(decal->get_material_override(), grey);
}

TEST(VehicleGeometry, JoinDecalsDrawsDecalsOfOneLookAsOneSurface) {
    Node3D root;
    // The two sides' wordmarks: alike materials, one picture; a third of another colour stays.
    const std::string word = std::string(FleetParts::IMAGE_FOLDER) + "taxi_word.svg";
    std::vector<MeshInstance3D*> decals;
    for (double side : {1.0, -1.0}) {
        decals.push_back(FleetParts::decal(&root, word, Vec3(side, 0.5, 0), Vec2(0.4, 0.2), side * PI / 2));
        // Each decal gets its colour set on its own material, so the two sides are joined because
        // their values match. The third keeps its default colour and therefore stays apart.
        static_cast<StandardMaterial*>(decals.back()->get_material_override().get())->albedo_color = Color(0, 0, 0);
    }
    MeshInstance3D* other = FleetParts::decal(&root, word, Vec3(0, 0.5, 2), Vec2(0.4, 0.2), 0.0);
    // A lamp quad carries its own per-instance value: never joined.
    auto* lamp = VehicleGeometry::mesh_instance(&root, std::make_shared<QuadMesh>(Vec2(1, 1)),
                                                decals[1]->get_material_override(), "Lamp");
    lamp->set_instance_shader_parameter("lamp_power", 1.8);
    const auto first_look = decals[0]->get_material_override();

    VehicleGeometry::join_decals(&root);

    const Mesh& joined = *decals[0]->get_mesh();
    ASSERT_EQ(joined.get_surface_count(), 1);
    // Two quads of four vertices each.
    EXPECT_EQ(joined.surface_get_arrays(0).positions.size(), 8u);
    EXPECT_EQ(decals[0]->get_material_override(), first_look);
    // The second quad shows where it was: the decal's frame turned a quarter, 2 m along its x.
    expect_vec(joined.get_aabb().center(), Vec3(0, 0, -1));
    EXPECT_EQ(decals[1]->get_mesh()->get_surface_count(), 0);
    EXPECT_EQ(decals[1]->get_material_override(), nullptr);
    EXPECT_EQ(decals[1]->get_name(), "PaintedDecal2");
    // Joining replaces a decal's mesh, so a mesh that is still a QuadMesh shows the node was left
    // alone.
    EXPECT_NE(dynamic_cast<QuadMesh*>(other->get_mesh().get()), nullptr);
    EXPECT_NE(dynamic_cast<QuadMesh*>(lamp->get_mesh().get()), nullptr);
}
