/*
 * Collects a control's triangles in a reusable array of items and replays them onto the frame's
 * list. Drawing goes through begin, which extends the last item or asks _fresh for the next slot;
 * _used marks where the live items end. keep_as_picture marks finished items with shared pictures,
 * after which begin no longer adds to them, and emit places each such picture as one rectangle or
 * falls back to its triangles.
 */
#include "engine/ui/canvas_commands.h"

#include "engine/core/scratch.h"

void CanvasCommands::clear() {
    for (size_t i = 0; i < _used; ++i) {
        // Texture and picture references are let go here, so unused slots do not keep them alive.
        _items[i].texture = nullptr;
        _items[i].vertices.clear();
        _items[i].picture = nullptr;
    }
    _used = 0;
}

std::vector<CanvasVertex>& CanvasCommands::begin(const std::shared_ptr<Texture>& texture) {
    if (_used > 0 && _items[_used - 1].texture == texture && !_items[_used - 1].picture)
        return _items[_used - 1].vertices;
    // Adding an item can move the array, so a vertex reference from an earlier call must not be
    // used after this.
    return _fresh(texture);
}

std::vector<CanvasVertex>& CanvasCommands::_fresh(const std::shared_ptr<Texture>& texture) {
    if (_used == _items.size()) _items.emplace_back();
    Item& item = _items[_used++];
    item.texture = texture;
    return item.vertices;
}

void CanvasCommands::add_triangle(const CanvasVertex& a, const CanvasVertex& b, const CanvasVertex& c,
                                  const std::shared_ptr<Texture>& texture) {
    auto& v = begin(texture);
    v.push_back(a);
    v.push_back(b);
    v.push_back(c);
}

size_t CanvasCommands::triangle_count() const {
    size_t n = 0;
    for (const Item& i : items()) n += i.vertices.size() / 3;
    return n;
}

void CanvasCommands::append(const CanvasCommands& other) {
    for (const Item& item : other.items()) {
        // A picture's items join nothing.
        std::vector<CanvasVertex>& v = item.picture ? _fresh(item.texture) : begin(item.texture);
        v.insert(v.end(), item.vertices.begin(), item.vertices.end());
        _items[_used - 1].picture = item.picture;
    }
}

void CanvasCommands::keep_as_picture() {
    // A picture kept before ends a run: what follows it must still be drawn over it.
    std::shared_ptr<CanvasPicture> picture;
    for (Item& item : std::span<Item>(_items.data(), _used)) {
        // With items A, B, an older picture P and C, the pair A and B shares one new picture and C
        // gets another.
        if (item.picture) {
            picture = nullptr;
            continue;
        }
        if (!picture) picture = std::make_shared<CanvasPicture>();
        picture->add_triangles(item.vertices, item.texture);
        item.picture = picture;
    }
}

void CanvasCommands::emit(CanvasList& list, const CanvasTransform& xf, const Color& modulate,
                          const glm::ivec4& clip) const {
    if (empty() || modulate.a <= 0.0f) return;
    if (clip.z >= 0 && (clip.z == 0 || clip.w == 0)) return;
    const glm::vec4 m(modulate.r, modulate.g, modulate.b, modulate.a);
    const glm::vec2 o(xf.origin), s(xf.scale);
    if (clip.z >= 0)
        list.set_clip(clip);
    else
        list.clear_clip();
    Scratch<CanvasVertex> scratch;
    std::vector<CanvasVertex>& out = scratch.get();
    const bool whole = m == glm::vec4(1.0f) && _pictures_placed;
    const CanvasPicture* placed = nullptr;
    for (const Item& item : items()) {
        if (item.picture && whole) {
            // The picture's box as one rectangle, once for all its items.
            if (item.picture.get() == placed || item.picture->empty()) continue;
            // Items of one picture lie next to each other, so remembering the last one placed is
            // enough to skip repeats.
            placed = item.picture.get();
            const glm::vec2 lo = o + placed->lo() * s, hi = o + placed->hi() * s;
            list.add_triangles(rect_vertices(lo, hi, glm::vec4(1.0f)), item.picture);
            continue;
        }
        out.resize(item.vertices.size());
        for (size_t i = 0; i < item.vertices.size(); ++i) {
            const CanvasVertex& v = item.vertices[i];
            out[i] = CanvasVertex{o + v.position * s, v.uv, v.color * m};
        }
        list.add_triangles(out, item.texture);
    }
    // Left set, the clip would carry over to whatever is added to the list next.
    list.clear_clip();
}
