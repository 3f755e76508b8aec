// Surfaces without indices on llvmpipe (offscreen): corners of the same values are handed to the
// driver once, with an index list, and the picture stays the one the corners drew.
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/window.h"
#include "engine/scene/scene_tree.h"

#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr int W = 64, H = 36;

struct GlFoldedCorners : GlSceneTest<W, H> {
    GlFoldedCorners() : GlSceneTest(3) {}
    static std::shared_ptr<StandardMaterial> vertex_coloured() {
        auto m = unlit(Color(1, 1, 1));
        m->vertex_color_use_as_albedo = true;
        return m;
    }
};

// A row of `quads` quads across the view, two triangles each, as corners (no indices); `colour`
// gives each corner's colour from its quad and its place along the row (0 to 1).
SurfaceArrays quad_row(int quads, const std::function<glm::vec4(int quad, float along)>& colour) {
    SurfaceArrays a;
    for (int q = 0; q < quads; ++q) {
        const float x0 = -1.5f + 3.0f * float(q) / float(quads), x1 = -1.5f + 3.0f * float(q + 1) / float(quads);
        const glm::vec3 c[4] = {{x0, -0.8f, 0}, {x1, -0.8f, 0}, {x1, 0.8f, 0}, {x0, 0.8f, 0}};
        for (int k : {0, 2, 1, 0, 3, 2}) {  // clockwise: the renderer's front
            a.positions.push_back(c[k]);
            a.normals.push_back(glm::vec3(0, 0, 1));
            a.colors.push_back(colour(q, (c[k].x + 1.5f) / 3.0f));
        }
    }
    return a;
}

// The same corners as a list whose indices name each corner once: handed over as they are.
SurfaceArrays as_own_corners(SurfaceArrays a) {
    a.indices.resize(a.positions.size());
    std::iota(a.indices.begin(), a.indices.end(), 0u);
    return a;
}

}  // namespace

// Shared corners fold (a colour ramp along the row: neighbours share corners); where the same
// place has another colour in the next quad, those stay two vertices (a fold by position alone
// would blend the bands); corners all unlike stay as many vertices.
TEST_F(GlFoldedCorners, FoldedCornersDrawTheCornersPictureAndOnlyAlikeCornersShareAVertex) {
    struct Case {
        const char* name;
        SurfaceArrays corners;
        bool folds;
    };
    const Case cases[] = {
        {"ramp", quad_row(12, [](int, float t) { return glm::vec4(t, 1.0f - t, 0.25f, 1.0f); }), true},
        {"bands", quad_row(12, [](int q, float) { return q % 2 ? glm::vec4(1, 0, 0, 1) : glm::vec4(0, 0, 1, 1); }),
         true},
        {"every corner its own", quad_row(12, [](int q, float t) { return glm::vec4(t, float(q % 3) / 2.0f, 0.5f, 1); }),
         false},
    };
    // The last case's corners differ within each quad too: give each of its corners a colour alone.
    SurfaceArrays unique = cases[2].corners;
    for (size_t i = 0; i < unique.colors.size(); ++i) unique.colors[i].b = float(i % 97) / 96.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draw();  // the last case's copies go
        const SurfaceArrays& corners = std::string(c.name) == "every corner its own" ? unique : c.corners;
        auto own = Mesh::create();
        own->add_surface(as_own_corners(corners));
        MeshInstance3D* reference = add_mesh(tree.get_root(), own, Vec3(0), vertex_coloured());
        const size_t before = renderer->cached_vertex_count();
        auto want = draw();
        ASSERT_EQ(renderer->cached_vertex_count() - before, corners.positions.size());
        reference->set_visible(false);

        auto folded = Mesh::create();
        folded->add_surface(corners);
        MeshInstance3D* mi = add_mesh(tree.get_root(), folded, Vec3(0), vertex_coloured());
        const size_t held = renderer->cached_vertex_count();
        auto got = draw();
        const size_t vertices = renderer->cached_vertex_count() - held;
        if (c.folds)
            EXPECT_LE(vertices * 4, corners.positions.size() * 3);
        else
            EXPECT_EQ(vertices, corners.positions.size());
        int differing = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const Color a = want->get_pixel(x, y), b = got->get_pixel(x, y);
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 1.5f / 255.0f) ++differing;
            }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(got->get_pixel(W / 2, H / 2).r + got->get_pixel(W / 2, H / 2).b, 0.2f) << "the row is drawn";
        mi->queue_free();
        reference->queue_free();
        tree.end_of_frame();
    }
}

// A GPU-only mesh's arrays come back from a closing renderer as the corners they were, without the
// index list the buffers use.
TEST_F(GlFoldedCorners, FoldedGpuOnlyCornersComeBackAsCorners) {
    const SurfaceArrays corners = quad_row(8, [](int q, float) { return glm::vec4(q % 2 ? 1.0f : 0.5f, 0.25f, 0, 1); });
    auto m = Mesh::create();
    m->add_surface(corners);
    m->set_gpu_only(true);
    draw();
    const size_t held = renderer->cached_vertex_count();
    add_mesh(tree.get_root(), m, Vec3(0), vertex_coloured());
    draw();
    ASSERT_TRUE(m->get_surface(0)->arrays.positions.empty());
    ASSERT_LT(renderer->cached_vertex_count() - held, corners.positions.size()) << "folded";
    renderer.reset();
    renderer = GlRenderer::create();
    ASSERT_TRUE(renderer);
    const SurfaceArrays& back = m->surface_get_arrays(0);
    EXPECT_TRUE(back.indices.empty());
    EXPECT_EQ(back.positions, corners.positions);
    EXPECT_EQ(back.colors, corners.colors);  // values a half float holds exactly
    ASSERT_EQ(back.normals.size(), corners.normals.size());
    for (size_t i = 0; i < back.normals.size(); ++i) EXPECT_NEAR(back.normals[i].z, 1.0f, 1e-3f);
}

// Corners moved in place after the first draw (as skinning does) are drawn where they went: the
// folded buffer is not written with the corners' own layout.
TEST_F(GlFoldedCorners, CornersMovedAfterTheirFirstDrawAreDrawnWhereTheyWent) {
    SurfaceArrays row = quad_row(6, [](int, float) { return glm::vec4(1, 0, 0, 1); });
    for (glm::vec3& p : row.positions) p *= glm::vec3(0.3f, 0.5f, 1.0f);
    auto m = Mesh::create();
    m->add_surface(row);
    add_mesh(tree.get_root(), m, Vec3(0), vertex_coloured());
    auto red = [](const std::shared_ptr<Image>& img, int x) { return img->get_pixel(x, H / 2).r > 0.9f; };
    EXPECT_TRUE(red(draw(), W / 2));
    const int right = W / 2 + W / 5, left = W / 2 - W / 5;
    // The first edit sends the corners anew, the next ones only the positions, in place.
    struct Move {
        float dx;
        int red_at, dark_at;
    };
    for (const Move& mv : {Move{1.2f, right, W / 2}, Move{-2.4f, left, right}, Move{1.2f, W / 2, left}}) {
        SurfaceArrays* edit = m->surface_arrays_to_edit(0);
        ASSERT_NE(edit, nullptr);
        for (glm::vec3& p : edit->positions) p.x += mv.dx;
        m->surface_edited(0, true);
        auto img = draw();
        EXPECT_TRUE(red(img, mv.red_at)) << mv.dx;
        EXPECT_FALSE(red(img, mv.dark_at)) << mv.dx;
    }
}
