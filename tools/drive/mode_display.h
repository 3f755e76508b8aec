#pragma once
// What the race and battle modes need round their scene: a window or none, the renderer, sound,
// input when somebody plays, and the timed pictures of a run without a player.
#include "engine/render/frame_stats.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/window.h"
#include "engine/scene/main_loop.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct ModeDisplay {
    std::string screenshot;
    std::vector<double> shot_times;
    bool pictures = false;      // pictures are taken (offscreen, hidden window)
    bool draw = false;          // anything is drawn at all
    bool self_driving = false;  // nobody presses a key: the players' cars drive themselves
    bool stats = false;         // frame statistics once a second (a window's run then measures)
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    std::optional<FrameStatsMeter> meter;

    // Decides the switches from the options; a run of pictures with no time given lasts 8 s or up
    // to the last picture. Call before any scene exists.
    void choose(bool headless, double& seconds);
    // For the whole process, before any scene exists: whether anything is ever drawn (without
    // drawing, scenes are built headless and without what only drawing needs), and with
    // `offscreen` the offscreen video driver where no display is given.
    static void set_drawing(bool draw, bool offscreen);
    // The window and renderer (when drawing), sound and, when somebody plays, the input; false when
    // the window or the renderer cannot be made.
    bool open(MainLoop& loop, const char* title, int width, int height);
    void render(MainLoop& loop, double fraction);
    // Until somebody quits, in a window.
    int play(MainLoop& loop);
    // With stats in a window: frames on the real clock for `seconds` (the players' cars drive
    // themselves), a statistics line each second and at the end the mean frame rate, the worst
    // one-second window and the peak memory.
    int measure(MainLoop& loop, double seconds);
    // Steps at most `frames` physics steps, taking the pictures at their times; `report` runs every
    // 30 simulated seconds, `done` ends a run without pictures early. 3 when a picture cannot be
    // written, else 0.
    int run(MainLoop& loop, int frames, const std::function<void()>& report, const std::function<bool()>& done);
};
