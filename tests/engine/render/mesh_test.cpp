/*
 * Builds small meshes by hand and from the primitive classes and checks their geometry, their
 * surfaces and who may drop their arrays. The helpers emit triangles in the engine's winding
 * through SurfaceBuilder, and stored_front reads that winding back, so normals and face directions
 * can be compared in both the builder and the primitive tests. The builder tests go through begin,
 * adding corners, generating normals or indexing, and committing. The Mesh tests cover validation,
 * coarse lists, merging by material and the GPU-only mark, which depends on how many owners a mesh
 * has at the moment of marking.
 */
#include "engine/render/box_mesh.h"
#include "engine/render/capsule_mesh.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "engine/render/torus_mesh.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The toolkit's emitter: counter-clockwise corners from the front, stored a, c, b.
void triangle(SurfaceBuilder& sb, Vec3 a, Vec3 b, Vec3 c) {
    // For a = (0, 0, 0), b = (1, 0, 0), c = (0, 0, -1) the front is +Y, the direction of cross(b -
    // a, c - a). Storing b before c would turn the face over.
    sb.add_vertex(a);
    sb.add_vertex(c);
    sb.add_vertex(b);
}

// Splits the quad along the diagonal from a to c, so the corners must go round in order. It adds
// six vertices, with a and c twice, which the indexing test later folds to four.
void face(SurfaceBuilder& sb, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    triangle(sb, a, b, c);
    triangle(sb, a, c, d);
}

// A unit cube around the origin with every face counter-clockwise from outside.
void cube(SurfaceBuilder& sb) {
    Vec3 p[8];
    // The bits of the index choose the sides: bit 0 is x, bit 1 is y, bit 2 is z. So p[5], binary
    // 101, is (0.5, -0.5, 0.5).
    for (int i = 0; i < 8; ++i) p[i] = Vec3(i & 1 ? 0.5 : -0.5, i & 2 ? 0.5 : -0.5, i & 4 ? 0.5 : -0.5);
    face(sb, p[4], p[5], p[7], p[6]);  // +Z
    face(sb, p[1], p[0], p[2], p[3]);  // -Z
    face(sb, p[5], p[1], p[3], p[7]);  // +X
    face(sb, p[0], p[4], p[6], p[2]);  // -X
    face(sb, p[2], p[6], p[7], p[3]);  // +Y
    face(sb, p[0], p[1], p[5], p[4]);  // -Y
}

// The direction the triangle faces by its stored order, whether or not the surface is indexed.
// Corners 1 and 2 are swapped in the product because the engine stores a, c, b. The result is not
// normalised: its length is twice the area, and it is zero for a triangle without area.
glm::vec3 stored_front(const SurfaceArrays& a, size_t t) {
    auto at = [&](size_t k) { return a.positions[a.indices.empty() ? t * 3 + k : a.indices[t * 3 + k]]; };
    return glm::cross(at(2) - at(0), at(1) - at(0));
}

}  // namespace

