/*
 * Builds the online screens' buttons, icon rows, panels and backdrops from engine controls. The
 * file's two helpers make the labels and rows, which let the mouse through so that a button
 * beneath still gets its clicks. Parts carry fixed child names: knopf names its icon "Symbol" and
 * its label "Wort", and knopf_setzen finds them again by those names.
 */
#include "netz/ui.h"

#include "engine/render/gradient.h"
#include "engine/render/image_texture.h"
#include "engine/ui/gradient_texture_2d.h"
#include "engine/io/assets.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "menus/menu_icon.h"

#include <algorithm>
#include <cstdio>

namespace {

// A button whose width follows its icon row, so a longer word widens it.
class Knopf : public Button {
public:
    explicit Knopf(std::string name) : Button(std::move(name)) {}
    // Points to the row that the button itself owns as a child; null until knopf has added it.
    HBoxContainer* reihe = nullptr;
    // Set once by knopf, from whether the button was made with a word.
    bool mit_wort = false;

protected:
    Vec2 _get_minimum_size() const override {
        // With a word, a row 90 wide asks for 90 + 44 = 134, and a row 10 wide still gets 62. The
        // height stays the button's own.
        Vec2 m = Button::_get_minimum_size();
        // An icon alone keeps the button's own size; a word widens it.
        if (reihe && mit_wort) m.x = std::max({m.x, reihe->get_combined_minimum_size().x + UI::KNOPF_RAND, UI::KNOPF_MIN});
        return m;
    }
};

// Shrunk and centred vertically, so the text lines up with an icon of another height in the same
// row.
std::unique_ptr<Label> wort(const std::string& name, const std::string& text, int groesse, const Color& farbe) {
    auto l = std::make_unique<Label>(name, text);
    l->set_font_size(groesse);
    l->set_font_color(farbe);
    l->set_vertical_alignment(Label::VALIGN_CENTER);
    l->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    l->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    return l;
}

std::unique_ptr<HBoxContainer> reihe(const std::string& name, int abstand) {
    auto r = std::make_unique<HBoxContainer>(name);
    r->add_theme_constant_override("separation", abstand);
    r->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    return r;
}

}  // namespace

// An empty text makes an icon-only button, for which `tipp` is the only source of a tooltip. The
// icon is drawn a little larger than the text: size 24 gives an icon of 30.
std::unique_ptr<Button> UI::knopf(const std::string& symbol, const std::string& text, std::function<void()> aktion,
                                  int groesse, const Color& farbe, const std::string& tipp) {
    auto b = std::make_unique<Knopf>(text.empty() ? "Knopf" : text);
    b->set_custom_minimum_size(Vec2(KNOPF_MIN, KNOPF_MIN));
    b->set_tooltip_text(tipp.empty() ? text : tipp);
    b->set_focus_mode(Control::FOCUS_ALL);
    // An empty action is not connected, so the caller can connect its own later.
    if (aktion) b->pressed.connect(b.get(), std::move(aktion));
    auto r = reihe("Reihe", 10);
    r->set_alignment(BoxContainer::ALIGNMENT_CENTER);
    r->set_anchors_preset(Control::PRESET_FULL_RECT);
    auto icon = std::make_unique<MenuIcon>(symbol, farbe, groesse + 6);
    icon->set_name("Symbol");
    icon->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    icon->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    r->add_child(std::move(icon));
    if (!text.empty()) r->add_child(wort("Wort", text, groesse, farbe));
    b->mit_wort = !text.empty();
    // add_child takes over the row and returns the plain pointer that the minimum size reads.
    b->reihe = b->add_child(std::move(r));
    return b;
}

// Changes a button in place. One built without a word has no "Wort" child, so only its icon and
// tooltip change, and no label is added. The tooltip becomes `text`, replacing a separate tip
// given at creation.
void UI::knopf_setzen(Button* b, const std::string& symbol, const std::string& text, const Color& farbe) {
    if (!b) return;
    if (auto* icon = b->find_child_as<MenuIcon>("Symbol")) icon->show_kind(symbol, farbe);
    if (auto* w = b->find_child_as<Label>("Wort")) {
        w->set_text(text);
        w->set_font_color(farbe);
    }
    b->set_tooltip_text(text);
}

