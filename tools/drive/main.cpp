// Drive harness: one car on a track behind the chase camera.
//   drive [SZENE] [--vehicle=racecar] [--device=keyboard|pad:0] [--reverse]
//   drive [SZENE] --headless --seconds=N [--script=mitte | --script="0:1,0;3:1,0.5;6:0,0,0,1"]
//   drive [SZENE] --seconds=N --script=... --screenshot=bild.png [--size=1280x720]
//   drive [SZENE] --script=... --screenshot=bild.png --screenshot-at=2.5,4 (bild-2.5.png, bild-4.png)
//   drive [SZENE] --watch [--difficulty=0|1|2] [--laps=3] [--player] [--headless]
//   drive [SZENE] --watch --screenshot=feld.png [--screenshot-at=5,10] (pictures behind the first car)
//   drive --race [--track=ID] [--laps=N] [--players=2] ...: the race scene (see race_mode.h)
//   drive --battle [--arena=N] [--points] [--teams] ...: the battle scene (see battle_mode.h)
// Watch mode: seven autopilot cars (and with --player the device's car behind them); headless it
// drives until every car has its laps and prints lap times and incidents per car.
// SZENE is a track or a battle arena and defaults to scenes/tracks/teststrecke; a scene that
// cannot be loaded gives flat test ground. Headless, it prints the car's track offset, speed and state once per second.
// Script parts are ZEIT:GAS,LENKUNG[,DRIFT[,RESET]]; RESET 1 asks for the tow drone once. In a
// window the device's reset (R, pad Back) does the same.
#include "battle/arenas/arena_types.h"
#include "core/input/controls.h"
#include "engine/core/command_line.h"
#include "engine/core/rng.h"
#include "engine/input/input.h"
#include "engine/input/scene_input.h"
#include "engine/render/frame_stats.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/window.h"
#include "engine/scene/main_loop.h"
#include "tools/drive/drive_scene.h"
#include "tools/drive/drive_options.h"
#include "tools/drive/line_pilot.h"
#include "tools/drive/mode_display.h"
#include "tools/drive/battle_mode.h"
#include "tools/drive/race_mode.h"
#include "tools/drive/timed_script.h"
#include "tools/drive/user_folder.h"
#include "tools/drive/watch_scene.h"
#include "tools/options/tool_options.h"
#include "track/race_track.h"
#include "vehicle/ai_driver.h"
#include "vehicle/arcade_car.h"
#include "vehicle/chase_camera.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const USAGE =
    "Aufruf: drive [SZENE] [--vehicle=ID] [--device=keyboard|pad:N] [--reverse]\n"
    "              [--headless] [--seconds=N] [--script=mitte|ZEIT:GAS,LENKUNG[,DRIFT[,RESET]];...]\n"
    "              [--screenshot=bild.png [--screenshot-at=ZEIT,ZEIT,...]] [--size=BxH] [--stats]\n"
    "       drive [SZENE] --watch [--difficulty=0|1|2] [--laps=N] [--player] [--headless]\n"
    "              [--seconds=N] [--screenshot=bild.png [--screenshot-at=...]] [--seed=N]\n"
    "SZENE: eine Strecke oder Arena (scenes/tracks/NAME, scenes/arenas/NAME); sonst die Teststrecke.\n"
    "Im Skript hält DRIFT 1 den Drift, RESET 1 ruft einmal die Abschleppdrohne (im Fenster: Taste R).\n"
    "--screenshot-at macht je Zeit ein Bild (bild-ZEIT.png) statt eines am Ende.\n"
    "--watch: sieben KI-Wagen; ohne Fenster bis alle ihre Runden haben, mit Rundenzeiten und Vorfällen.\n"
    "--seed=N: die KI-Wagen ziehen aus diesem Startwert, so wiederholt sich ein Lauf (sonst zufällig).\n"
    "--stats schreibt jede Sekunde Bilder/s, CPU- und GPU-Zeit, Zeichenaufrufe, Dreiecke, Lichter und Speicher.\n"
    "Rekorde und Einstellungen liegen in einem eigenen, vorübergehenden Ordner; --user-dir=ORDNER nimmt\n"
    "diesen (auch den eigenen des Spiels), und dort kommen neue Rekorde zu den alten hinzu.\n";

