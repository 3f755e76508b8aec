#pragma once
// Text in the world: a mesh of glyph quads in the node's XY plane, readable from +Z, built lazily
// from the font's atlas (so it exists as CPU data without a GPU).
#include "engine/render/font.h"
#include "engine/render/geometry_instance_3d.h"
#include "engine/render/mesh.h"
#include "engine/render/standard_material.h"

#include <memory>
#include <string>

class Label3D : public GeometryInstance3D {
public:
    enum class HAlign { LEFT, CENTER, RIGHT };
    enum class VAlign { TOP, CENTER, BOTTOM };
    enum class AlphaCut { DISABLED, DISCARD, OPAQUE_PREPASS };
    using Billboard = StandardMaterial::BillboardMode;
    using Filter = StandardMaterial::TextureFilter;

    explicit Label3D(std::string name = "Label3D");
    Kind get_kind() const override { return Kind::LABEL; }

    void set_text(const std::string& t) { _set(_text, t); }
    const std::string& get_text() const { return _text; }
    // Null: the fallback font.
    void set_font(std::shared_ptr<Font> f) { _set(_font, std::move(f)); }
    const std::shared_ptr<Font>& get_font() const { return _font; }
    void set_font_size(int s) { _set(_font_size, std::clamp(s, 1, Font::MAX_SIZE)); }
    int get_font_size() const { return _font_size; }
    // Metres per font pixel.
    void set_pixel_size(double s) { _set(_pixel_size, s); }
    double get_pixel_size() const { return _pixel_size; }
    void set_modulate(const Color& c) { _set(_modulate, c); }
    Color get_modulate() const { return _modulate; }
    void set_outline_modulate(const Color& c) { _set(_outline_modulate, c); }
    Color get_outline_modulate() const { return _outline_modulate; }
    // Outline width in font pixels (0: none).
    void set_outline_size(int s) { _set(_outline_size, std::clamp(s, 0, Font::MAX_OUTLINE * 2)); }
    int get_outline_size() const { return _outline_size; }
    void set_horizontal_alignment(HAlign a) { _set(_h_align, a); }
    void set_vertical_alignment(VAlign a) { _set(_v_align, a); }
    // Wraps words at this width in font pixels when autowrap is on (0: no wrapping).
    void set_width(double w) { _set(_width, w); }
    void set_autowrap(bool on) { _set(_autowrap, on); }
    void set_line_spacing(double s) { _set(_line_spacing, s); }
    void set_billboard_mode(Billboard b) { _set(_billboard, b); }
    Billboard get_billboard_mode() const { return _billboard; }
    void set_no_depth_test(bool on) { _set(_no_depth_test, on); }
    void set_fixed_size(bool on) { _set(_fixed_size, on); }
    void set_shaded(bool on) { _set(_shaded, on); }
    void set_double_sided(bool on) { _set(_double_sided, on); }
    void set_alpha_cut_mode(AlphaCut a) { _set(_alpha_cut, a); }
    void set_alpha_scissor_threshold(double t) { _set(_alpha_threshold, t); }
    void set_texture_filter(Filter f) { _set(_filter, f); }
    void set_render_priority(int p) { _set(_render_priority, p); }
    void set_outline_render_priority(int p) { _set(_outline_priority, p); }

    // The glyph mesh (outline surfaces first, then the text), rebuilt after changes.
    std::shared_ptr<Mesh> get_mesh() const;
    // Glyphs drawn, not counting outlines or spaces.
    int get_glyph_count() const;

protected:
    Aabb _content_aabb() const override { return get_mesh()->get_aabb(); }
    // Copies take every setting and share the built glyph mesh, as templates expect.
    std::unique_ptr<Node> _copy_self() const override {
        auto c = std::make_unique<Label3D>(get_name());
        GeometryInstance3D::_copy_into(*c);
        c->_text = _text;
        c->_font = _font;
        c->_font_size = _font_size;
        c->_pixel_size = _pixel_size;
        c->_modulate = _modulate;
        c->_outline_modulate = _outline_modulate;
        c->_outline_size = _outline_size;
        c->_h_align = _h_align;
        c->_v_align = _v_align;
        c->_width = _width;
        c->_autowrap = _autowrap;
        c->_line_spacing = _line_spacing;
        c->_billboard = _billboard;
        c->_no_depth_test = _no_depth_test;
        c->_fixed_size = _fixed_size;
        c->_shaded = _shaded;
        c->_double_sided = _double_sided;
        c->_alpha_cut = _alpha_cut;
        c->_alpha_threshold = _alpha_threshold;
        c->_filter = _filter;
        c->_render_priority = _render_priority;
        c->_outline_priority = _outline_priority;
        c->_mesh = get_mesh();
        c->_glyph_count = _glyph_count;
        c->_layout = _layout;
        c->_dirty = false;
        if (!_shared) _shared = std::make_shared<Built>(Built{_mesh, _layout, _glyph_count});
        c->_shared = _shared;
        return c;
    }

private:
    template <class T, class V>
    void _set(T& field, V&& value) {
        field = std::forward<V>(value);
        _dirty = true;
        _shared.reset();  // its own settings now: no longer one of the copies
    }
    void _rebuild() const;
    void _build() const;
    std::shared_ptr<StandardMaterial> _make_material(const std::shared_ptr<Texture>& page, const Color& color,
                                                     int priority) const;

    std::string _text;
    std::shared_ptr<Font> _font;
    int _font_size = 32;
    double _pixel_size = 0.005;
    Color _modulate{1, 1, 1, 1};
    Color _outline_modulate{0, 0, 0, 1};
    int _outline_size = 12;
    HAlign _h_align = HAlign::CENTER;
    VAlign _v_align = VAlign::CENTER;
    double _width = 500.0;
    bool _autowrap = false;
    double _line_spacing = 0.0;
    Billboard _billboard = Billboard::DISABLED;
    bool _no_depth_test = false;
    bool _fixed_size = false;
    bool _shaded = false;
    bool _double_sided = true;
    AlphaCut _alpha_cut = AlphaCut::DISABLED;
    double _alpha_threshold = 0.5;
    Filter _filter = Filter::LINEAR_MIPMAP;
    int _render_priority = 0;
    int _outline_priority = -1;

    mutable bool _dirty = true;
    mutable std::shared_ptr<Mesh> _mesh;
    mutable int _glyph_count = 0;
    mutable uint64_t _layout = 0;  // the fonts' glyph layout the mesh was built with
    // What a label and its copies share while their settings are the same: the mesh last built for
    // them. When a glyph page grows, the first of them to be drawn builds a new mesh for all (the
    // others keep the old one until they next ask, so what a frame already took stays whole).
    struct Built {
        std::shared_ptr<Mesh> mesh;
        uint64_t layout = 0;
        int glyph_count = 0;
    };
    mutable std::shared_ptr<Built> _shared;
};
