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
    };

    static std::unique_ptr<Window> create(const Options& options);
    ~Window();

    glm::ivec2 get_size() const;           // window units
    glm::ivec2 get_drawable_size() const;  // pixels
    void set_title(const std::string& title);
    void set_size(int width, int height);
    void set_fullscreen(bool on);
    bool is_fullscreen() const { return _fullscreen; }
    void make_current();
    void swap();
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
    std::string _gl_version, _gl_renderer;
};
