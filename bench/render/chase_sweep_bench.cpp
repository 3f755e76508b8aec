// Draw calls of a dressed track seen from the chase camera's place behind a car at every 10 m of
// the lap, both ways round, on the GL renderer (llvmpipe offscreen, 1280x720): the most and the
// mean over all stations, scene and shadow passes together, and where the most were.
//   build/bench/render/chase_sweep_bench
//   QUIMO_BENCH_TRACKS=suedsee,bauernhof build/bench/render/chase_sweep_bench
#include "bench/support/bench_tracks.h"
#include "engine/render/camera_3d.h"
#include "engine/render/gl_renderer.h"
#include "engine/scene/scene_tree.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "vehicle/chase_camera.h"
#include "worlds/common/world_builders.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Moves one camera through a track on which nothing else is driven or stepped, draws the world
// once per station and adds up the renderer's counts. The figures of interest are the counters, as
// the time covers a whole sweep.
constexpr int WIDTH = 1280, HEIGHT = 720;
constexpr double STEP = 10.0;

void sweep(benchmark::State& state, const std::string& track_id) {
    // The window has to come first, as the renderer needs its GL context.
    if (!bench_window(WIDTH, HEIGHT)) {
        state.SkipWithError("kein OpenGL-Kontext");
        return;
    }
    auto renderer = GlRenderer::create();
    // Declared after the renderer, so the tree and its nodes are destroyed while the renderer
    // still exists.
    SceneTree tree;
    auto node = TrackSceneLoader::load("scenes/tracks/" + track_id);
    if (!renderer || !node) {
        state.SkipWithError("kein Renderer oder keine Strecke");
        return;
    }
    // The cast is unchecked: the root of a track scene has to be a RaceTrack.
    auto* track = static_cast<RaceTrack*>(tree.get_root()->add_child(std::move(node)));
    auto* camera = tree.get_root()->create_child<Camera3D>("Verfolger");
    camera->set_fov(ChaseCamera().fov_slow);
    camera->make_current();
    // Never put in the tree; it only lends its default distance and height, so the sweep follows
    // changes to those defaults.
    const ChaseCamera chase;
    int most = 0;
    double most_at = 0.0, sum = 0.0;
    int shots = 0;
    for (auto _ : state) {
        // A lap of 1005 m has stations at 0, 10 and so on to 1000, 101 each way and 202 in all.
        for (double direction : {1.0, -1.0})
            for (double d = 0.0; d < track->length(); d += STEP) {
                const Transform3D pose = track->transform_at(d, direction);
                // Flattened before normalizing, so on a slope the eye keeps its full horizontal
                // distance and its height is added straight up.
                const Vec3 back = normalized(flat(pose.basis[2]));
                const Vec3 eye = pose.origin + back * chase.distance + Vec3(0.0, chase.height, 0.0);
                camera->look_at_from_position(eye, pose.origin + Vec3(0.0, ChaseCamera::LOOK_UP, 0.0));
                renderer->draw_world(tree.get_world_3d(), {WIDTH, HEIGHT});
                const RenderFrame::Stats& s = renderer->get_stats();
                const int calls = s.draw_calls + s.shadow_draw_calls;
                // On a tie the first station stays. The sign of the place tells the direction:
                // -120 is 120 m along the lap, seen the other way round.
                if (calls > most) {
                    most = calls;
                    most_at = d * direction;
                }
                sum += calls;
                ++shots;
            }
    }
    state.counters["most_draw_calls"] = most;
    // A track of length 0 has no stations, and the mean is then 0.
    state.counters["mean_draw_calls"] = shots ? sum / shots : 0.0;
    state.counters["most_at_m"] = most_at;
    state.counters["stations"] = shots;
}

// Runs during static initialization, so the sweeps are registered before main reads the benchmark
// filter. The lambda copies the track's name because it runs long after this loop has ended.
const bool registered = [] {
    WorldBuilders::install();
    for (const std::string& t : bench_tracks("suedsee"))
        benchmark::RegisterBenchmark(("sweep/" + t).c_str(), [t](benchmark::State& s) { sweep(s, t); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
