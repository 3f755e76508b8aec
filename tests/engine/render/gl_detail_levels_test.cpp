// Detail levels: see-through surfaces, drawn back to front, take coarse lists for far copies as
// solid ones do, without losing the order blending needs; showpieces keep their whole surfaces.
#include "engine/render/sphere_mesh.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>

namespace {

constexpr int W = 160, H = 90;

struct GlDetail : GlTestContext<W, H> {
    SceneTree tree;
    void SetUp() override {
        if (!renderer) GTEST_SKIP() << NO_GL_CONTEXT;
        add_plain_background(tree.get_root(), Color(0, 0, 0));
    }
};

}  // namespace

TEST_F(GlDetail, FarCopiesDrawCoarserAndStillFarthestFirst) {
    // Three copies of a dense see-through ball along the view (one call): the farther two draw
    // coarse lists, so far fewer triangles than three whole balls go out; the copies keep their
    // order, the farthest first; the near ball shows.
    auto ball = SphereMesh::create(1.0, 128, 64);
    const size_t full = ball->get_surface(0)->arrays.indices.size() / 3;
    auto glass = StandardMaterial::create(Color(0.2f, 0.4f, 0.9f, 0.5f));
    glass->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    glass->transparency = StandardMaterial::Transparency::ALPHA;
    for (double z : {0.0, -60.0, -150.0}) add_mesh(tree.get_root(), ball, Vec3(0, 0, z), glass)->set_cast_shadow(false);
    // Narrow, so that each copy takes another level.
    add_camera(tree.get_root(), Vec3(0, 0, 4), Vec3(0, 0, -200))->set_fov(5.0);
    renderer->draw_world(tree.get_world_3d(), {W, H});
    const RenderFrame& f = renderer->get_last_frame();
    ASSERT_EQ(f.transparent_batches.size(), 1u);
    const RenderFrame::Batch& b = f.transparent_batches[0];
    ASSERT_EQ(b.count, 3u);
    const RenderFrame::Stats& s = f.stats;
    // Of the near one's, those out of the narrow view are left out.
    EXPECT_GE(s.triangles, full);
    EXPECT_LT(s.triangles, full * 3 / 2);
    for (uint32_t k = 0; k + 1 < b.count; ++k)
        EXPECT_LT(f.batched_instances[b.first + k].model[3].z, f.batched_instances[b.first + k + 1].model[3].z) << k;
    auto img = window->read_pixels();
    EXPECT_GT(img->get_pixel(W / 2, H / 2).b, 0.3f);
}

TEST_F(GlDetail, AShowpieceDrawsWholeAtAnyDistance) {
    // Two dense balls far off, one below a node kept at full detail: it draws every triangle and
    // never joins the other's call; the other draws a coarse list. Copies keep the setting.
    auto ball = SphereMesh::create(1.0, 128, 64);
    const size_t full = ball->get_surface(0)->arrays.indices.size() / 3;
    auto paint = unlit(Color(0, 1, 0));
    auto* show = tree.get_root()->create_child<Node3D>("Podest");
    auto* kept = add_mesh(show, ball, Vec3(-3, 0, -80), paint);
    add_mesh(tree.get_root(), ball, Vec3(3, 0, -80), paint);
    GeometryInstance3D::keep_full_detail(show);
    EXPECT_TRUE(kept->is_full_detail());
    std::unique_ptr<Node> copy = kept->duplicate();
    EXPECT_TRUE(static_cast<GeometryInstance3D*>(copy.get())->is_full_detail());
    add_camera(tree.get_root(), Vec3(0, 0, 0), Vec3(0, 0, -80));
    renderer->set_tally_batches(true);
    renderer->draw_world(tree.get_world_3d(), {W, H});
    renderer->set_tally_batches(false);
    const RenderFrame& f = renderer->get_last_frame();
    ASSERT_EQ(f.opaque_batches.size(), 2u);
    size_t whole = 0, coarse = 0;
    for (size_t i = 0; i < f.opaque_batches.size(); ++i)
        (f.opaque_batches[i].item->full_detail ? whole : coarse) += f.opaque_tally[i];
    EXPECT_EQ(whole, full);
    EXPECT_GT(coarse, 0u);
    EXPECT_LT(coarse * 4, full);
}
