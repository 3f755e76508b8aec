#pragma once
// A texture stretched into the rectangle: scaled to fill it, kept at its own size (optionally
// centred), or scaled with its aspect kept, either fitting inside and centred or covering the
// whole rectangle (the overhang cut off).
#include "engine/render/texture.h"
#include "engine/ui/control.h"

class TextureRect : public Control {
public:
    enum StretchMode { STRETCH_SCALE, STRETCH_KEEP, STRETCH_KEEP_CENTERED, STRETCH_KEEP_ASPECT_CENTERED, STRETCH_KEEP_ASPECT_COVERED };

    explicit TextureRect(std::string name = "TextureRect") : Control(std::move(name)) {
        set_mouse_filter(MOUSE_FILTER_PASS);
    }
    void set_texture(std::shared_ptr<Texture> t) { _texture = std::move(t); queue_redraw(); }
    const std::shared_ptr<Texture>& get_texture() const { return _texture; }
    void set_stretch_mode(StretchMode m) { _stretch = m; queue_redraw(); }
    StretchMode get_stretch_mode() const { return _stretch; }
    // Unset, the texture's size is the minimum size.
    void set_ignore_texture_size(bool on) { _ignore_size = on; }
    void set_flip_h(bool on) { _flip_h = on; queue_redraw(); }
    // Where the texture lands and which part of it shows, for a rectangle size (local pixels, uv).
    void placement(Vec2 size, Rect2& dest, glm::vec4& uv) const;

protected:
    Vec2 _get_minimum_size() const override;
    void _draw() override;
    std::unique_ptr<Node> _copy_self() const override;

private:
    std::shared_ptr<Texture> _texture;
    StretchMode _stretch = STRETCH_SCALE;
    bool _ignore_size = false;
    bool _flip_h = false;
};
