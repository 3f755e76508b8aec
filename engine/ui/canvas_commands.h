#pragma once
// What one control drew, in its own local pixels: textured triangles grouped by texture. A
// control keeps this between frames and only draws again when asked to (queue_redraw); each
// frame the cached triangles are placed on the canvas with the control's transform, modulate
// and clip.
#include "engine/render/canvas_list.h"
#include "engine/ui/canvas_transform.h"

#include <memory>
#include <vector>

class CanvasCommands {
public:
    struct Item {
        std::shared_ptr<Texture> texture;
        std::vector<CanvasVertex> vertices;
    };

    void clear() { _items.clear(); }
    bool empty() const { return _items.empty(); }
    // Vertices for the following triangles of this texture (appended to the last item when the
    // texture is the same).
    std::vector<CanvasVertex>& begin(const std::shared_ptr<Texture>& texture);
    void add_triangle(const CanvasVertex& a, const CanvasVertex& b, const CanvasVertex& c,
                      const std::shared_ptr<Texture>& texture = nullptr);
    const std::vector<Item>& items() const { return _items; }
    size_t triangle_count() const;

    // Onto the frame's list: positions through `xf`, colours times `modulate`, clipped to `clip`
    // (canvas pixels; none when its width is negative).
    void emit(CanvasList& list, const CanvasTransform& xf, const Color& modulate, const glm::ivec4& clip) const;

private:
    std::vector<Item> _items;
};
