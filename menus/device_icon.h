#pragma once
// The drawn picture of a device on a player card: a pad, a keyboard, a touch screen, or a plus
// in a ring for an empty slot; with a glyph picture only that is shown.
#include "engine/render/texture.h"
#include "engine/ui/control.h"

#include <memory>
#include <string>

class DeviceIcon : public Control {
public:
    static inline const Color DETAIL{0.08f, 0.09f, 0.12f, 1.0f};

    DeviceIcon() : Control("DeviceIcon") { set_mouse_filter(MOUSE_FILTER_IGNORE); }

    std::string kind;  // "pad", "keyboard", "touch", or empty
    Color color{1, 1, 1, 1};
    std::shared_ptr<Texture> glyph;

    void show(const std::string& k, const Color& c, std::shared_ptr<Texture> g) {
        kind = k;
        color = c;
        glyph = std::move(g);
        queue_redraw();
    }

protected:
    void _draw() override;
};
