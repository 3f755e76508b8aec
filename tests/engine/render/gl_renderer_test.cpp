// Pictures on llvmpipe (offscreen): a few pixels and statistics, never whole images.
#include "engine/render/box_mesh.h"
#include "engine/render/camera_3d.h"
#include "engine/render/coverage_texture.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/image_texture.h"
#include "engine/render/label_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/render_world.h"
#include "engine/render/shader_library.h"
#include "engine/render/shader_material.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/spot_light_3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "engine/render/window.h"
#include "engine/render/world_environment.h"
#include "engine/scene/scene_tree.h"

#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

namespace {

constexpr int W = 160, H = 90;

struct Gl : GlTestContext<W, H> {
    SceneTree tree;

    void SetUp() override {
        if (!renderer) GTEST_SKIP() << NO_GL_CONTEXT;
        env_ = add_plain_background(tree.get_root(), Color(0, 0, 0));
    }
    std::shared_ptr<Environment> env_;
    Camera3D* camera(const Vec3& pos, const Vec3& target) { return add_camera(tree.get_root(), pos, target); }
    MeshInstance3D* mesh(std::shared_ptr<Mesh> m, const Vec3& pos, std::shared_ptr<Material> mat) {
        return add_mesh(tree.get_root(), std::move(m), pos, std::move(mat));
    }
    std::shared_ptr<Image> draw() {
        renderer->draw_world(tree.get_world_3d(), {W, H});
        return window->read_pixels();
    }
    // A shadow-casting sun from high on one side over a wide grey ground.
    void sunlit_ground(double shadow_max_distance) {
        auto* sun = tree.get_root()->create_child<DirectionalLight3D>();
        sun->shadow_enabled = true;
        sun->set_rotation(Vec3(deg_to_rad(-50), deg_to_rad(30), 0));
        sun->shadow_max_distance = shadow_max_distance;
        mesh(std::make_shared<PlaneMesh>(Vec2(200, 200), 19, 19), Vec3(0), StandardMaterial::create(Color(0.8f, 0.8f, 0.8f)));
    }
};

// Pixels where two pictures differ, and where the second is in shadow (dark red and green).
struct Comparison {
    int differing = 0, shadowed = 0;
};
void compare(const Image& a, const Image& b, Comparison& c) {
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Color p = a.get_pixel(x, y), q = b.get_pixel(x, y);
            c.differing += p.r != q.r || p.g != q.g || p.b != q.b;
            c.shadowed += q.r < 0.25f && q.g < 0.25f;
        }
}

}  // namespace

TEST_F(Gl, UnlitBoxCoversTheCentreAndBackgroundStaysClear) {
    camera(Vec3(0, 0, 5), Vec3(0));
    mesh(BoxMesh::create(Vec3(1)), Vec3(0), unlit(Color(1, 0, 0)));
    auto img = draw();
    Color c = img->get_pixel(W / 2, H / 2);
    EXPECT_GT(c.r, 0.95f);
    EXPECT_LT(c.g, 0.05f);
    EXPECT_LT(img->get_pixel(2, 2).r, 0.02f);
    EXPECT_EQ(renderer->get_stats().draw_calls, 1);
}

TEST_F(Gl, HandBuiltTrianglesFaceTheWayTheyWereWound) {
    camera(Vec3(0, 0, 5), Vec3(0));
    // Counter-clockwise as seen from +Z (the camera), emitted a, c, b: visible.
    SurfaceBuilder sb;
    sb.begin();
    Vec3 a(-1, -1, 0), b(1, -1, 0), c(0, 1, 0);
    sb.add_vertex(a);
    sb.add_vertex(c);
    sb.add_vertex(b);
    sb.generate_normals();
    auto front = sb.commit();
    // The same corners the other way round: its back faces the camera and is culled.
    sb.begin();
    sb.add_vertex(a);
    sb.add_vertex(b);
    sb.add_vertex(c);
    sb.generate_normals();
    auto back = sb.commit();
    mesh(front, Vec3(-1.5, 0, 0), unlit(Color(0, 1, 0)));
    mesh(back, Vec3(1.5, 0, 0), unlit(Color(0, 0, 1)));
    auto img = draw();
    auto at = [&](double x) {
        Camera3D* cam = RenderWorld::of(tree.get_world_3d())->get_current_camera();
        Vec2 p = cam->unproject_position(Vec3(x, -0.3, 0));
        return img->get_pixel(int(p.x), int(p.y));
    };
    EXPECT_GT(at(-1.5).g, 0.9f);
    EXPECT_LT(at(1.5).b, 0.05f);
}

TEST_F(Gl, SunShadowDarkensTheGroundBehindABox) {
    auto* sun = tree.get_root()->create_child<DirectionalLight3D>();
    sun->shadow_enabled = true;
    sun->set_rotation(Vec3(deg_to_rad(-45), 0, 0));  // shining down towards -Z
    camera(Vec3(0, 12, 0.01), Vec3(0));
    mesh(std::make_shared<PlaneMesh>(Vec2(20, 20)), Vec3(0), StandardMaterial::create(Color(0.8f, 0.8f, 0.8f)));
    mesh(BoxMesh::create(Vec3(2, 4, 2)), Vec3(0, 2, 0), StandardMaterial::create(Color(0.8f, 0.8f, 0.8f)));
    auto img = draw();
    Camera3D* cam = RenderWorld::of(tree.get_world_3d())->get_current_camera();
    Vec2 shadowed = cam->unproject_position(Vec3(0, 0, -2.5));
    Vec2 lit = cam->unproject_position(Vec3(0, 0, 3.0));
    float s = img->get_pixel(int(shadowed.x), int(shadowed.y)).r;
    float l = img->get_pixel(int(lit.x), int(lit.y)).r;
    EXPECT_GT(l, 0.3f);
    EXPECT_LT(s, l * 0.5f);
    EXPECT_GT(renderer->get_stats().shadow_draw_calls, 0);
}

