// Passes handed to llvmpipe's raster threads in parts (offscreen): the pictures must be those of
// each pass handed over whole.
#include "engine/render/directional_light_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/sphere_mesh.h"

#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>

namespace {

constexpr int W = 160, H = 90;

struct GlParts : GlTestContext<W, H> {};

int differing(const Image& a, const Image& b) {
    int n = 0;
    for (int y = 0; y < a.get_height(); ++y)
        for (int x = 0; x < a.get_width(); ++x) n += !(a.get_pixel(x, y) == b.get_pixel(x, y));
    return n;
}

}  // namespace

// Dense balls standing still (their shadows go into the kept map, made anew when the view moves
// on) and one rolling past (drawn into each frame's map), on a lit ground: far more triangles
// than one part holds, in the kept map and in the scene.
TEST_F(GlParts, MapsAndSceneHandedOverInPartsLookAsHandedOverWhole) {
    SceneTree scene;
    add_plain_background(scene.get_root(), Color(0, 0, 0));
    auto* sun = scene.get_root()->create_child<DirectionalLight3D>();
    sun->shadow_enabled = true;
    sun->set_rotation(Vec3(deg_to_rad(-40), deg_to_rad(35), 0));
    sun->shadow_max_distance = 40.0;
    add_mesh(scene.get_root(), std::make_shared<PlaneMesh>(Vec2(200, 200), 19, 19), Vec3(0),
             StandardMaterial::create(Color(0.8f, 0.8f, 0.8f)));
    // At full detail: on this small window coarse lists would leave a few thousand triangles.
    for (int i = 0; i < 4; ++i)
        add_mesh(scene.get_root(), SphereMesh::create(1.2, 160, 80), Vec3(i % 2 ? 2.5 : -2.5, 1.2, -4.0 * i),
                 StandardMaterial::create(Color(0.9f, 0.3f, 0.2f)))
            ->set_full_detail(true);
    MeshInstance3D* rolling = add_mesh(scene.get_root(), SphereMesh::create(1.0, 160, 80), Vec3(0, 1, 0),
                                       StandardMaterial::create(Color(0.2f, 0.3f, 0.9f)));
    rolling->set_full_detail(true);
    Camera3D* cam = add_camera(scene.get_root(), Vec3(0, 5, 8), Vec3(0, 0, -6));
    std::unique_ptr<GlRenderer> whole = GlRenderer::create();
    ASSERT_TRUE(whole);
    whole->set_shadow_parts(false);
    whole->set_part_cap(false);
    int differ = 0;
    uint64_t parts = 0, whole_parts = 0;
    for (int step = 0; step < 60; ++step) {
        SCOPED_TRACE(step);
        const double z = step < 40 ? 0.0 : -0.6 * (step - 40);  // still at first: the kept map is made
        cam->look_at_from_position(Vec3(0, 5, 8 + z), Vec3(0, 0, -6 + z));
        rolling->set_position(Vec3(-3.0 + 0.1 * step, 1.0, -2.0 + z));
        const uint64_t p0 = renderer->parts_handed_over(), w0 = whole->parts_handed_over();
        renderer->draw_frame(scene, {W, H});
        auto in_parts = window->read_pixels();
        whole->draw_frame(scene, {W, H});
        auto in_one = window->read_pixels();
        ASSERT_TRUE(in_parts && in_one);
        differ += differing(*in_parts, *in_one);
        parts += renderer->parts_handed_over() - p0;
        whole_parts += whole->parts_handed_over() - w0;
    }
    EXPECT_EQ(differ, 0);
    // The kept map went in parts of its own: more parts than the scene alone makes.
    EXPECT_GT(parts, whole_parts);
}
