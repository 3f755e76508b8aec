#pragma once
// The look of the UI: a default font and size, and per widget type its colours, constants, font
// sizes and style boxes ("Button" / "normal"). A control asks its own overrides first, then the
// themes of its ancestors, then the default theme, then the "Control" type of each.
#include "engine/core/math.h"
#include "engine/render/font.h"
#include "engine/render/resource.h"
#include "engine/ui/style_box_flat.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class Theme : public Resource {
public:
    static constexpr const char* DEFAULT_FONT = "assets/fonts/Saira.ttf";
    static constexpr int DEFAULT_FONT_SIZE = 20;

    // The game-wide fallback theme (built on first use: light text on dark flat boxes).
    static std::shared_ptr<Theme> get_default();
    static void set_default(std::shared_ptr<Theme> theme);
    static std::shared_ptr<Theme> make_default();

    std::shared_ptr<Font> default_font;
    int default_font_size = 0;  // 0: not set here

    void set_color(const std::string& name, const std::string& type, const Color& c) { _colors[{type, name}] = c; }
    void set_constant(const std::string& name, const std::string& type, double v) { _constants[{type, name}] = v; }
    void set_font_size(const std::string& name, const std::string& type, int v) { _font_sizes[{type, name}] = v; }
    void set_font(const std::string& name, const std::string& type, std::shared_ptr<Font> f) { _fonts[{type, name}] = std::move(f); }
    void set_stylebox(const std::string& name, const std::string& type, std::shared_ptr<StyleBoxFlat> s) {
        _styles[{type, name}] = std::move(s);
    }

    std::optional<Color> find_color(const std::string& name, const std::string& type) const;
    std::optional<double> find_constant(const std::string& name, const std::string& type) const;
    std::optional<int> find_font_size(const std::string& name, const std::string& type) const;
    std::shared_ptr<Font> find_font(const std::string& name, const std::string& type) const;
    // A style box entry may be set to null on purpose ("draw nothing"): `found` tells.
    std::shared_ptr<StyleBoxFlat> find_stylebox(const std::string& name, const std::string& type, bool* found = nullptr) const;

private:
    using Key = std::pair<std::string, std::string>;  // type, name
    std::map<Key, Color> _colors;
    std::map<Key, double> _constants;
    std::map<Key, int> _font_sizes;
    std::map<Key, std::shared_ptr<Font>> _fonts;
    std::map<Key, std::shared_ptr<StyleBoxFlat>> _styles;
};
