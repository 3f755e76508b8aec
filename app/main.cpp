// Start-up: command line, services, first scene (the menu, or the server with --server).
#include "core/game.h"
#include "core/shell_start.h"
#include "engine/core/command_line.h"
#include "engine/core/features.h"
#include "engine/scene/main_loop.h"
#include "menus/main_menu.h"
#include "netz/server.h"

#include <cstdio>

namespace {

void register_scenes() {
    MainMenu::register_scene();
    Server::register_scene();
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine::set(argc, argv);
    const bool server = Game::runs_server();
    if (server || CommandLine::has_user_arg("--headless")) Features::set_headless(true);

    register_scenes();
    MainLoop loop;
    loop.set_headless(Features::headless());
    // Until a window with vsync paces the frames, keep the menu from spinning a core.
    if (!Features::headless()) loop.set_max_fps(60);
    shell_start(loop.tree());
    int code = loop.run_until_quit();
    std::fflush(stdout);
    return code;
}
