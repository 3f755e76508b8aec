#pragma once
// A vehicle select in a tree of its own, on default choices and an empty records file in a folder of
// the test's own (never the user's data folder). Where the screen leads is noted, not built.
#include "core/input/controls.h"
#include "core/game/game.h"
#include "core/game/highscores.h"
#include "core/game/unlocks.h"
#include "core/roster/vehicles.h"
#include "engine/scene/scene_registry.h"
#include "engine/ui/label.h"
#include "menus/car_select.h"
#include "tests/menus/menu_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

class CarSelectFixture : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        dir = std::filesystem::temp_directory_path() / ("quimo_car_select_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ::setenv("QUIMO_USER_DIR", dir.c_str(), 1);
        Unlocks::online.clear();
        Game::instance() = Game();
        Controls::instance().players = {"keyboard"};
        Controls::instance().reset_bindings();
        fresh_records();
        for (const char* path : {CarSelect::RACE_SCENE, CarSelect::BATTLE_SCENE, CarSelect::TRACK_SELECT_SCENE})
            SceneRegistry::register_scene(path, [this, path] {
                scenes.push_back(path);
                return std::make_unique<Node>("Ziel");
            });
    }
    void TearDown() override {
        for (const char* path : {CarSelect::RACE_SCENE, CarSelect::BATTLE_SCENE, CarSelect::TRACK_SELECT_SCENE})
            SceneRegistry::unregister_scene(path);
        Controls::instance().players.clear();
        Unlocks::online.clear();
        Game::instance() = Game();
        std::filesystem::remove_all(dir);
    }

    // A screen for these devices with the choices in Game now; `prepare` runs before it enters the tree.
    CarSelect* open(std::vector<std::string> devices = {"keyboard"}, const std::function<void(CarSelect&)>& prepare = {}) {
        Controls::instance().players = std::move(devices);
        auto screen = std::make_unique<CarSelect>();
        if (prepare) prepare(*screen);
        cs = root()->add_child(std::move(screen));
        layout();
        return cs;
    }
    // Runs the deferred calls and the scene change of this frame.
    void settle() {
        frame();
        tree.end_of_frame();
    }
    // An empty records file.
    void fresh_records() {
        std::filesystem::remove(dir / "highscores.cfg");
        Highscores& h = Highscores::instance();
        h = Highscores();
        h.path = (dir / "highscores.cfg").string();
        h.start();
    }
    // Every cup in gold: every world, tuning place, pro part, paint job and vehicle open.
    static void open_everything() {
        for (int w = 0; w < 4; ++w)
            for (int d = 0; d < 3; ++d) Highscores::instance().record_cup(w, d, 1);
    }
    static Game& game() { return Game::instance(); }
    CarSelect::Slot& slot(int i = 0) { return cs->slot(i); }
    std::vector<std::string> kinds(int i = 0) {
        std::vector<std::string> out;
        for (auto* r : slot(i).rows) out.push_back(r->kind);
        return out;
    }
    CarSelect::Row* row_of(const std::string& kind, int i = 0) {
        for (auto* r : slot(i).shown)
            if (r->kind == kind) return r;
        return nullptr;
    }
    // Moves player i's vehicle row to `id` (through the rows, as the arrows do).
    void choose_vehicle(const std::string& id, int i = 0) {
        CarSelect::Slot& s = slot(i);
        for (size_t k = 0; k < Vehicles::LIST.size() && s.vehicle_id() != id; ++k) cs->_change(s, s.rows.front(), 1);
    }

    std::filesystem::path dir;
    CarSelect* cs = nullptr;
    std::vector<std::string> scenes;
};