// Driving past the shadows of still boxes and of one that moves along: every picture drawn with
// the kept map of still casters (made anew only now and then) is the one a fresh map gives.
TEST_F(Gl, KeptShadowsOfStillCastersLookLikeAFreshMap) {
    sunlit_ground(30.0);
    Camera3D* cam = camera(Vec3(0, 4, 6), Vec3(0, 0, -6));
    for (int i = 0; i < 12; ++i)
        mesh(BoxMesh::create(Vec3(1.5, 1 + i % 3, 1.5)), Vec3(i % 2 ? 3.5 : -3.5, 0.5 + 0.5 * (i % 3), -6.0 * i),
             StandardMaterial::create(Color(0.9f, 0.3f, 0.2f)));
    MeshInstance3D* mover = mesh(BoxMesh::create(Vec3(1)), Vec3(0, 0.5, 0), StandardMaterial::create(Color(0.2f, 0.3f, 0.9f)));
    std::unique_ptr<GlRenderer> fresh = GlRenderer::create();
    ASSERT_TRUE(fresh);
    fresh->set_shadow_cache(false);
    // Long enough for the boxes to count as standing still.
    for (int i = 0; i < 120; ++i) renderer->draw_world(tree.get_world_3d(), {W, H});
    int made = 0, kept = 0;
    Comparison c;
    for (int step = 0; step < 30; ++step) {
        const double z = -2.0 * step;
        cam->look_at_from_position(Vec3(0.3 * std::sin(step * 0.4), 4, 6 + z), Vec3(0, 0, -6 + z));
        mover->set_position(Vec3(0, 0.5, -4 + z));
        renderer->draw_world(tree.get_world_3d(), {W, H});
        auto with_kept = window->read_pixels();
        const RenderFrame::Stats a = renderer->get_stats();
        fresh->draw_world(tree.get_world_3d(), {W, H});
        auto with_fresh = window->read_pixels();
        const RenderFrame::Stats b = fresh->get_stats();
        ASSERT_TRUE(with_kept && with_fresh);
        if (a.still_shadow_triangles > 0)
            ++made;
        else
            ++kept;
        // This frame's own map takes the one that moves and nothing else.
        EXPECT_LT(a.shadow_triangles, b.shadow_triangles) << step;
        EXPECT_EQ(b.still_shadow_triangles, 0u);
        compare(*with_kept, *with_fresh, c);
    }
    EXPECT_EQ(c.differing, 0);
    EXPECT_GT(c.shadowed, 30 * 20);  // shadows in every picture compared
    // The kept map served most frames and was made anew as the camera went on.
    EXPECT_GT(kept, made);
    EXPECT_GE(made, 2);
}

// The kept map grows as the camera lifts its view from the ground at its feet to the far field:
// the larger map replaces the last and keeps the still casters' shadows. (Seen from here some
// pixels along the shadows' edges differ from a fresh map's even before the map grows.)
TEST_F(Gl, KeptShadowMapThatGrowsKeepsItsShadows) {
    sunlit_ground(60.0);
    Camera3D* cam = camera(Vec3(0, 6, 0), Vec3(0, 0, -1));
    for (int i = 0; i < 16; ++i)
        mesh(BoxMesh::create(Vec3(1.5, 2, 1.5)), Vec3(i % 2 ? 3.0 : -3.0, 1.0, -4.0 * i),
             StandardMaterial::create(Color(0.9f, 0.3f, 0.2f)));
    std::unique_ptr<GlRenderer> fresh = GlRenderer::create();
    ASSERT_TRUE(fresh);
    fresh->set_shadow_cache(false);
    for (int i = 0; i < 120; ++i) renderer->draw_world(tree.get_world_3d(), {W, H});
    const glm::ivec2 first = renderer->kept_shadow_map_size();
    ASSERT_GT(first.x * first.y, 0);
    for (int step = 0; step <= 20; ++step) {
        cam->look_at_from_position(Vec3(0, 6, 0), Vec3(0, 6.0 - 0.3 * (20 - step), -1.0 - 3.0 * step));
        renderer->draw_world(tree.get_world_3d(), {W, H});
        auto with_kept = window->read_pixels();
        fresh->draw_world(tree.get_world_3d(), {W, H});
        auto with_fresh = window->read_pixels();
        ASSERT_TRUE(with_kept && with_fresh);
        Comparison kept, made_fresh;
        compare(*with_kept, *with_kept, kept);
        compare(*with_fresh, *with_fresh, made_fresh);
        EXPECT_GT(made_fresh.shadowed, W * H / 100) << step;
        EXPECT_NEAR(kept.shadowed, made_fresh.shadowed, made_fresh.shadowed / 10) << step;
    }
    const glm::ivec2 last = renderer->kept_shadow_map_size();
    EXPECT_GT(last.x * last.y, first.x * first.y);
}

TEST_F(Gl, ManyOmniLightsLightTheirOwnSpotsOfOneBigGround) {
    camera(Vec3(0, 30, 0.01), Vec3(0));
    mesh(std::make_shared<PlaneMesh>(Vec2(60, 60)), Vec3(0), StandardMaterial::create(Color(1, 1, 1)));
    for (int i = 0; i < 200; ++i) {
        auto* l = tree.get_root()->create_child<OmniLight3D>();
        l->set_position(Vec3((i % 20) * 2.5 - 24, 0.5, (i / 20) * 2.5 - 12));
        l->omni_range = 1.2;
        l->light_energy = 2.0;
    }
    auto img = draw();
    Camera3D* cam = RenderWorld::of(tree.get_world_3d())->get_current_camera();
    // Under lamps at both far ends of the grid (the ground is one object: only the grid can light both).
    for (Vec3 p : {Vec3(-24, 0, -12), Vec3(23.5, 0, 10.5), Vec3(0.5, 0, 0.5)}) {
        Vec2 s = cam->unproject_position(p);
        EXPECT_GT(img->get_pixel(int(s.x), int(s.y)).r, 0.3f) << p.x << "," << p.z;
    }
    Vec2 between = cam->unproject_position(Vec3(-22.75, 0, -10.75));
    EXPECT_LT(img->get_pixel(int(between.x), int(between.y)).r, 0.05f);
    EXPECT_GT(renderer->get_stats().lights, 150);
}

// Beyond the light grid an object is lit by its own nearest lights, all eight of them.
TEST_F(Gl, AFarObjectIsLitByAllEightOfItsLights) {
    Camera3D* cam = camera(Vec3(0, 0, 0), Vec3(0, 0, -300));
    cam->set_fov(8.0);
    cam->set_far(1000.0);
    mesh(BoxMesh::create(Vec3(20, 20, 1)), Vec3(0, 0, -300), StandardMaterial::create(Color(1, 1, 1)));
    std::vector<OmniLight3D*> lights;
    for (int i = 0; i < 8; ++i) {
        auto* l = tree.get_root()->create_child<OmniLight3D>();
        l->set_position(Vec3((i % 4) * 2.0 - 3.0, (i / 4) * 2.0 - 1.0, -294.0 + i * 0.01));
        l->omni_range = 30.0;
        l->light_energy = 0.0;
        lights.push_back(l);
    }
    auto centre = [&] { return draw()->get_pixel(W / 2, H / 2).r; };
    std::vector<float> lit;
    for (int n = 0; n <= 8; n += 4) {
        for (int i = 0; i < 8; ++i) lights[size_t(i)]->light_energy = i < n ? 0.05 : 0.0;
        lit.push_back(centre());
    }
    EXPECT_GT(lit[1], lit[0] + 0.02f);
    EXPECT_GT(lit[2], lit[1] + 0.02f) << "the last four lights of an object";
    EXPECT_LT(lit[2], 0.98f);
}