std::unique_ptr<HBoxContainer> UI::symbol_text(const std::string& symbol, const std::string& text, int groesse,
                                               const Color& farbe) {
    auto r = reihe("SymbolText", 6);
    auto icon = std::make_unique<MenuIcon>(symbol, farbe, groesse + 4);
    icon->set_name("Symbol");
    icon->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    icon->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    r->add_child(std::move(icon));
    r->add_child(wort("Text", text, groesse, farbe));
    return r;
}

std::unique_ptr<HBoxContainer> UI::item_text(const std::string& art, const std::string& text, int groesse,
                                             const Color& farbe) {
    auto r = reihe("ItemText", 6);
    auto bild = std::make_unique<TextureRect>("Bild");
    // Text size 20 gives a square of 26, and the picture is loaded at 52 by 52, twice the shown
    // size.
    const double seite = groesse + 6;
    bild->set_custom_minimum_size(Vec2(seite, seite));
    // Otherwise the doubled picture would set the size of the control instead of the square above.
    bild->set_ignore_texture_size(true);
    bild->set_stretch_mode(TextureRect::STRETCH_KEEP_ASPECT_CENTERED);
    bild->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    bild->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    char pfad[256];
    std::snprintf(pfad, sizeof(pfad), ITEM_BILD, art.c_str());
    const std::string datei = Assets::resolve(pfad);
    // An item without a picture keeps its square empty.
    if (!datei.empty()) bild->set_texture(ImageTexture::load(datei, int(seite * 2), int(seite * 2)));
    r->add_child(std::move(bild));
    r->add_child(wort("Text", text, groesse, farbe));
    return r;
}

// The inner margin is 14 whatever the border width or corner radius.
std::shared_ptr<StyleBoxFlat> UI::stil(const Color& farbe, const Color& rand, double breite, double ecke) {
    auto s = StyleBoxFlat::create(farbe, ecke, 14);
    s->border_color = rand;
    s->set_border_width_all(breite);
    s->set_corner_radius_all(ecke);
    s->set_content_margin_all(14);
    return s;
}

std::string UI::bild_pfad(const std::string& name, const std::string& fallback) {
    // The order decides when several exist: a png wins over a webp, and that over a jpg.
    for (const char* endung : {"png", "webp", "jpg"}) {
        const std::string p = Assets::resolve("assets/ui/" + name + "." + endung);
        if (!p.empty()) return p;
    }
    return fallback.empty() ? std::string() : Assets::resolve("assets/ui/" + fallback + ".jpg");
}

// The picture is added before the veil, so the veil lies over it; call this before adding the
// screen's content, which then lies above both.
void UI::hintergrund(Control* parent, const std::string& name, const std::string& fallback, double schleier) {
    auto* bg = parent->create_child<TextureRect>("Hintergrund");
    bg->set_anchors_preset(Control::PRESET_FULL_RECT);
    bg->set_ignore_texture_size(true);
    bg->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    const std::string pfad = bild_pfad(name, fallback);
    std::shared_ptr<Texture> tex = pfad.empty() ? nullptr : ImageTexture::load(pfad);
    // Tests the texture and not the path, so a file that fails to load also gets the gradient.
    if (tex) {
        bg->set_stretch_mode(TextureRect::STRETCH_KEEP_ASPECT_COVERED);
        bg->set_texture(tex);
    } else {
        auto grad = Gradient::create(Color(0.1f, 0.3f, 0.42f), Color(0.03f, 0.06f, 0.1f));
        bg->set_texture(GradientTexture2D::create(grad, 64, 64, GradientTexture2D::FILL_LINEAR, Vec2(0, 0), Vec2(0.25, 1)));
    }
    // `schleier` is the veil's opacity: 0 leaves the picture clear, 1 covers it.
    auto* veil = parent->create_child<ColorRect>("Schleier", Color(0.04f, 0.06f, 0.1f, float(schleier)));
    veil->set_anchors_preset(Control::PRESET_FULL_RECT);
    veil->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
}
