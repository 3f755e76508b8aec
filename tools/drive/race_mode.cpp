/*
 * Runs one race or a whole grand prix from the command line and turns its outcome into an exit
 * code. RaceMode::run parses and checks the options and settles the records folder before it
 * touches a scene. A grand prix leaves through run_grand_prix, which has its own loop and, for
 * pictures, a hidden window; a single race goes through ModeDisplay and RaceStarter. On both ways
 * the drawing switches come first, then the scene registrations, then the scenes. A single race is
 * then measured, played, or stepped without a player until it ends or its time is up.
 */
#include "tools/drive/race_mode.h"

#include "core/input/controls.h"
#include "core/game/game.h"
#include "core/game/highscores.h"
#include "core/audio/sfx.h"
#include "engine/audio/audio_server.h"
#include "engine/core/command_line.h"
#include "engine/input/input.h"
#include "engine/input/scene_input.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/window.h"
#include "engine/scene/main_loop.h"
#include "engine/ui/gui.h"
#include "hud/hi_res_view.h"
#include "models/paint_jobs.h"
#include "race/race_controller.h"
#include "tools/drive/drive_options.h"
#include "tools/drive/mode_display.h"
#include "tools/drive/grand_prix_run.h"
#include "tools/drive/race_starter.h"
#include "tools/drive/user_folder.h"
#include "tools/options/tool_options.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "vehicle/ai_driver.h"
#include "vehicle/arcade_car.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const USAGE =
    "Aufruf: drive --race [--track=ID] [--laps=N] [--reverse] [--opponents=N] [--difficulty=0|1|2]\n"
    "                     [--vehicle=ID] [--paint=standard|zweite|sonder|gold] [--players=1|2] [--touch]\n"
    "                     [--headless] [--seconds=N]\n"
    "                     [--screenshot=bild.png [--screenshot-at=ZEIT,...]] [--size=BxH]\n"
    "                     [--grand-prix=WELT [--rounds=N]] [--seed=N] [--stats]\n"
    "Im Fenster fahren die Spieler selbst; mit --headless oder --screenshot folgen ihre Wagen der\n"
    "Mittellinie, und am Ende steht der Stand aller Wagen mit Fahrzeug und Lackierung.\n"
    "--paint wählt die Lackierung der Spieler, auch eine noch gesperrte; mit --touch fährt der letzte\n"
    "Spieler mit dem Touchscreen (das Steuerfeld liegt über seinem Bild).\n"
    "--seed=N: alle Zufälle des Rennens ziehen aus diesem Startwert, so wiederholt sich ein Rennen (sonst zufällig).\n"
    "Mit --grand-prix=0..3 fährt ein ganzer Grand Prix dieser Welt ohne Fenster durch (mit --rounds=N\n"
    "nur dessen letzte N Rennen); nach jedem Rennen steht die Gesamtwertung da. Mit --screenshot=bild.png\n"
    "entstehen Bilder des Ergebnisses (bild-0.5.png, bild-1.5.png, ...) und der Wertung (bild-1.png, ...),\n"
    "nach einem Podestplatz auch eins der Siegerehrung (bild-99.png).\n"
    "Rekorde und Einstellungen liegen in einem eigenen, vorübergehenden Ordner; --user-dir=ORDNER nimmt\n"
    "diesen (auch den eigenen des Spiels), und dort kommen neue Rekorde zu den alten hinzu.\n"
    "Mit --stats steht jede Sekunde eine Zeile mit Bildern/s, Zeiten und Speicher; im Fenster fahren die\n"
    "Spieler dann von selbst, --seconds=N lang (Vorgabe 30), und am Ende steht die Messung.\n";

// Prints the overall table of the running grand prix. Each row's driver is an index into Game's
// gp_drivers, from which vehicle and paint are taken.
void print_gp_standings(const RaceController& race) {
    const Game& game = Game::instance();
    std::printf("%s  (%s)\n", GrandPrix::standings_title(game).c_str(), race.track_name.c_str());
    for (const StandingRow& row : GrandPrix::standings(game)) {
        const GpDriver& d = game.gp_drivers[size_t(row.driver)];
        // A driver's number counts from 1 and the player paints from 0, so player 2 asks for
        // _player_paint(1). An AI driver with no paint set is printed as standard.
        const std::string paint = d.ai ? (d.paint.empty() ? "standard" : d.paint) : race._player_paint(d.number - 1);
        std::printf("  %d. %-34s %-7s %-13s %-8s +%-3d %3d Punkte\n", row.standing, row.name.c_str(),
                    row.player ? "Spieler" : "KI", d.vehicle.c_str(), paint.c_str(), row.race_points, row.points);
    }
    std::fflush(stdout);
}

