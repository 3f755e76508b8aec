// The track select: opening the screen and each of its steps, up to the first frame drawn, with
// every world open and every cup won (twelve award views on the world step). The null renderer
// measures building, layout and the canvas; the GL renderer on llvmpipe adds drawing, the award
// views' one picture each included.
#include "bench/support/offscreen_gl.h"
#include "core/game/game.h"
#include "core/game/highscores.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/null_renderer.h"
#include "engine/render/window.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/gui.h"
#include "menus/track_select.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unistd.h>

namespace {

// The first call sets up the records and later calls just return the path. The process id in the
// directory name keeps benchmark processes running side by side from writing to the same records.
const std::filesystem::path& records_dir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("quimo_track_select_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        ::setenv("QUIMO_USER_DIR", d.c_str(), 1);
        Highscores& h = Highscores::instance();
        h.path = (d / "highscores.cfg").string();
        h.start();
        // Places cycle through 1 to 3 over the twelve cups: w = 3 with d2 = 2 gives 1 + 5 % 3 = 3.
        for (int w = 0; w < 4; ++w)
            for (int d2 = 0; d2 < 3; ++d2) h.record_cup(w, d2, 1 + (w + d2) % 3);
        for (const TrackRow& t : Game::TRACKS) h.record_medal(t.id, 1);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(records_dir(), ec);
        });
        return d;
    }();
    return dir;
}

// Construction only sizes the interface; the menu is created by open(), so the caller decides
// whether that cost is timed. Until then ts is null, and afterwards the tree owns the menu.
struct Screen {
    SceneTree tree;
    TrackSelect* ts = nullptr;
    Screen() {
        Gui& gui = Gui::of(tree);
        gui.set_canvas_size(Vec2(1920, 1080));
        gui.set_window_size(Vec2(1920, 1080));
    }
    void open() {
        ts = tree.get_root()->create_child<TrackSelect>();
        Gui::of(tree).update_layout();
    }
};

// Processes the tree, then draws the scene and the interface after it. The window may be null, as
// with the null renderer, and then nothing is read back.
void draw(Screen& s, Renderer& r, Window* w) {
    const glm::ivec2 size(1920, 1080);
    s.tree.process_pass(1.0 / 60);
    r.draw_frame(s.tree, size);
    Gui::of(s.tree).draw(r, size);
    if (w) w->read_pixels();  // waits for the GPU's work
}

// Runs `before` untimed, then `step` and one drawn frame timed.
void measure(benchmark::State& state, Renderer& r, Window* w, const std::string& mode,
             const std::function<void(TrackSelect&)>& before, const std::function<void(TrackSelect&)>& step) {
    records_dir();
    // Game is one shared instance, so it is reset to keep the previous case's choices out of this
    // one. The mode "grandprix" becomes "race" with prefer_grand_prix set.
    Game::instance() = Game();
    Game::instance().mode = mode == "battle" ? "battle" : "race";
    Game::instance().prefer_grand_prix = mode == "grandprix";
    for (auto _ : state) {
        state.PauseTiming();
        {
            // The screen lives in this inner block so that it is destroyed while timing is paused.
            auto s = std::make_unique<Screen>();
            // With a `before`, the screen is opened, prepared and drawn once untimed, so the step
            // starts from a screen that has already been shown. Without one, opening is itself the
            // timed work and `step` is never called, which is why it may be null.
            if (before) {
                s->open();
                before(*s->ts);
                draw(*s, r, w);
            }
            state.ResumeTiming();
            if (!before) s->open();
            else step(*s->ts);
            Gui::of(s->tree).update_layout();
            draw(*s, r, w);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

void register_all(const char* tag, const std::function<std::pair<Renderer*, Window*>()>& get) {
    struct Case {
        const char* name;
        const char* mode;
        std::function<void(TrackSelect&)> before, step;
    };
    // A null `before` and an empty lambda mean different things: null times the opening, while the
    // empty lambda opens the screen untimed and then times the step. In race_options, card 1 is
    // pressed once untimed, and only the second press is measured.
    static const std::vector<Case> cases = {
        {"open_grandprix_worlds", "grandprix", nullptr, nullptr},
        {"open_single_race_tracks", "race", nullptr, nullptr},
        {"grandprix_difficulty", "grandprix", [](TrackSelect&) {}, [](TrackSelect& t) { t._on_card_pressed(0); }},
        {"grandprix_options", "grandprix", [](TrackSelect& t) { t._on_card_pressed(0); },
         [](TrackSelect& t) { t._on_card_pressed(1); }},
        {"race_difficulty", "race", [](TrackSelect&) {}, [](TrackSelect& t) { t._on_card_pressed(1); }},
        {"race_options", "race", [](TrackSelect& t) { t._on_card_pressed(1); },
         [](TrackSelect& t) { t._on_card_pressed(1); }},
        {"battle_arenas", "grandprix", [](TrackSelect&) {}, [](TrackSelect& t) { t._set_mode("battle"); }},
        {"redraw_worlds", "grandprix", [](TrackSelect&) {}, [](TrackSelect&) {}},
        {"back_to_worlds", "grandprix", [](TrackSelect& t) { t._on_card_pressed(0); },
         [](TrackSelect& t) { t._back(); }},
    };
    for (const Case& c : cases) {
        const std::string name = std::string("BM_TrackSelect") + tag + "/" + c.name;
        // The case and the getter are captured by copy because the lambda runs after this function
        // has returned. The getter is called only when the benchmark runs, so no window is made at
        // registration.
        benchmark::RegisterBenchmark(name.c_str(), [c, get](benchmark::State& state) {
            auto [r, w] = get();
            if (!r) {
                state.SkipWithError("kein OpenGL-3.3-Kontext");
                return;
            }
            measure(state, *r, w, c.mode, c.before, c.step);
        })->Unit(benchmark::kMillisecond);
    }
}

// Initialising this constant registers the cases before main starts, so the library already knows
// them when it parses its arguments.
const bool registered = [] {
    register_all("Null", [] {
        static NullRenderer r;
        return std::pair<Renderer*, Window*>(&r, nullptr);
    });
    register_all("Gl", [] {
        // The static is created by the first GL case and reused by the rest; without a window the
        // renderer stays null and the case is skipped.
        static OffscreenGl gl(1920, 1080);
        return std::pair<Renderer*, Window*>(gl.renderer.get(), gl.window);
    });
    return true;
}();

}  // namespace
BENCHMARK_MAIN();