TEST(SurfaceBuilder, SmoothNormalsAverageFacesSharingAPosition) {
    SurfaceBuilder sb;
    sb.begin();
    cube(sb);
    sb.generate_normals();
    SurfaceArrays a = sb.commit_to_arrays();
    // Six sides of two triangles with three corners each: nothing is shared until index() is
    // called.
    ASSERT_EQ(a.positions.size(), 36u);
    for (size_t i = 0; i < a.positions.size(); ++i) {
        EXPECT_NEAR(glm::length(a.normals[i]), 1.0f, 1e-5f);
        // Only the outward side is asked for, not the exact diagonal: p[0] is in one triangle of
        // the -Z side but in two each of -X and -Y, so the sides need not weigh the same at a
        // corner.
        EXPECT_GT(glm::dot(a.normals[i], a.positions[i]), 0.0f);  // outwards
        for (size_t j = 0; j < i; ++j) {
            if (a.positions[j] == a.positions[i]) {
                // Compared exactly: corners at one position must carry the very same normal, or a
                // seam would show in the shading and index() could not fold them.
                EXPECT_EQ(a.normals[j], a.normals[i]);
            }
        }
    }
    // The stored order faces outwards in the engine's winding.
    for (size_t t = 0; t < 12; ++t) {
        // The cube is centred on the origin, so the centroid of a triangle also points outwards
        // from it.
        glm::vec3 centroid = (a.positions[t * 3] + a.positions[t * 3 + 1] + a.positions[t * 3 + 2]) / 3.0f;
        EXPECT_GT(glm::dot(stored_front(a, t), centroid), 0.0f);
    }
    // Each triangle counts once whatever its area: a small and a large roof face meeting at the
    // ridge give the ridge the bisecting normal.
    sb.begin();
    triangle(sb, Vec3(0, 1, 0), Vec3(0, 1, -1), Vec3(-0.1, 0.9, 0));   // small, facing up-left
    triangle(sb, Vec3(0, 1, 0), Vec3(10, -9, 0), Vec3(0, 1, -1));      // large, facing up-right
    sb.generate_normals();
    a = sb.commit_to_arrays();
    // The unit normals are about (-0.707, 0.707, 0) and (0.707, 0.707, 0), and their sum points
    // straight up. Weighted by area, the cross products (-0.1, 0.1, 0) and (10, 10, 0) would tip
    // the ridge to x of about 0.7.
    EXPECT_NEAR(a.normals[0].x, 0.0f, 1e-5f);
    EXPECT_NEAR(a.normals[0].y, 1.0f, 1e-5f);
}

TEST(SurfaceBuilder, FlatGroupAndSeparateGroupsDoNotBlend) {
    SurfaceBuilder sb;
    sb.begin();
    // The group applies to the corners added after it, so it has to be set before the cube.
    sb.set_smooth_group(SurfaceBuilder::FLAT);
    cube(sb);
    sb.generate_normals();
    SurfaceArrays a = sb.commit_to_arrays();
    for (size_t t = 0; t < 12; ++t) {
        glm::vec3 n = glm::normalize(stored_front(a, t));
        // The corners of the cube still share positions, yet each takes the normal of its own
        // triangle alone.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(glm::distance(a.normals[t * 3 + k], n), 0.0f, 1e-5f);
    }
    // Two triangles meeting at an edge but in different groups keep their own normals.
    sb.begin();
    sb.set_smooth_group(1);
    triangle(sb, Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, -1));  // faces +Y
    sb.set_smooth_group(2);
    triangle(sb, Vec3(0, 0, 0), Vec3(0, 0, -1), Vec3(0, -1, 0));  // faces -X
    sb.generate_normals();
    a = sb.commit_to_arrays();
    EXPECT_NEAR(a.normals[0].y, 1.0f, 1e-6f);
    // Vertex 3 is the first corner of the second triangle and lies at the same place as vertex 0.
    // Blended, both would be about (-0.707, 0.707, 0).
    EXPECT_NEAR(a.normals[3].x, -1.0f, 1e-6f);
}

