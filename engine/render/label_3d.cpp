/*
 * Turns text into textured quads and caches the mesh until a setting or the glyph layout of the
 * fonts changes. get_mesh() returns the label's own mesh if it is current, else one that a copy
 * has built, else it runs _rebuild(). _build() then splits the text into lines, places the glyphs
 * for the outline and text layers, and groups the quads into surfaces with their materials.
 * Setters only mark the label dirty, so several changes in a row cost one build.
 */
#include "engine/render/label_3d.h"

#include "engine/render/font_table.h"

#include <map>

namespace {

// One font per thread, loaded at the first call there and kept until the thread ends.
std::shared_ptr<Font> default_font() {
    thread_local std::shared_ptr<Font> font = Font::load(FontTable::fallback_file());
    return font;
}

// The width is in font pixels with kerning included; right and centre alignment start from it.
struct Line {
    std::u32string text;
    float width = 0;
};

}  // namespace

Label3D::Label3D(std::string name) : GeometryInstance3D(std::move(name)) { set_cast_shadow(false); }

int Label3D::get_glyph_count() const {
    // The count comes out of the build, so the mesh is brought up to date first.
    get_mesh();
    return _glyph_count;
}

std::shared_ptr<Mesh> Label3D::get_mesh() const {
    const uint64_t layout = Font::layout_generation();
    // Under another layout generation the stored texture coordinates may no longer fit the atlas,
    // so the mesh is stale even with no setting changed.
    if (!_dirty && _mesh && _layout == layout) return _mesh;
    if (!_dirty && _shared && _shared->mesh && _shared->layout == layout) {
        _mesh = _shared->mesh;
        _layout = _shared->layout;
        _glyph_count = _shared->glyph_count;
        return _mesh;
    }
    _rebuild();
    // Written into the shared object itself, so the copies holding it find this mesh instead of
    // building their own.
    if (_shared) *_shared = Built{_mesh, _layout, _glyph_count};
    return _mesh;
}

std::shared_ptr<StandardMaterial> Label3D::_make_material(const std::shared_ptr<Texture>& page, const Color& color,
                                                          int priority) const {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo_color = color;
    m->albedo_texture = page;
    m->shading_mode = _shaded ? StandardMaterial::ShadingMode::PER_PIXEL : StandardMaterial::ShadingMode::UNSHADED;
    switch (_alpha_cut) {
        case AlphaCut::DISABLED: m->transparency = StandardMaterial::Transparency::ALPHA; break;
        case AlphaCut::DISCARD: m->transparency = StandardMaterial::Transparency::ALPHA_SCISSOR; break;
        case AlphaCut::OPAQUE_PREPASS: m->transparency = StandardMaterial::Transparency::ALPHA_DEPTH_PRE_PASS; break;
    }
    m->alpha_scissor_threshold = _alpha_threshold;
    m->billboard_mode = _billboard;
    m->no_depth_test = _no_depth_test;
    m->fixed_size = _fixed_size;
    m->cull_mode = _double_sided ? StandardMaterial::CullMode::DISABLED : StandardMaterial::CullMode::BACK;
    m->texture_filter = _filter;
    m->texture_repeat = false;
    m->render_priority = priority;
    m->roughness = 1.0;
    return m;
}

void Label3D::_rebuild() const {
    // _build() starts with an empty mesh and a zero count, so running it again replaces the glyphs
    // rather than doubling them.
    Font::lay_out_stably(_layout, [this] { _build(); });
}

