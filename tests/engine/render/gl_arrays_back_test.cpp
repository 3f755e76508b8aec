// A mesh left to the renderer (GPU-only) and read again while the renderer still draws it: a copy
// of a shared model built later reads the arrays the renderer holds.
#include "engine/render/box_mesh.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/window.h"
#include "engine/scene/scene_tree.h"

#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>

namespace {

constexpr int W = 64, H = 36;

struct GlArraysBack : GlSceneTest<W, H> {
    GlArraysBack() : GlSceneTest(5) {}
};

// The live renderer gives the arrays back (folded corners unfolded again), and they go again once
// it draws the mesh.
TEST_F(GlArraysBack, ReadingAGpuOnlyMeshGetsItsArraysBackFromTheLiveRenderer) {
    const SurfaceArrays indexed = BoxMesh::create(Vec3(1))->surface_get_arrays(0);
    SurfaceArrays corners;  // a corner for each index: the renderer folds it
    for (uint32_t i : indexed.indices) {
        corners.positions.push_back(indexed.positions[i]);
        corners.normals.push_back(indexed.normals[i]);
        corners.uvs.push_back(indexed.uvs[i]);
    }
    struct Case {
        const char* name;
        const SurfaceArrays& arrays;
    };
    for (const Case& c : {Case{"indexed", indexed}, Case{"corners", corners}}) {
        SCOPED_TRACE(c.name);
        auto box = Mesh::create();
        box->add_surface(c.arrays);
        box->set_gpu_only(true);
        MeshInstance3D* mi = add_mesh(tree.get_root(), box, Vec3(0), unlit(Color(1, 1, 1)));
        for (int round = 0; round < 2; ++round) {
            EXPECT_GT(draw()->get_pixel(W / 2, H / 2).r, 0.9f);
            ASSERT_TRUE(box->get_surface(0)->arrays.positions.empty());
            const SurfaceArrays& back = box->surface_get_arrays(0);
            EXPECT_EQ(back.positions, c.arrays.positions);
            EXPECT_EQ(back.uvs, c.arrays.uvs);
            EXPECT_EQ(back.indices, c.arrays.indices);
            EXPECT_EQ(back.normals.size(), c.arrays.normals.size());
            EXPECT_TRUE(box->is_gpu_only());
        }
        mi->queue_free();
        tree.end_of_frame();
    }
}

}  // namespace