TEST_F(Gl, EmissionFogAndTextShow) {
    camera(Vec3(0, 0, 5), Vec3(0));
    auto glow = StandardMaterial::create(Color(0, 0, 0));
    glow->emission_enabled = true;
    glow->emission = Color(0, 1, 0);
    glow->emission_energy = 1.0;
    mesh(BoxMesh::create(Vec3(1)), Vec3(-2, 0, 0), glow);
    auto* label = tree.get_root()->create_child<Label3D>();
    label->set_text("IIII");
    label->set_font_size(64);
    label->set_pixel_size(0.02);
    label->set_outline_size(0);
    label->set_modulate(Color(1, 1, 0));
    label->set_position(Vec3(1.5, 0, 0));
    auto img = draw();
    Camera3D* cam = RenderWorld::of(tree.get_world_3d())->get_current_camera();
    Vec2 e = cam->unproject_position(Vec3(-2, 0, 0.5));
    EXPECT_GT(img->get_pixel(int(e.x), int(e.y)).g, 0.9f);
    // Some pixels of the label carry its colour.
    int yellow = 0;
    for (int y = 0; y < H; ++y)
        for (int x = W / 2; x < W; ++x) {
            Color c = img->get_pixel(x, y);
            if (c.r > 0.8f && c.g > 0.8f && c.b < 0.2f) ++yellow;
        }
    EXPECT_GT(yellow, 20);
    // Thick fog swallows the box into the fog colour.
    env_->fog_enabled = true;
    env_->fog_density = 5.0;
    env_->fog_light_color = Color(0, 0, 1);
    img = draw();
    Color f = img->get_pixel(int(e.x), int(e.y));
    EXPECT_GT(f.b, 0.9f);
    EXPECT_LT(f.g, 0.1f);
}

// A glossy ball lit from the camera's side: the clear coat brightens the highlight in the middle,
// the rim light the outline; neither touches what the other lights, and both need the switch on.
TEST_F(Gl, ClearCoatBrightensTheHighlightAndRimLightTheOutline) {
    camera(Vec3(0, 0, 4), Vec3(0));
    tree.get_root()->create_child<DirectionalLight3D>();  // shining along -Z, from behind the camera
    auto ball = StandardMaterial::create(Color(0.1f, 0.2f, 0.6f), 0.29);
    MeshInstance3D* node = mesh(SphereMesh::create(1.0, 48, 24), Vec3(0), ball);
    auto plain = draw();
    Camera3D* cam = RenderWorld::of(tree.get_world_3d())->get_current_camera();
    const Vec2 mid = cam->unproject_position(Vec3(0, 0, 1));
    auto light = [&](const Image& img, int x) {
        const Color c = img.get_pixel(x, int(mid.y));
        return c.r + c.g + c.b;
    };
    int edge = int(mid.x);  // the last pixel of the ball to the right of its middle
    while (edge + 1 < W && light(*plain, edge + 1) > 0.01f) ++edge;
    ASSERT_GT(edge, int(mid.x) + 5);
    auto with = [&](double coat, double rim) {
        auto m = StandardMaterial::create(Color(0.1f, 0.2f, 0.6f), 0.29);
        m->clearcoat_enabled = coat > 0.0;
        m->clearcoat = coat;
        m->clearcoat_roughness = 0.22;
        m->rim_enabled = rim > 0.0;
        m->rim = rim;
        m->rim_tint = 0.6;
        node->set_material_override(m);
        return draw();
    };
    auto coated = with(1.0, 0.0), rimmed = with(0.0, 1.0);
    EXPECT_GT(light(*coated, int(mid.x)), light(*plain, int(mid.x)) + 0.1f);
    EXPECT_NEAR(light(*coated, edge), light(*plain, edge), 0.05f);
    EXPECT_GT(light(*rimmed, edge), light(*plain, edge) + 0.1f);
    EXPECT_NEAR(light(*rimmed, int(mid.x)), light(*plain, int(mid.x)), 0.02f);
    // Strengths set but switched off: the plain ball.
    auto off = StandardMaterial::create(Color(0.1f, 0.2f, 0.6f), 0.29);
    off->clearcoat = 1.0;
    off->rim = 1.0;
    node->set_material_override(off);
    auto same = draw();
    EXPECT_FLOAT_EQ(light(*same, int(mid.x)), light(*plain, int(mid.x)));
    EXPECT_FLOAT_EQ(light(*same, edge), light(*plain, edge));
}

TEST_F(Gl, HeightFogFillsTheLowGroundOnlyOnceTheWorldHasIt) {
    camera(Vec3(0, 0, 6), Vec3(0));
    auto green = StandardMaterial::create(Color(0, 1, 0));
    green->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    mesh(BoxMesh::create(Vec3(1)), Vec3(-1.5, -1.2, 0), green);  // below the fog line
    mesh(BoxMesh::create(Vec3(1)), Vec3(1.5, 1.2, 0), green);    // above it
    env_->fog_enabled = true;
    env_->fog_density = 1e-4;
    env_->fog_light_color = Color(0, 0, 1);
    Camera3D* cam = RenderWorld::of(tree.get_world_3d())->get_current_camera();
    auto at = [&](const std::shared_ptr<Image>& img, const Vec3& p) {
        Vec2 s = cam->unproject_position(p + Vec3(0, 0, 0.5));
        return img->get_pixel(int(s.x), int(s.y));
    };
    // Without height fog neither box fogs; with it, only the low one takes on the fog colour.
    for (double density : {0.0, 50.0}) {
        env_->fog_height = 0.0;
        env_->fog_height_density = density;
        auto img = draw();
        Color low = at(img, Vec3(-1.5, -1.2, 0)), high = at(img, Vec3(1.5, 1.2, 0));
        EXPECT_GT(high.g, 0.9f) << density;
        if (density > 0.0) {
            EXPECT_GT(low.b, high.b + 0.2f) << density;
        } else {
            EXPECT_GT(low.g, 0.9f) << density;
        }
    }
}

TEST_F(Gl, BrokenProgramFallsBackToThePlainMaterialOnce) {
    camera(Vec3(0, 0, 5), Vec3(0));
    auto sun = tree.get_root()->create_child<DirectionalLight3D>();
    sun->set_rotation(Vec3(0, 0, 0));  // along -Z, straight at the box's front
    mesh(BoxMesh::create(Vec3(1)), Vec3(0), ShaderMaterial::create("materials/gibt_es_auch_nicht"));
    auto img = draw();
    Color c = img->get_pixel(W / 2, H / 2);
    EXPECT_GT(c.r, 0.5f);  // drawn lit grey instead of nothing
    EXPECT_NEAR(c.r, c.g, 0.02f);
    EXPECT_EQ(ShaderLibrary::get().failed().count("gibt_es_auch_nicht"), 1u);
    draw();  // no second report, no crash
}

