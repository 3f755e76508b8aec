#include "engine/render/window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Above what a frame takes and gives back (the software rasterizer's 64 KB blocks of work, the
// streamed vertex buffers): mapped one by one, those would cost CPU every frame.
constexpr int MMAP_THRESHOLD = 1024 * 1024;
// Those blocks lie at the top of the heap and are freed after each part of a frame: trimmed at the
// default threshold (128 KB, no longer raised once the mmap threshold is set), the top went back
// to the system and was grown again every frame (some 5 MB a frame, page faults and TLB
// shoot-downs on the main thread). Up to this much free top stays; the trim after frames that
// built programs still gives back what loading left.
constexpr int TRIM_THRESHOLD = 8 * 1024 * 1024;
}

std::unique_ptr<Window> Window::create(const Options& o) {
    // Loading a world passes through large buffers (pictures, vertex lists, the shader
    // compiler's) that are gone once it is drawn. Kept out of the heap they go back to the
    // system when freed; otherwise the allocator raises its threshold after the first and the
    // heap keeps the loading's peak for good (some 14 MB of a windowed race).
    mallopt(M_MMAP_THRESHOLD, MMAP_THRESHOLD);
    mallopt(M_TRIM_THRESHOLD, TRIM_THRESHOLD);
    if (!(SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "Window: SDL-Video lässt sich nicht starten (%s)\n", SDL_GetError());
            return nullptr;
        }
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int w = std::max(1, std::min(o.width, 16384)), h = std::max(1, std::min(o.height, 16384));
    SDL_Window* win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!win) {
        std::fprintf(stderr, "Window: Fenster lässt sich nicht öffnen (%s)\n", SDL_GetError());
        return nullptr;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(win);
    if (!ctx) {
        std::fprintf(stderr, "Window: kein OpenGL-3.3-Kontext (%s)\n", SDL_GetError());
        SDL_DestroyWindow(win);
        return nullptr;
    }
    SDL_GL_MakeCurrent(win, ctx);
    if (epoxy_gl_version() < 33) {
        std::fprintf(stderr, "Window: OpenGL %d.%d ist zu alt (3.3 nötig)\n", epoxy_gl_version() / 10,
                     epoxy_gl_version() % 10);
        SDL_GL_DeleteContext(ctx);
        SDL_DestroyWindow(win);
        return nullptr;
    }
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    std::unique_ptr<Window> out(new Window());
    out->_window = win;
    out->_context = ctx;
    out->_fullscreen = o.fullscreen;
    out->set_content_scale(o.content_scale);
    out->set_max_fps(o.max_fps);
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    out->_gl_version = v ? v : "";
    out->_gl_renderer = r ? r : "";
    return out;
}

Window::~Window() {
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window) SDL_DestroyWindow(_window);
}

glm::ivec2 Window::get_size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return {w, h};
}

glm::ivec2 Window::get_drawable_size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return {w, h};
}

void Window::set_title(const std::string& title) { SDL_SetWindowTitle(_window, title.c_str()); }
void Window::set_size(int width, int height) { SDL_SetWindowSize(_window, std::max(1, width), std::max(1, height)); }

void Window::set_fullscreen(bool on) {
    if (SDL_SetWindowFullscreen(_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) _fullscreen = on;
}

void Window::set_content_scale(double scale) {
    _content_scale = std::isfinite(scale) ? std::clamp(scale, 0.25, 8.0) : 1.0;
}

glm::ivec2 Window::get_canvas_size() const {
    glm::ivec2 px = get_drawable_size();
    return glm::max(glm::ivec2(glm::round(glm::dvec2(px) / _content_scale)), glm::ivec2(1));
}

void Window::make_current() { SDL_GL_MakeCurrent(_window, static_cast<SDL_GLContext>(_context)); }
void Window::swap() {
    if (!_swap_late) {
        SDL_GL_SwapWindow(_window);
        return;
    }
    glFlush();
    _swap_pending = true;
}

void Window::present() {
    if (!_swap_pending) return;
    _swap_pending = false;
    SDL_GL_SwapWindow(_window);
}

void Window::set_swap_late(bool on) {
    if (!on) present();
    _swap_late = on;
}

std::shared_ptr<Image> Window::read_pixels() const {
    glm::ivec2 s = get_drawable_size();
    auto img = Image::create(std::max(1, s.x), std::max(1, s.y));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img->get_width(), img->get_height(), GL_RGBA, GL_UNSIGNED_BYTE, img->data());
    img->flip_y();
    return img;
}