TEST(SurfaceBuilder, DegenerateTriangleAddsNothingAndIndexingFolds) {
    SurfaceBuilder sb;
    sb.begin();
    triangle(sb, Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, -1));
    triangle(sb, Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0));  // a line: no area
    // The line shares (0, 0, 0) and (1, 0, 0) with the first triangle. Its cross product is zero
    // and has no direction, so dividing by its length would put NaN into the shared normals.
    sb.generate_normals();
    SurfaceArrays a = sb.commit_to_arrays();
    EXPECT_NEAR(a.normals[0].y, 1.0f, 1e-6f);  // not disturbed by the sliver
    // A quad of two triangles shares two corners: 6 vertices fold into 4.
    sb.begin();
    // The normal is part of what makes two corners equal, so both triangles get the same one here.
    sb.set_normal(Vec3(0, 1, 0));
    face(sb, Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 0, -1), Vec3(0, 0, -1));
    sb.index();
    EXPECT_EQ(sb.vertex_count(), 4u);
    EXPECT_EQ(sb.index_count(), 6u);
    sb.generate_normals();  // stays indexed
    EXPECT_EQ(sb.vertex_count(), 4u);
    // Writes one vertex per index again, so the two shared corners of the quad are doubled.
    sb.deindex();
    EXPECT_EQ(sb.vertex_count(), 6u);
    // Kept corners come in the order they first came; -0.0 is 0.0; a corner with another normal
    // stays its own.
    sb.begin();
    sb.set_normal(Vec3(0, 1, 0));
    for (Vec3 p : {Vec3(1, 0, 0), Vec3(0, 0, 0), Vec3(1, 0, -1), Vec3(1, 0, -1), Vec3(-0.0, 0, 0), Vec3(2, 0, 0)})
        sb.add_vertex(p);
    sb.set_normal(Vec3(0, 0, 1));
    for (Vec3 p : {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 0, -1)}) sb.add_vertex(p);
    // -0.0 and 0.0 compare equal but differ in their bits, so a fold that looked at raw bytes
    // would keep the fifth corner apart.
    sb.index();
    a = sb.commit_to_arrays();
    // The first six corners give 0, 1, 2, then 2 and 1 again for the repeats, then 3 for (2, 0,
    // 0). The last three repeat old positions with a new normal, so they become 4, 5 and 6.
    EXPECT_EQ(a.indices, (std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 4, 5, 6}));
    ASSERT_EQ(a.positions.size(), 7u);
    EXPECT_EQ(a.positions[0], glm::vec3(1, 0, 0));
    EXPECT_EQ(a.positions[3], glm::vec3(2, 0, 0));
    EXPECT_EQ(a.normals[4], glm::vec3(0, 0, 1));
}

TEST(SurfaceBuilder, AppendFromTransformsPositionsAndNormals) {
    auto box = BoxMesh::create(Vec3(1));
    SurfaceBuilder sb;
    sb.begin();
    // A quarter turn about Y takes +Z to +X, and the box then moves 10 along x, so this copy spans
    // 9.5 to 10.5.
    Transform3D t(basis_from_axis_angle(Vec3(0, 1, 0), PI / 2), Vec3(10, 0, 0));
    sb.append_from(*box, 0, t);
    sb.append_from(*box, 0, Transform3D());
    auto mesh = sb.commit();
    Aabb b = mesh->get_aabb();
    EXPECT_NEAR(b.position.x, -0.5, 1e-5);
    EXPECT_NEAR(b.end().x, 10.5, 1e-5);
    // Normals turned with the basis: the +Z face of the first copy now faces +X.
    const SurfaceArrays& a = mesh->surface_get_arrays(0);
    // Appending writes out one vertex per index, so the shared corners of the box are not kept
    // shared.
    EXPECT_EQ(a.positions.size(), 2 * box->surface_get_arrays(0).index_count());
    bool found = false;
    for (size_t i = 0; i < a.positions.size(); ++i)
        if (a.positions[i].x > 10.4f && a.normals[i].x > 0.99f) found = true;
    EXPECT_TRUE(found);
}

TEST(Mesh, ValidateDropsBrokenArraysAndIndices) {
    SurfaceArrays a;
    a.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    a.normals = {{0, 0, 1}};                // wrong length
    a.indices = {0, 1, 2, 0, 2, 7};         // second triangle points past the vertices
    auto mesh = Mesh::create();
    EXPECT_EQ(mesh->add_surface(a), 0);
    const SurfaceArrays& s = mesh->surface_get_arrays(0);
    // An array that does not match the vertex count is dropped whole, while a bad index costs only
    // its own triangle.
    EXPECT_TRUE(s.normals.empty());
    EXPECT_EQ(s.indices.size(), 3u);
    EXPECT_EQ(mesh->get_triangle_count(), 1u);
    EXPECT_TRUE(mesh->surface_get_arrays(5).positions.empty());  // out of range reads empty
    // A surface number out of range, negative or too large, is answered with an empty value and
    // not with a failure.
    EXPECT_EQ(mesh->surface_get_material(-1), nullptr);
}