TEST_F(Gl, UploadsFollowChangesLazily) {
    camera(Vec3(0, 0, 5), Vec3(0));
    auto box = BoxMesh::create(Vec3(1));
    auto mat = unlit(Color(1, 1, 1));
    auto img = Image::create(4, 4, Color(1, 0, 0));
    mat->albedo_texture = ImageTexture::create_from_image(img);
    mesh(box, Vec3(0), mat);
    EXPECT_GT(draw()->get_pixel(W / 2, H / 2).r, 0.9f);
    size_t meshes = renderer->cached_mesh_count();
    draw();
    EXPECT_EQ(renderer->cached_mesh_count(), meshes);  // nothing new to upload
    img->fill(Color(0, 0, 1));
    Color c = draw()->get_pixel(W / 2, H / 2);
    EXPECT_GT(c.b, 0.9f);
    EXPECT_LT(c.r, 0.1f);
    box->set_size(Vec3(0.01));  // shrinks away from the centre pixel
    EXPECT_LT(draw()->get_pixel(W / 2, H / 2).b, 0.1f);
}

// A GPU-only mesh's arrays live in the renderer alone once drawn: it must stay drawable however
// long it goes unseen, its GPU copy must go with the mesh, and a closing renderer hands the
// arrays back whole.
TEST_F(Gl, AGpuOnlyMeshIsKeptOnTheGpuAloneAndGetsItsArraysBack) {
    camera(Vec3(0, 0, 5), Vec3(0));
    auto shape = BoxMesh::create(Vec3(1));
    const SurfaceArrays original = shape->surface_get_arrays(0);
    auto box = Mesh::create();
    box->add_surface(original);
    box->set_gpu_only(true);
    MeshInstance3D* mi = mesh(box, Vec3(0), unlit(Color(1, 1, 1)));
    const size_t triangles = box->get_triangle_count();
    EXPECT_GT(draw()->get_pixel(W / 2, H / 2).r, 0.9f);
    const Mesh::Surface* s = box->get_surface(0);
    EXPECT_TRUE(s->arrays.positions.empty());
    EXPECT_EQ(s->vertex_count, original.vertex_count());
    EXPECT_EQ(box->get_triangle_count(), triangles);
    mi->set_visible(false);
    for (int i = 0; i < 800; ++i) renderer->draw_world(tree.get_world_3d(), {W, H});
    mi->set_visible(true);
    EXPECT_GT(draw()->get_pixel(W / 2, H / 2).r, 0.9f);  // not evicted: nothing to upload it from

    renderer.reset();
    renderer = GlRenderer::create();
    ASSERT_TRUE(renderer);
    const SurfaceArrays& back = box->surface_get_arrays(0);
    EXPECT_EQ(back.positions, original.positions);
    EXPECT_EQ(back.normals, original.normals);
    EXPECT_EQ(back.tangents, original.tangents);
    EXPECT_EQ(back.uvs, original.uvs);
    EXPECT_EQ(back.colors, original.colors);
    EXPECT_EQ(back.indices, original.indices);
    EXPECT_GT(draw()->get_pixel(W / 2, H / 2).r, 0.9f);

    const size_t cached = renderer->cached_mesh_count();
    mi->queue_free();
    tree.end_of_frame();
    box.reset();
    for (int i = 0; i < 130; ++i) renderer->draw_world(tree.get_world_3d(), {W, H});
    EXPECT_LT(renderer->cached_mesh_count(), cached);
}

// The buffers hold normals in ten bits a component, colours as half floats and indices in sixteen
// bits where they reach: arrays read back come within that precision, the indices exactly, also
// for a mesh too big for sixteen-bit indices.
TEST_F(Gl, GpuOnlyArraysComeBackWithinTheirBuffersPrecision) {
    camera(Vec3(0, 0, 5), Vec3(0));
    auto strip = [](int quads) {
        SurfaceArrays a;
        for (int i = 0; i <= quads; ++i)
            for (float y : {-0.5f, 0.5f}) {
                const float x = -1.0f + 2.0f * float(i) / float(quads), t = 0.37f * float(i) + y;
                a.positions.push_back(glm::vec3(x, y, 0.0f));
                a.normals.push_back(glm::normalize(glm::vec3(std::sin(t), 0.3f * std::cos(3.0f * t), 1.0f)));
                // Bright (above one, as light fittings are) and dark linear values.
                a.colors.push_back(glm::vec4(3.7f * std::fabs(std::sin(t)), 0.0031f * float(i % 7), 1.0f, 0.5f));
            }
        for (int i = 0; i < quads; ++i) {
            const uint32_t v = uint32_t(2 * i);
            a.indices.insert(a.indices.end(), {v, v + 1, v + 2, v + 1, v + 3, v + 2});
        }
        return a;
    };
    std::vector<std::shared_ptr<Mesh>> meshes;
    std::vector<SurfaceArrays> originals;
    for (int quads : {40, 40000}) {  // 82 and 80,002 vertices
        originals.push_back(strip(quads));
        auto m = Mesh::create();
        m->add_surface(originals.back());
        m->set_gpu_only(true);
        mesh(m, Vec3(0, 0, -float(meshes.size())), unlit(Color(1, 1, 1)));
        meshes.push_back(m);
    }
    EXPECT_GT(draw()->get_pixel(W / 2, H / 2).r, 0.9f);
    for (const auto& m : meshes) ASSERT_TRUE(m->get_surface(0)->arrays.positions.empty());
    renderer.reset();
    renderer = GlRenderer::create();
    ASSERT_TRUE(renderer);
    for (size_t k = 0; k < meshes.size(); ++k) {
        const SurfaceArrays& back = meshes[k]->surface_get_arrays(0);
        const SurfaceArrays& was = originals[k];
        EXPECT_EQ(back.positions, was.positions);
        EXPECT_EQ(back.indices, was.indices);
        ASSERT_EQ(back.normals.size(), was.normals.size());
        ASSERT_EQ(back.colors.size(), was.colors.size());
        float normal_off = 0.0f, colour_off = 0.0f;
        for (size_t i = 0; i < was.normals.size(); ++i) {
            normal_off = std::max(normal_off, glm::length(back.normals[i] - was.normals[i]));
            for (int c = 0; c < 4; ++c)
                colour_off = std::max(colour_off, std::fabs(back.colors[i][c] - was.colors[i][c]) /
                                                      std::max(std::fabs(was.colors[i][c]), 1e-4f));
        }
        EXPECT_LT(normal_off, 0.003f) << "mesh " << k;
        EXPECT_LT(colour_off, 0.001f) << "mesh " << k;
    }
    EXPECT_GT(draw()->get_pixel(W / 2, H / 2).r, 0.9f);
}

TEST_F(Gl, SpotLightLightsInsideItsConeOnly) {
    camera(Vec3(0, 20, 0.01), Vec3(0));
    mesh(std::make_shared<PlaneMesh>(Vec2(30, 30), 15, 15), Vec3(0), StandardMaterial::create(Color(1, 1, 1)));
    auto* spot = tree.get_root()->create_child<SpotLight3D>();
    spot->set_position(Vec3(0, 5, 0));
    spot->set_rotation(Vec3(deg_to_rad(-90), 0, 0));  // straight down
    spot->spot_range = 10;
    spot->spot_angle = 20;
    spot->light_energy = 3;
    auto img = draw();
    Camera3D* cam = RenderWorld::of(tree.get_world_3d())->get_current_camera();
    Vec2 inside = cam->unproject_position(Vec3(0.5, 0, 0.5));
    Vec2 outside = cam->unproject_position(Vec3(4, 0, 0));  // 39 degrees off the axis
    EXPECT_GT(img->get_pixel(int(inside.x), int(inside.y)).r, 0.3f);
    EXPECT_LT(img->get_pixel(int(outside.x), int(outside.y)).r, 0.02f);
}