// Builds a comma-joined state such as "Boden,Straße,Drift 1". Off-road is tested before mud, so a
// car with both flags reads as Gelände, and the surface part is printed even while the car is in
// the air.
std::string state_of(const ArcadeCar& car) {
    std::string s = car.drive().on_ground ? "Boden" : "Luft";
    if (car.drive().off_road) s += ",Gelände";
    else if (car.drive().mud) s += ",Matsch";
    else s += ",Straße";
    if (car.frozen) s += ",angehalten";
    if (car.is_benched()) s += ",Abschleppen";
    if (car.drift().charge > 0.0 || car.drift().level > 0) s += ",Drift " + std::to_string(car.drift().level);
    return s;
}

void report(const DriveScene& scene, double t) {
    const ArcadeCar& car = *scene.car;
    const Vec3 p = car.ball->get_global_position();
    std::printf("t=%5.1f s  Strecke %7.1f m  gefahren %8.1f m  seitlich %+6.2f m  Tempo %5.1f m/s (%3.0f km/h)  "
                "Höhe %6.2f  %s\n",
                t, scene.offset_of(p), scene.progress(), scene.lateral_of(p), car.forward_speed, car.speed_kmh(),
                p.y, state_of(car).c_str());
    std::fflush(stdout);
}


// A planned picture: `frame` counts from 1, as in run_frames, and the picture shows the state
// after that frame's step.
struct Shot {
    int frame;
    std::string file;
};

// The pictures of a timed run: one after the last frame, or one at each given time.
std::vector<Shot> plan_shots(const std::string& screenshot, const std::vector<double>& times, int frames) {
    std::vector<Shot> shots;
    if (screenshot.empty()) return shots;
    // Without times the picture falls three frames after the timed run, so the run itself goes
    // undrawn: 180 frames give frame 183, drawn over 181 to 183.
    if (times.empty()) shots.push_back({frames + 3, screenshot});
    // At 60 ticks a second 2.5 s becomes frame 150, and a time of 0 is lifted to frame 1, the
    // first one run_frames has. The list keeps the order of `times`, which run_frames needs
    // ascending.
    for (double t : times)
        shots.push_back(
            {std::max(1, int(std::lround(t * SceneTree::PHYSICS_TICKS_PER_SECOND))), picture_name(screenshot, t)});
    return shots;
}

// Fixed 60 Hz frames until `frames` have run and every picture is taken, or `each` (called after
// every frame with its number) says stop. Drawn only for the pictures, each over the three frames
// up to it. 3 when a picture cannot be written.
int run_frames(MainLoop& loop, Window* window, const std::function<void(double)>& render, int frames,
               const std::vector<Shot>& shots, const std::function<bool(int)>& each) {
    // Reads the last entry as the latest picture, so `shots` has to be sorted by frame. That
    // picture may lie beyond `frames`, and the loop then runs on to it.
    const int last = shots.empty() ? frames : std::max(frames, shots.back().frame);
    size_t next = 0;
    for (int f = 1; f <= last && !loop.should_quit(); ++f) {
        // For a shot at frame 150 this holds from 148 on. The size test comes before the index so
        // that shots[next] is not read once the pictures are done, and an empty `render` leaves
        // the frames undrawn.
        const bool drawing = render && next < shots.size() && f + 2 >= shots[next].frame;
        loop.render = drawing ? render : nullptr;
        loop.step(SceneTree::PHYSICS_STEP);
        const bool go_on = each(f);
        // A loop, not a single test, because close times can round to the same frame: 2.5 and
        // 2.505 s both give 150, and both files are then written from that one frame.
        while (next < shots.size() && shots[next].frame <= f) {
            const std::string& name = shots[next++].file;
            auto img = window ? window->read_pixels() : nullptr;
            if (!img || !img->save_png(name)) {
                std::fprintf(stderr, "drive: Bild '%s' nicht geschrieben\n", name.c_str());
                return 3;
            }
            std::printf("drive: %s geschrieben (t=%.2f s)\n", name.c_str(), f * SceneTree::PHYSICS_STEP);
        }
        // A stop from `each` waits for the pictures still due; the frames up to them keep running
        // and `each` keeps being called.
        if (!go_on && next >= shots.size()) break;
    }
    loop.render = nullptr;
    return 0;
}

