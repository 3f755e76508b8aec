#pragma once
// Button prompts: the picture of the button or key that does a menu action or a game action on a
// device, matched to the pad's family (Switch, Xbox or PlayStation style) or the keyboard, and
// the small glyph-and-text pairs and footer rows the menus show. No state; every call asks the
// asset loader for the picture.
#include "engine/render/texture.h"
#include "engine/ui/h_box_container.h"
#include "menus/prompt_glyphs.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class Controls;

class Prompts {
public:
    static constexpr const char* FOLDER = PromptGlyphs::FOLDER;

    // "keyboard" for every device that is no "pad:N"; for a pad, the family its name suggests.
    static std::string family(const std::string& device);
    // The family of a pad by the name the system reports for it ("xbox" when nothing matches).
    static std::string family_of_pad_name(const std::string& pad_name);
    // The first player's device when it is a pad; else the first connected pad; else "keyboard".
    static std::string main_device();
    static std::string main_device(const Controls& controls);

    // Glyph names: a prompt action ("accept", "back", "start", "change") of a family, and what is
    // bound to a game action now (empty when nothing bound has a glyph).
    static std::string glyph_name(const std::string& family, const std::string& action);
    static std::string binding_glyph_name(const Controls& controls, const std::string& device,
                                          const std::string& action);
    // The glyph of a key: "keyboard_" and its name in lower case, arrows as "keyboard_arrow_up".
    static std::string key_glyph_name(int key);

    static std::shared_ptr<Texture> texture(const std::string& device, const std::string& action);
    static std::shared_ptr<Texture> family_texture(const std::string& family, const std::string& action);
    static std::shared_ptr<Texture> binding_texture(const std::string& device, const std::string& action);
    // The picture of a glyph name; null (quietly) when there is no such file.
    static std::shared_ptr<Texture> _load(const std::string& file);

    // A row: the picture (when given, icon_size square, aspect kept) then the text.
    static std::unique_ptr<HBoxContainer> pair(const std::shared_ptr<Texture>& icon_texture, const std::string& text,
                                               double icon_size = 38.0, int font_size = 18);
    // An empty footer row: content centred, 28 px apart.
    static std::unique_ptr<HBoxContainer> make_footer();
    // Replaces the row's content by one pair per [action, text]; an empty device means main_device().
    static void fill_footer(HBoxContainer* row, const std::vector<std::pair<std::string, std::string>>& items,
                            const std::string& device = "");
    // The same for a family picked by hand (the gallery shows every family this way).
    static void fill_footer_family(HBoxContainer* row, const std::vector<std::pair<std::string, std::string>>& items,
                                   const std::string& family);
};
