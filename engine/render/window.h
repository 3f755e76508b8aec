#pragma once
// The game window with its OpenGL 3.3 core context (SDL2; under SDL_VIDEODRIVER=offscreen it
// needs no display). Creation fails softly: null and a line on stderr.
#include "engine/render/image.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

struct SDL_Window;

class Window {
public:
    struct Options {
        std::string title = "Quimo Vesk Racing Team";
        int width = 1280;
        int height = 720;
        bool hidden = false;
        bool resizable = true;
        bool vsync = true;
        bool fullscreen = false;
        // 2D canvas units per pixel factor: the UI lays out in drawable size / content_scale.
        double content_scale = 1.0;
        // Frames per second at most (0: no cap; vsync may cap it anyway).
        int max_fps = 0;
    };

    static std::unique_ptr<Window> create(const Options& options);
    ~Window();

    glm::ivec2 get_size() const;           // window units
    glm::ivec2 get_drawable_size() const;  // pixels
    void set_title(const std::string& title);
    void set_size(int width, int height);
    void set_fullscreen(bool on);
    bool is_fullscreen() const { return _fullscreen; }
    void toggle_fullscreen() { set_fullscreen(!_fullscreen); }
    // Clamped to 0.25..8; non-finite values count as 1.
    void set_content_scale(double scale);
    double get_content_scale() const { return _content_scale; }
    // The 2D canvas size: drawable pixels over the content scale.
    glm::ivec2 get_canvas_size() const;
    // Negative counts as 0 (no cap); the attached loop follows it.
    void set_max_fps(int fps) { _max_fps = fps < 0 ? 0 : fps; }
    int get_max_fps() const { return _max_fps; }
    void make_current();
    // Shows the drawn frame. With a late swap the frame is only handed to the rasterizer here and
    // shown by the next present() (the start of the next frame): a software rasterizer then shades
    // its last part while the game steps the next frame, instead of the two taking turns.
    void swap();
    void present();
    void set_swap_late(bool on);
    bool swaps_late() const { return _swap_late; }
    bool has_pending_frame() const { return _swap_pending; }
    SDL_Window* handle() const { return _window; }
    // The GL version the context reports ("3.3 (Core Profile) Mesa ...").
    const std::string& get_gl_version() const { return _gl_version; }
    const std::string& get_gl_renderer() const { return _gl_renderer; }
    // Reads the drawn frame back (the default framebuffer), top row first.
    std::shared_ptr<Image> read_pixels() const;

private:
    Window() = default;
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _fullscreen = false;
    double _content_scale = 1.0;
    int _max_fps = 0;
    bool _swap_late = false;
    bool _swap_pending = false;
    std::string _gl_version, _gl_renderer;
};
