/*
 * Drives the scene tree frame by frame: input, the process pass, fixed physics steps, rendering
 * and the end of the frame. step can be called directly with a chosen delta; run_until_quit feeds
 * it measured time and limits the frame rate. A quit comes from the tree or from the signal
 * atomics.
 */
#include "engine/scene/main_loop.h"

#include "engine/core/features.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {
// Set from signal handlers: lock-free atomics only.
std::atomic<bool> signal_quit{false};
std::atomic<int> signal_exit_code{0};
}  // namespace

MainLoop::MainLoop() : _tree(std::make_unique<SceneTree>()), _headless(Features::headless()) {}

MainLoop::~MainLoop() = default;

void MainLoop::quit_from_signal_handler(int exit_code) {
    // The code is stored before the flag, so a loop that sees the flag also reads the right code.
    signal_exit_code.store(exit_code);
    signal_quit.store(true);
}

bool MainLoop::should_quit() const { return _tree->is_quit_requested() || signal_quit.load(); }

int MainLoop::step(double delta) {
    if (!std::isfinite(delta) || delta < 0.0) delta = 0.0;
    if (signal_quit.load() && !_tree->is_quit_requested()) _tree->quit(signal_exit_code.load());
    if (poll_input) poll_input();
    _tree->process_pass(delta);

    const double step = SceneTree::PHYSICS_STEP;
    _accumulator += delta;
    int steps = 0;
    // The tolerance keeps sums of frame times that should make whole steps from missing one.
    while (_accumulator + 1e-9 >= step && steps < MAX_PHYSICS_STEPS_PER_FRAME) {
        _tree->physics_pass(step);
        _accumulator -= step;
        ++steps;
    }
    // After the step limit, whole overdue steps are dropped and only the fraction stays: a backlog
    // of 2.5 steps keeps 0.5.
    if (_accumulator >= step) _accumulator = std::fmod(_accumulator, step);
    // The tolerance can let a step run slightly early and leave a tiny negative rest.
    if (_accumulator < 0.0) _accumulator = 0.0;
    double fraction = std::clamp(_accumulator / step, 0.0, 1.0);
    _tree->set_physics_interpolation_fraction(fraction);

    if (render) render(fraction);
    _tree->end_of_frame();
    return steps;
}

int MainLoop::run_until_quit() {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (!should_quit()) {
        // Read every frame: the cap may change while running (a window option).
        const int asked = _tree->get_max_fps();
        const int cap = _max_fps > 0 ? _max_fps : asked > 0 ? asked : (_headless ? SceneTree::PHYSICS_TICKS_PER_SECOND : 0);
        auto start = clock::now();
        double delta = std::chrono::duration<double>(start - last).count();
        last = start;
        step(delta);
        if (cap > 0 && !should_quit()) {
            // Counted from the frame's start, so work time is included: at a cap of 50, 5 ms of
            // work leaves 15 ms of sleep.
            auto next = start + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / cap));
            std::this_thread::sleep_until(next);
        }
    }
    // A signal that arrived after the last step began was not passed on to the tree, so its code
    // is taken directly.
    if (signal_quit.load() && !_tree->is_quit_requested()) return signal_exit_code.load();
    return _tree->get_exit_code();
}
