#pragma once
// 2D drawing for the frame's overlay (the UI, HUD): textured triangles in pixels, top-left origin,
// colours as sRGB with straight alpha, drawn in order over the 3D picture. The UI layer fills a
// list per frame; the renderer draws it (the null renderer only counts it).
#include "engine/core/math.h"
#include "engine/render/shader_material.h"
#include "engine/render/texture.h"

#include <glm/glm.hpp>

#include <array>
#include <memory>
#include <span>
#include <vector>

struct CanvasVertex {
    glm::vec2 position;  // pixels
    glm::vec2 uv;
    glm::vec4 color;
};

// The two triangles of the rectangle from `a` (top left) to `b`, showing the uv rectangle
// (u0, v0, u1, v1): top left, top right, bottom right, then top left, bottom right, bottom left.
inline std::array<CanvasVertex, 6> rect_vertices(glm::vec2 a, glm::vec2 b, const glm::vec4& color,
                                                 const glm::vec4& uv = glm::vec4(0, 0, 1, 1)) {
    const CanvasVertex tl{a, {uv.x, uv.y}, color}, tr{{b.x, a.y}, {uv.z, uv.y}, color}, br{b, {uv.z, uv.w}, color},
        bl{{a.x, b.y}, {uv.x, uv.w}, color};
    return {tl, tr, br, tl, br, bl};
}

class CanvasList {
public:
    struct Draw {
        std::shared_ptr<Texture> texture;  // null: plain colour
        uint32_t first = 0;                // first vertex
        uint32_t count = 0;                // vertices (a multiple of 3)
        glm::ivec4 clip{0, 0, -1, -1};     // x, y, width, height in pixels; negative width: none
        bool additive = false;
        // A canvas program (a file of materials/ with "render_mode canvas_item") and its
        // parameters; null: the plain textured colour.
        std::shared_ptr<ShaderMaterial> material;
    };

    void clear();
    // Following triangles are clipped to this rectangle (until cleared).
    void set_clip(const glm::ivec4& rect) { _clip = rect; }
    void clear_clip() { _clip = glm::ivec4(0, 0, -1, -1); }
    void set_additive(bool on) { _additive = on; }
    // Following triangles are drawn with this canvas program (null: the plain one).
    void set_material(std::shared_ptr<ShaderMaterial> m) { _material = std::move(m); }

    void add_triangles(std::span<const CanvasVertex> vertices, const std::shared_ptr<Texture>& texture = nullptr);
    void add_triangle(const CanvasVertex& a, const CanvasVertex& b, const CanvasVertex& c,
                      const std::shared_ptr<Texture>& texture = nullptr);
    // A rectangle, optionally showing the uv rectangle (u0, v0, u1, v1) of a texture.
    void add_rect(const glm::vec4& rect, const Color& color, const std::shared_ptr<Texture>& texture = nullptr,
                  const glm::vec4& uv = glm::vec4(0, 0, 1, 1));

    const std::vector<CanvasVertex>& vertices() const { return _vertices; }
    const std::vector<Draw>& draws() const { return _draws; }
    bool empty() const { return _draws.empty(); }

private:
    Draw& _draw_for(const std::shared_ptr<Texture>& texture);
    std::vector<CanvasVertex> _vertices;
    std::vector<Draw> _draws;
    glm::ivec4 _clip{0, 0, -1, -1};
    bool _additive = false;
    std::shared_ptr<ShaderMaterial> _material;
};
