// CPU cost of submitting one frame: 2,000 mesh instances over 100 materials (20 meshes), a sun
// with shadows and 50 omni lights. The null renderer measures culling, light selection, sorting
// and batching; the GL one adds the GL calls (llvmpipe offscreen, when a context can be made).
#include "tests/support/alloc_counter.h"
#include "engine/render/box_mesh.h"
#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/null_renderer.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/render/window.h"
#include "engine/scene/scene_tree.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <ctime>

namespace {

void build_scene(SceneTree& tree) {
    Node* root = tree.get_root();
    std::vector<std::shared_ptr<Mesh>> meshes;
    for (int i = 0; i < 20; ++i)
        meshes.push_back(i % 2 ? std::shared_ptr<Mesh>(BoxMesh::create(Vec3(1 + i * 0.05)))
                               : std::shared_ptr<Mesh>(SphereMesh::create(0.5 + i * 0.02, 16, 8)));
    std::vector<std::shared_ptr<Material>> materials;
    for (int i = 0; i < 100; ++i)
        materials.push_back(StandardMaterial::create(Color::from_hsv(i / 100.0, 0.7, 0.9), 0.6));
    for (int i = 0; i < 2000; ++i) {
        auto* mi = root->create_child<MeshInstance3D>();
        mi->set_mesh(meshes[size_t(i % 20)]);
        mi->set_material_override(materials[size_t(i % 100)]);
        mi->set_position(Vec3((i % 50) * 2.0 - 50, 0.5, -(i / 50) * 2.0));
    }
    auto* sun = root->create_child<DirectionalLight3D>();
    sun->shadow_enabled = true;
    sun->set_rotation(Vec3(-0.8, 0.4, 0));
    for (int i = 0; i < 50; ++i) {
        auto* l = root->create_child<OmniLight3D>();
        l->set_position(Vec3((i % 10) * 10.0 - 45, 1.5, -(i / 10) * 16.0));
        l->omni_range = 8;
    }
    auto* cam = root->create_child<Camera3D>();
    cam->set_position(Vec3(0, 30, 30));
    cam->look_at(Vec3(0, 0, -40));
    cam->set_far(500);
    cam->make_current();
}

// Heap allocations per frame, counted over the timed loop.
void count_allocations(benchmark::State& state, long allocations) {
    state.counters["allocs"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}

void report(benchmark::State& state, const Renderer& r) {
    const RenderFrame::Stats& s = r.get_stats();
    state.counters["draw_calls"] = s.draw_calls;
    state.counters["shadow_calls"] = s.shadow_draw_calls;
    state.counters["instances"] = s.instances;
    state.counters["visible"] = s.visible;
}

void BM_SubmitFrameNull(benchmark::State& state) {
    SceneTree tree;
    build_scene(tree);
    NullRenderer r;
    r.draw_world(tree.get_world_3d(), {1280, 720});
    AllocCounter::start();
    for (auto _ : state) r.draw_world(tree.get_world_3d(), {1280, 720});
    count_allocations(state, AllocCounter::stop());
    report(state, r);
}
BENCHMARK(BM_SubmitFrameNull)->Unit(benchmark::kMillisecond);

void BM_SubmitFrameGl(benchmark::State& state) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Window::Options o;
    o.hidden = true;
    o.vsync = false;
    auto window = Window::create(o);
    std::unique_ptr<GlRenderer> r = window ? GlRenderer::create() : nullptr;
    if (!r) {
        state.SkipWithError("kein OpenGL-Kontext");
        return;
    }
    SceneTree tree;
    build_scene(tree);
    r->draw_world(tree.get_world_3d(), {1280, 720});  // uploads
    glFinish();
    AllocCounter::start();
    // Time on this thread only: llvmpipe's rasteriser threads are the GPU's work, not the
    // submission (its vertex stage does run here, so this is an upper bound).
    for (auto _ : state) {
        timespec a{}, b{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
        r->draw_world(tree.get_world_3d(), {1280, 720});
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
        state.SetIterationTime(double(b.tv_sec - a.tv_sec) + (b.tv_nsec - a.tv_nsec) * 1e-9);
        glFinish();
    }
    count_allocations(state, AllocCounter::stop());
    report(state, *r);
}
BENCHMARK(BM_SubmitFrameGl)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