TEST_F(Gl, ProgramUniformsTexturesVertexStageAndPerInstanceValues) {
    ShaderLibrary::get().define("test_tinted", R"(
render_mode unshaded;
uniform vec4 tint;
uniform float lift;
uniform sampler2D pattern;
void vertex() {
    VERTEX.y += lift;
}
void fragment() {
    ALBEDO = tint.rgb * texture(pattern, UV).rgb;
    if (ALPHA < 0.0) discard;  // fragment-only code must not reach the vertex stage
}
)");
    camera(Vec3(0, 0, 6), Vec3(0));
    auto mat = ShaderMaterial::create("materials/test_tinted");
    mat->set_shader_parameter("tint", Color(1, 1, 0));
    mat->set_shader_parameter("lift", 1.0);
    mat->set_shader_parameter("pattern", ImageTexture::create_from_image(Image::create(2, 2, Color(1, 0.5f, 1))));
    auto box = BoxMesh::create(Vec3(1));
    auto* left = mesh(box, Vec3(-1.2, -1, 0), mat);
    auto* right = mesh(box, Vec3(1.2, -1, 0), mat);
    right->set_instance_shader_parameter("tint", Color(0, 0, 1));
    auto img = draw();
    Camera3D* cam = RenderWorld::of(tree.get_world_3d())->get_current_camera();
    Vec2 l = cam->unproject_position(Vec3(-1.2, 0, 0.5));  // lifted from y = -1 to 0
    Vec2 r = cam->unproject_position(Vec3(1.2, 0, 0.5));
    Color lc = img->get_pixel(int(l.x), int(l.y)), rc = img->get_pixel(int(r.x), int(r.y));
    EXPECT_GT(lc.r, 0.9f);
    EXPECT_NEAR(lc.g, 0.5f, 0.02f);  // ALBEDO is an sRGB colour: it comes out as written
    EXPECT_LT(lc.b, 0.05f);
    EXPECT_GT(rc.b, 0.9f);
    EXPECT_LT(rc.r, 0.05f);
    EXPECT_EQ(renderer->get_stats().draw_calls, 2);
    (void)left;

    ShaderLibrary::get().define("test_broken", "void fragment() { ALBEDO = nonsense; }");
    mesh(box, Vec3(0, 2, 0), ShaderMaterial::create("test_broken"));
    draw();
    EXPECT_EQ(ShaderLibrary::get().failed().count("test_broken"), 1u);
}

TEST_F(Gl, AValueOneMaterialOrNodeSetsNeverLeaksIntoTheNext) {
    ShaderLibrary::get().define("test_plain_tint", R"(
render_mode unshaded;
uniform vec4 tint;
void fragment() {
    ALBEDO = vec3(0.1) + tint.rgb;
}
)");
    camera(Vec3(0, 0, 6), Vec3(0));
    auto red = ShaderMaterial::create("materials/test_plain_tint");
    red->set_shader_parameter("tint", Color(0.9f, 0, 0));
    auto plain = ShaderMaterial::create("materials/test_plain_tint");
    auto box = BoxMesh::create(Vec3(1));
    // Both orders of the two materials, and a node's own value next to a node without one.
    mesh(box, Vec3(-2.4, 0, 0), red);
    mesh(box, Vec3(-0.8, 0, 0), plain);
    auto* tinted = mesh(box, Vec3(0.8, 0, 0), plain);
    tinted->set_instance_shader_parameter("tint", Color(0, 0, 0.9f));
    mesh(box, Vec3(2.4, 0, 0), plain);
    auto img = draw();
    Camera3D* cam = RenderWorld::of(tree.get_world_3d())->get_current_camera();
    auto at = [&](double x) {
        Vec2 p = cam->unproject_position(Vec3(x, 0, 0.5));
        return img->get_pixel(int(p.x), int(p.y));
    };
    EXPECT_GT(at(-2.4).r, 0.8f);
    EXPECT_GT(at(0.8).b, 0.8f);
    for (double x : {-0.8, 2.4}) {
        Color c = at(x);
        EXPECT_LT(c.r, 0.2f) << x;
        EXPECT_LT(c.b, 0.2f) << x;
    }
}

TEST_F(Gl, SwitchedOffWorkFollowsEachMaterialsOwnValues) {
    // "red" and "blue" gate their colour; a material or node that leaves one at zero gets the
    // program built without that work, and a value set later brings it back.
    ShaderLibrary::get().define("test_switched", R"(
render_mode unshaded;
switches red, blue;
#ifdef red_off
const float red = 0.0;
#else
uniform float red;
#endif
uniform float blue;
void fragment() {
    ALBEDO = vec3(0.05);
    if (red > 0.0) ALBEDO.r = red;
    if (blue > 0.0) ALBEDO.b = blue;
}
)");
    EXPECT_EQ(ShaderLibrary::get().program("test_switched").switches, (std::vector<std::string>{"red", "blue"}));
    const size_t failed_before = renderer->failed_program_count();  // the suite's broken-program test leaves one
    camera(Vec3(0, 0, 6), Vec3(0));
    auto box = BoxMesh::create(Vec3(1));
    struct Case {
        double x;
        float red, blue;      // the material's values (negative: not set)
        float node_red;       // the node's own value (negative: none)
        bool want_red, want_blue;
    };
    const Case cases[] = {
        {-2.4, -1.0f, -1.0f, -1.0f, false, false},
        {-0.8, 0.9f, 0.0f, -1.0f, true, false},
        {0.8, 0.0f, 0.9f, 0.9f, true, true},
        {2.4, 0.9f, 0.9f, 0.0f, false, true},
    };
    std::vector<std::shared_ptr<ShaderMaterial>> mats;
    for (const Case& c : cases) {
        auto m = ShaderMaterial::create("materials/test_switched");
        if (c.red >= 0) m->set_shader_parameter("red", c.red);
        if (c.blue >= 0) m->set_shader_parameter("blue", c.blue);
        auto* node = mesh(box, Vec3(c.x, 0, 0), m);
        if (c.node_red >= 0) node->set_instance_shader_parameter("red", c.node_red);
        mats.push_back(m);
    }
    Camera3D* cam = RenderWorld::of(tree.get_world_3d())->get_current_camera();
    auto check = [&](const std::shared_ptr<Image>& img, const char* when) {
        for (const Case& c : cases) {
            Vec2 p = cam->unproject_position(Vec3(c.x, 0, 0.5));
            Color got = img->get_pixel(int(p.x), int(p.y));
            EXPECT_EQ(got.r > 0.5f, c.want_red) << when << " at " << c.x;
            EXPECT_EQ(got.b > 0.5f, c.want_blue) << when << " at " << c.x;
        }
    };
    check(draw(), "first");
    // Switched on afterwards: the first box turns red.
    mats[0]->set_shader_parameter("red", 0.9f);
    auto img = draw();
    Vec2 p = cam->unproject_position(Vec3(-2.4, 0, 0.5));
    EXPECT_GT(img->get_pixel(int(p.x), int(p.y)).r, 0.5f);
    EXPECT_EQ(renderer->failed_program_count(), failed_before);
}

