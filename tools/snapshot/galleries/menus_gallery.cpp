/*
 * Registers the menu pictures and builds the sheet of menu widgets. The dialog and menu scenes are
 * put together detached, and steps that need a running menu, such as joining players or starting a
 * key capture, hang on the ready signal. The sheet's constructor sets the theme and then lays out
 * the widgets at fixed pixel positions in _build. Its _ready does the rest once the tree is live:
 * it switches the keyboard's case and focuses the stepper that _build left in _focus_me.
 */
#include "tools/snapshot/galleries/menus_gallery.h"

#include "engine/render/gradient.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/gradient_texture_2d.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/v_box_container.h"
#include "menus/bindings_menu.h"
#include "menus/main_menu.h"
#include "menus/menu_icon.h"
#include "menus/pause_menu.h"
#include "menus/menu_theme.h"
#include "menus/name_dialog.h"
#include "menus/name_keyboard.h"
#include "menus/option_stepper.h"
#include "menus/player_card.h"
#include "menus/prompts.h"

namespace {

// A full-screen colour gradient behind a gallery picture.
void backdrop(Control* root, const Color& from, const Color& to, Vec2 start, Vec2 end) {
    auto* bg = root->create_child<TextureRect>("Hintergrund");
    // Start and end are fractions of the picture: (0, 0) to (0.2, 1) runs downwards and slightly
    // to the right.
    bg->set_texture(GradientTexture2D::create(Gradient::create(from, to), 64, 64, GradientTexture2D::FILL_LINEAR, start, end));
    bg->set_anchors_preset(Control::PRESET_FULL_RECT);
    // Lets the 64 by 64 picture stretch with the rectangle instead of dictating its size.
    bg->set_ignore_texture_size(true);
}

}  // namespace

void MenusGallery::register_scene() {
    SceneRegistry::register_scene(SCENE, [] { return std::make_unique<MenusGallery>(); });
    // The name dialog as a keyboard player sees it.
    SceneRegistry::register_scene(NAME_SCENE, [] {
        auto root = std::make_unique<Control>("NamenGalerie");
        root->set_anchors_preset(PRESET_FULL_RECT);
        // Added before the dialog, so that it is drawn behind it.
        backdrop(root.get(), Color(0.2f, 0.45f, 0.3f), Color(0.05f, 0.1f, 0.12f), Vec2(0, 0), Vec2(0.2, 1));
        auto* dialog = root->create_child<NameDialog>();
        // Heading and devices are filled in while the root is still detached, so they are in place
        // before the dialog's _ready.
        dialog->heading = "Wer fährt?";
        dialog->devices = {"keyboard", "pad:0"};
        return root;
    });
    MainMenu::register_scene();
    SceneRegistry::register_scene(JOIN_SCENE, [] {
        auto menu = std::make_unique<MainMenu>();
        MainMenu* m = menu.get();
        // m stays valid in the callback: returning the unique_ptr moves the ownership, not the
        // menu itself.
        m->ready.connect(m, [m] {
            // The number of players comes first, then the two devices join in this order.
            m->choose_count(2);
            m->join("keyboard");
            m->join("pad:0");
        });
        return menu;
    });
    SceneRegistry::register_scene(BINDINGS_SCENE, [] {
        auto menu = std::make_unique<MainMenu>();
        MainMenu* m = menu.get();
        m->ready.connect(m, [m] {
            // Opened from the ready signal, so that the bindings menu enters a live tree before
            // its capture starts.
            auto* b = m->add_child(std::make_unique<BindingsMenu>());
            b->start_capture("fire", true);
        });
        return menu;
    });
    SceneRegistry::register_scene(PAUSE_SCENE, [] {
        auto root = std::make_unique<Control>("PauseGalerie");
        root->set_anchors_preset(PRESET_FULL_RECT);
        backdrop(root.get(), Color(0.35f, 0.55f, 0.3f), Color(0.2f, 0.3f, 0.45f), Vec2(0, 1), Vec2(0, 0));
        Control* r = root.get();
        r->ready.connect(r, [r] {
            PauseMenu* p = PauseMenu::open_on(r, "Andere Strecke");
            // Emits the button's own signal, which runs the handlers a click would run; skipped if
            // there is no such button.
            if (Button* s = p->settings_button()) s->pressed.emit();
        });
        return root;
    });
}

