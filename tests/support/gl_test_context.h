#pragma once
// Base of the pixel-test fixtures: one hidden W x H window with a GL renderer per test suite,
// offscreen (llvmpipe) unless SDL_VIDEODRIVER says otherwise. Where no GL 3.3 context can be had,
// `renderer` stays empty and the fixture's SetUp skips with NO_GL_CONTEXT. Below it, the few
// scene pieces those tests build their pictures from.
#include "engine/render/camera_3d.h"
#include "engine/render/environment.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/window.h"
#include "engine/render/world_environment.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

inline constexpr const char* NO_GL_CONTEXT =
    "kein OpenGL-3.3-Kontext (SDL offscreen/llvmpipe fehlt): GL-Tests übersprungen";

template <int W, int H>
struct GlTestContext : ::testing::Test {
    static inline std::unique_ptr<Window> window;
    static inline std::unique_ptr<GlRenderer> renderer;

    static void SetUpTestSuite() {
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Window::Options o;
        o.width = W;
        o.height = H;
        o.hidden = true;
        o.vsync = false;
        window = Window::create(o);
        if (window) renderer = GlRenderer::create();
    }
    static void TearDownTestSuite() {
        renderer.reset();
        window.reset();
    }
    // Fixtures with set-up of their own skip there in the same way.
    void SetUp() override {
        if (!renderer) GTEST_SKIP() << NO_GL_CONTEXT;
    }
};

// A test's own scene on a black background without ambient light, seen from `eye_z` on the z axis
// towards the origin; `draw` renders it and reads the window back.
template <int W, int H>
struct GlSceneTest : GlTestContext<W, H> {
    SceneTree tree;

    explicit GlSceneTest(float eye_z) : _eye_z(eye_z) {}
    void SetUp() override;
    std::shared_ptr<Image> draw() {
        this->renderer->draw_world(tree.get_world_3d(), {W, H});
        return this->window->read_pixels();
    }

private:
    float _eye_z;
};

// How far two pictures of one size lie apart in red, green and blue: the largest difference of
// one channel, and how many pixels differ by more than `beyond` in some channel.
struct PictureDifference {
    float most = 0.0f;
    int differing = 0;
};
inline PictureDifference picture_difference(const Image& a, const Image& b, float beyond = 0.0f) {
    PictureDifference out;
    for (int y = 0; y < a.get_height(); ++y)
        for (int x = 0; x < a.get_width(); ++x) {
            const Color p = a.get_pixel(x, y), q = b.get_pixel(x, y);
            const float d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            out.most = std::max(out.most, d);
            out.differing += d > beyond;
        }
    return out;
}

// A background of one colour under `parent`. Without `ambient_light` the pixels show only what
// unlit materials and the test's own lights put there.
inline std::shared_ptr<Environment> add_plain_background(Node* parent, const Color& color, bool ambient_light = false) {
    auto env = Environment::create();
    env->background_mode = Environment::Background::COLOR;
    env->background_color = color;
    if (!ambient_light) env->ambient_light_source = Environment::AmbientSource::DISABLED;
    parent->create_child<WorldEnvironment>()->set_environment(env);
    return env;
}

// A material that shows its colour (times the texture, if any) untouched by light.
inline std::shared_ptr<StandardMaterial> unlit(const Color& c, std::shared_ptr<Texture> tex = nullptr) {
    auto m = StandardMaterial::create(c);
    m->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    m->albedo_texture = std::move(tex);
    return m;
}

inline MeshInstance3D* add_mesh(Node* parent, std::shared_ptr<Mesh> m, const Vec3& pos, std::shared_ptr<Material> mat) {
    auto* mi = parent->create_child<MeshInstance3D>();
    mi->set_mesh(std::move(m));
    mi->set_material_override(std::move(mat));
    mi->set_position(pos);
    return mi;
}

// The current camera of `parent`'s world, at `pos` looking at `target`.
inline Camera3D* add_camera(Node* parent, const Vec3& pos, const Vec3& target) {
    auto* c = parent->create_child<Camera3D>();
    c->set_position(pos);
    c->look_at(target);
    c->make_current();
    return c;
}

template <int W, int H>
void GlSceneTest<W, H>::SetUp() {
    if (!this->renderer) GTEST_SKIP() << NO_GL_CONTEXT;
    add_plain_background(tree.get_root(), Color(0, 0, 0));
    add_camera(tree.get_root(), Vec3(0, 0, _eye_z), Vec3(0));
}