TEST_F(Gl, CanvasDrawsOverTheFrameWithClipping) {
    camera(Vec3(0, 0, 5), Vec3(0));
    mesh(BoxMesh::create(Vec3(1)), Vec3(0), unlit(Color(1, 0, 0)));
    renderer->draw_world(tree.get_world_3d(), {W, H});
    CanvasList list;
    list.add_rect(glm::vec4(0, 0, 20, 10), Color(0, 1, 0, 1));
    list.set_clip(glm::ivec4(W / 2, 0, W / 2, H));
    list.add_rect(glm::vec4(W / 2 - 10, H / 2 - 5, 20, 10), Color(0, 0, 1, 0.5f));  // left half clipped away
    list.clear_clip();
    renderer->draw_canvas(list, {W, H});
    auto img = window->read_pixels();
    EXPECT_GT(img->get_pixel(5, 5).g, 0.9f);               // top-left origin
    Color half = img->get_pixel(W / 2 + 5, H / 2);
    EXPECT_NEAR(half.r, 0.5f, 0.05f);                      // blended over the red box
    EXPECT_NEAR(half.b, 0.5f, 0.05f);
    EXPECT_GT(img->get_pixel(W / 2 - 5, H / 2).r, 0.95f);  // clipped: box unchanged
    EXPECT_EQ(list.draws().size(), 2u);
}

// Glyph pages keep one byte per pixel; on the canvas they must look exactly like the same
// picture in RGBA, drawn texel for pixel and magnified.
TEST_F(Gl, CoveragePicturesDrawLikeTheirRgbaTwins) {
    auto coverage = std::make_shared<CoverageTexture>(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) coverage->coverage()[y * 16 + x] = uint8_t((x * 17 + y * 29) % 256);
    coverage->changed();
    auto rgba = ImageTexture::create_from_image(coverage->get_image());
    EXPECT_EQ(rgba->get_image()->get_pixel(3, 2).r, 1.0f);
    auto frame = [&](const std::shared_ptr<Texture>& tex) {
        renderer->draw_world(tree.get_world_3d(), {W, H});
        CanvasList list;
        list.add_rect(glm::vec4(0, 0, 16, 8), Color(1, 0.5f, 0.25f, 1), tex, glm::vec4(0, 0, 1, 1));
        list.add_rect(glm::vec4(20, 10, 80, 40), Color(0.2f, 1, 1, 1), tex, glm::vec4(0, 0, 1, 1));
        renderer->draw_canvas(list, {W, H});
        return window->read_pixels();
    };
    camera(Vec3(0, 0, 5), Vec3(0));
    mesh(BoxMesh::create(Vec3(20)), Vec3(0), unlit(Color(0.1f, 0.1f, 0.6f)));
    auto a = frame(coverage), b = frame(rgba);
    int differ = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (!(a->get_pixel(x, y) == b->get_pixel(x, y))) ++differ;
    EXPECT_EQ(differ, 0);
    // The picture really drew: its coverage shows over the box.
    EXPECT_FALSE(a->get_pixel(15, 7) == a->get_pixel(W - 1, H - 1));
}

TEST_F(Gl, CanvasProgramsTakeTheirParametersIntoTheDraw) {
    camera(Vec3(0, 0, 5), Vec3(0));
    mesh(BoxMesh::create(Vec3(20)), Vec3(0), unlit(Color(1, 0, 0)));
    auto glare = ShaderMaterial::create("materials/flash_blind");
    auto frame = [&](double progress) {
        glare->set_shader_parameter("progress", progress);
        renderer->draw_world(tree.get_world_3d(), {W, H});
        CanvasList list;
        list.set_material(glare);
        list.add_rect(glm::vec4(0, 0, W, H), Color(1, 1, 1, 1));
        list.set_material(nullptr);
        renderer->draw_canvas(list, {W, H});
        return window->read_pixels();
    };
    // At the start the whole view is white; near the end the red behind shows again, the edge
    // clearing before the middle.
    auto start = frame(0.0);
    for (glm::ivec2 at : {glm::ivec2(W / 2, H / 2), glm::ivec2(2, 2)}) EXPECT_GT(start->get_pixel(at.x, at.y).b, 0.95f);
    auto late = frame(0.7);
    EXPECT_LT(late->get_pixel(2, 2).b, 0.15f);
    EXPECT_GT(late->get_pixel(W / 2, H / 2).b, late->get_pixel(2, 2).b + 0.3f);
    auto gone = frame(1.0);
    EXPECT_LT(gone->get_pixel(W / 2, H / 2).b, 0.05f);
    // A missing canvas program draws the plain colour.
    CanvasList list;
    list.set_material(ShaderMaterial::create("materials/no_such_canvas_program"));
    list.add_rect(glm::vec4(0, 0, W, H), Color(0, 1, 0, 1));
    renderer->draw_world(tree.get_world_3d(), {W, H});
    renderer->draw_canvas(list, {W, H});
    EXPECT_GT(window->read_pixels()->get_pixel(W / 2, H / 2).g, 0.9f);
}

TEST_F(Gl, EveryProgramInMaterialsCompiles) {
    // Scene programs only: the passes (sky, post, glow, canvas) have their own main(); the common
    // include is no program.
    camera(Vec3(0, 0, 5), Vec3(0));
    auto box = BoxMesh::create(Vec3(1));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QUIMO_SOURCE_DIR) + "/materials")) {
        if (entry.path().extension() != ".glsl") continue;
        std::string name = entry.path().stem().string();
        const ShaderLibrary::Program& p = ShaderLibrary::get().program(name);
        if (name == "lighting" || p.code.find("void main(") != std::string::npos || p.has_mode("canvas_item")) continue;
        names.push_back(name);
        mesh(box, Vec3(0), ShaderMaterial::create("materials/" + name));
    }
    draw();
    for (const std::string& n : names) EXPECT_EQ(ShaderLibrary::get().failed().count(n), 0u) << n;
}