MenusGallery::MenusGallery() : Control("MenusGallery") {
    set_anchors_preset(PRESET_FULL_RECT);
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    // Comes before _build and is left out when there is no theme to be had.
    if (auto theme = MenuTheme::get()) set_theme(theme);
    _build();
}

namespace {

const Color GOLD(1.0f, 0.76f, 0.18f, 1.0f);

Label* heading(Node* parent, const std::string& text, Vec2 pos) {
    auto* l = parent->create_child<Label>("Titel", text);
    // Without a title font the label keeps its default one.
    if (auto title = MenuTheme::title_font()) l->set_font(title);
    l->set_font_size(22);
    l->set_font_color(GOLD);
    l->set_position(pos);
    return l;
}

OptionStepper* stepper(Node* parent, Vec2 pos, std::initializer_list<const char*> items, int selected) {
    auto* s = parent->create_child<OptionStepper>();
    for (const char* i : items) s->add_item(i);
    // Needs the options added first, as selected is an index into them counted from 0: 1 in
    // Leicht, Mittel, Schwer picks Mittel.
    s->select(selected);
    s->set_position(pos);
    s->set_size(Vec2(380, 58));
    s->add_theme_font_size_override("font_size", 22);
    return s;
}

}  // namespace

void MenusGallery::_build() {
    auto grad = Gradient::create(Color(0.09f, 0.2f, 0.24f), Color(0.03f, 0.05f, 0.08f));
    auto* bg = create_child<TextureRect>("Hintergrund");
    bg->set_texture(GradientTexture2D::create(grad, 64, 64, GradientTexture2D::FILL_LINEAR, Vec2(0, 0), Vec2(0.2, 1)));
    bg->set_anchors_preset(PRESET_FULL_RECT);
    bg->set_ignore_texture_size(true);

    // Steppers: focused (mid-push), plain, disabled, a single option, eleven options.
    heading(this, "OptionStepper", Vec2(40, 20));
    // Kept for _ready, since focus cannot be taken in the constructor, where the widget is in no
    // tree yet.
    _focus_me = stepper(this, Vec2(40, 56), {"Leicht", "Mittel", "Schwer"}, 1);
    stepper(this, Vec2(40, 124), {"1 Gegner", "3 Gegner", "5 Gegner", "7 Gegner"}, 2);
    auto* off = stepper(this, Vec2(40, 192), {"Aus", "An"}, 1);
    off->set_disabled(true);
    stepper(this, Vec2(40, 260), {"Nur eine Wahl"}, 0);
    auto* many = stepper(this, Vec2(40, 328), {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}, 4);
    // Shown in place of the option's own text. Index 4 above is the option "5", so the two agree
    // and must be changed together.
    many->set_text("Runde 5 von 11");

    // Player cards, at 62 %.
    heading(this, "PlayerCard", Vec2(460, 20));
    const Color colors[] = {Color(0.95f, 0.3f, 0.25f), Color(0.25f, 0.55f, 0.95f), Color(0.3f, 0.8f, 0.35f),
                            Color(0.95f, 0.7f, 0.15f), Color(0.7f, 0.4f, 0.9f)};
    for (int i = 0; i < 5; ++i) {
        auto* card = create_child<PlayerCard>(i + 1, colors[i]);
        // Steps of 285 px, the fifth card starting at x = 1600. A card's scaled width has to stay
        // below the step to keep clear of its neighbour.
        card->set_position(Vec2(460 + i * 285, 56));
        card->set_size(Vec2(PlayerCard::WIDTH, PlayerCard::HEIGHT));
        // With the pivot in the top left corner, scaling leaves that corner at the position set
        // above.
        card->set_pivot_offset(Vec2(0.0));
        card->set_scale(Vec2(0.62));
        // One state per card, i from 0 to 4. A further card needs a colour in the array above as
        // well as a case here.
        switch (i) {
            case 0: card->show_waiting("DRÜCKEN", "Xbox-Knopf zum Mitmachen", Prompts::family_texture("xbox", "accept")); break;
            case 1: card->show_waiting("Controller anschließen", "Kein freies Gerät"); break;
            case 2: card->show_ready("pad", "Controller 1 (Xbox Series X Controller)", false); break;
            case 3: card->show_ready("keyboard", "Tastatur", false); break;
            case 4: card->show_ready("touch", "Touchscreen", false); break;
        }
    }

    // All icons with their names; "paint" in two colours.
    heading(this, "MenuIcon", Vec2(460, 250));
    int i = 0;
    for (const std::string& kind : MenuIcon::kinds()) {
        // Twelve to a row in whole-number arithmetic: i = 14 is column 2, row 1, so (696, 364).
        // Two rows end at y = 430; a third would start at 444, level with the sections below.
        Vec2 pos(460 + (i % 12) * 118, 284 + (i / 12) * 80);
        auto* icon = create_child<MenuIcon>(kind, i % 3 == 0 ? GOLD : Color(1, 1, 1, 1), 44);
        if (kind == "paint") {
            icon->color = Color(0.9f, 0.2f, 0.2f);
            icon->color2 = Color(0.2f, 0.5f, 0.95f);
        }
        // 30 plus half of 44 is 52, which puts the icon's middle over that of the 104 px wide
        // name.
        icon->set_position(pos + Vec2(30, 0));
        icon->set_size(Vec2(44, 44));
        auto* name = create_child<Label>("Name", kind);
        name->set_font_size(14);
        name->set_position(pos + Vec2(0, 46));
        name->set_size(Vec2(104, 20));
        name->set_horizontal_alignment(Label::ALIGN_CENTER);
        ++i;
    }

    // Footers per family.
    heading(this, "Prompts", Vec2(40, 410));
    const std::vector<std::pair<std::string, std::string>> items = {
        {"change", "Ändern"}, {"accept", "Auswählen"}, {"back", "Zurück"}, {"start", "Weiter"}};
    // The label shown and the family whose glyphs fill the footer; Touch borrows those of the
    // keyboard.
    const std::pair<const char*, const char*> rows[] = {{"Tastatur", "keyboard"},
                                                        {"Touch", "keyboard"},
                                                        {"Switch", "switch"},
                                                        {"Xbox", "xbox"},
                                                        {"PlayStation", "playstation"}};
    int r = 0;
    for (auto [label, family] : rows) {
        auto* l = create_child<Label>("Familie", label);
        l->set_font_size(16);
        l->set_position(Vec2(40, 446 + r * 40 + 8));
        auto footer = Prompts::make_footer();
        footer->set_alignment(BoxContainer::ALIGNMENT_BEGIN);
        footer->set_position(Vec2(150, 446 + r * 40));
        footer->set_size(Vec2(800, 40));
        // footer is empty after the move, so the filling goes through the pointer that add_child
        // returns.
        auto* row = add_child(std::move(footer));
        Prompts::fill_footer_family(row, items, family);
        ++r;
    }

    // Every glyph picture.
    heading(this, "Glyphen", Vec2(1000, 440));
    auto* grid = create_child<GridContainer>("Glyphen");
    // 21 pictures of 38 px and 20 gaps of 4 px make 878 px, so the grid ends at x = 1878.
    grid->set_columns(21);
    grid->set_position(Vec2(1000, 474));
    grid->add_theme_constant_override("h_separation", 4);
    grid->add_theme_constant_override("v_separation", 4);
    for (const std::string& name : PromptGlyphs::all()) {
        auto* pic = grid->create_child<TextureRect>("Glyphe");
        pic->set_texture(Prompts::_load(name));
        pic->set_ignore_texture_size(true);
        pic->set_stretch_mode(TextureRect::STRETCH_KEEP_ASPECT_CENTERED);
        // As the texture's own size is ignored, this minimum is what gives the grid's cells their
        // size.
        pic->set_custom_minimum_size(Vec2(38, 38));
        pic->set_tooltip_text(name);
    }

    // The on-screen keyboard on a field of its own, in lower case to show the switch.
    auto* field = create_child<LineEdit>("Name");
    field->set_max_length(NameKeyboard::MAX_LENGTH);
    field->set_text("Quimo");
    // Hidden because it serves here as the keyboard's target, not as a widget to be shown.
    field->hide();
    auto* kb = create_child<NameKeyboard>();
    kb->target = field;
    kb->device = "pad:0";
    kb->title = "Wer fährt?  \u00B7  Spieler 1, wie heißt du?";
}

void MenusGallery::_ready() {
    // No member points to the keyboard, so it is looked up by type. The search covers direct
    // children, which is where _build puts it; nested deeper, it would be missed.
    for (Node* c : get_children())
        if (auto* kb = dynamic_cast<NameKeyboard*>(c)) kb->switch_case();
    if (_focus_me) _focus_me->grab_focus();
}
