// Eingabetest: shows what the input layer sees, live, in a window.
//   Top rows: one row per device (keyboard, touch, each pad) with a bar per game action in
//             ACTION_NAMES order, as Controls reads it (bright when pressed).
//   Below:    each connected pad's raw state: 15 buttons, then 6 axes (sticks centred).
//   Anywhere: a square under each finger on the screen.
// Every event is also printed with the device it belongs to. The window title names the devices.
// Options: --frames=N quits after N frames (a smoke run with SDL_VIDEODRIVER=offscreen).
#include "core/input/controls.h"
#include "core/input/touch_input.h"
#include "engine/input/input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Spacing from one row to the next; the boxes are drawn 6 less, 22 pixels high, which leaves a gap
// between rows. The pad buttons use it as their column step too.
constexpr int ROW_HEIGHT = 28;
constexpr int BAR_WIDTH = 90;
constexpr int GAP = 8;

// Leaves its colour set in the renderer, so whatever draws next has to set its own.
void fill(SDL_Renderer* r, int x, int y, int w, int h, Uint8 red, Uint8 green, Uint8 blue) {
    SDL_SetRenderDrawColor(r, red, green, blue, 255);
    SDL_Rect rect{x, y, w, h};
    SDL_RenderFillRect(r, &rect);
}

// A bar 0..1 filled from the left.
void bar(SDL_Renderer* r, int x, int y, double value, bool pressed) {
    fill(r, x, y, BAR_WIDTH, ROW_HEIGHT - 6, 45, 45, 55);
    // The clamp keeps the bar inside its track: 0.5 gives 45 pixels, 1.3 gives 90 and -0.2 gives
    // 0.
    int w = int(BAR_WIDTH * std::clamp(value, 0.0, 1.0));
    if (pressed) fill(r, x, y, w, ROW_HEIGHT - 6, 120, 230, 120);
    else fill(r, x, y, w, ROW_HEIGHT - 6, 70, 130, 200);
}

// A centred bar -1..1 (sticks) or a bar 0..1 (triggers).
void axis_bar(SDL_Renderer* r, int x, int y, double value, bool trigger) {
    // Unlike bar, nothing is clamped here: the value must already lie in -1..1, or 0..1 for a
    // trigger, to stay on the track.
    fill(r, x, y, BAR_WIDTH, ROW_HEIGHT - 6, 45, 45, 55);
    if (trigger) {
        fill(r, x, y, int(BAR_WIDTH * value), ROW_HEIGHT - 6, 230, 170, 60);
        return;
    }
    int mid = x + BAR_WIDTH / 2;
    // The half width is 45 and the product is cut towards zero, so 0.5 gives 22 and -0.5 gives
    // -22. A negative result is drawn from mid - 22 with width 22, because a rectangle needs a
    // positive width.
    int w = int(BAR_WIDTH / 2 * value);
    if (w >= 0) fill(r, mid, y, w, ROW_HEIGHT - 6, 230, 170, 60);
    else fill(r, mid + w, y, -w, ROW_HEIGHT - 6, 230, 170, 60);
    // Drawn after the fill so the centre mark stays visible, even for a stick at rest.
    fill(r, mid, y, 1, ROW_HEIGHT - 6, 200, 200, 200);
}

std::string devices_title(const Controls& controls) {
    std::string title = "Eingabetest – ";
    bool first = true;
    for (const std::string& d : controls.available_devices()) {
        if (!first) title += ", ";
        title += controls.device_name(d);
        first = false;
    }
    return title;
}

}  // namespace

