// Materials that differ only in switches the program takes as uniforms share one linked program,
// and each still draws as its own; draws no light reaches go without the light loop (llvmpipe, offscreen).
#include "engine/render/box_mesh.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/image_texture.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/render_world.h"
#include "engine/render/standard_material.h"
#include "engine/scene/scene_tree.h"

#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>

namespace {

constexpr int W = 160, H = 40;

struct GlProgramFold : GlTestContext<W, H> {
    SceneTree tree;

    void SetUp() override {
        if (!renderer) GTEST_SKIP() << NO_GL_CONTEXT;
        add_plain_background(tree.get_root(), Color(0, 0, 0));
        add_camera(tree.get_root(), Vec3(0, 0, 9), Vec3(0));
    }
    std::shared_ptr<Image> draw() {
        renderer->draw_world(tree.get_world_3d(), {W, H});
        return window->read_pixels();
    }
};

}  // namespace

TEST_F(GlProgramFold, UnshadedMaterialsThatDifferInTextureEmissionOrBlendShareOneProgram) {
    auto box = BoxMesh::create(Vec3(1));
    add_mesh(tree.get_root(), box, Vec3(-4, 0, 0), unlit(Color(0.9f, 0, 0)));
    draw();
    const size_t programs = renderer->program_count(), failed = renderer->failed_program_count();

    auto blue = ImageTexture::create_from_image(Image::create(4, 4, Color(0, 0, 1)));
    auto glowing = unlit(Color(0, 0, 0));
    glowing->emission_enabled = true;
    glowing->emission = Color(0, 1, 0);
    auto added = unlit(Color(0.6f, 0.6f, 0));
    added->blend_mode = StandardMaterial::BlendMode::ADD;
    struct Case {
        double x;
        std::shared_ptr<StandardMaterial> material;
        Color want;
    };
    const Case cases[] = {
        {-4, nullptr, Color(0.9f, 0, 0)},
        {-2, unlit(Color(1, 1, 1), blue), Color(0, 0, 1)},
        {0, glowing, Color(0, 1, 0)},
        {2, added, Color(0.6f, 0.6f, 0)},
        {4, unlit(Color(0.9f, 0, 0)), Color(0.9f, 0, 0)},  // flat again after the others
    };
    for (const Case& c : cases)
        if (c.material) add_mesh(tree.get_root(), box, Vec3(c.x, 0, 0), c.material);
    auto img = draw();
    EXPECT_EQ(renderer->program_count(), programs);
    EXPECT_EQ(renderer->failed_program_count(), failed);
    Camera3D* cam = RenderWorld::of(tree.get_world_3d())->get_current_camera();
    for (const Case& c : cases) {
        Vec2 p = cam->unproject_position(Vec3(c.x, 0, 0.5));
        Color got = img->get_pixel(int(p.x), int(p.y));
        EXPECT_NEAR(got.r, c.want.r, 0.05f) << c.x;
        EXPECT_NEAR(got.g, c.want.g, 0.05f) << c.x;
        EXPECT_NEAR(got.b, c.want.b, 0.05f) << c.x;
    }
}

// Boxes no light reaches draw with a program without the light loop; where a light reaches them,
// with the lit one (built then, one more), and without it again once the light is gone.
TEST_F(GlProgramFold, DrawsNoLightReachesTakeATwinWithoutTheLightLoop) {
    auto box = BoxMesh::create(Vec3(1));
    auto grey = StandardMaterial::create(Color(0.5f, 0.5f, 0.5f));
    add_mesh(tree.get_root(), box, Vec3(-4, 0, 0), grey);
    add_mesh(tree.get_root(), box, Vec3(4, 0, 0), grey);
    Camera3D* cam = RenderWorld::of(tree.get_world_3d())->get_current_camera();
    auto at = [&](const std::shared_ptr<Image>& img, double x) {
        Vec2 p = cam->unproject_position(Vec3(x, 0, 0.5));
        return img->get_pixel(int(p.x), int(p.y));
    };
    auto dark = draw();
    const size_t programs = renderer->program_count(), failed = renderer->failed_program_count();
    EXPECT_LT(at(dark, 4).r, 0.02f);  // no ambient light, no sun

    auto* lamp = tree.get_root()->create_child<OmniLight3D>();
    lamp->set_position(Vec3(4, 0, 2));
    lamp->omni_range = 2.5;
    lamp->light_energy = 2.0;
    lamp->light_color = Color(1, 0.2f, 0.2f);
    auto lit = draw();
    EXPECT_GT(at(lit, 4).r, 0.2f);
    EXPECT_GT(at(lit, 4).r, at(lit, 4).g * 2.0f);
    EXPECT_LT(at(lit, -4).r, 0.02f);  // out of the lamp's reach
    EXPECT_EQ(renderer->program_count(), programs + 1);

    lamp->light_energy = 0.0;
    auto dark_again = draw();
    EXPECT_EQ(renderer->program_count(), programs + 1);
    EXPECT_EQ(renderer->failed_program_count(), failed);
    for (double x : {-4.0, 4.0}) {
        EXPECT_NEAR(at(dark_again, x).r, at(dark, x).r, 0.01f) << x;
        EXPECT_NEAR(at(dark_again, x).g, at(dark, x).g, 0.01f) << x;
    }
}

// Flat colours of one program come out at the levels they were given, each draw its own colour
// (the engine makes each material's colour linear for its draw).
TEST_F(GlProgramFold, FlatColoursOfOneProgramComeOutAtTheirOwnLevels) {
    auto box = BoxMesh::create(Vec3(1));
    const Color colours[] = {Color(0.25f, 0.5f, 0.75f), Color(0.75f, 0.25f, 0.5f), Color(0.04f, 0.9f, 0.1f),
                             Color(0.5f, 0.75f, 0.25f)};
    for (int i = 0; i < 4; ++i) add_mesh(tree.get_root(), box, Vec3(-3 + 2 * i, 0, 0), unlit(colours[i]));
    auto img = draw();
    Camera3D* cam = RenderWorld::of(tree.get_world_3d())->get_current_camera();
    for (int i = 0; i < 4; ++i) {
        Vec2 p = cam->unproject_position(Vec3(-3 + 2 * i, 0, 0.5));
        Color got = img->get_pixel(int(p.x), int(p.y));
        EXPECT_NEAR(got.r, colours[i].r, 1.5f / 255.0f) << i;
        EXPECT_NEAR(got.g, colours[i].g, 1.5f / 255.0f) << i;
        EXPECT_NEAR(got.b, colours[i].b, 1.5f / 255.0f) << i;
    }
}
