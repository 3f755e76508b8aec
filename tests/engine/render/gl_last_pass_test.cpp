// The last pass's sRGB encoding, read back from llvmpipe (offscreen).
#include "engine/render/render_world.h"
#include "engine/scene/scene_tree.h"

#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int W = 32, H = 16;

struct GlLastPass : GlTestContext<W, H> {};

}  // namespace

// A background colour goes to linear light for the scene and back to sRGB in the last pass: the
// window shows the colour it was given, to the level, from the linear toe up to white.
TEST_F(GlLastPass, BackgroundsComeOutAsTheSrgbLevelsTheyWereGiven) {
    for (int level : {0, 1, 3, 8, 10, 11, 20, 40, 64, 100, 128, 160, 200, 230, 250, 254, 255}) {
        SceneTree tree;
        const float v = float(level) / 255.0f;
        add_plain_background(tree.get_root(), Color(v, v * 0.5f, 1.0f - v));
        add_camera(tree.get_root(), Vec3(0, 0, 5), Vec3(0));
        renderer->draw_world(tree.get_world_3d(), {W, H});
        auto img = window->read_pixels();
        ASSERT_TRUE(img);
        const Color c = img->get_pixel(W / 2, H / 2);
        EXPECT_NEAR(c.r * 255.0f, float(level), 1.01f) << level;
        EXPECT_NEAR(c.g * 255.0f, float(level) * 0.5f, 1.01f) << level;
        EXPECT_NEAR(c.b * 255.0f, 255.0f - float(level), 1.01f) << level;
    }
}