// Sorts a list of pointers, so the race's own racer list keeps its order, and racers with equal
// places stay in that order. A place below 1 is printed as 1. It serves the reports during a run
// as well as the final table, so a racer still driving gets a dash for the finish time.
void print_standings(const RaceController& race) {
    std::vector<const Racer*> order;
    for (const auto& r : race._racers) order.push_back(r.get());
    std::stable_sort(order.begin(), order.end(), [](const Racer* a, const Racer* b) { return a->place < b->place; });
    std::printf("Stand nach %.1f s (%s, %d Runden):\n", race.race_clock, race.track_name.c_str(), race.laps);
    for (const Racer* r : order)
        std::printf("  %d. %-32s %-7s %-13s %-8s Runden %d  %s  beste Runde %s  Fortschritt %7.0f m\n",
                    std::max(r->place, 1), r->display_name.c_str(), r->is_ai ? "KI" : "Spieler",
                    r->car->vehicle_id.c_str(), r->paint.c_str(), r->laps_done,
                    r->finished ? Highscores::format_time(r->finish_time).c_str() : "   –   ",
                    Highscores::format_time(r->best_lap).c_str(), r->progress);
    std::fflush(stdout);
}

// A hidden window that draws the tree's current frame into a picture.
struct Picture {
    // Declared before the renderer: members are destroyed in reverse order, so the renderer goes
    // while its window still exists.
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;

    // Each step runs only if the one before it worked, so a null renderer at the end stands for
    // either failure. The window comes first because a GL renderer needs a context.
    bool open(int width, int height) {
        Window::Options wo;
        wo.title = "Quimo Vesk Racing Team – Grand Prix";
        wo.width = width;
        wo.height = height;
        wo.hidden = true;
        wo.vsync = false;
        window = Window::create(wo);
        if (window) renderer = GlRenderer::create();
        if (renderer) HiResView::display_scale = window->get_content_scale();
        return renderer != nullptr;
    }
    // Draws the tree as it stands, without stepping it, at the window's drawable size, which can
    // differ from the size asked for on a scaled display. Call it only after open() returned true,
    // since window and renderer are dereferenced here.
    bool save(SceneTree& tree, const std::string& name) {
        const glm::ivec2 size = window->get_drawable_size();
        Gui::draw_frame(*renderer, tree, size);
        auto img = window->read_pixels();
        if (!img || !img->save_png(name)) {
            std::fprintf(stderr, "drive: Bild '%s' nicht geschrieben\n", name.c_str());
            return false;
        }
        std::printf("drive: %s geschrieben\n", name.c_str());
        return true;
    }
};

