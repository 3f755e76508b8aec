#pragma once
// The menu theme every screen uses: fonts, colours, button and panel styles, read from the theme
// file the asset generator writes ("assets/ui/theme.cfg"). Values missing or broken in the file
// keep the game's default look; no file means no menu theme (callers then use the default).
#include "engine/ui/theme.h"

#include <memory>
#include <string>

class MenuTheme {
public:
    static constexpr const char* PATH = "assets/ui/theme.cfg";
    // Where the theme keeps the title face of headings.
    static constexpr const char* TITLE = "TitleLabel";
    // Read once; null when the file does not exist.
    static std::shared_ptr<Theme> get();
    // The heading face of the menu theme; null without one.
    static std::shared_ptr<Font> title_font();
    // A theme from a theme file's text (for tests); never null.
    static std::shared_ptr<Theme> from_text(const std::string& text);
};
