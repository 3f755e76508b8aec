// Start-up: command line, services, first scene (the menu, or the server with --server).
#include "core/game/game.h"
#include "core/game/shell_start.h"
#include "core/input/controls.h"
#include "core/settings/settings_file.h"
#include "core/audio/sfx.h"
#include "engine/audio/audio_server.h"
#include "core/input/touch_input.h"
#include "engine/input/input.h"
#include "engine/input/scene_input.h"
#include "engine/core/command_line.h"
#include "engine/core/features.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/null_renderer.h"
#include "engine/render/window.h"
#include "engine/scene/main_loop.h"
#include "engine/ui/control.h"
#include "engine/ui/gui.h"
#include "battle/arenas/arena_types.h"
#include "battle/battle_controller.h"
#include "menus/car_select.h"
#include "menus/credits_screen.h"
#include "menus/leaderboard_screen.h"
#include "menus/main_menu.h"
#include "menus/track_select.h"
#include "track/track_scene_loader.h"
#include "vehicle/arcade_car.h"
#include "netz/kern/server.h"
#include "netz/online.h"
#include "netz/rennen_client.h"
#include "netz/rennen_server.h"
#include "netz/spielarten.h"
#include "hud/hi_res_view.h"
#include "race/race_controller.h"
#include "worlds/common/world_builders.h"

#include <cstdio>

namespace {

void register_scenes() {
    MainMenu::register_scene();
    Online::register_scene();  // in place of the menu's stand-in
    LeaderboardScreen::register_scene();
    CreditsScreen::register_scene();
    Server::register_scene();
    Spielarten::eintragen();  // the race client
    RennenServer::registrieren();
    ArcadeCar::register_scene();
    RaceController::register_scene();
    TrackSelect::register_scene();  // after the race, which leaves a stand-in in its place
    CarSelect::register_scene();
    BattleController::register_scene();
    TrackSceneLoader::install();
    ArenaTypes::install();
    WorldBuilders::install();
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine::set(argc, argv);
    const bool server = Game::runs_server();
    if (server || CommandLine::has_user_arg("--headless")) Features::set_headless(true);
    if (server) Features::set_dedicated_server(true);
    // Without a window nothing is ever drawn: scenes are built without what only drawing needs.
    Features::set_never_draws(Features::headless());
    // A room that loads a track never holds up the others.
    RennenServer::strecke_im_hintergrund = server;

    register_scenes();
    MainLoop loop;
    loop.set_headless(Features::headless());
    // The window and renderer live for the whole run; headless runs keep everything on the CPU.
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    if (!Features::headless()) {
        window = Window::create({});
        if (window) renderer = GlRenderer::create();
        if (!renderer) {
            // No window or no GL context: keep going with CPU-only frames, paced so we do not spin.
            renderer = std::make_unique<NullRenderer>();
            loop.set_max_fps(60);
        }
        renderer->attach(loop, window.get());
        Gui::attach_overlay(*renderer, loop.tree());
        // Player views render at the window's real pixels.
        if (window) HiResView::display_scale = CarSelect::display_scale = window->get_content_scale();
        if (window) Game::set_window_title = [w = window.get()](const std::string& t) { w->set_title(t); };
        Online::bildschirmfoto = [r = renderer.get()](const std::string& pfad, Online::Fertig fertig) {
            r->request_screenshot(pfad, std::move(fertig));
        };
        RennenClient::zwischenablage = [](const std::string& text) { SDL_SetClipboardText(text.c_str()); };
        Input& input = Input::singleton();
        if (window) input.set_window(window->handle());
        input.open();
        input.set_other_event_handler([&loop](const SDL_Event& event) {
            if (event.type == SDL_QUIT) loop.quit(0);
        });
        SceneInput::attach(input, loop);
        Game::instance().listen_for_back(input, loop.tree());
    }
    // The global services prepare themselves before the first scene.
    AudioServer::singleton().init(Features::headless());
    // Nobody listens to the dedicated server; mixing its silence would be most of its idle load.
    if (server) AudioServer::singleton().set_null_auto_mix(false);
    // Every button clicks and every button and slider ticks on focus, through the UI's watcher.
    Sfx::describe_control = [](Node* node, Sfx::ControlSignals& signals) {
        return Control::describe_interactive(node, signals.pressed, signals.focus_entered);
    };
    {
        SettingsFile::StartRead once;  // the three share one read of the settings file
        Sfx::create(loop.tree());
        TouchInput::instance().start();
        Controls::instance().start();
    }
    shell_start(loop.tree());
    if (!server) Online::vom_titel_aus(loop.tree());
    int code = loop.run_until_quit();
    std::fflush(stdout);
    return code;
}