// A whole grand prix without a window (with `screenshot`, a picture of each round's standings);
// 0 when it reached its end.
int run_grand_prix(int world, int rounds, const RaceChoices& race, const std::string& screenshot, int width,
                   int height) {
    const bool pictures = !screenshot.empty();
    ModeDisplay::set_drawing(pictures, pictures);
    ArcadeCar::register_scene();
    RaceController::register_scene();
    TrackSceneLoader::install();
    MainLoop loop;
    loop.set_headless(!pictures);
    Picture picture;
    if (pictures && !picture.open(width, height)) return 2;
    AudioServer::singleton().init(true);
    Sfx::create(loop.tree());
    // world indexes Game::WORLDS, so callers keep it in range. The players' cars drive themselves
    // here, and the opponents fill the field whatever the caller chose: two players leave
    // MAX_DRIVERS - 2 places.
    GrandPrixChoices c;
    c.world = world;
    c.rounds = rounds;
    c.race = race;
    c.race.self_driving = true;
    c.race.opponents = Game::MAX_DRIVERS - race.players;
    std::printf("Grand Prix: %s, Schwierigkeit %s\n", Game::WORLDS[size_t(world)].c_str(),
                AiDriver::difficulty_name(race.difficulty).c_str());
    int round = 0;
    bool drawn = true;
    // GrandPrixRun leads through the rounds; this call lends it a way to step the loop and two
    // callbacks. A round's result picture is taken before its standings, while round still holds
    // the rounds counted so far: the first race gives 0.5, then round becomes 1 and the standings
    // picture gets 1; the second race gives 1.5 and 2.
    const GrandPrixOutcome out =
        GrandPrixRun::run(loop.tree(), [&loop] { loop.step(SceneTree::PHYSICS_STEP); }, c,
                          [&](const RaceController& rc) {
                              print_gp_standings(rc);
                              ++round;
                              // save() stands left of && so that a picture is still tried after an
                              // earlier one failed; drawn stays false from the first failure on.
                              if (pictures) drawn = picture.save(loop.tree(), picture_name(screenshot, round)) && drawn;
                          },
                          [&](const RaceController&) {
                              if (pictures)
                                  drawn = picture.save(loop.tree(), picture_name(screenshot, round + 0.5)) && drawn;
                          });
    if (!out.complete) {
        std::fprintf(stderr, "drive: der Grand Prix kam nach %d Rennen nicht weiter\n", out.rounds_run);
        return 4;
    }
    std::printf("Grand Prix nach %d Rennen zu Ende; weiter zu %s\n", out.rounds_run, out.next_scene.c_str());
    // The podium at frame 200 of the ceremony, its drivers in their paint jobs.
    if (pictures && out.next_scene == RaceController::CEREMONY_SCENE) {
        const Game& game = Game::instance();
        // The list of paints can be shorter than the podium; a place beyond its end is printed as
        // standard.
        for (size_t i = 0; i < game.ceremony_podium.size(); ++i)
            std::printf("  Podest %zu: %s, %s\n", i + 1, game.ceremony_podium[i].c_str(),
                        i < game.ceremony_paints.size() ? game.ceremony_paints[i].c_str() : "standard");
        loop.tree().change_scene_to(out.next_scene);
        for (int f = 0; f < 200; ++f) loop.step(SceneTree::PHYSICS_STEP);
        drawn = picture.save(loop.tree(), picture_name(screenshot, 99)) && drawn;
    }
    // A failed picture does not stop the grand prix; it turns the exit code into 3 at the end.
    return drawn ? 0 : 3;
}

}  // namespace

bool RaceMode::wanted(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--race") == 0) return true;
    return false;
}

