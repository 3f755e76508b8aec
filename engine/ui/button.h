#pragma once
// A button with text and an optional icon, drawn with the theme's style per state ("normal",
// "hover", "pressed", "disabled", and "focus" on top while focused) unless it is flat.
#include "engine/render/texture.h"
#include "engine/ui/base_button.h"

class Button : public BaseButton {
public:
    enum Align { ALIGN_LEFT, ALIGN_CENTER, ALIGN_RIGHT };

    explicit Button(std::string name = "Button", std::string text = "");
    const char* get_theme_type() const override { return "Button"; }

    void set_text(const std::string& t) { _text = t; queue_redraw(); }
    const std::string& get_text() const { return _text; }
    void set_icon(std::shared_ptr<Texture> icon) { _icon = std::move(icon); queue_redraw(); }
    const std::shared_ptr<Texture>& get_icon() const { return _icon; }
    // Icons are drawn at most this wide (0: their own size), keeping their aspect.
    void set_icon_max_width(double w) { _icon_max_width = w; queue_redraw(); }
    void set_flat(bool on) { _flat = on; queue_redraw(); }
    bool is_flat() const { return _flat; }
    void set_alignment(Align a) { _align = a; queue_redraw(); }

protected:
    Vec2 _get_minimum_size() const override;
    void _draw() override;
    std::unique_ptr<Node> _copy_self() const override;

private:
    Vec2 _icon_size() const;
    std::shared_ptr<StyleBoxFlat> _style() const;
    std::string _text;
    std::shared_ptr<Texture> _icon;
    double _icon_max_width = 0.0;
    bool _flat = false;
    Align _align = ALIGN_CENTER;
};
