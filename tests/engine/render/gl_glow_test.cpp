// The glow pass is linked only once a world with glow is drawn (each linked program holds a
// megabyte or two of driver memory), and then spreads bright light as before (llvmpipe, offscreen).
#include "engine/render/box_mesh.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/render_world.h"
#include "engine/render/standard_material.h"
#include "engine/scene/scene_tree.h"

#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>

namespace {

constexpr int W = 160, H = 80;

struct GlGlow : GlTestContext<W, H> {};

}  // namespace

TEST_F(GlGlow, IsLinkedOnlyForAWorldWithGlowAndSpreadsItsBrightLight) {
    SceneTree tree;
    auto env = add_plain_background(tree.get_root(), Color(0, 0, 0));
    if (!renderer) GTEST_SKIP() << NO_GL_CONTEXT;
    Camera3D* cam = add_camera(tree.get_root(), Vec3(0, 0, 6), Vec3(0));
    auto bright = unlit(Color(0, 0, 0));
    bright->emission_enabled = true;
    bright->emission = Color(1, 1, 1);
    bright->emission_energy = 6.0;
    add_mesh(tree.get_root(), BoxMesh::create(Vec3(1)), Vec3(0), bright);
    auto draw = [&] {
        renderer->draw_world(tree.get_world_3d(), {W, H});
        return window->read_pixels();
    };
    auto img = draw();
    // Beside the box, where only glow can reach (the camera knows the view's size once drawn).
    const Vec2 beside = cam->unproject_position(Vec3(0.8, 0, 0.5));
    const size_t without = renderer->program_count(), failed = renderer->failed_program_count();
    const float dark = img->get_pixel(int(beside.x), int(beside.y)).r;
    draw();
    EXPECT_EQ(renderer->program_count(), without) << "a world without glow links no glow program";

    env->glow_enabled = true;
    env->glow_intensity = 1.0;
    env->glow_bloom = 0.5;
    img = draw();
    EXPECT_GT(renderer->program_count(), without);
    EXPECT_EQ(renderer->failed_program_count(), failed);
    EXPECT_GT(img->get_pixel(int(beside.x), int(beside.y)).r, dark + 0.05f);
}
