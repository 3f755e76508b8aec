/*
 * Collects triangles into one vertex list and groups them into draws, each covering a consecutive
 * run that shares texture, clip, additive flag and material. _draw_for() must run before the
 * vertices are appended, since a new draw takes the current vertex count as its start.
 */
#include "engine/render/canvas_list.h"

void CanvasList::clear() {
    _vertices.clear();
    _draws.clear();
    clear_clip();
    _additive = false;
    _material = nullptr;
}

CanvasList::Draw& CanvasList::_draw_for(const std::shared_ptr<Texture>& texture) {
    // Consecutive triangles with the same texture and state join one draw.
    if (!_draws.empty()) {
        Draw& d = _draws.back();
        if (d.texture == texture && d.clip == _clip && d.additive == _additive && d.material == _material) return d;
    }
    Draw d;
    d.texture = texture;
    d.first = uint32_t(_vertices.size());
    d.clip = _clip;
    d.additive = _additive;
    d.material = _material;
    _draws.push_back(d);
    return _draws.back();
}

void CanvasList::add_triangles(std::span<const CanvasVertex> vertices, const std::shared_ptr<Texture>& texture) {
    // Leftover vertices that form no whole triangle are dropped: 8 become 6.
    size_t n = vertices.size() / 3 * 3;
    // Returns before _draw_for(), so no empty draw is left behind.
    if (n == 0) return;
    Draw& d = _draw_for(texture);
    _vertices.insert(_vertices.end(), vertices.begin(), vertices.begin() + ptrdiff_t(n));
    d.count += uint32_t(n);
}

void CanvasList::add_triangle(const CanvasVertex& a, const CanvasVertex& b, const CanvasVertex& c,
                              const std::shared_ptr<Texture>& texture) {
    Draw& d = _draw_for(texture);
    _vertices.insert(_vertices.end(), {a, b, c});
    d.count += 3;
}

void CanvasList::add_rect(const glm::vec4& r, const Color& color, const std::shared_ptr<Texture>& texture,
                          const glm::vec4& uv) {
    // The rect holds position and size: (10, 20, 30, 40) spans (10, 20) to (40, 60).
    const auto quad = rect_vertices({r.x, r.y}, {r.x + r.z, r.y + r.w}, {color.r, color.g, color.b, color.a}, uv);
    Draw& d = _draw_for(texture);
    _vertices.insert(_vertices.end(), quad.begin(), quad.end());
    d.count += 6;
}
