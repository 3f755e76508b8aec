/*
 * Turns the command line into a battle: options fill local values and the display settings, those
 * are copied into the global game state, and only then is the battle scene created, because it
 * gets its choices from there. After one empty step the arena and fighters exist, and the run goes
 * one of three ways: a timed measurement, play by hand, or a self-driven run with a score table.
 * The exit code tells a caller how it went.
 */
#include "tools/drive/battle_mode.h"

#include "battle/arenas/arena_types.h"
#include "battle/arenas/battle_arena.h"
#include "battle/battle_controller.h"
#include "core/input/controls.h"
#include "core/game/game.h"
#include "core/audio/sfx.h"
#include "engine/audio/audio_server.h"
#include "engine/core/command_line.h"
#include "engine/core/features.h"
#include "engine/input/input.h"
#include "engine/input/scene_input.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/window.h"
#include "engine/scene/main_loop.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/gui.h"
#include "hud/hi_res_view.h"
#include "items/item_row.h"
#include "tools/drive/battle_pilots.h"
#include "tools/drive/drive_options.h"
#include "tools/drive/mode_display.h"
#include "tools/drive/user_folder.h"
#include "tools/options/tool_options.h"
#include "track/track_scene_loader.h"
#include "vehicle/arcade_car.h"
#include "vehicle/battle_ai.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const USAGE =
    "Aufruf: drive --battle [--arena=0|1|2] [--points] [--teams] [--opponents=N] [--difficulty=0|1|2]\n"
    "                       [--players=1|2] [--headless] [--seconds=N]\n"
    "                       [--screenshot=bild.png [--screenshot-at=ZEIT,...]] [--size=BxH] [--stats]\n"
    "Im Fenster fahren die Spieler selbst; mit --headless oder --screenshot fährt der Arena-Autopilot\n"
    "ihre Wagen, und am Ende steht der Stand aller Kämpfer.\n"
    "Rekorde und Einstellungen liegen in einem eigenen, vorübergehenden Ordner; --user-dir=ORDNER nimmt\n"
    "diesen (auch den eigenen des Spiels), und dort kommen neue Rekorde zu den alten hinzu.\n"
    "Mit --stats steht jede Sekunde eine Zeile mit Bildern/s, Zeiten und Speicher; im Fenster fahren die\n"
    "Spieler dann von selbst, --seconds=N lang (Vorgabe 30), und am Ende steht die Messung.\n";

// Balloons and points are both printed whichever rule set is played. The flush brings the table
// out at once even when the output goes to a pipe or file.
void print_scores(const BattleController& b) {
    std::printf("Stand nach %.1f s: %s\n", b._clock, b.title_text.c_str());
    for (const auto& f : b._fighters)
        std::printf("  %-32s %-7s Team %d  Ballons %d  Punkte %d  Treffer %d%s\n", f->display_name.c_str(),
                    f->is_ai ? "KI" : "Spieler", f->team, f->balloons, f->points, f->hits, f->out ? "  raus" : "");
    std::fflush(stdout);
}

}  // namespace

bool BattleMode::wanted(int argc, char** argv) {
    // Starts at 1 to pass over the program name. Only the exact word counts, so "--battle=1" does
    // not select this mode.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--battle") == 0) return true;
    return false;
}