TEST(Mesh, CoarseListsKeepOnlyWhatFitsTheSurface) {
    SurfaceArrays a;
    a.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    a.indices = {0, 1, 2, 2, 1, 3};
    auto mesh = Mesh::create();
    ASSERT_EQ(mesh->add_surface(a), 0);
    // Taken before the lists are set, since setting them must change the version even though the
    // vertices stay the same.
    const uint64_t version = mesh->get_surface(0)->version;
    mesh->surface_set_lods(0, {{{0, 1, 3}, 0.5f},        // kept
                               {{0, 1, 9}, 0.5f},        // past the vertices
                               {{0, 1}, 0.5f},           // a broken triple
                               {{0, 1, 3}, -1.0f},       // no error below zero
                               {{}, 0.5f}});             // empty
    // Each list is judged by itself: one bad list does not cost the good one its place.
    ASSERT_EQ(mesh->get_surface(0)->lods.size(), 1u);
    EXPECT_EQ(mesh->get_surface(0)->lods[0].indices, (std::vector<uint32_t>{0, 1, 3}));
    EXPECT_NE(mesh->get_surface(0)->version, version);  // the renderer uploads them anew
    // New arrays make the lists stale: they go.
    mesh->surface_update(0, a);
    // The indices of a coarse list point into the old vertices, so they could not be relied on
    // after an update, even one with equal arrays as here.
    EXPECT_TRUE(mesh->get_surface(0)->lods.empty());
    mesh->surface_set_lods(7, {{{0, 1, 3}, 0.5f}});  // no such surface: nothing happens
}

TEST(Mesh, MergeJoinsSurfacesByMaterialObject) {
    auto red = StandardMaterial::create(Color(1, 0, 0));
    // The same colour in a second object: surfaces are joined by which material they hold, not by
    // what it looks like.
    auto red_twin = StandardMaterial::create(Color(1, 0, 0));
    auto a = BoxMesh::create(Vec3(1));
    a->set_material(red);
    auto b = SphereMesh::create(0.5, 8, 4);
    b->set_material(red);
    auto c = BoxMesh::create(Vec3(1));
    c->set_material(red_twin);
    Mesh merged;
    merged.merge(*a, Transform3D());
    merged.merge(*b, Transform3D(Basis(1.0), Vec3(0, 5, 0)));
    merged.merge(*c, Transform3D(Basis(1.0), Vec3(0, -5, 0)));
    // The first box and the sphere share the red object and become surface 0. The second box
    // brings the twin and opens surface 1.
    ASSERT_EQ(merged.get_surface_count(), 2);
    EXPECT_EQ(merged.surface_get_material(0), red);
    EXPECT_EQ(merged.surface_get_material(1), red_twin);
    EXPECT_EQ(merged.get_triangle_count(), a->get_triangle_count() + b->get_triangle_count() + c->get_triangle_count());
    // The sphere of radius 0.5 moved up by 5 ends at 5.5, and the box moved down by 5 ends at
    // -5.5, so the bounds must cover both surfaces.
    EXPECT_NEAR(merged.get_aabb().end().y, 5.5, 1e-5);
    EXPECT_NEAR(merged.get_aabb().position.y, -5.5, 1e-5);
}

