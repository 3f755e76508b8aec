#pragma once
// A scene tree with a current scene, the sound service on the null device, mixing on demand, and
// a user folder of its own.
#include "core/audio/sfx.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/audio/audio_stream_player_3d.h"
#include "engine/scene/scene_tree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

class AudioSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        user_dir = std::filesystem::temp_directory_path() / "quimo_core_audio" / (std::string(info->test_suite_name()) + "_" + info->name());
        std::filesystem::remove_all(user_dir);
        std::filesystem::create_directories(user_dir);
        setenv("QUIMO_USER_DIR", user_dir.c_str(), 1);
        AudioServer::singleton().set_null_auto_mix(false);
        AudioServer::singleton().reset();
        tree = std::make_unique<SceneTree>();
        new_scene();
    }
    void TearDown() override {
        tree.reset();
        AudioServer::singleton().reset();
        Sfx::describe_control = nullptr;
        Sfx::left_mouse_held = nullptr;
        Sfx::clock_ms = [] { return Clock::ms(); };
    }
    void new_scene() {
        tree->change_scene_to_node(std::make_unique<Node>("Welt"));
        tree->end_of_frame();
    }
    Sfx* start_sfx() { return Sfx::create(*tree); }
    // One frame: the tree's passes (which pump the audio server) and `frames` of mixing.
    std::vector<float> frame(int frames = 800) {
        tree->process_pass(1.0 / 60.0);
        auto out = AudioServer::singleton().mix_frames(frames);
        tree->end_of_frame();
        return out;
    }
    std::string settings_path() const { return (user_dir / "settings.cfg").string(); }

    template <class T>
    static std::vector<T*> players_under(Node* n) {
        return n->get_children_as<T>();
    }

    std::filesystem::path user_dir;
    std::unique_ptr<SceneTree> tree;
};