TEST_F(Gl, BillboardLabelTurnsToTheCamera) {
    camera(Vec3(6, 0, 0), Vec3(0));  // looking along -X at a label that faces +Z
    auto* label = tree.get_root()->create_child<Label3D>();
    label->set_text("MMMM");
    label->set_font_size(64);
    label->set_pixel_size(0.02);
    label->set_outline_size(0);
    label->set_modulate(Color(1, 1, 1));
    auto count_lit = [&] {
        auto img = draw();
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) n += img->get_pixel(x, y).r > 0.5f;
        return n;
    };
    EXPECT_LT(count_lit(), 10);  // edge-on
    label->set_billboard_mode(Label3D::Billboard::ENABLED);
    EXPECT_GT(count_lit(), 200);
}

TEST_F(Gl, DetailedSurfacesDrawCoarserTheFartherTheyStand) {
    // A dense sphere (16k triangles) seen from ever farther: each step away draws fewer
    // triangles, the full surface only close by, and the far copy still shows.
    auto sphere = SphereMesh::create(8.0, 128, 64);
    const size_t full = sphere->get_surface(0)->arrays.indices.size() / 3;
    MeshInstance3D* ball = mesh(sphere, Vec3(0), unlit(Color(0, 1, 0)));
    ball->set_cast_shadow(false);
    Camera3D* cam = camera(Vec3(0, 0, 9.0), Vec3(0));
    cam->set_fov(20.0);
    size_t previous = 0;
    for (double distance : {9.0, 30.0, 60.0, 120.0}) {
        cam->set_position(Vec3(0, 0, distance));
        auto img = draw();
        const size_t drawn = renderer->get_stats().triangles;
        if (distance == 9.0) {
            EXPECT_EQ(drawn, full);
        } else {
            EXPECT_LT(drawn, previous) << "at " << distance << " m";
        }
        EXPECT_GT(img->get_pixel(W / 2, H / 2).g, 0.9f) << "at " << distance << " m";
        previous = drawn;
    }
    EXPECT_LT(previous * 8, full);
}

TEST_F(Gl, ASpreadMeshTakesItsDetailFromItsNearSide) {
    // A dense sphere 100 m from its mesh's origin, the camera close to it: measured from the
    // origin it would be drawn coarse; a spread mesh is as near as its bounds and draws whole.
    auto sphere = SphereMesh::create(8.0, 128, 64);
    SurfaceArrays a = sphere->get_surface(0)->arrays;
    for (glm::vec3& p : a.positions) p.z -= 100.0f;
    const size_t full = a.indices.size() / 3;
    auto far_off = Mesh::create();
    far_off->add_surface(std::move(a));
    MeshInstance3D* ball = mesh(far_off, Vec3(0), unlit(Color(0, 1, 0)));
    ball->set_cast_shadow(false);
    Camera3D* cam = camera(Vec3(0, 0, -70.0), Vec3(0, 0, -100.0));
    cam->set_fov(20.0);
    draw();
    EXPECT_LT(renderer->get_stats().triangles, full);
    far_off->set_spread(true);
    auto img = draw();
    EXPECT_EQ(renderer->get_stats().triangles, full);
    EXPECT_GT(img->get_pixel(W / 2, H / 2).g, 0.9f);
}

TEST_F(Gl, ShadowsTakeAListFillingHollowsOnlyWhereTheViewDoes) {
    // A ball whose coarse lists are half and a quarter of it, the view drawing the half: the
    // shadow map takes one list coarser, unless that list fills hollows (it would darken the
    // lit hollows of the half the view draws); a copy the view draws coarsest casts it.
    auto* sun = tree.get_root()->create_child<DirectionalLight3D>();
    sun->shadow_enabled = true;
    sun->set_rotation(Vec3(deg_to_rad(-50), deg_to_rad(30), 0));
    renderer->set_shadow_cache(false);
    camera(Vec3(0, 3, 12), Vec3(0));
    mesh(std::make_shared<PlaneMesh>(Vec2(40, 40)), Vec3(0), StandardMaterial::create(Color(0.8f, 0.8f, 0.8f)));
    auto ball = SphereMesh::create(1.0, 64, 32);
    const std::vector<uint32_t>& all = ball->get_surface(0)->arrays.indices;
    const size_t half = all.size() / 6 * 3, quarter = all.size() / 12 * 3;
    mesh(ball, Vec3(0, 1, 0), StandardMaterial::create(Color(0.9f, 0.3f, 0.2f)));
    struct Case {
        float coarsest_error;
        bool fills_hollows;
        size_t cast;
    };
    for (const Case& c : {Case{1e6f, false, quarter}, Case{1e6f, true, half}, Case{0.0f, true, quarter}}) {
        std::vector<Mesh::Lod> lods = {{{all.begin(), all.begin() + long(half)}, 0.0f},
                                       {{all.begin(), all.begin() + long(quarter)}, c.coarsest_error, c.fills_hollows}};
        ball->surface_set_lods(0, std::move(lods));
        ASSERT_TRUE(draw());
        const RenderFrame::Stats& s = renderer->get_stats();
        // The ground casts nothing worth a list of its own: what is cast beyond it is the ball.
        EXPECT_EQ(s.shadow_triangles - 2, c.cast / 3) << c.coarsest_error << " " << c.fills_hollows;
    }
}

TEST_F(Gl, BatchTalliesAddUpToTheTrianglesHandedOver) {
    // Far copies at coarse levels, a big ground partly left out and the shadow map: the
    // triangles counted per batch are what the frame's totals say was handed over, pass by pass.
    auto* sun = tree.get_root()->create_child<DirectionalLight3D>();
    sun->shadow_enabled = true;
    sun->set_rotation(Vec3(deg_to_rad(-50), deg_to_rad(30), 0));
    sun->shadow_max_distance = 40.0;
    camera(Vec3(8, 4, 8), Vec3(-7, 0, -7));
    mesh(std::make_shared<PlaneMesh>(Vec2(200, 200), 79, 79), Vec3(0), StandardMaterial::create(Color(0.8f, 0.8f, 0.8f)));
    auto sphere = SphereMesh::create(1.0, 64, 32);
    for (const Vec3& at : {Vec3(-3, 1, -3), Vec3(-20, 1, -25), Vec3(-60, 1, -70)})
        mesh(sphere, at, StandardMaterial::create(Color(0.9f, 0.3f, 0.2f)));
    auto glass = StandardMaterial::create(Color(0.2f, 0.4f, 0.9f, 0.5f));
    glass->transparency = StandardMaterial::Transparency::ALPHA;
    mesh(BoxMesh::create(Vec3(1)), Vec3(-2, 1, -5), glass);
    renderer->set_tally_batches(true);
    ASSERT_TRUE(draw());
    const RenderFrame& f = renderer->get_last_frame();
    const RenderFrame::Stats& s = f.stats;
    auto sum = [](const std::vector<size_t>& v) { return std::accumulate(v.begin(), v.end(), size_t(0)); };
    EXPECT_EQ(f.opaque_tally.size(), f.opaque_batches.size());
    EXPECT_EQ(f.shadow_tally.size(), f.shadow_batches.size());
    EXPECT_EQ(f.transparent_tally.size(), f.transparent_batches.size());
    EXPECT_FALSE(f.transparent_batches.empty());
    EXPECT_GT(s.triangles_left_out, 0u);
    EXPECT_EQ(sum(f.opaque_tally) + sum(f.transparent_tally), s.triangles - s.triangles_left_out);
    EXPECT_EQ(sum(f.shadow_tally), s.shadow_triangles);
    EXPECT_GT(s.shadow_triangles, 0u);
    renderer->set_tally_batches(false);
    ASSERT_TRUE(draw());
    EXPECT_TRUE(renderer->get_last_frame().opaque_tally.empty());
}