// Only a mesh no template or second node shares may live on the GPU alone; a mesh changed after
// the marking is still being worked on and keeps its arrays.
TEST(Mesh, OnlyMeshesHeldByTheirOneNodeBecomeGpuOnlyUntilTheyChange) {
    Node3D root;
    auto own = BoxMesh::create(Vec3(1));
    auto shared = BoxMesh::create(Vec3(1));
    auto* a = root.create_child<MeshInstance3D>();
    a->set_mesh(own);
    root.create_child<MeshInstance3D>()->set_mesh(shared);
    root.create_child<Node3D>()->create_child<MeshInstance3D>()->set_mesh(shared);
    auto* edited = root.create_child<MeshInstance3D>();
    edited->set_mesh(BoxMesh::create(Vec3(2)));
    auto* updated = root.create_child<MeshInstance3D>();
    updated->set_mesh(BoxMesh::create(Vec3(3)));
    // The local pointer counts as an owner too. While it is held, the mesh has more than its one
    // node and would not be marked.
    own.reset();
    // The three are own, edited and updated. The shared mesh is held by two nodes, at different
    // depths of the tree, and by the local pointer.
    EXPECT_EQ(mark_unshared_meshes_gpu_only(&root), 3u);
    EXPECT_TRUE(a->get_mesh()->is_gpu_only());
    EXPECT_FALSE(shared->is_gpu_only());
    edited->get_mesh()->surface_arrays_to_edit(0);
    // Writing back the same arrays counts as a change as well, so either way of editing takes the
    // mark off.
    updated->get_mesh()->surface_update(0, updated->get_mesh()->surface_get_arrays(0));
    EXPECT_FALSE(edited->get_mesh()->is_gpu_only());
    EXPECT_FALSE(updated->get_mesh()->is_gpu_only());

    // Dropped, a surface keeps its sizes and bounds and takes back only arrays that fit them.
    const Mesh& m = *a->get_mesh();
    // A copy and not a reference, because the drop below empties the arrays it is taken from.
    const SurfaceArrays whole = m.surface_get_arrays(0);
    const Aabb bounds = m.get_aabb();
    m.surface_drop_arrays(0);
    EXPECT_TRUE(m.get_surface(0)->arrays.positions.empty());
    // The arrays are gone by now, so the count must come from the sizes the surface kept.
    EXPECT_EQ(m.get_triangle_count(), whole.index_count() / 3);
    EXPECT_EQ(m.get_aabb().size, bounds.size);
    SurfaceArrays short_one = whole;
    short_one.positions.pop_back();
    m.surface_restore_arrays(0, short_one);
    // One position short of the kept size, the arrays are refused and the surface stays dropped.
    // It can still take the whole ones afterwards.
    EXPECT_TRUE(m.get_surface(0)->arrays_dropped);
    m.surface_restore_arrays(0, whole);
    EXPECT_EQ(m.get_surface(0)->arrays.positions, whole.positions);
}

TEST(Mesh, AFieldsMeshBecomesGpuOnlyWhenItsNodeAloneHoldsIt) {
    struct Case {
        const char* what;
        bool another_field_shares_the_mesh;
        bool another_node_shares_the_field;
        bool a_template_keeps_the_mesh;
        bool gpu_only;
    } cases[] = {
        {"its own", false, false, false, true},
        {"mesh of two fields", true, false, false, false},
        {"field of two nodes", false, true, false, false},
        {"kept by a template", false, false, true, false},
    };
    for (const Case& c : cases) {
        Node3D root;
        auto mesh = BoxMesh::create(Vec3(1));
        auto field = MultiMesh::create();
        field->set_mesh(mesh);
        field->set_instance_count(3);
        root.create_child<MultiMeshInstance3D>()->set_multimesh(field);
        if (c.another_node_shares_the_field) root.create_child<MultiMeshInstance3D>()->set_multimesh(field);
        if (c.another_field_shares_the_mesh) {
            auto other = MultiMesh::create();
            other->set_mesh(mesh);
            // The local pointer to this field ends with the block, so its node is the only one
            // left holding it, and the mesh is then shared by two fields.
            root.create_child<MultiMeshInstance3D>()->set_multimesh(other);
        }
        // A plain pointer does not count as an owner. It stays valid after the resets because the
        // node under root holds the field, and the field holds the mesh.
        const Mesh* m = mesh.get();
        // This extra owner plays the template and must live until after the marking.
        std::shared_ptr<Mesh> kept = c.a_template_keeps_the_mesh ? mesh : nullptr;
        // Both local pointers have to go before the marking, or no case could come out as held by
        // its node alone.
        mesh.reset();
        field.reset();
        mark_unshared_meshes_gpu_only(&root);
        EXPECT_EQ(m->is_gpu_only(), c.gpu_only) << c.what;
    }
}

