// Start-up of the shell: the first scene, the server switch and the back request.
#include "core/game/game.h"
#include "core/game/highscores.h"
#include "core/game/shell_start.h"
#include "engine/core/command_line.h"
#include "engine/core/features.h"
#include "engine/input/input.h"
#include "engine/scene/main_loop.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "menus/main_menu.h"
#include "netz/kern/server.h"
#include "netz/spielarten.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Bare node that stands behind "scenes/race", so the tests have a scene other than the menu to go
// back from without starting a real race.
class RaceStub : public Node {
public:
    RaceStub() : Node("Race") {}
};

// A UDP socket bound to a free port of the system; keeps the port taken while it lives.
struct TakenPort {
    // -1 means no socket is held. release() sets it back to -1, so the destructor after an
    // explicit release() closes nothing a second time.
    int fd = -1;
    int port = 0;
    TakenPort() {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        // Port 0 leaves the choice to the system. The number it picked is read back with
        // getsockname() below, in network byte order, hence the ntohs().
        a.sin_port = 0;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t len = sizeof(a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~TakenPort() { release(); }
    // Closes the socket but leaves the number in port, so a test can free the port and then hand
    // that same number to the server.
    void release() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// Gives each test fresh process-wide state: the user directory, the Game and Highscores
// singletons, the title callback, the headless flag and the scene registry. A test that changes
// the headless flag puts it back itself; the command line is emptied in TearDown().
class ShellStart : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        // The process id keeps test processes that run side by side apart. Tests within one
        // process reuse the path, which works because TearDown() removes the directory.
        dir = std::filesystem::temp_directory_path() / ("quimo_shell_start_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        ::setenv("QUIMO_USER_DIR", dir.c_str(), 1);
        // The singletons outlive a test. Assigning a newly built object drops the scene state,
        // switches and records that the test before has left in them.
        Game::instance() = Game();
        Highscores::instance() = Highscores();
        // Some tests install a lambda that holds a reference to one of their local variables.
        // Clearing it here keeps a later test from calling into a variable that is gone.
        Game::set_window_title = nullptr;
        Features::set_headless(true);
        MainMenu::register_scene();
        Spielarten::eintragen();  // the game types the server lists, as the game enters them
        Server::register_scene();
        SceneRegistry::register_scene("scenes/race", [] { return std::make_unique<RaceStub>(); });
    }
    void TearDown() override {
        // A --server left standing here would send the next test that calls shell_start() to the
        // server instead of the menu.
        CommandLine::set_arguments({});
        std::filesystem::remove_all(dir);
    }
};

}  // namespace

// The scene is looked at after end_of_frame(), since a scene change is requested first and carried
// out at the end of the frame.
TEST_F(ShellStart, StartsInTheMenuAndBackQuitsFromThere) {
    CommandLine::set_arguments({});
    SceneTree tree;
    shell_start(tree);
    tree.end_of_frame();
    EXPECT_EQ(tree.get_current_scene_path(), "scenes/menu");
    ASSERT_NE(tree.get_current_scene(), nullptr);
    EXPECT_EQ(tree.get_current_scene()->get_name(), "MainMenu");
    // The records must point into the test's own directory; otherwise the tests would read and
    // change the player's records.
    EXPECT_EQ(Highscores::instance().path, (dir / "highscores.cfg").string());
    EXPECT_FALSE(tree.is_quit_requested());

    // Headless, the menu idles.
    for (int i = 0; i < 5; ++i) {
        tree.process_pass(1.0 / 60.0);
        tree.end_of_frame();
    }
    EXPECT_FALSE(tree.is_quit_requested());

    // In the menu there is nothing left to go back to, so the request ends the program with exit
    // code 0.
    Game::instance().back_request(tree);
    EXPECT_TRUE(tree.is_quit_requested());
    EXPECT_EQ(tree.get_exit_code(), 0);
}

// shell_start() is left out on purpose of the path under test: the tree goes straight to the race
// stub, and back_request() must replace the scene without asking to quit.
TEST_F(ShellStart, BackFromAnyOtherSceneGoesToTheMenu) {
    SceneTree tree;
    ASSERT_TRUE(tree.change_scene_to("scenes/race"));
    tree.end_of_frame();
    ASSERT_EQ(tree.get_current_scene_path(), "scenes/race");
    Game::instance().back_request(tree);
    tree.end_of_frame();
    EXPECT_EQ(tree.get_current_scene_path(), "scenes/menu");
    EXPECT_FALSE(tree.is_quit_requested());
}

// Follows the key all the way: SDL's queue, Input::poll(), the handler set by listen_for_back(),
// and from there the scene tree.
TEST_F(ShellStart, ThePlatformsBackKeyReachesTheGame) {
    Input input;
    ASSERT_TRUE(input.open());
    // Polls once before the handler is set, so that events already waiting from the opening cannot
    // count as a back request.
    input.poll();
    SceneTree tree;
    ASSERT_TRUE(tree.change_scene_to("scenes/race"));
    tree.end_of_frame();
    Game::instance().listen_for_back(input, tree);
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    e.key.repeat = 1;  // a held key's echo is no new request
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    input.poll();
    tree.end_of_frame();
    EXPECT_EQ(tree.get_current_scene_path(), "scenes/race");
    // SDL_PushEvent() copies the event, so the same variable can be altered and pushed again.
    e.key.repeat = 0;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    input.poll();
    tree.end_of_frame();
    EXPECT_EQ(tree.get_current_scene_path(), "scenes/menu");
    ASSERT_EQ(SDL_PushEvent(&e), 1);  // from the menu, the same key quits
    input.poll();
    EXPECT_TRUE(tree.is_quit_requested());
    // Locals are destroyed in reverse order, so input outlives tree. The handler is taken out
    // while the tree it works on still exists.
    input.set_back_request_handler(nullptr);
}

// Runs the same start twice, first headless and then with a display; the title callback may fire
// in the second run alone.
TEST_F(ShellStart, WindowTitleOnlyWithADisplay) {
    std::string title;
    Game::set_window_title = [&title](const std::string& t) { title = t; };
    {
        SceneTree tree;
        shell_start(tree);
        tree.end_of_frame();
        EXPECT_EQ(title, "");
    }
    Features::set_headless(false);
    SceneTree tree;
    shell_start(tree);
    tree.end_of_frame();
    Features::set_headless(true);
    EXPECT_EQ(title, "Quimo Vesk Racing Team");
}

// Three near misses that must end in the menu: a value attached to the switch, a bare "--" after
// it, and a single dash.
TEST_F(ShellStart, ServerSwitchMustBeExact) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--server=1"}, {"--server", "--"}, {"-server"}}) {
        CommandLine::set_arguments(args);
        SceneTree tree;
        shell_start(tree);
        tree.end_of_frame();
        EXPECT_EQ(tree.get_current_scene_path(), "scenes/menu") << args[0];
    }
}