TEST_F(Gl, PartsOfABigSurfaceOutsideThePassAreLeftOutOfItsCall) {
    // A wide, finely cut ground seen from low down near its middle, with the sun's shadows of a
    // few boxes on it: leaving out the parts outside the view (and outside the shadow map) draws
    // far fewer triangles and the very same picture.
    auto* sun = tree.get_root()->create_child<DirectionalLight3D>();
    sun->shadow_enabled = true;
    sun->set_rotation(Vec3(deg_to_rad(-50), deg_to_rad(30), 0));
    sun->shadow_max_distance = 30.0;
    camera(Vec3(8, 4, 8), Vec3(-7, 0, -7));
    auto ground = std::make_shared<PlaneMesh>(Vec2(200, 200), 79, 79);
    mesh(ground, Vec3(0), StandardMaterial::create(Color(0.8f, 0.8f, 0.8f)));
    const size_t ground_triangles = ground->get_surface(0)->arrays.index_count() / 3;
    for (const Vec3& at : {Vec3(-4, 1, -4), Vec3(0, 1, -8), Vec3(60, 1, 60)})
        mesh(BoxMesh::create(Vec3(2)), at, StandardMaterial::create(Color(0.9f, 0.3f, 0.2f)));
    // Every caster drawn into this frame's map, not kept from an earlier one.
    renderer->set_shadow_cache(false);
    renderer->set_run_culling(false);
    auto whole = draw();
    const RenderFrame::Stats all = renderer->get_stats();
    renderer->set_run_culling(true);
    auto cut = draw();
    const RenderFrame::Stats some = renderer->get_stats();
    ASSERT_TRUE(whole && cut);
    EXPECT_GE(all.triangles, ground_triangles);
    EXPECT_EQ(all.triangles_left_out, 0u);
    EXPECT_EQ(some.triangles, all.triangles);
    EXPECT_GT(some.triangles_left_out * 4, ground_triangles);
    EXPECT_LT(some.shadow_triangles, all.shadow_triangles);
    EXPECT_EQ(some.draw_calls, all.draw_calls);
    Comparison c;
    compare(*cut, *whole, c);
    EXPECT_EQ(c.differing, 0);
    EXPECT_GT(c.shadowed, 0);  // the shadows are in the picture that is compared
}

TEST_F(Gl, ManyCopiesOfASmallMeshDrawTheSameInFewCallsAsOnePerCopy) {
    // A field of small shapes, each copy turned, scaled and coloured its own way; more copies than
    // one merged call holds, indexed and unindexed, lit and in the sun's shadow. Drawn from the
    // side-by-side buffer, the picture is exactly the one of an instanced call; moving the mesh's
    // vertices in place moves every copy.
    auto* sun = tree.get_root()->create_child<DirectionalLight3D>();
    sun->shadow_enabled = true;
    sun->set_rotation(Vec3(deg_to_rad(-55), deg_to_rad(20), 0));
    camera(Vec3(0, 9, 14), Vec3(0, 0, 0));
    mesh(std::make_shared<PlaneMesh>(Vec2(40, 40)), Vec3(0), StandardMaterial::create(Color(0.7f, 0.7f, 0.7f)));
    auto box = BoxMesh::create(Vec3(0.5));
    // The same box without indices.
    const SurfaceArrays& shared = box->get_surface(0)->arrays;
    SurfaceArrays loose;
    for (uint32_t i : shared.indices) {
        loose.positions.push_back(shared.positions[i]);
        loose.normals.push_back(shared.normals[i]);
    }
    auto unindexed = Mesh::create();
    unindexed->add_surface(std::move(loose));
    ASSERT_TRUE(unindexed->get_surface(0)->arrays.indices.empty());
    std::vector<std::shared_ptr<MultiMesh>> fields;
    for (const auto& [shape, x0] : {std::pair{std::shared_ptr<Mesh>(box), -10.0}, {unindexed, 1.0}}) {
        auto mm = MultiMesh::create();
        mm->set_mesh(shape);
        mm->set_use_colors(true);
        mm->set_instance_count(30 * 20);
        for (int i = 0; i < 30 * 20; ++i) {
            const double x = x0 + (i % 30) * 0.3, z = -6.0 + (i / 30) * 0.6;
            const Transform3D t(basis_from_euler(Vec3(0.1 * i, 0.37 * i, 0.0)) * basis_from_scale(Vec3(0.5 + 0.001 * i)),
                                Vec3(x, 0.3, z));
            mm->set_instance_transform(i, t);
            mm->set_instance_color(i, Color(float(i % 7) / 6.0f, float(i % 11) / 10.0f, float(i % 5) / 4.0f));
        }
        auto* node = tree.get_root()->create_child<MultiMeshInstance3D>();
        auto mat = StandardMaterial::create(Color(1, 1, 1));
        mat->vertex_color_use_as_albedo = true;
        node->set_material_override(mat);
        node->set_multimesh(mm);
        fields.push_back(mm);
    }
    renderer->set_copy_merging(false);
    auto apart = draw();
    const RenderFrame::Stats one_each = renderer->get_stats();
    renderer->set_copy_merging(true);
    auto merged = draw();
    const RenderFrame::Stats few = renderer->get_stats();
    ASSERT_TRUE(apart && merged);
    EXPECT_EQ(few.triangles, one_each.triangles);
    EXPECT_EQ(few.shadow_triangles, one_each.shadow_triangles);
    EXPECT_EQ(few.draw_calls, one_each.draw_calls);
    EXPECT_EQ(picture_difference(*apart, *merged).differing, 0);
    int coloured = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Color c = merged->get_pixel(x, y);
            coloured += std::abs(c.r - c.g) > 0.2f || std::abs(c.g - c.b) > 0.2f;
        }
    EXPECT_GT(coloured, W * H / 20);  // the copies' own colours are in the compared picture

    // Every vertex of the box lifted in place: the merged copies follow.
    SurfaceArrays* edit = box->surface_arrays_to_edit(0);
    ASSERT_NE(edit, nullptr);
    for (glm::vec3& p : edit->positions) p.y += 2.0f;
    box->surface_edited(0);
    renderer->set_copy_merging(false);
    auto lifted_apart = draw();
    renderer->set_copy_merging(true);
    auto lifted = draw();
    EXPECT_GT(picture_difference(*merged, *lifted).differing, W * H / 50);
    EXPECT_EQ(picture_difference(*lifted_apart, *lifted).differing, 0);
}