int main(int argc, char** argv) {
    // Negative means no limit. Text that is not a number parses as 0, which skips the loop and
    // goes straight to the teardown.
    long max_frames = -1;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--frames=", 9) == 0) max_frames = std::strtol(argv[i] + 9, nullptr, 10);

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "Eingabetest: kein Fenster möglich: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Eingabetest", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1000, 560,
                                          SDL_WINDOW_RESIZABLE);
    // Without a window no renderer is tried, so the one check below covers both failures.
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "Eingabetest: kein Fenster möglich: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }

    Input& input = Input::singleton();
    input.open();
    input.set_window(window);
    TouchInput::instance().start();
    Controls& controls = Controls::instance();
    controls.start();

    bool quit = false;
    // Holds quit by reference, so it must not run after main has returned. The loop tests the flag
    // before the next frame; the current one is still drawn.
    input.set_other_event_handler([&](const SDL_Event& e) {
        if (e.type == SDL_QUIT) quit = true;
    });
    // Motion and drag events are left out, as their stream would bury the other lines.
    input.router().add_handler(InputRouter::Stage::INPUT, [&](const InputEvent& e) {
        if (e.type == InputEvent::Type::MOUSE_MOTION || e.type == InputEvent::Type::DRAG) return false;
        std::string device = controls.event_device(e);
        std::printf("%-12s %s\n", device.empty() ? "-" : device.c_str(), e.describe().c_str());
        // Shows each line at once even when the output goes to a pipe or file.
        std::fflush(stdout);
        return false;
    });

    // This list is fixed text while the bars follow ACTION_NAMES, so a change there must be
    // repeated here.
    std::puts("Zeilen: Geräte mit den Aktionen accelerate brake left right drift fire switch reset;");
    std::puts("darunter je Controller 15 Knöpfe und 6 Achsen.");
    std::string title;
    for (long frame = 0; !quit && (max_frames < 0 || frame < max_frames); ++frame) {
        input.poll();
        // Rebuilt each frame to follow device changes, but the window is only touched when the
        // text differs. The first frame sets it, since title starts empty and the built text never
        // is.
        std::string wanted = devices_title(controls);
        if (wanted != title) SDL_SetWindowTitle(window, (title = wanted).c_str());

        // The last fill of the previous frame left its own colour behind, so the background is set
        // again before clearing.
        SDL_SetRenderDrawColor(renderer, 20, 20, 26, 255);
        SDL_RenderClear(renderer);
        int y = GAP;
        for (const std::string& device : controls.available_devices()) {
            int x = GAP;
            for (const std::string& action : Controls::ACTION_NAMES) {
                bar(renderer, x, y, controls.strength(device, action), controls.is_pressed(device, action));
                x += BAR_WIDTH + GAP;
            }
            y += ROW_HEIGHT;
        }
        // One empty row separates the blocks. With two devices y goes from 8 to 64, and the pads
        // start at 92.
        y += ROW_HEIGHT;
        for (int pad : input.connected_pads()) {
            int x = GAP;
            for (int b = 0; b <= PAD_BUTTON_DPAD_RIGHT; ++b) {
                bool on = input.is_pad_button_pressed(pad, b);
                fill(renderer, x, y, ROW_HEIGHT - 6, ROW_HEIGHT - 6, on ? 120 : 45, on ? 230 : 45, on ? 120 : 55);
                x += ROW_HEIGHT;
            }
            x += GAP;
            for (int a = 0; a < PAD_AXIS_COUNT; ++a) {
                // Relies on the trigger axes being numbered after all the stick axes.
                axis_bar(renderer, x, y, input.pad_axis(pad, a), a >= PAD_AXIS_TRIGGER_LEFT);
                x += BAR_WIDTH + GAP;
            }
            y += ROW_HEIGHT;
        }
        // Drawn last, so the squares lie over the rows. A finger at (300, 200) covers 280 to 320
        // across and 180 to 220 down.
        for (int finger : input.touch_indices()) {
            Vec2 p = input.touch_position(finger);
            fill(renderer, int(p.x) - 20, int(p.y) - 20, 40, 40, 230, 90, 90);
        }
        SDL_RenderPresent(renderer);
        // The renderer was created without asking for vsync, so this pause keeps the loop from
        // spinning, at roughly 60 frames a second at most.
        SDL_Delay(16);
    }

    controls.stop_all_rumble();
    input.close();
    // The renderer goes before its window, and both before SDL_Quit.
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
