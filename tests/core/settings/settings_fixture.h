/*
 * Gives each test a temporary directory and a chain of Input, TouchInput and Controls whose two
 * services share one settings.cfg. SetUp only sets the paths: a test writes the file if it needs
 * one and calls start() itself.
 */
#pragma once
// A fresh input layer and settings file per test.
#include "core/input/controls.h"
#include "core/input/touch_input.h"
#include "engine/io/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/quimo_input_test_XXXXXX";
        // mkdtemp fills in the X's in place, so the template must be a writable array.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        settings = dir + "/settings.cfg";
        touch.path = settings;
        controls.path = settings;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The temporary stream closes at the end of the statement, so the text can be read back at
    // once.
    void write_settings(const std::string& text) { std::ofstream(settings, std::ios::binary) << text; }
    std::string read_settings() const {
        std::ifstream in(settings, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool settings_exist() const { return std::filesystem::exists(settings); }
    void key(int code, bool down) { input.inject(InputEvent::make_key(code, down)); }
    void axis(int pad, int a, double v) { input.inject(InputEvent::make_pad_axis(pad, a, v)); }
    void button(int pad, int b, bool down) { input.inject(InputEvent::make_pad_button(pad, b, down)); }

    std::string dir, settings;
    // Built in this order because touch refers to input, and controls to both.
    Input input;
    TouchInput touch{input};
    Controls controls{input, touch};
};