// Exit codes: 1 for a bad choice, an unusable records folder or a track that did not load, 2 when
// the window or renderer cannot be made, 3 for an unwritten picture, 4 when a run without pictures
// ended before every car finished, else 0. The option parser, measuring and playing return codes
// of their own.
int RaceMode::run(int argc, char** argv) {
    CommandLine::set(argc, argv);
    std::string track = "level1", vehicle = "racecar", paint = "standard", screenshot;
    // Zero means not given for laps and seed: their options accept 1 and up, so a zero can only
    // come from here. RaceChoices takes it as the track's own lap count and a random seed.
    int laps = 0, opponents = 7, difficulty = 1, players = 1, width = 1280, height = 720, seed = 0;
    bool reverse = false, headless = false, race_flag = false, touch = false;
    // Negative means not given, as --seconds=0 is a legal value.
    double seconds = -1.0;
    std::vector<double> shot_times;
    ToolOptions options("drive", USAGE);
    options.flag("race", &race_flag);
    options.text("track", &track);
    options.text("vehicle", &vehicle);
    options.text("paint", &paint);
    options.text("screenshot", &screenshot);
    options.custom("screenshot-at", [&](const std::string& v) { return parse_times(v, 36000.0, &shot_times); },
                   "ungültige Bildzeiten '%s' (erwartet ZEIT,ZEIT,...)");
    options.whole("laps", 1, 50, &laps, "ungültige Rundenzahl '%s'");
    options.whole("opponents", 0, Game::MAX_DRIVERS - 1, &opponents, "ungültige Gegnerzahl '%s' (0 bis 7)");
    options.whole("difficulty", 0, 2, &difficulty, "ungültige Schwierigkeit '%s' (0, 1 oder 2)");
    options.whole("players", 1, 2, &players, "ungültige Spielerzahl '%s' (1 oder 2)");
    options.whole("seed", 1, 2147483647, &seed, "ungültiger Startwert '%s' (1 bis 2147483647)");
    options.real("seconds", 0.0, 36000.0, &seconds, "ungültige Sekundenzahl '%s'");
    options.size("size", 16, 8192, &width, &height);
    options.flag("reverse", &reverse);
    options.flag("touch", &touch);
    options.flag("headless", &headless);
    bool stats = false;
    options.flag("stats", &stats);
    int gp_world = -1, gp_rounds = 0;
    options.whole("grand-prix", 0, 3, &gp_world, "ungültige Welt '%s' (0 bis 3)");
    options.whole("rounds", 1, 4, &gp_rounds, "ungültige Rennzahl '%s' (1 bis 4)");
    std::string user_dir;
    UserFolder::add_option(options, &user_dir);
    const ToolOptions::Outcome parsed = options.parse(argc, argv);
    if (parsed != ToolOptions::Outcome::RUN) return ToolOptions::exit_code(parsed);
    if (!UserFolder::prepare(user_dir)) return 1;
    // Checked here because RaceStarter's constructor does not report an unknown track.
    if (RaceStarter::track_index(track) < 0) {
        std::fprintf(stderr, "drive: unbekannte Strecke '%s'; bekannt sind:", track.c_str());
        for (const TrackRow& row : Game::TRACKS) std::fprintf(stderr, " %s", row.id.c_str());
        std::fprintf(stderr, "\n");
        return 1;
    }
    if (std::find(PaintJobs::ORDER.begin(), PaintJobs::ORDER.end(), paint) == PaintJobs::ORDER.end()) {
        std::fprintf(stderr, "drive: unbekannte Lackierung '%s' (standard, zweite, sonder oder gold)\n", paint.c_str());
        return 1;
    }
    if (!shot_times.empty() && screenshot.empty()) {
        std::fprintf(stderr, "drive: --screenshot-at braucht --screenshot=bild.png\n");
        return 1;
    }
    // Only laps, players, difficulty, vehicle, seed and paint carry over; track, direction,
    // opponents, touch and --seconds play no part in a grand prix.
    if (gp_world >= 0) {
        RaceChoices race;
        race.laps = laps;
        race.players = players;
        race.difficulty = difficulty;
        race.vehicle = vehicle;
        race.seed = uint64_t(seed);
        race.paint = paint;
        return run_grand_prix(gp_world, gp_rounds, race, screenshot, width, height);
    }
    ModeDisplay display;
    display.stats = stats;
    display.screenshot = screenshot;
    display.shot_times = shot_times;
    // choose() may change seconds and sets the switches, so self_driving is read only afterwards.
    display.choose(headless, seconds);
    const bool self_driving = display.self_driving;

    ArcadeCar::register_scene();
    RaceController::register_scene();
    TrackSceneLoader::install();
    MainLoop loop;
    if (!display.open(loop, "Quimo Vesk Racing Team – Rennen", width, height)) return 2;
    if (display.window) HiResView::display_scale = display.window->get_content_scale();

    RaceChoices choices;
    choices.track = track;
    choices.laps = laps;
    choices.reverse = reverse;
    choices.opponents = opponents;
    choices.difficulty = difficulty;
    choices.vehicle = vehicle;
    choices.paint = paint;
    choices.players = players;
    choices.touch = touch;
    choices.self_driving = self_driving;
    choices.seed = uint64_t(seed);
    RaceStarter starter(choices);
    // Fetched before the scene is moved into the tree. From then on starter.scene is empty, and
    // this pointer is valid as long as the tree keeps the scene.
    RaceController* race = starter.race;
    loop.tree().change_scene_to_node(std::move(starter.scene));
    // A step of no time lets the tree set up the new scene, so that track and racers exist before
    // any simulated time passes; bind_pilots() needs both.
    loop.step(0.0);
    if (!race->track) return 1;
    starter.bind_pilots();
    std::printf("Rennen: %s, %d Runden, %d Wagen, Schwierigkeit %s\n", race->track_name.c_str(), race->laps,
                race->total(), AiDriver::difficulty_name(difficulty).c_str());

    // With --stats in a window nobody plays, so this test comes before the one for playing. A run
    // that takes pictures is not measured this way.
    if (display.stats && display.draw && !display.pictures) return display.measure(loop, seconds < 0.0 ? 30.0 : seconds);
    if (!self_driving) return display.play(loop);
    // With no limit given, a race that does not end is cut at 1200 simulated seconds; one that
    // finishes earlier is ended by the second callback below.
    const double limit = seconds < 0.0 ? 1200.0 : seconds;
    // Run on until the results are up: that is when the board records go to the file.
    const int frames = int(std::lround(limit * SceneTree::PHYSICS_TICKS_PER_SECOND));
    if (display.run(loop, frames, [&] { print_standings(*race); }, [&] { return race->all_finished() && race->results_showing; }) == 3)
        return 3;
    print_standings(*race);
    // A run for pictures counts as a success wherever the race stood; without them, time running
    // out before all cars finished gives 4.
    return display.pictures || race->all_finished() ? 0 : 4;
}
