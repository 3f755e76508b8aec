#pragma once
// The audio scene fixture with its UI on a 1280 × 720 canvas, the sound service started, the run's
// controls, touch options and records in a user folder of the test's own, and
// helpers that send input through the tree.
#include "core/input/controls.h"
#include "tests/core/audio/audio_scene_fixture.h"
#include "core/game/highscores.h"
#include "core/audio/sfx.h"
#include "core/input/touch_input.h"
#include "engine/audio/audio_server.h"
#include "engine/input/input.h"
#include "engine/input/input_event.h"
#include "engine/input/key_codes.h"
#include "engine/io/config_file.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/gui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

class MenuSceneTest : public AudioSceneTest {
protected:
    void SetUp() override {
        AudioSceneTest::SetUp();  // its own user folder, the null audio device, a tree
        Gui& gui = Gui::of(*tree);
        gui.set_canvas_size(Vec2(1280, 720));
        gui.set_window_size(Vec2(1280, 720));
        gui.input_map = &Input::singleton().input_map();
        Input::singleton().set_touch_screen_override(false);
        TouchInput::instance().path = settings_path();
        Controls& c = Controls::instance();
        c.path = settings_path();
        c.start();
        c.reset_bindings();
        c.rumble_strength = Controls::DEFAULT_RUMBLE;
        c.players.clear();
        std::filesystem::remove(settings_path());
        Highscores& h = Highscores::instance();
        h = Highscores();
        h.path = (user_dir / "highscores.cfg").string();
        h.start();
        sfx = start_sfx();
    }
    void TearDown() override {
        AudioSceneTest::TearDown();
        Controls::instance().players.clear();
        Input::singleton().set_touch_screen_override(std::nullopt);
    }
    // A value of settings.cfg as now on disk (null when missing).
    Variant saved(const std::string& section, const std::string& key) const {
        ConfigFile cfg;
        if (cfg.load(settings_path()) != ConfigFile::LoadResult::OK || !cfg.has_section_key(section, key)) return Variant();
        return cfg.get_value(section, key);
    }
    void frame(double dt = 1.0 / 60) {
        tree->process_pass(dt);
        AudioServer::singleton().mix_frames(int(dt * AudioServer::MIX_RATE));
        tree->end_of_frame();
    }
    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) frame(dt);
    }
    void layout() { Gui::of(*tree).update_layout(); }
    void press(const InputEvent& e) { tree->push_input(e); }
    void key(int code, bool echo = false) {
        press(InputEvent::make_key(code, true, echo));
        if (!echo) press(InputEvent::make_key(code, false));
    }
    void pad_button(int pad, int button) {
        press(InputEvent::make_pad_button(pad, button, true));
        press(InputEvent::make_pad_button(pad, button, false));
    }
    Control* focus() const { return Gui::of(*tree).get_focus_owner(); }
    // The scene now current, by path (empty before any registered scene).
    std::string scene_path() const { return tree->get_current_scene_path(); }
    // A scene that only marks where the way led, for a path with no scene yet.
    static void probe_scene(const std::string& path) {
        if (!SceneRegistry::has_scene(path))
            SceneRegistry::register_scene(path, [path] { return std::make_unique<Node>("Probe"); });
    }

    Sfx* sfx = nullptr;
};
