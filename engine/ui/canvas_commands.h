#pragma once
// What one control drew, in its own local pixels: textured triangles grouped by texture. A
// control keeps this between frames and only draws again when asked to (queue_redraw); each
// frame the cached triangles are placed on the canvas with the control's transform, modulate
// and clip.
#include "engine/render/canvas_list.h"
#include "engine/render/canvas_picture.h"
#include "engine/ui/canvas_transform.h"

#include <memory>
#include <span>
#include <vector>

class CanvasCommands {
public:
    struct Item {
        std::shared_ptr<Texture> texture;
        std::vector<CanvasVertex> vertices;
        // Set on items kept as one picture (see keep_as_picture): the vertices stay for reading.
        std::shared_ptr<CanvasPicture> picture;
    };

    // Empties the list but keeps every item's storage: a control that draws again each frame
    // refills the same vectors.
    void clear();
    bool empty() const { return _used == 0; }
    // Vertices for the following triangles of this texture (appended to the last item when the
    // texture is the same).
    std::vector<CanvasVertex>& begin(const std::shared_ptr<Texture>& texture);
    void add_triangle(const CanvasVertex& a, const CanvasVertex& b, const CanvasVertex& c,
                      const std::shared_ptr<Texture>& texture = nullptr);
    std::span<const Item> items() const { return {_items.data(), _used}; }
    size_t triangle_count() const;
    // Appends another list's triangles (kept drawings placed again without redrawing them).
    void append(const CanvasCommands& other);
    // Everything drawn so far becomes one picture (one for each run between pictures kept
    // before), which the renderer draws once and then places whole; triangles added afterwards
    // stay triangles of their own.
    void keep_as_picture();
    // Kept pictures placed whole (on unless switched off, to compare: then they go as triangles).
    static void set_pictures_placed(bool on) { _pictures_placed = on; }

    // Onto the frame's list: positions through `xf`, colours times `modulate`, clipped to `clip`
    // (canvas pixels; none when its width is negative). A kept picture goes as one rectangle
    // showing it; modulated (its triangles would blend one by one) it goes as its triangles.
    void emit(CanvasList& list, const CanvasTransform& xf, const Color& modulate, const glm::ivec4& clip) const;

private:
    static inline bool _pictures_placed = true;
    std::vector<CanvasVertex>& _fresh(const std::shared_ptr<Texture>& texture);
    std::vector<Item> _items;  // the first _used are drawn; the rest wait with their storage
    size_t _used = 0;
};