TEST(PrimitiveMesh, EveryPrimitiveFacesOutwardsWithMatchingNormals) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<Mesh>()> make;
        Vec3 size;
    };
    // The sizes are the full extents of the bounding box: radius 0.5 gives 1, the capsule's height
    // of 3 includes its caps, and the hemisphere made with height 2 is 1 tall.
    std::vector<Case> cases = {
        {"box", [] { return BoxMesh::create(Vec3(2, 1, 3)); }, Vec3(2, 1, 3)},
        {"sphere", [] { return SphereMesh::create(0.5, 16, 8); }, Vec3(1)},
        {"cylinder", [] { return CylinderMesh::create(0.5, 0.5, 2, 16); }, Vec3(1, 2, 1)},
        {"cone", [] { return CylinderMesh::create(0.0, 1.0, 2, 16); }, Vec3(2, 2, 2)},
        {"capsule", [] { return CapsuleMesh::create(0.5, 3); }, Vec3(1, 3, 1)},
        {"hemisphere", [] { return std::make_shared<SphereMesh>(1.0, 2.0, 16, 8, true); }, Vec3(2, 1, 2)},
    };
    for (const Case& c : cases) {
        auto mesh = c.make();
        ASSERT_EQ(mesh->get_surface_count(), 1) << c.name;
        Aabb b = mesh->get_aabb();
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(b.size[k], c.size[k], 1e-3) << c.name << " axis " << k;
        const SurfaceArrays& a = mesh->surface_get_arrays(0);
        ASSERT_FALSE(a.uvs.empty()) << c.name;
        ASSERT_EQ(a.tangents.size(), a.positions.size()) << c.name;
        glm::vec3 centre = glm::vec3(b.center());
        for (size_t t = 0; t < a.indices.size() / 3; ++t) {
            glm::vec3 front = stored_front(a, t);
            glm::vec3 n = a.normals[a.indices[t * 3]] + a.normals[a.indices[t * 3 + 1]] + a.normals[a.indices[t * 3 + 2]];
            // The summed corner normals stand for the average over the triangle, as corners on a
            // round side differ. The strict comparison also rules out triangles without area, such
            // as collapsed ones at a pole, whose front would be zero.
            ASSERT_GT(glm::dot(front, n), 0.0f) << c.name << " triangle " << t;
            glm::vec3 centroid = (a.positions[a.indices[t * 3]] + a.positions[a.indices[t * 3 + 1]] +
                                  a.positions[a.indices[t * 3 + 2]]) / 3.0f;
            // In a convex shape each face looks away from the middle, here the middle of the box,
            // as a shape need not be centred on the origin. The small slack is for rounding. A
            // torus would not pass, since its inner side faces the middle.
            ASSERT_GE(glm::dot(front, centroid - centre), -1e-6f) << c.name << " triangle " << t;
        }
    }
}

TEST(PrimitiveMesh, FlatShapesFaceTheirAxisAndRebuildOnChange) {
    auto quad = QuadMesh::create(Vec2(2, 1));
    const SurfaceArrays& q = quad->surface_get_arrays(0);
    EXPECT_GT(stored_front(q, 0).z, 0.0f);
    EXPECT_EQ(quad->get_triangle_count(), 2u);
    auto plane = std::make_shared<PlaneMesh>(Vec2(4, 4), 3, 1);
    // Three and one subdivisions cut the plane into 4 by 2 cells of two triangles each, which
    // makes 16.
    EXPECT_EQ(plane->get_triangle_count(), 4u * 2u * 2u);
    EXPECT_GT(stored_front(plane->surface_get_arrays(0), 0).y, 0.0f);
    auto mat = StandardMaterial::create(Color(0, 1, 0));
    quad->set_material(mat);
    // Changing the size builds the surface again, and the material set before must be carried over
    // to the new one.
    quad->set_size(Vec2(4, 4));
    EXPECT_NEAR(quad->get_aabb().size.x, 4.0, 1e-6);
    EXPECT_EQ(quad->surface_get_material(0), mat);  // survives the rebuild
    // A ring of inner 0.4 and outer 0.6 is a tube of radius 0.1 around a circle of radius 0.5.
    auto torus = TorusMesh::create(0.4, 0.6);
    // The ring reaches 0.6 to each side, so it is 1.2 wide, and its height is the thickness of the
    // tube, twice 0.1.
    EXPECT_NEAR(torus->get_aabb().size.x, 1.2, 1e-3);
    EXPECT_NEAR(torus->get_aabb().size.y, 0.2, 1e-3);
}
