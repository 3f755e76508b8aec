/*
 * Finds the picture for an action in two steps: string and table lookups give a glyph name, then
 * _load turns that name into a texture. A lookup that finds nothing gives "", _load turns "" into
 * null, and pair leaves the picture out, so a missing glyph costs the icon but not the text. Menu
 * actions go through glyph_name and depend on the device's family alone, while game actions go
 * through binding_glyph_name and follow the bindings held by Controls. The footer functions sit on
 * top: they settle the device, then its family, then build one pair per item.
 */
#include "menus/prompts.h"

#include "core/input/controls.h"
#include "engine/input/input.h"
#include "engine/input/key_codes.h"
#include "engine/io/assets.h"
#include "engine/render/image_texture.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// Works on its own copy. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which the bytes of non-ASCII names can be where char is signed.
std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool contains_any(const std::string& text, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (text.find(w) != std::string::npos) return true;
    return false;
}

// The position in families() doubles as the index into each icon row of button_icons() and
// axis_icons(), so the order there must match those rows. An unknown family gives -1, which
// callers must test before indexing.
int family_column(const std::string& family) {
    const auto& f = PromptGlyphs::families();
    auto it = std::find(f.begin(), f.end(), family);
    return it == f.end() ? -1 : int(it - f.begin());
}

}  // namespace

// Matches parts of the lower-cased name, so "DualSense Wireless Controller" gives "playstation".
// The first group that matches wins.
std::string Prompts::family_of_pad_name(const std::string& pad_name) {
    std::string n = lower(pad_name);
    // The Switch words first: some third-party pads name both.
    if (contains_any(n, {"nintendo", "switch", "joy-con"})) return "switch";
    if (contains_any(n, {"playstation", "ps4", "ps5", "dualsense", "dualshock"})) return "playstation";
    return "xbox";
}

std::string Prompts::family(const std::string& device) {
    if (device.rfind("pad:", 0) != 0) return "keyboard";
    int pad = Controls::pad_id(device);
    // A negative pad id is not passed on to Input; the empty name matches no word and ends up as
    // "xbox".
    return family_of_pad_name(pad < 0 ? "" : Input::singleton().pad_name(pad));
}

// Looks at the first player alone before searching the available devices, so a pad held by a later
// player counts only through that search.
std::string Prompts::main_device(const Controls& controls) {
    if (!controls.players.empty() && controls.players[0].rfind("pad:", 0) == 0) return controls.players[0];
    for (const std::string& d : controls.available_devices())
        if (d.rfind("pad:", 0) == 0) return d;
    return Controls::KEYBOARD;
}

std::string Prompts::main_device() { return main_device(Controls::instance()); }

std::string Prompts::glyph_name(const std::string& family, const std::string& action) {
    const auto& names = PromptGlyphs::names();
    auto f = names.find(family);
    if (f == names.end()) return "";
    auto a = f->second.find(action);
    return a == f->second.end() ? "" : a->second;
}

std::string Prompts::key_glyph_name(int key) {
    std::string name = lower(KeyCodes::name(key));
    // Without this a key that has no name would yield the bare prefix "keyboard_".
    if (name.empty()) return "";
    if (name == "left" || name == "right" || name == "up" || name == "down") name = "arrow_" + name;
    return "keyboard_" + name;
}

// Follows the current bindings: the first key for a keyboard, the first button with an icon for a
// pad, and an axis after that. A device that is neither keyboard nor pad gives "".
std::string Prompts::binding_glyph_name(const Controls& controls, const std::string& device, const std::string& action) {
    if (controls.is_keyboard(device)) {
        auto kb = controls.KEYS.find(device);
        if (kb == controls.KEYS.end()) return "";
        auto keys = kb->second.find(action);
        if (keys == kb->second.end() || keys->second.empty()) return "";
        // Only the first key bound to the action is shown; if it has no name, the later ones are
        // not tried.
        return key_glyph_name(keys->second.front());
    }
    if (device.rfind("pad:", 0) != 0) return "";
    int col = family_column(family(device));
    if (col < 0) return "";
    // A bound button without an icon is skipped in favour of the next one, and the axes are
    // reached only when no button had an icon.
    if (auto b = controls.PAD_BUTTONS.find(action); b != controls.PAD_BUTTONS.end())
        for (int button : b->second)
            if (auto it = PromptGlyphs::button_icons().find(button); it != PromptGlyphs::button_icons().end())
                return it->second[col];
    if (auto a = controls.PAD_AXES.find(action); a != controls.PAD_AXES.end())
        if (auto it = PromptGlyphs::axis_icons().find(a->second.axis); it != PromptGlyphs::axis_icons().end())
            return it->second[col];
    return "";
}

std::shared_ptr<Texture> Prompts::_load(const std::string& file) {
    if (file.empty()) return nullptr;
    std::string path = Assets::resolve(PromptGlyphs::path(file));
    std::error_code ec;
    // The error_code overload reports a failed file check as false instead of throwing, so a
    // missing picture ends here as null and never reaches the image loader.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return nullptr;
    return ImageTexture::load(path);
}

std::shared_ptr<Texture> Prompts::texture(const std::string& device, const std::string& action) {
    return family_texture(family(device), action);
}

std::shared_ptr<Texture> Prompts::family_texture(const std::string& family, const std::string& action) {
    return _load(glyph_name(family, action));
}

std::shared_ptr<Texture> Prompts::binding_texture(const std::string& device, const std::string& action) {
    return _load(binding_glyph_name(Controls::instance(), device, action));
}

std::unique_ptr<HBoxContainer> Prompts::pair(const std::shared_ptr<Texture>& icon_texture, const std::string& text,
                                             double icon_size, int font_size) {
    auto box = std::make_unique<HBoxContainer>("Hinweis");
    box->add_theme_constant_override("separation", 7);
    if (icon_texture) {
        auto* pic = box->create_child<TextureRect>("Symbol");
        pic->set_texture(icon_texture);
        // With the picture's own size ignored, icon_size alone sets the square, and glyph files of
        // different sizes line up in a row.
        pic->set_ignore_texture_size(true);
        pic->set_stretch_mode(TextureRect::STRETCH_KEEP_ASPECT_CENTERED);
        pic->set_custom_minimum_size(Vec2(icon_size, icon_size));
        pic->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    }
    auto* label = box->create_child<Label>("Text", text);
    label->set_font_size(font_size);
    label->set_vertical_alignment(Label::VALIGN_CENTER);
    label->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    return box;
}

std::unique_ptr<HBoxContainer> Prompts::make_footer() {
    auto row = std::make_unique<HBoxContainer>("Fusszeile");
    row->set_alignment(BoxContainer::ALIGNMENT_CENTER);
    row->add_theme_constant_override("separation", 28);
    return row;
}

namespace {
void clear_row(HBoxContainer* row) {
    // Taken out at once so the row never shows old and new pairs together.
    for (Node* child : row->get_children()) row->remove_child(child);
}
}  // namespace

// Settles the device first and then only its family counts, so two pads of the same family give
// the same footer.
void Prompts::fill_footer(HBoxContainer* row, const std::vector<std::pair<std::string, std::string>>& items,
                          const std::string& device) {
    if (!row) return;
    fill_footer_family(row, items, family(device.empty() ? main_device() : device));
}

// Items appear in the order given. The row is emptied first, so it can be filled again on every
// change of step or device.
void Prompts::fill_footer_family(HBoxContainer* row, const std::vector<std::pair<std::string, std::string>>& items,
                                 const std::string& family) {
    if (!row) return;
    clear_row(row);
    for (const auto& [action, text] : items) row->add_child(pair(family_texture(family, action), text));
}