TEST_F(ShellStart, ServerAnnouncesItselfAndLeavesTheWindowAlone) {
    TakenPort free_port;
    // The port must be free again before the server starts, or this would become the busy-port
    // case tested below.
    free_port.release();
    CommandLine::set_arguments({"--server", "--port=" + std::to_string(free_port.port)});
    bool title_set = false;
    Game::set_window_title = [&title_set](const std::string&) { title_set = true; };
    // Headless, the title would stay unset in any case, and the title_set check at the end would
    // say nothing about the server.
    Features::set_headless(false);
    SceneTree tree;
    testing::internal::CaptureStdout();
    shell_start(tree);
    tree.end_of_frame();
    tree.end_of_frame();
    std::string out = testing::internal::GetCapturedStdout();
    Features::set_headless(true);
    EXPECT_EQ(tree.get_current_scene_path(), "netz/server");
    // Compares the whole output, so an extra line fails too. The game type at its end comes from
    // Spielarten::eintragen() in SetUp().
    EXPECT_EQ(out, "Server läuft: UDP-Port " + std::to_string(free_port.port) + ", Protokoll 1, Spiele: rennen\n");
    EXPECT_FALSE(tree.is_quit_requested());
    EXPECT_FALSE(title_set);
}

TEST_F(ShellStart, BusyOrBadPortQuitsWithOne) {
    // Lives to the end of the test, so its port stays bound through the whole loop.
    TakenPort taken;
    for (const std::string& port : {std::to_string(taken.port), std::string("70000"), std::string("0")}) {
        CommandLine::set_arguments({"--server", "--port=" + port});
        SceneTree tree;
        testing::internal::CaptureStderr();
        shell_start(tree);
        tree.end_of_frame();
        tree.end_of_frame();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(tree.is_quit_requested()) << port;
        EXPECT_EQ(tree.get_exit_code(), 1) << port;
        EXPECT_NE(err.find("Server: UDP-Port " + port + " lässt sich nicht öffnen"), std::string::npos) << err;
        // Only a port that is really taken suggests a running server.
        EXPECT_EQ(err.find("Läuft schon ein Server?") != std::string::npos, port == std::to_string(taken.port)) << err;
    }
}