// Prints one row per car in the order of `entries`, not by placing. An entry without a driver is
// labelled as the player. Both header formats take the single value t, so one printf call serves
// both.
void print_watch(const WatchScene& watch, double t, bool final) {
    std::printf(final ? "Ergebnis nach %.1f s:\n" : "t=%5.1f s\n", t);
    for (size_t i = 0; i < watch.entries.size(); ++i) {
        const WatchScene::Entry& e = watch.entries[i];
        std::printf("  %-8s %zu: %6.0f m", e.driver ? "KI" : "Spieler", i + 1, e.progress);
        for (size_t l = 0; l < e.lap_times.size(); ++l) std::printf("  Runde %zu %6.2f s", l + 1, e.lap_times[l]);
        std::printf("  Abschleppen %d, neben der Strecke %d, festgefahren %d\n", e.respawns, e.off_track, e.stuck);
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // Both modes get the raw arguments before the parser below is set up, so their own options are
    // not judged by it. Race mode is asked first and wins if both would accept.
    if (RaceMode::wanted(argc, argv)) return RaceMode::run(argc, argv);
    if (BattleMode::wanted(argc, argv)) return BattleMode::run(argc, argv);
    CommandLine::set(argc, argv);
    ArenaTypes::install();  // arena scenes load with their root types, as in the game
    std::string scene_path = "scenes/tracks/teststrecke", vehicle = "racecar", device = "keyboard", script_text,
                screenshot;
    bool headless = false, reverse = false, watch = false, player = false, stats = false;
    int difficulty = 1, laps = 3, seed = 0;
    // Negative means no --seconds was given. The defaults further down depend on that sign and on
    // their order.
    double seconds = -1.0;
    std::vector<double> shot_times;
    int width = 1280, height = 720;
    std::vector<std::string> words;
    ToolOptions options("drive", USAGE);
    options.text("vehicle", &vehicle);
    options.text("device", &device);
    options.text("script", &script_text);
    options.text("screenshot", &screenshot);
    options.custom("screenshot-at", [&](const std::string& v) { return parse_times(v, 36000.0, &shot_times); },
                   "ungültige Bildzeiten '%s' (erwartet ZEIT,ZEIT,...)");
    options.real("seconds", 0.0, 36000.0, &seconds, "ungültige Sekundenzahl '%s'");
    options.size("size", 16, 8192, &width, &height);
    options.whole("difficulty", 0, 2, &difficulty, "ungültige Schwierigkeit '%s' (0, 1 oder 2)");
    options.whole("laps", 1, 50, &laps, "ungültige Rundenzahl '%s'");
    // Starts at 1 because 0 stands for no seed given.
    options.whole("seed", 1, 2147483647, &seed, "ungültiger Startwert '%s' (1 bis 2147483647)");
    options.flag("watch", &watch);
    options.flag("player", &player);
    options.flag("headless", &headless);
    options.flag("reverse", &reverse);
    options.flag("stats", &stats);
    options.words(&words, 1);
    std::string user_dir;
    UserFolder::add_option(options, &user_dir);
    const ToolOptions::Outcome parsed = options.parse(argc, argv);
    if (parsed != ToolOptions::Outcome::RUN) return ToolOptions::exit_code(parsed);
    if (!UserFolder::prepare(user_dir)) return 1;
    if (!words.empty()) scene_path = words[0];
    if (!shot_times.empty()) {
        if (screenshot.empty()) {
            std::fprintf(stderr, "drive: --screenshot-at braucht --screenshot=bild.png\n");
            return 1;
        }
        // The end follows the last picture when no length is given: 2.5,4 gives a run of 4 s. This
        // has to come before the general defaults, which would otherwise put 30 or 3 s here.
        if (seconds < 0.0) seconds = shot_times.back();
        if (shot_times.back() > seconds) {
            std::fprintf(stderr, "drive: Bildzeit %g s liegt nach dem Ende (%g s)\n", shot_times.back(), seconds);
            return 1;
        }
    }
    // Watch mode keeps the negative value here and applies its own limit later. Since this line
    // comes before the next, a headless run with a picture lasts 30 s, while a picture run without
    // --headless, or one in watch mode, takes the 3 s of the next line.
    if (headless && seconds < 0.0 && !watch) seconds = 30.0;
    if (!screenshot.empty() && seconds < 0.0) seconds = 3.0;
    const bool draw = !headless || !screenshot.empty();
    // Must precede Window::create, because it may choose SDL's video driver through the
    // environment.
    ModeDisplay::set_drawing(draw, !screenshot.empty());

    // The driver: a script, or the device.
    std::unique_ptr<Autopilot> pilot;
    // Borrowed view of the pilot, kept because its track queries can be filled in only once the
    // scene exists. It stays null for a timed script or the device.
    LinePilot* line = nullptr;
    if (script_text == "mitte") {
        auto p = std::make_unique<LinePilot>();
        line = p.get();
        pilot = std::move(p);
    } else if (!script_text.empty()) {
        std::string error;
        auto parsed = TimedScript::parse(script_text, &error);
        if (!parsed) {
            std::fprintf(stderr, "drive: %s\n", error.c_str());
            return 1;
        }
        pilot = std::make_unique<TimedScript>(std::move(*parsed));
    } else if (headless) {
        // With no device to read, a headless car gets a script of zero throttle and zero steering
        // from time 0.
        pilot = std::make_unique<TimedScript>(*TimedScript::parse("0:0,0"));
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    MainLoop loop;
    loop.set_headless(!draw);
    if (draw) {
        Window::Options wo;
        wo.title = "Quimo Vesk Racing Team – Fahrtest";
        wo.width = width;
        wo.height = height;
        // For pictures the window stays hidden and vsync is off, so frames are not held to the
        // display's rate.
        wo.hidden = !screenshot.empty();
        wo.vsync = screenshot.empty();
        window = Window::create(wo);
        if (!window) return 2;
        renderer = GlRenderer::create();
        if (!renderer) return 2;
    }
    std::optional<FrameStatsMeter> meter;
    if (stats) meter.emplace(renderer.get());
    // Only a live window reads devices. With neither headless nor a picture, `draw` is true, so
    // `window` is set here.
    if (!headless && screenshot.empty()) {
        Input& input = Input::singleton();
        input.open();
        input.set_window(window->handle());
        input.set_other_event_handler([&loop](const SDL_Event& event) {
            if (event.type == SDL_QUIT) loop.quit(0);
        });
        SceneInput::attach(input, loop);
        Controls::instance().start();
    }

    if (watch) {
        // `w` stays usable after the move below because the tree takes over the same object. Laps
        // and the player's device are set before the scene enters the tree.
        auto scene = std::make_unique<WatchScene>(scene_path, vehicle, difficulty, 7, reverse ? -1.0 : 1.0,
                                                  seed > 0 ? uint64_t(seed) : Rng::chance().randi());
        WatchScene* w = scene.get();
        if (!w->track) return 1;
        w->laps = laps;
        if (player && headless) std::fprintf(stderr, "drive: --player braucht ein Fenster; es fahren nur die KI-Wagen\n");
        if (player && !headless) w->player_device = device;
        loop.tree().change_scene_to_node(std::move(scene));
        // A zero-length step lets the new scene come up without advancing time; `entries` is read
        // only after it.
        loop.step(0.0);
        if (w->entries.empty()) {
            std::fprintf(stderr, "drive: keine Fahrzeuge\n");
            return 1;
        }
        std::printf("Zuschauen: %zu Wagen, Schwierigkeit %s, %d Runden\n", w->entries.size(),
                    AiDriver::difficulty_name(difficulty).c_str(), laps);
        std::function<void(double)> render;
        if (renderer) {
            auto* cam = w->create_child<ChaseCamera>();
            cam->make_current();
            cam->set_car(w->player() ? w->player() : w->entries[0].car);
            render = [&](double) {
                renderer->draw_world(loop.tree().get_world_3d(), window->get_drawable_size());
                // Swapped only in a live window. For pictures the drawn frame stays in place until
                // run_frames reads its pixels.
                if (screenshot.empty()) window->swap();
                if (meter) meter->tick();
            };
            if (screenshot.empty()) {
                loop.render = render;
                return loop.run_until_quit();
            }
        } else {
            w->freeze_figures();
        }
        // Timed: until every car has its laps, at most `seconds` (default 20 minutes); with
        // pictures, until the last one.
        const double limit = seconds < 0.0 ? 1200.0 : seconds;
        const int frames = int(std::lround(limit * SceneTree::PHYSICS_TICKS_PER_SECOND));
        const int rc = run_frames(loop, window.get(), render, frames, plan_shots(screenshot, shot_times, frames),
                                  [&](int f) {
                                      if (meter && !renderer) meter->tick();
                                      // Every 1800 frames, which is 30 s of simulated time,
                                      // however fast the loop runs.
                                      if (f % (30 * SceneTree::PHYSICS_TICKS_PER_SECOND) == 0)
                                          print_watch(*w, w->time(), false);
                                      return !w->all_finished();
                                  });
        print_watch(*w, w->time(), true);
        if (rc != 0) return rc;
        // 4 reports that the time ran out before every car had its laps; a run made for pictures
        // may end before that and still returns 0.
        return w->all_finished() || !screenshot.empty() ? 0 : 4;
    }

    auto scene = std::make_unique<DriveScene>(scene_path, vehicle, reverse ? -1.0 : 1.0);
    DriveScene* drive = scene.get();
    drive->device = device;
    // The scene gets a plain pointer; `pilot` remains the owner and, being declared before `loop`,
    // outlives it.
    drive->autopilot = pilot.get();
    // LinePilot aims at offset + direction * distance, so it needs the scene's direction. At 20
    // m/s the distance is 9 + 20 * 0.45 = 18 m, and from offset 100 it aims at 118, or at 82 in
    // reverse.
    if (line) {
        line->direction = drive->direction;
        line->closest_offset = [drive](const Vec3& p) { return drive->offset_of(p); };
        line->transform_at = [drive](double o) { return drive->line_transform(o); };
    }
    loop.tree().change_scene_to_node(std::move(scene));
    loop.step(0.0);
    if (!drive->car) {
        std::fprintf(stderr, "drive: kein Fahrzeug\n");
        return 1;
    }

    if (renderer) {
        loop.render = [&](double) {
            renderer->draw_world(loop.tree().get_world_3d(), window->get_drawable_size());
            if (screenshot.empty()) window->swap();
            if (meter) meter->tick();
        };
    }
    if (seconds < 0.0) return loop.run_until_quit();

    // A fixed number of frames, printed once a second headless.
    auto render = std::move(loop.render);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly;
    // run_frames then sets the render function for the frames it draws.
    loop.render = nullptr;
    const int frames = int(std::lround(seconds * SceneTree::PHYSICS_TICKS_PER_SECOND));
    if (headless) report(*drive, 0.0);
    return run_frames(loop, window.get(), render, frames, plan_shots(screenshot, shot_times, frames), [&](int f) {
        if (meter && !renderer) meter->tick();
        // The test against `frames` keeps the extra frames added for a final picture out of the
        // report: with 3 s the rows stop at frame 180 though the picture comes at 183.
        if (headless && f <= frames && f % SceneTree::PHYSICS_TICKS_PER_SECOND == 0)
            report(*drive, f * SceneTree::PHYSICS_STEP);
        return true;
    });
}
