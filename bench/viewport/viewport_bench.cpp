// Cost of a frame with 12 small own-world viewports drawn once (previews) next to the main view,
// after their first frame, against the main view alone. Null renderer (CPU frame building) and,
// when a context can be made, the GL renderer on llvmpipe.
#include "bench/support/offscreen_gl.h"
#include "engine/render/box_mesh.h"
#include "engine/render/camera_3d.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_world.h"
#include "engine/render/standard_material.h"
#include "engine/render/sub_viewport.h"
#include "engine/render/torus_mesh.h"
#include "engine/render/window.h"
#include "engine/scene/scene_tree.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void build_main(SceneTree& tree) {
    auto mat = StandardMaterial::create(Color(0.7f, 0.5f, 0.3f));
    auto mesh = BoxMesh::create(Vec3(1.0));
    for (int i = 0; i < 200; ++i) {
        auto* mi = tree.get_root()->create_child<MeshInstance3D>();
        mi->set_mesh(mesh);
        mi->set_material_override(mat);
        mi->set_position(Vec3((i % 20) * 2.0 - 20.0, 0, -(i / 20) * 2.0 - 5.0));
    }
    auto* cam = tree.get_root()->create_child<Camera3D>();
    cam->set_position(Vec3(0, 5, 10));
    cam->look_at(Vec3(0, 0, -10));
    cam->make_current();
}

void build_previews(SceneTree& tree, int count) {
    // Low-poly content, as the game's previews (about 1,300 triangles per preview).
    auto ring = std::make_shared<TorusMesh>(0.5, 1.0, 16, 8);
    for (int i = 0; i < count; ++i) {
        auto* vp = tree.get_root()->create_child<SubViewport>();
        vp->set_use_own_world_3d(true);
        vp->set_size({128, 128});
        vp->set_update_mode(SubViewport::UpdateMode::ONCE);
        for (int k = 0; k < 5; ++k) {
            auto* mi = vp->create_child<MeshInstance3D>();
            mi->set_mesh(ring);
            mi->set_material_override(StandardMaterial::create(Color::from_hsv(k * 0.2f, 0.7f, 0.9f)));
            mi->set_position(Vec3(k - 2.0, 0, 0));
        }
        auto* cam = vp->create_child<Camera3D>();
        cam->set_position(Vec3(0, 1, 6));
        cam->look_at(Vec3(0));
    }
}

void run(benchmark::State& state, Renderer& renderer, Window* window) {
    SceneTree tree;
    build_main(tree);
    build_previews(tree, int(state.range(0)));
    glm::ivec2 size = window ? window->get_drawable_size() : glm::ivec2(1280, 720);
    renderer.draw_frame(tree, size);  // the previews' one frame
    for (auto _ : state) {
        renderer.draw_frame(tree, size);
        if (window) window->read_pixels();  // waits for the GPU's work
        benchmark::DoNotOptimize(renderer.get_stats().visible);
    }
    state.counters["viewport_draws"] = renderer.get_viewport_draws();
}

void BM_FrameNull(benchmark::State& state) {
    NullRenderer renderer;
    run(state, renderer, nullptr);
}
BENCHMARK(BM_FrameNull)->Arg(0)->Arg(12)->Unit(benchmark::kMicrosecond);

void BM_FrameGl(benchmark::State& state) {
    static OffscreenGl gl(1280, 720);
    if (!gl.renderer) {
        state.SkipWithError("kein OpenGL-3.3-Kontext");
        return;
    }
    run(state, *gl.renderer, gl.window);
}
BENCHMARK(BM_FrameGl)->Arg(0)->Arg(12)->Unit(benchmark::kMillisecond);

// The first frame, when all 12 previews draw (for comparison).
void BM_FirstFrameGl(benchmark::State& state) {
    static OffscreenGl gl(1280, 720);
    if (!gl.renderer) {
        state.SkipWithError("kein OpenGL-3.3-Kontext");
        return;
    }
    SceneTree tree;
    build_main(tree);
    build_previews(tree, 12);
    const auto& vps = SubViewport::get_viewports(&tree);
    for (auto _ : state) {
        for (SubViewport* vp : vps) vp->set_update_mode(SubViewport::UpdateMode::ONCE);
        gl.renderer->draw_frame(tree, {1280, 720});
        gl.window->read_pixels();
    }
}
BENCHMARK(BM_FirstFrameGl)->Unit(benchmark::kMillisecond);

// Twelve previews drawn every frame (a garage screen with turning models), for comparison.
void BM_AlwaysFrameGl(benchmark::State& state) {
    static OffscreenGl gl(1280, 720);
    if (!gl.renderer) {
        state.SkipWithError("kein OpenGL-3.3-Kontext");
        return;
    }
    SceneTree tree;
    build_main(tree);
    build_previews(tree, 12);
    for (SubViewport* vp : SubViewport::get_viewports(&tree)) vp->set_update_mode(SubViewport::UpdateMode::ALWAYS);
    gl.renderer->draw_frame(tree, {1280, 720});
    for (auto _ : state) {
        gl.renderer->draw_frame(tree, {1280, 720});
        gl.window->read_pixels();
    }
}
BENCHMARK(BM_AlwaysFrameGl)->Unit(benchmark::kMillisecond);

// The display interpolation's share of a physics step: recording 5,000 drawn nodes, most of them
// standing still.
void BM_InterpolationRecordStep(benchmark::State& state) {
    SceneTree tree;
    auto mesh = BoxMesh::create(Vec3(1.0));
    for (int i = 0; i < 5000; ++i) {
        auto* mi = tree.get_root()->create_child<MeshInstance3D>();
        mi->set_mesh(mesh);
        mi->set_position(Vec3(i % 100, 0, i / 100));
    }
    RenderWorld* rw = RenderWorld::of(tree.get_world_3d());
    for (auto _ : state) {
        rw->note_drawn();
        rw->record_step();
    }
}
BENCHMARK(BM_InterpolationRecordStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