// A port is a whole number 1..65535; anything else stops the server with a line that says why.
TEST_F(ShellStart, PortThatIsNoWholeNumberQuitsWithOne) {
    // says is a piece of the expected error line, searched for within everything written to
    // stderr.
    struct Case {
        std::string arg, says;
    };
    // Two kinds of refusal: text that is no whole number is called invalid, while a whole number
    // out of range is reported as a port that cannot be opened. 99999999999 must appear unchanged
    // in the message; cut to 32 bits it would read 1215752191.
    for (const Case& c : {Case{"--port", "--port braucht einen Wert"}, Case{"--port=12abc", "ungültiger Port \"12abc\""},
                          Case{"--port=7777.9", "ungültiger Port \"7777.9\""}, Case{"--port=abc", "ungültiger Port \"abc\""},
                          Case{"--port=", "ungültiger Port \"\""},
                          Case{"--port=99999999999", "UDP-Port 99999999999 lässt sich nicht öffnen (erlaubt sind 1 bis 65535)"},
                          Case{"--port=-5", "UDP-Port -5 lässt sich nicht öffnen"}}) {
        CommandLine::set_arguments({"--server", c.arg});
        SceneTree tree;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        shell_start(tree);
        tree.end_of_frame();
        std::string err = testing::internal::GetCapturedStderr();
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(tree.is_quit_requested()) << c.arg;
        EXPECT_EQ(tree.get_exit_code(), 1) << c.arg;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.arg << ": " << err;
        // A hint at a running server would mislead here, because the port was never tried by
        // anyone else.
        EXPECT_EQ(err.find("Läuft schon"), std::string::npos) << err;
        EXPECT_EQ(out.find("Server läuft"), std::string::npos) << out;
    }
}

TEST_F(ShellStart, SigtermEndsTheServerCleanly) {
    TakenPort free_port;
    free_port.release();
    CommandLine::set_arguments({"--server", "--port=" + std::to_string(free_port.port)});
    MainLoop loop;
    loop.set_headless(true);
    testing::internal::CaptureStdout();
    shell_start(loop.tree());
    loop.step(1.0 / 60.0);
    loop.step(1.0 / 60.0);
    testing::internal::GetCapturedStdout();
    // Must hold before the signal is raised: without the server's handling, SIGTERM ends the whole
    // test process by default.
    ASSERT_EQ(loop.tree().get_current_scene_path(), "netz/server");
    ASSERT_FALSE(loop.should_quit());
    std::raise(SIGTERM);
    // The signal itself ends nothing; the loop notices it in the next step and then quits with 0.
    loop.step(1.0 / 60.0);
    EXPECT_TRUE(loop.should_quit());
    EXPECT_EQ(loop.tree().get_exit_code(), 0);
}

// A records save killed halfway left its temporary file; the next start removes it, and the
// records themselves stay.
TEST_F(ShellStart, RemovesTemporaryFilesOfKilledSaves) {
    const std::filesystem::path liegengeblieben = dir / "highscores.cfg.tmp-a1B2c3";
    { std::ofstream(liegengeblieben) << "[race]\n"; }
    { std::ofstream(dir / "highscores.cfg") << "[geschafft]\nwelt_2=true\n"; }
    { std::ofstream(dir / "notizen.txt.tmp-a1B2c3") << "fremd"; }
    CommandLine::set_arguments({});
    SceneTree tree;
    // No end_of_frame() follows, so the removal has to happen within shell_start() itself.
    shell_start(tree);
    EXPECT_FALSE(std::filesystem::exists(liegengeblieben));
    EXPECT_TRUE(std::filesystem::exists(dir / "highscores.cfg"));
    // It has the same ending as the leftover file but another base name, so matching on the
    // ".tmp-" part alone would delete too much.
    EXPECT_TRUE(std::filesystem::exists(dir / "notizen.txt.tmp-a1B2c3"));  // not ours
}
