// A program material tagged double-sided shows the faces its program would cull (llvmpipe, offscreen).
#include "engine/render/gl_renderer.h"
#include "engine/render/render_world.h"
#include "engine/render/shader_material.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/scene_tree.h"

#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>

namespace {

constexpr int W = 120, H = 60;

struct GlTwoSided : GlTestContext<W, H> {};

// A triangle in the plane z = 0, its front towards +z when `facing` (corners emitted clockwise).
std::shared_ptr<Mesh> triangle(bool facing) {
    SurfaceBuilder sb;
    sb.begin();
    const Vec3 a(-1, -1, 0), b(1, -1, 0), c(0, 1, 0);
    for (const Vec3& p : facing ? std::vector<Vec3>{a, c, b} : std::vector<Vec3>{a, b, c}) sb.add_vertex(p);
    sb.generate_normals();
    return sb.commit();
}

}  // namespace

TEST_F(GlTwoSided, ATaggedProgramMaterialShowsItsBackFacesShadedAsItsFront) {
    SceneTree tree;
    add_plain_background(tree.get_root(), Color(0, 0, 0));
    if (!renderer) GTEST_SKIP() << NO_GL_CONTEXT;
    Camera3D* cam = add_camera(tree.get_root(), Vec3(0, 0, 6), Vec3(0));
    // The crystal program culls back faces and shades by how squarely a face is seen.
    auto look = [](bool tagged) {
        auto m = ShaderMaterial::create("materials/crystal");
        if (tagged) m->set_meta(ShaderMaterial::DOUBLE_SIDED, true);
        return m;
    };
    add_mesh(tree.get_root(), triangle(true), Vec3(-2.5, 0, 0), look(false));
    add_mesh(tree.get_root(), triangle(false), Vec3(0, 0, 0), look(false));
    add_mesh(tree.get_root(), triangle(false), Vec3(2.5, 0, 0), look(true));
    renderer->draw_world(tree.get_world_3d(), {W, H});
    auto img = window->read_pixels();
    auto at = [&](double x) {
        const Vec2 p = cam->unproject_position(Vec3(x, -0.3, 0));
        return img->get_pixel(int(p.x), int(p.y));
    };
    const Color front = at(-2.5), culled = at(0.0), tagged = at(2.5);
    EXPECT_GT(front.r + front.g + front.b, 0.3f);
    EXPECT_LT(culled.r + culled.g + culled.b, 0.02f) << "untagged, the back face is culled";
    EXPECT_NEAR(tagged.r, front.r, 0.02f);
    EXPECT_NEAR(tagged.g, front.g, 0.02f);
    EXPECT_NEAR(tagged.b, front.b, 0.02f);
}
