#pragma once
// Kept 2D drawing that rarely changes (a minimap's background and track): the GL renderer draws
// its triangles once into a picture of its own and then places that as one rectangle each frame,
// instead of handing the driver every triangle again each frame (thousands for an antialiased
// line). Its texels hold colour times alpha: the renderer blends it so, and the placed picture
// shows what drawing the triangles there in their order shows.
#include "engine/render/canvas_list.h"
#include "engine/render/texture.h"

#include <glm/glm.hpp>

#include <span>

class CanvasPicture : public Texture {
public:
    // Triangles in the picture's own units (their order is the drawing order).
    void add_triangles(std::span<const CanvasVertex> vertices, const std::shared_ptr<Texture>& texture);
    const CanvasList& list() const { return _list; }
    // The box the triangles cover, in the picture's units (empty: lo above hi).
    glm::vec2 lo() const { return _lo; }
    glm::vec2 hi() const { return _hi; }
    bool empty() const { return _list.empty(); }
    int get_width() const override;
    int get_height() const override;

private:
    CanvasList _list;
    glm::vec2 _lo{1.0f}, _hi{0.0f};
};
