#include "engine/render/renderer.h"

#include "engine/render/window.h"
#include "engine/scene/main_loop.h"

void Renderer::attach(MainLoop& loop, Window* window) {
    MainLoop* l = &loop;
    loop.render = [this, l, window](double) {
        glm::ivec2 size = window ? window->get_drawable_size() : glm::ivec2(1280, 720);
        _canvas_draw_calls = 0;
        draw_world(l->tree().get_world_3d(), size);
        if (overlay) overlay(*this, size);
        if (window) window->swap();
    };
}
