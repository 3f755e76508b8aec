/*
 * Collects whole triangles into the kept list while widening the box around them, whose size,
 * rounded up, is the picture's width and height.
 */
#include "engine/render/canvas_picture.h"

#include <algorithm>
#include <cmath>

void CanvasPicture::add_triangles(std::span<const CanvasVertex> vertices, const std::shared_ptr<Texture>& texture) {
    const size_t n = vertices.size() / 3 * 3;
    if (n == 0) return;
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 p = vertices[i].position;
        // Nothing reaches _list until the loop ends, so the i test is what limits this reset of
        // the box to the very first vertex.
        const bool first = _list.empty() && i == 0;
        _lo = first ? p : glm::min(_lo, p);
        _hi = first ? p : glm::max(_hi, p);
    }
    _list.add_triangles(vertices.first(n), texture);
    _changed();
}

int CanvasPicture::get_width() const { return empty() ? 0 : int(std::ceil(_hi.x - _lo.x)); }
int CanvasPicture::get_height() const { return empty() ? 0 : int(std::ceil(_hi.y - _lo.y)); }