void Label3D::_build() const {
    _dirty = false;
    // A mesh others hold (copies, or the draws of a frame under way) is left as it is.
    if (!_mesh || _shared || _mesh.use_count() > 1)
        _mesh = Mesh::create();
    else
        _mesh->clear_surfaces();
    _glyph_count = 0;
    std::shared_ptr<Font> font = _font ? _font : default_font();
    int size = _font_size;
    Font::Metrics fm = font->get_metrics(size);
    float line_h = fm.height + float(_line_spacing);

    // Split into lines, wrapping words when asked.
    std::vector<Line> lines;
    std::u32string all = Font::decode_utf8(_text);
    // Kerning depends on neighbours, so a line is measured whole instead of adding up word widths.
    // The sum must match the pen steps in the placement loop, or alignment drifts. `prev` points
    // at a glyph across the next get_glyph() call, so that reference has to stay valid.
    auto measure = [&](const std::u32string& s) {
        float w = 0;
        const Font::Glyph* prev = nullptr;
        for (char32_t c : s) {
            const Font::Glyph& g = font->get_glyph(c, size);
            if (prev) w += font->get_kerning(*prev, g, size);
            w += g.advance;
            prev = &g;
        }
        return w;
    };
    std::u32string cur;
    auto flush = [&](std::u32string& s) {
        lines.push_back({s, measure(s)});
        s.clear();
    };
    if (_autowrap && _width > 0) {
        std::u32string word;
        for (size_t i = 0; i <= all.size(); ++i) {
            // One step past the end counts as a newline, which flushes the last word and line.
            // Text ending in a newline thus gets an empty last line, as it does without wrapping.
            char32_t c = i < all.size() ? all[i] : U'\n';
            if (c == U' ' || c == U'\n') {
                std::u32string trial = cur.empty() ? word : cur + U' ' + word;
                // With _width 50, "aa" 30 wide and "aa bb" 65 wide, "aa" is flushed and "bb"
                // starts the next line. A single word wider than _width stays whole, because an
                // empty line is never broken.
                if (!cur.empty() && measure(trial) > _width) {
                    flush(cur);
                    cur = word;
                } else {
                    cur = trial;
                }
                word.clear();
                if (c == U'\n') flush(cur);
            } else {
                word.push_back(c);
            }
        }
    } else {
        for (char32_t c : all) {
            if (c == U'\n')
                flush(cur);
            else
                cur.push_back(c);
        }
        // Runs for empty text too, giving one empty line and no quads.
        flush(cur);
    }

    float total_h = line_h * float(lines.size());
    float top;  // y of the first line's top, y up, font pixels
    // The node's origin is the anchor and the lines run down from `top`: two lines of 40 start at
    // 0 for TOP, 80 for BOTTOM and 40 for centre.
    switch (_v_align) {
        case VAlign::TOP: top = 0; break;
        case VAlign::BOTTOM: top = total_h; break;
        default: top = total_h * 0.5f; break;
    }
    // Half the size, rounded up: 12 gives 6, 1 gives 1, and 0 leaves the outline layer out.
    int outline_radius = (_outline_size + 1) / 2;
    // One surface per (layer, atlas page): outline layer first so the text draws over it.
    struct Batch {
        SurfaceArrays arrays;
    };
    // The map sorts by layer before page, which is what puts the outline surfaces first in the
    // final loop.
    std::map<std::pair<int, int>, Batch> batches;
    float px = float(_pixel_size);
    for (int layer = (outline_radius > 0 ? 0 : 1); layer < 2; ++layer) {
        int outline = layer == 0 ? outline_radius : 0;
        for (size_t li = 0; li < lines.size(); ++li) {
            const Line& line = lines[li];
            float x;
            switch (_h_align) {
                case HAlign::LEFT: x = 0; break;
                case HAlign::RIGHT: x = -line.width; break;
                default: x = -line.width * 0.5f; break;
            }
            float baseline = top - float(li) * line_h - fm.ascent;
            const Font::Glyph* prev_plain = nullptr;
            for (char32_t c : line.text) {
                const Font::Glyph& plain = font->get_glyph(c, size);
                if (prev_plain) x += font->get_kerning(*prev_plain, plain, size);
                // The outline glyph supplies only the quad; advance and kerning come from the
                // plain glyph in both layers, so the two stay aligned.
                const Font::Glyph& g = outline ? font->get_glyph(c, size, outline) : plain;
                // A glyph without a page, such as a space, has no quad but still moves the pen.
                if (g.page >= 0) {
                    if (layer == 1) ++_glyph_count;
                    float x0 = x + g.offset.x, x1 = x0 + g.size.x;
                    // The offset counts downwards while y points up: with baseline 0, offset.y -20
                    // and size.y 25, the quad spans -5 to 20.
                    float y1 = baseline - g.offset.y, y0 = y1 - g.size.y;
                    SurfaceArrays& a = batches[{layer, g.page}].arrays;
                    // Indices are relative to this batch, so its second glyph starts at vertex 4.
                    uint32_t base = uint32_t(a.positions.size());
                    a.positions.push_back(glm::vec3(x0 * px, y0 * px, 0));
                    a.positions.push_back(glm::vec3(x1 * px, y0 * px, 0));
                    a.positions.push_back(glm::vec3(x1 * px, y1 * px, 0));
                    a.positions.push_back(glm::vec3(x0 * px, y1 * px, 0));
                    // The lower corners take uv1.y, as v runs opposite to the quad's y.
                    a.uvs.push_back(glm::vec2(g.uv0.x, g.uv1.y));
                    a.uvs.push_back(glm::vec2(g.uv1.x, g.uv1.y));
                    a.uvs.push_back(glm::vec2(g.uv1.x, g.uv0.y));
                    a.uvs.push_back(glm::vec2(g.uv0.x, g.uv0.y));
                    for (int k = 0; k < 4; ++k) a.normals.push_back(glm::vec3(0, 0, 1));
                    // Counter-clockwise from +Z, stored a, c, b.
                    a.indices.insert(a.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
                }
                x += plain.advance;
                prev_plain = &plain;
            }
        }
    }
    for (auto& [key, batch] : batches) {
        int layer = key.first, page = key.second;
        // Page numbers came from glyphs of this size and outline, so the texture is looked up with
        // the same pair.
        auto tex = font->get_page_texture(size, layer == 0 ? outline_radius : 0, page);
        Color color = layer == 0 ? _outline_modulate : _modulate;
        int prio = layer == 0 ? _outline_priority : _render_priority;
        _mesh->add_surface(std::move(batch.arrays), _make_material(tex, color, prio));
    }
}
