#pragma once
// A track select in a tree of its own, on default choices and an empty records file in a folder of
// the test's own (never the user's data folder).
#include "core/input/controls.h"
#include "core/game/game.h"
#include "core/game/highscores.h"
#include "core/game/unlocks.h"
#include "engine/scene/scene_registry.h"
#include "menus/option_stepper.h"
#include "menus/track_select.h"
#include "tests/menus/menu_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

class TrackSelectFixture : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        canvas(Vec2(1920, 1080));
        dir = std::filesystem::temp_directory_path() / ("quimo_track_select_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ::setenv("QUIMO_USER_DIR", dir.c_str(), 1);
        Unlocks::online.clear();
        Game::instance() = Game();
        Controls::instance().players.clear();
        Highscores& h = Highscores::instance();
        h = Highscores();
        h.path = (dir / "highscores.cfg").string();
        h.start();
        // Where the screen leads, noted instead of built.
        for (const char* path : {TrackSelect::MENU_SCENE, TrackSelect::RACE_SCENE})
            SceneRegistry::register_scene(path, [this, path] {
                scenes.push_back(path);
                return std::make_unique<Node>("Ziel");
            });
    }
    void TearDown() override {
        SceneRegistry::unregister_scene(TrackSelect::MENU_SCENE);
        SceneRegistry::unregister_scene(TrackSelect::RACE_SCENE);
        Controls::instance().players.clear();
        Game::instance() = Game();
        std::filesystem::remove_all(dir);
    }

    // A screen made with the choices in Game now; `prepare` runs before it enters the tree.
    TrackSelect* open(const std::function<void(TrackSelect&)>& prepare = {}) {
        auto screen = std::make_unique<TrackSelect>();
        if (prepare) prepare(*screen);
        ts = root()->add_child(std::move(screen));
        layout();
        return ts;
    }
    // Runs the deferred scene change of this frame.
    void settle() {
        frame();
        tree.end_of_frame();
    }
    static Game& game() { return Game::instance(); }
    static Highscores& records() { return Highscores::instance(); }
    // Opens every world the way progress does: the gold cup on "Leicht" of the three first worlds.
    static void open_worlds() {
        for (int w = 0; w < 3; ++w) records().record_cup(w, 0, 1);
    }
    Control* focused() { return Gui::of(tree).get_focus_owner(); }
    int focused_entry() {
        for (size_t i = 0; i < ts->cards().size(); ++i)
            if (ts->cards()[i] == focused()) return ts->entries()[i];
        return -1;
    }
    std::vector<std::string> visible_steppers() {
        std::vector<std::string> out;
        for (Node* n : ts->options_grid()->get_children())
            if (auto* s = dynamic_cast<OptionStepper*>(n); s && s->is_visible()) out.push_back(s->get_name());
        return out;
    }

    std::filesystem::path dir;
    TrackSelect* ts = nullptr;
    std::vector<std::string> scenes;
};
