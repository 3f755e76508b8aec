// A balloon battle in the colosseum as a player sees it, on the GL renderer (llvmpipe offscreen,
// 1280x720): the player's view with its HUD, three computer fighters, the player's car on the
// arena autopilot, fixed 60 Hz steps and one drawn frame per step. Reports the process's CPU
// milliseconds per frame (every rasterizer thread counted), the main thread's own (the frame build,
// the skinning and the driver's vertex work), the views' triangles and draw calls and the memory.
//   build/bench/battle/battle_view_bench
// QUIMO_BENCH_BREAKDOWN=N prints the N surfaces that hand the most triangles to the driver.
// `ms_*` are the passes of 60 more frames, each pass ended by glFinish (wall clock).
// QUIMO_BENCH_AB=NAME flips a renderer switch frame by frame in 2x240 more frames and reports the
// main thread's and the process's CPU with it on and off (`ab_on_main_ms`, `ab_off_main_ms`,
// `ab_on_cpu_ms`, `ab_off_cpu_ms`, wall clock `ab_on_ms`, `ab_off_ms`; bench/support/renderer_ab.h).
// QUIMO_BENCH_AB_PROGRAM=FROM:TO runs 2x240 more frames in a shuffled order, the program materials/FROM
// drawn by materials/TO in half of them, and reports the process's CPU for each
// (`ab_to_cpu_ms` drawn by TO, `ab_from_cpu_ms` by FROM): frames side by side see the same load,
// where two runs on a shared machine often differ by more than a program's change. Both programs
// are built before the timed frames; a swapped draw sorts by its new program's name, so it may
// draw at another place in the frame's order. TO is a copy of FROM with the change tried, in
// materials/ (left out of the commit).
#include "battle/arenas/arena_types.h"
#include "battle/battle_controller.h"
#include "bench/support/frame_breakdown.h"
#include "bench/support/offscreen_gl.h"
#include "bench/support/renderer_ab.h"
#include "core/game/game.h"
#include "core/input/controls.h"
#include "engine/core/features.h"
#include "engine/render/frame_stats.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/pass_timer.h"
#include "engine/render/shader_material.h"
#include "engine/render/sub_viewport.h"
#include "engine/scene/main_loop.h"
#include "engine/ui/gui.h"
#include "hud/hi_res_view.h"
#include "tools/drive/battle_pilots.h"
#include "track/track_scene_loader.h"
#include "vehicle/arcade_car.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int WIDTH = 1280, HEIGHT = 720;
constexpr int WARM_UP_FRAMES = 5 * 60;  // past the countdown, the fight under way
constexpr int FRAMES = 240;

double cpu_seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct BattleView {
    OffscreenGl gl{WIDTH, HEIGHT};
    MainLoop loop;
    BattleController* battle = nullptr;
    std::vector<std::unique_ptr<BattleAi>> pilots;

    BattleView() {
        if (!gl.renderer) return;
        Features::set_headless(false);
        ArcadeCar::register_scene();
        BattleController::register_scene();
        TrackSceneLoader::install();
        ArenaTypes::install();
        HiResView::display_scale = 1.0;
        Game& game = Game::instance();
        game.mode = "battle";
        game.arena_index = 0;
        game.battle_mode = "balloons";
        game.opponents = 3;
        Controls::instance().players = {"keyboard"};
        auto scene = std::make_unique<BattleController>();
        battle = scene.get();
        battle->seed = 5;
        loop.tree().change_scene_to_node(std::move(scene));
        loop.step(0.0);
        if (!battle->arena) {
            battle = nullptr;
            return;
        }
        pilots = battle_pilots(*battle, 1);
        loop.render = [this](double fraction) {
            const glm::ivec2 size(WIDTH, HEIGHT);
            gl.renderer->set_physics_interpolation_fraction(fraction);
            gl.renderer->draw_frame(loop.tree(), size);
            if (Gui* gui = Gui::find(loop.tree())) gui->draw(*gl.renderer, size);
            glFinish();
        };
        for (int i = 0; i < WARM_UP_FRAMES; ++i) loop.step(SceneTree::PHYSICS_STEP);
    }
    ~BattleView() {
        loop.tree().change_scene_to_node(nullptr);
        loop.step(0.0);
    }
};

// The program materials drawn by materials/FROM somewhere under `root`.
void programs_under(Node* root, const std::string& from, std::set<ShaderMaterial*>& out) {
    auto take = [&](const std::shared_ptr<Material>& m) {
        if (auto* sm = dynamic_cast<ShaderMaterial*>(m.get()); sm && sm->get_program_name() == from) out.insert(sm);
    };
    if (auto* g = dynamic_cast<GeometryInstance3D*>(root)) take(g->get_material_override());
    if (auto* mi = dynamic_cast<MeshInstance3D*>(root); mi && mi->get_mesh())
        for (int s = 0; s < mi->get_mesh()->get_surface_count(); ++s) {
            take(mi->get_mesh()->surface_get_material(s));
            take(mi->get_surface_override_material(s));
        }
    for (Node* child : root->get_children()) programs_under(child, from, out);
}

