// The kept map of still shadow casters on llvmpipe (offscreen), with more than one view: the
// pictures must be those of maps drawn afresh every frame.
#include "engine/render/box_mesh.h"
#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/render/sub_viewport.h"
#include "engine/render/window.h"
#include "engine/scene/scene_tree.h"

#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int W = 160, H = 90;

struct GlKeptShadows : GlTestContext<W, H> {};

// Pixels that differ by more than a step or two of their 8 bits. (The kept map's texels around
// the part a frame uses hold the still casters, not an empty map: a filter tap at the very
// edge of the shadowed area, where shadows fade out, may find them.)
int differing(const Image& a, const Image& b) { return picture_difference(a, b, 2.5f / 255.0f).differing; }

int shadowed(const Image& a) {
    int n = 0;
    for (int y = 0; y < a.get_height(); ++y)
        for (int x = 0; x < a.get_width(); ++x) {
            const Color p = a.get_pixel(x, y);
            n += p.r < 0.25f && p.g < 0.25f;
        }
    return n;
}

}  // namespace

// A split screen: one view keeps the still casters' map, the other view of the same world draws
// a map of its own every frame between, or, near the first, takes the still casters from the
// kept map. Cars drive past both; no shadow of where they stood a frame before may stay.
TEST_F(GlKeptShadows, TwoViewsWithMovingCastersLookAsWithFreshMaps) {
    struct Case {
        double apart;  // metres between the cameras
        bool borrows;
    };
    for (const Case c : {Case{12.0, false}, Case{0.4, true}}) {
        SCOPED_TRACE(c.apart);
        SceneTree scene;
        add_plain_background(scene.get_root(), Color(0, 0, 0));
        auto* sun = scene.get_root()->create_child<DirectionalLight3D>();
        sun->shadow_enabled = true;
        sun->set_rotation(Vec3(deg_to_rad(-50), deg_to_rad(30), 0));
        sun->shadow_max_distance = 30.0;
        add_mesh(scene.get_root(), std::make_shared<PlaneMesh>(Vec2(200, 200), 19, 19), Vec3(0),
                 StandardMaterial::create(Color(0.8f, 0.8f, 0.8f)));
        Camera3D* cam = add_camera(scene.get_root(), Vec3(0, 4, 6), Vec3(0, 0, -6));
        auto* second = scene.get_root()->create_child<SubViewport>();
        second->set_size({W, H});
        second->set_update_mode(SubViewport::UpdateMode::ALWAYS);
        Camera3D* other = add_camera(second, Vec3(c.apart, 4, 6), Vec3(c.apart, 0, -6));
        for (int i = 0; i < 12; ++i)
            add_mesh(scene.get_root(), BoxMesh::create(Vec3(1.5, 1 + i % 3, 1.5)),
                     Vec3(i % 2 ? 3.5 : -3.5, 0.5 + 0.5 * (i % 3), -6.0 * i),
                     StandardMaterial::create(Color(0.9f, 0.3f, 0.2f)));
        MeshInstance3D* movers[2];
        for (int i = 0; i < 2; ++i)
            movers[i] = add_mesh(scene.get_root(), BoxMesh::create(Vec3(1.2, 1, 2)), Vec3(0, 0.5, 0),
                                 StandardMaterial::create(Color(0.2f, 0.3f, 0.9f)));
        std::unique_ptr<GlRenderer> kept_maps = GlRenderer::create(), fresh = GlRenderer::create();
        ASSERT_TRUE(kept_maps && fresh);
        fresh->set_shadow_cache(false);
        // The shadow triangles of the second view and of the window's, with the kept map and
        // without: the one keeping it draws fewer, the other as many unless it borrows.
        size_t kept_triangles = 0, fresh_triangles = 0;
        kept_maps->viewport_drawn = [&](const SubViewport&, const RenderFrame& f) {
            kept_triangles = f.stats.shadow_triangles;
        };
        fresh->viewport_drawn = [&](const SubViewport&, const RenderFrame& f) {
            fresh_triangles = f.stats.shadow_triangles;
        };
        // Long enough for the boxes to count as standing still.
        for (int i = 0; i < 40; ++i) kept_maps->draw_frame(scene, {W, H});
        int differ = 0, shade = 0, borrowed = 0;
        for (int step = 0; step < 24; ++step) {
            const double z = -0.5 * step;
            cam->look_at_from_position(Vec3(0.3 * std::sin(step * 0.4), 4, 6 + z), Vec3(0, 0, -6 + z));
            other->look_at_from_position(Vec3(c.apart, 4, 6 + z), Vec3(c.apart, 0, -6 + z));
            movers[0]->set_position(Vec3(0.8, 0.5, -4 + z * 1.3));
            movers[1]->set_position(Vec3(-1.0 + 0.2 * step, 0.5, -7 + z));
            kept_maps->draw_frame(scene, {W, H});
            const size_t kept_window = kept_maps->get_stats().shadow_triangles;
            auto kept = window->read_pixels();
            auto kept_second = kept_maps->read_viewport_pixels(*second);
            fresh->draw_frame(scene, {W, H});
            const size_t fresh_window = fresh->get_stats().shadow_triangles;
            auto made = window->read_pixels();
            auto made_second = fresh->read_viewport_pixels(*second);
            ASSERT_TRUE(kept && kept_second && made && made_second);
            differ += differing(*kept, *made) + differing(*kept_second, *made_second);
            shade += shadowed(*made) + shadowed(*made_second);
            borrowed += kept_triangles < fresh_triangles && kept_window < fresh_window;
        }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(shade, 24 * 2 * 20);  // shadows in every picture compared
        if (c.borrows)
            EXPECT_GT(borrowed, 12);
        else
            EXPECT_EQ(borrowed, 0);
    }
}
