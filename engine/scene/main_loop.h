#pragma once
// Runs frames over a SceneTree. One frame:
//   1. poll_input hook (reads the platform's events and pushes them into the tree)
//   2. process pass with the frame's delta
//   3. fixed 60 Hz physics steps from an accumulator, at most 8 per frame (time beyond that
//      is dropped, so a long stall does not snowball)
//   4. render hook (null until a renderer attaches; headless runs leave it null)
//   5. end of frame: deferred calls, frees, scene change
#include "engine/scene/scene_tree.h"

#include <atomic>
#include <functional>

class MainLoop {
public:
    static constexpr int MAX_PHYSICS_STEPS_PER_FRAME = 8;

    MainLoop();
    ~MainLoop();

    SceneTree& tree() { return *_tree; }
    const SceneTree& tree() const { return *_tree; }

    std::function<void()> poll_input;
    // Draws a frame; the argument is the physics interpolation fraction.
    std::function<void(double)> render;

    // Caps run_until_quit's frame rate; 0 = no cap, then the tree's cap holds (a scene's wish),
    // and a headless loop without either runs at the physics rate so that it does not spin.
    // Headless starts as Features::headless().
    void set_max_fps(int fps) { _max_fps = fps < 0 ? 0 : fps; }
    int get_max_fps() const { return _max_fps; }
    void set_headless(bool on) { _headless = on; }
    bool is_headless() const { return _headless; }

    // One frame with the given delta (seconds; negative or non-finite counts as 0). Returns the
    // number of physics steps it ran.
    int step(double delta);
    // Frames on the real clock until quit; returns the exit code.
    int run_until_quit();
    void quit(int exit_code = 0) { _tree->quit(exit_code); }
    // Safe from a signal handler (SIGINT/SIGTERM): the loop quits at the next frame.
    static void quit_from_signal_handler(int exit_code = 0);
    bool should_quit() const;
    double get_physics_accumulator() const { return _accumulator; }

private:
    std::unique_ptr<SceneTree> _tree;
    double _accumulator = 0.0;
    int _max_fps = 0;
    bool _headless = false;
};