// Returns 1 for a failed setup, 2 if the display does not open, 3 when the display's run reports
// 3, and 4 if a run without pictures stops before the results. Other codes come from the option
// parser, the measurement or the play loop.
int BattleMode::run(int argc, char** argv) {
    CommandLine::set(argc, argv);
    ModeDisplay display;
    // A reference, as are the picture times below, so parsing writes straight into the display and
    // choose() already finds the values there.
    std::string& screenshot = display.screenshot;
    int arena = 0, opponents = 3, difficulty = 1, players = 1, width = 1280, height = 720;
    bool points = false, teams = false, headless = false, battle_flag = false;
    // Negative means "not given". The option accepts nothing below 0, so a user cannot enter this
    // value, and each kind of run can put in its own default.
    double seconds = -1.0;
    std::vector<double>& shot_times = display.shot_times;
    ToolOptions options("drive", USAGE);
    options.flag("battle", &battle_flag);
    options.whole("arena", 0, int(Game::ARENAS.size()) - 1, &arena, "ungültige Arena '%s' (0, 1 oder 2)");
    options.flag("points", &points);
    options.flag("teams", &teams);
    // One seat of the field is kept for the player, hence the upper limit of one less than the
    // maximum.
    options.whole("opponents", 0, Game::MAX_DRIVERS - 1, &opponents, "ungültige Gegnerzahl '%s' (0 bis 7)");
    options.whole("difficulty", 0, 2, &difficulty, "ungültige Schwierigkeit '%s' (0, 1 oder 2)");
    options.whole("players", 1, 2, &players, "ungültige Spielerzahl '%s' (1 oder 2)");
    options.real("seconds", 0.0, 36000.0, &seconds, "ungültige Sekundenzahl '%s'");
    options.text("screenshot", &screenshot);
    options.custom("screenshot-at", [&](const std::string& v) { return parse_times(v, 36000.0, &shot_times); },
                   "ungültige Bildzeiten '%s' (erwartet ZEIT,ZEIT,...)");
    options.size("size", 16, 8192, &width, &height);
    options.flag("headless", &headless);
    std::string user_dir;
    UserFolder::add_option(options, &user_dir);
    options.flag("stats", &display.stats);
    const ToolOptions::Outcome parsed = options.parse(argc, argv);
    if (parsed != ToolOptions::Outcome::RUN) return ToolOptions::exit_code(parsed);
    // The folder has to stand before the loop and the game are set up, so that settings and
    // records go to the chosen place.
    if (!UserFolder::prepare(user_dir)) return 1;
    if (!shot_times.empty() && screenshot.empty()) {
        std::fprintf(stderr, "drive: --screenshot-at braucht --screenshot=bild.png\n");
        return 1;
    }
    // Needs the parsed options, and decides whether the cars drive themselves; the rest of the
    // function goes by that result.
    display.choose(headless, seconds);
    const bool self_driving = display.self_driving;

    // The scene types and loaders are registered before the battle scene enters the tree, as it is
    // built from them.
    ArcadeCar::register_scene();
    BattleController::register_scene();
    TrackSceneLoader::install();
    ArenaTypes::install();
    MainLoop loop;
    if (!display.open(loop, "Quimo Vesk Racing Team – Schlacht", width, height)) return 2;
    // There is no window in a headless run, so the scale then keeps its value.
    if (display.window) HiResView::display_scale = display.window->get_content_scale();

    Game& game = Game::instance();
    game.mode = "battle";
    game.arena_index = arena;
    game.battle_mode = points ? "points" : "balloons";
    game.battle_teams = teams;
    game.opponents = opponents;
    game.difficulty = difficulty;
    Controls::instance().players = players == 2 ? std::vector<std::string>{"keyboard", "pad:0"}
                                                : std::vector<std::string>{"keyboard"};
    auto scene = std::make_unique<BattleController>();
    // The tree takes over ownership below; this plain pointer stays valid only as long as the
    // scene remains in the tree.
    BattleController* battle = scene.get();
    // A fixed seed, set before the scene enters the tree, gives each run the same starting point
    // for its random choices.
    battle->seed = 5;
    loop.tree().change_scene_to_node(std::move(scene));
    // A step of zero length lets the scene enter the tree without advancing the battle. The arena
    // check, the pilots and the fighter count below depend on it.
    loop.step(0.0);
    if (!battle->arena) return 1;
    // Without a window nobody steers: the arena autopilot drives the players' cars.
    std::vector<std::unique_ptr<BattleAi>> pilots;
    // The vector owns the pilots while the cars hold plain pointers to them, so it must live for
    // as long as the loop is stepped.
    if (self_driving) pilots = battle_pilots(*battle, difficulty);
    std::printf("Schlacht: %s, %s, %d Kämpfer\n", Game::ARENAS[size_t(arena)].name.c_str(),
                points ? "Punkte" : "Ballons", int(battle->_fighters.size()));

    // Measuring comes before the other two kinds of run, but needs something drawn and no pictures
    // requested.
    if (display.stats && display.draw && !display.pictures) return display.measure(loop, seconds < 0.0 ? 30.0 : seconds);
    if (!self_driving) return display.play(loop);
    // Without --seconds the limit lies 10 s beyond the battle time, which leaves room to reach the
    // results.
    const double limit = seconds < 0.0 ? Game::BATTLE_TIME + 10.0 : seconds;
    // The limit is counted in physics ticks: at 60 per second, 2.5 s would be 150. Rounding keeps
    // a product just below a whole number from losing a tick.
    const int frames = int(std::lround(limit * SceneTree::PHYSICS_TICKS_PER_SECOND));
    auto ended = [&] { return battle->_state == BattleController::State::RESULTS; };
    if (display.run(loop, frames, [&] { print_scores(*battle); }, ended) == 3) return 3;
    print_scores(*battle);
    // A run with pictures succeeds whether or not the battle finished. Otherwise the results must
    // have been reached, also when --seconds set the limit.
    return display.pictures || ended() ? 0 : 4;
}
