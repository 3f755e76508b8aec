// The vehicle select with two players: one steady frame with both stages turning (the process
// pass, the 3D pass over both own-world previews and the canvas), and a vehicle change that
// rebuilds one model and its rows. The null renderer measures the CPU side; the GL renderer on
// llvmpipe adds the drawing of both previews at 4x multisampling.
#include "bench/support/offscreen_gl.h"
#include "core/input/controls.h"
#include "core/game/game.h"
#include "core/game/highscores.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/null_renderer.h"
#include "engine/render/window.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/gui.h"
#include "menus/car_select.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unistd.h>

namespace {

void records() {
    static const bool done = [] {
        auto d = std::filesystem::temp_directory_path() / ("quimo_car_select_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        ::setenv("QUIMO_USER_DIR", d.c_str(), 1);
        Highscores& h = Highscores::instance();
        h.path = (d / "highscores.cfg").string();
        h.start();
        // Every place and paint open, so both panels show their full rows.
        for (int w = 0; w < 4; ++w)
            for (int k = 0; k < 3; ++k) h.record_cup(w, k, 1);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                            ("quimo_car_select_bench_" + std::to_string(::getpid())),
                                        ec);
        });
        return true;
    }();
    (void)done;
}

struct Screen {
    SceneTree tree;
    CarSelect* cs = nullptr;
    Screen() {
        records();
        Game::instance() = Game();
        Game::instance().difficulty = 2;
        Game::instance().vehicles = {"firetruck", "police"};
        Controls::instance().players = {"keyboard", "pad:0"};
        Gui& gui = Gui::of(tree);
        gui.set_canvas_size(Vec2(1920, 1080));
        gui.set_window_size(Vec2(1920, 1080));
        cs = tree.get_root()->create_child<CarSelect>();
    }
};

void draw(Screen& s, Renderer& r, Window* w) {
    const glm::ivec2 size(1920, 1080);
    s.tree.process_pass(1.0 / 60);
    r.draw_frame(s.tree, size);
    Gui::of(s.tree).draw(r, size);
    s.tree.end_of_frame();
    if (w) w->read_pixels();  // waits for the GPU's work
}

void steady(benchmark::State& state, Renderer& r, Window* w) {
    Screen s;
    for (int i = 0; i < 10; ++i) draw(s, r, w);  // layout settled, previews fitted
    for (auto _ : state) draw(s, r, w);
}

void change(benchmark::State& state, Renderer& r, Window* w) {
    Screen s;
    for (int i = 0; i < 10; ++i) draw(s, r, w);
    CarSelect::Slot& slot = s.cs->slot(0);
    for (auto _ : state) {
        s.cs->_change(slot, slot.rows.front(), 1);
        draw(s, r, w);
    }
}

void register_all(const char* tag, const std::function<std::pair<Renderer*, Window*>()>& get) {
    const std::pair<const char*, void (*)(benchmark::State&, Renderer&, Window*)> cases[] = {
        {"two_stages_turning", steady}, {"vehicle_change", change}};
    for (const auto& [name, fn] : cases) {
        const std::string full = std::string("BM_CarSelect") + tag + "/" + name;
        benchmark::RegisterBenchmark(full.c_str(), [fn, get](benchmark::State& state) {
            auto [r, w] = get();
            if (!r) {
                state.SkipWithError("kein OpenGL-3.3-Kontext");
                return;
            }
            fn(state, *r, w);
        })->Unit(benchmark::kMillisecond);
    }
}

const bool registered = [] {
    register_all("Null", [] {
        static NullRenderer r;
        return std::pair<Renderer*, Window*>(&r, nullptr);
    });
    register_all("Gl", [] {
        static OffscreenGl gl(1920, 1080);
        return std::pair<Renderer*, Window*>(gl.renderer.get(), gl.window);
    });
    return true;
}();

}  // namespace
BENCHMARK_MAIN();