// QUIMO_BENCH_AB_PROGRAM's frames: the halves drawn with TO (on) and with FROM (off).
RendererAb ab_frames(BattleView& view, const std::string& swap) {
    const size_t colon = swap.find(':');
    if (colon == std::string::npos) return {};
    const std::string from = swap.substr(0, colon), to = swap.substr(colon + 1);
    std::set<ShaderMaterial*> materials;
    programs_under(view.loop.tree().get_root(), from, materials);
    auto flip = [&](GlRenderer&, bool on) {
        for (ShaderMaterial* m : materials) m->set_shader(on ? to : from);
    };
    // The programs built and the driver's variants made before any frame is timed.
    for (const bool on : {true, true, true, false, false, false}) {
        flip(*view.gl.renderer, on);
        view.loop.step(SceneTree::PHYSICS_STEP);
    }
    const RendererAb ab = renderer_ab_frames(*view.gl.renderer, view.loop, flip, FRAMES);
    flip(*view.gl.renderer, false);
    std::printf("QUIMO_BENCH_AB: %zu materials drawn by %s\n", materials.size(), from.c_str());
    return ab;
}

void BM_BattleView(benchmark::State& state) {
    BattleView view;
    if (!view.gl.renderer) return state.SkipWithError("kein GL-Fenster");
    if (!view.battle) return state.SkipWithError("Arena nicht ladbar");
    GlRenderer& r = *view.gl.renderer;
    const size_t rows = breakdown_rows();
    Breakdown breakdown;
    if (rows) {
        r.set_tally_batches(true);
        r.viewport_drawn = [&breakdown](const SubViewport&, const RenderFrame& f) { breakdown.add(f); };
    }
    double cpu = 0.0, main_cpu = 0.0, triangles = 0.0, shadow_triangles = 0.0, calls = 0.0, shadow_calls = 0.0;
    int frames = 0;
    for (auto _ : state) {
        for (int i = 0; i < FRAMES; ++i) {
            const double c0 = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID), m0 = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
            view.loop.step(SceneTree::PHYSICS_STEP);
            cpu += cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - c0;
            main_cpu += cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - m0;
            const RenderFrame::Stats& s = r.get_drawn_stats();
            triangles += double(s.triangles - s.triangles_left_out);
            shadow_triangles += double(s.shadow_triangles);
            calls += s.draw_calls;
            shadow_calls += s.shadow_draw_calls;
            ++frames;
        }
    }
    r.set_tally_batches(false);
    r.viewport_drawn = nullptr;
    double passes[PassTimer::PASS_COUNT] = {};
    r.pass_timer().set_mode(PassTimer::Mode::FINISH);
    for (int i = 0; i < FRAMES / 4; ++i) {
        view.loop.step(SceneTree::PHYSICS_STEP);
        for (int p = 0; p < PassTimer::PASS_COUNT; ++p) passes[p] += r.pass_timer().ms(PassTimer::Pass(p));
    }
    r.pass_timer().set_mode(PassTimer::Mode::OFF);
    for (int p = 0; p < PassTimer::PASS_COUNT; ++p)
        state.counters[std::string("ms_") + PassTimer::name(PassTimer::Pass(p))] = passes[p] / (FRAMES / 4);
    const double n = std::max(frames, 1);
    state.counters["cpu_ms"] = cpu * 1000.0 / n;
    state.counters["main_cpu_ms"] = main_cpu * 1000.0 / n;
    state.counters["triangles"] = triangles / n;
    state.counters["shadow_triangles"] = shadow_triangles / n;
    state.counters["draw_calls"] = calls / n;
    state.counters["shadow_draw_calls"] = shadow_calls / n;
    if (const auto flip = renderer_ab_switch()) {
        renderer_ab_counters(state, renderer_ab_frames(r, view.loop, flip, FRAMES));
    }
    state.counters["peak_mb"] = double(process_peak_rss_bytes()) / 1048576.0;
    if (const char* ab = std::getenv("QUIMO_BENCH_AB_PROGRAM")) {
        const RendererAb swapped = ab_frames(view, ab);
        state.counters["ab_to_cpu_ms"] = swapped.on_cpu;
        state.counters["ab_from_cpu_ms"] = swapped.off_cpu;
    }
    if (rows) {
        breakdown.print("Kolosseum", rows, frames);
        std::fflush(stdout);
    }
}
BENCHMARK(BM_BattleView)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
