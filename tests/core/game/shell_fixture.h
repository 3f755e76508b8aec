#pragma once
// Fresh game services for every test: default choices, no online state, an empty records file in a
// folder of its own.
#include "core/game/game.h"
#include "core/game/highscores.h"
#include "core/game/unlocks.h"
#include "engine/core/features.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <unistd.h>
#include <string>

class ShellTest : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("quimo_shell_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ::setenv("QUIMO_USER_DIR", dir.c_str(), 1);
        Game::instance() = Game();
        Unlocks::online.clear();
        Highscores& h = Highscores::instance();
        h = Highscores();
        h.path = (dir / "highscores.cfg").string();
        h.start();
    }

    void TearDown() override {
        Unlocks::online.clear();
        std::filesystem::remove_all(dir);
    }

    static Game& game() { return Game::instance(); }
    static Highscores& records() { return Highscores::instance(); }

    // Gold cups of a world at the given difficulties.
    static void gold(int world, std::initializer_list<int> difficulties) {
        for (int d : difficulties) records().record_cup(world, d, 1);
    }
};
