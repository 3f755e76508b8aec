// The HUD widgets drawn every frame of a race, on the CPU: a minimap of a 1.5 km ring baked every
// 20 cm with eight moving cars, and a speed dial whose value changes each frame. Each frame asks
// both to draw again (as they do themselves) and builds the canvas list.
//   build/bench/hud/hud_bench
#include "engine/scene/path_3d.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/gui.h"
#include "hud/minimap.h"
#include "toolkit/speedometer.h"
#include "track/race_track.h"
#include "vehicle/arcade_car.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr double RING = 240.0;
constexpr int CARS = 8;

struct Hud {
    SceneTree tree;
    RaceTrack track;
    std::vector<ArcadeCar*> cars;
    Minimap* map = nullptr;
    Speedometer* dial = nullptr;

    Hud() {
        auto* path = tree.get_root()->create_child<Path3D>();
        auto curve = Curve3D::create();
        for (int i = 0; i < 24; ++i) {
            const double a = double(i) / 24.0 * 2.0 * M_PI;
            const double r = RING * (1.0 + 0.15 * std::sin(3.0 * a));
            const Vec3 tangent = Vec3(-std::sin(a), 0, std::cos(a)) * r * 0.087;
            curve->add_point(Vec3(std::cos(a), 0, std::sin(a)) * r, -tangent, tangent);
        }
        curve->set_closed(true);
        curve->set_bake_interval(0.2);
        path->set_curve(curve);
        track.path = path;
        std::vector<Color> colours;
        for (int i = 0; i < CARS; ++i) {
            cars.push_back(tree.get_root()->add_child(ArcadeCar::instantiate_scene()));
            colours.push_back(Color(float(i) / CARS, 0.5f, 1.0f - float(i) / CARS));
        }
        map = tree.get_root()->create_child<Minimap>();
        map->set_size(Vec2(220, 220));
        map->setup(&track, cars, colours, cars[0]);
        dial = tree.get_root()->create_child<Speedometer>();
        dial->set_position(Vec2(0, 240));
        dial->set_size(Vec2(150, 150));
    }

    void frame(int n, CanvasList& list) {
        for (int i = 0; i < CARS; ++i) {
            const double a = 0.002 * n + 0.3 * i;
            cars[size_t(i)]->ball->set_position(Vec3(std::cos(a), 0, std::sin(a)) * RING);
        }
        dial->speed_kmh = 60.0 + 40.0 * std::sin(0.05 * n);
        map->queue_redraw();
        dial->queue_redraw();
        Gui::of(tree).build(list);
    }
};

void BM_HudFrame(benchmark::State& state) {
    Hud hud;
    CanvasList list;
    int n = 0;
    for (auto _ : state) {
        hud.frame(n++, list);
        benchmark::DoNotOptimize(list);
    }
    state.counters["minimap_triangles"] = double(hud.map->get_canvas_commands().triangle_count());
    state.counters["dial_triangles"] = double(hud.dial->get_canvas_commands().triangle_count());
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
