#include "tools/snapshot/galleries/ui_gallery.h"

#include "core/ui/award_view.h"
#include "core/ui/awards.h"
#include "core/input/touch_controls.h"
#include "engine/input/input_event.h"
#include "engine/render/gradient.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/gradient_texture_2d.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/gui.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/h_slider.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/v_box_container.h"

#include <cmath>

void UiGallery::register_scene() {
    SceneRegistry::register_scene(SCENE, [] { return std::make_unique<UiGallery>(); });
}

UiGallery::UiGallery() : Control("UiGallery") {
    set_anchors_preset(PRESET_FULL_RECT);
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    _build();
}

namespace {
Label* heading(Node* parent, const std::string& text) {
    auto* l = parent->create_child<Label>("Titel", text);
    l->set_font_size(18);
    l->set_font_color(Color(1.0f, 0.8f, 0.3f));
    return l;
}

PanelContainer* card(Node* parent, const char* name, Vec2 pos, Vec2 size) {
    auto* p = parent->create_child<PanelContainer>(name);
    p->set_position(pos);
    p->set_size(size);
    return p;
}
}  // namespace

void UiGallery::_build() {
    // Backdrop: a gradient texture stretched over everything.
    auto grad = Gradient::create(Color(0.10f, 0.16f, 0.30f), Color(0.03f, 0.04f, 0.08f));
    auto* bg = create_child<TextureRect>("Hintergrund");
    bg->set_texture(GradientTexture2D::create(grad, 64, 64, GradientTexture2D::FILL_LINEAR, Vec2(0, 0), Vec2(0.3, 1)));
    bg->set_ignore_texture_size(true);
    bg->set_anchors_preset(PRESET_FULL_RECT);
    bg->set_mouse_filter(MOUSE_FILTER_IGNORE);

    // Left column: texts, buttons, fields, slider.
    auto* left = card(this, "Bedienelemente", Vec2(24, 84), Vec2(380, 0));
    auto* col = left->create_child<VBoxContainer>("Spalte");
    col->add_theme_constant_override("separation", 10);
    auto* title = col->create_child<Label>("Überschrift", "Einstellungen für Jörg");
    title->set_font_size(30);
    title->set_outline(5, Color(0, 0, 0, 0.9f));
    auto* wrap = col->create_child<Label>("Absatz",
                                          "Längere Texte brechen am Rand um, Umlaute wie ä ö ü ß bleiben ganz.");
    wrap->set_autowrap(true);
    wrap->set_font_size(17);
    auto* cut = col->create_child<Label>("Kurz", "Dieser Text ist zu lang für seine Zeile und endet mit Punkten");
    cut->set_text_overrun(Label::OVERRUN_ELLIPSIS);
    cut->set_font_size(17);
    cut->set_font_color(Color(0.7f, 0.85f, 1.0f));

    auto* row = col->create_child<HBoxContainer>("Knöpfe");
    auto* go = row->create_child<Button>("Weiter", "Weiter ▶");
    go->set_h_size_flags(SIZE_EXPAND_FILL);
    auto* off = row->create_child<Button>("Aus", "Gesperrt");
    off->set_disabled(true);
    auto* flat = row->create_child<Button>("Flach", "Flach");
    flat->set_flat(true);

    auto group = std::make_shared<ButtonGroup>();
    auto* levels = col->create_child<HBoxContainer>("Stufen");
    for (const char* name : {"Leicht", "Mittel", "Schwer"}) {
        auto* b = levels->create_child<Button>(name, name);
        b->set_toggle_mode(true);
        b->set_button_group(group);
        b->set_h_size_flags(SIZE_EXPAND_FILL);
        if (std::string(name) == "Mittel") b->set_pressed_no_signal(true);
    }
    auto icon_img = TouchControls::disc_image(12, Color(0.2f, 0.85f, 0.3f, 1));
    auto* with_icon = col->create_child<Button>("MitBild", "Grünes Land");
    with_icon->set_icon(ImageTexture::create_from_image(icon_img));
    with_icon->set_alignment(Button::ALIGN_LEFT);


    // Middle column: a grid, a scroll list, a centred panel.
    auto* mid = card(this, "Raster", Vec2(424, 84), Vec2(300, 0));
    auto* mcol = mid->create_child<VBoxContainer>("Spalte");
    heading(mcol, "Raster, 3 Spalten");
    auto* grid = mcol->create_child<GridContainer>("Gitter", 3);
    const Color cols[6] = {Color(0.9f, 0.3f, 0.3f), Color(0.3f, 0.8f, 0.4f), Color(0.3f, 0.5f, 0.95f),
                           Color(0.95f, 0.8f, 0.2f), Color(0.7f, 0.35f, 0.9f), Color(0.2f, 0.8f, 0.85f)};
    for (int i = 0; i < 6; ++i) {
        auto* c = grid->create_child<ColorRect>("Feld", cols[i]);
        c->set_custom_minimum_size(Vec2(80, 36));
        c->set_h_size_flags(SIZE_EXPAND_FILL);
    }
    heading(mcol, "Liste zum Rollen");
    auto* scroll = mcol->create_child<ScrollContainer>("Rollbereich");
    scroll->set_custom_minimum_size(Vec2(0, 120));
    auto* list = scroll->create_child<VBoxContainer>("Liste");
    list->set_h_size_flags(SIZE_EXPAND_FILL);
    const char* tracks[] = {"Bauernhof", "Bergpass", "Herbstwald", "Burg", "Wüste", "Lagune", "Dschungel", "Vulkan"};
    for (const char* t : tracks) {
        auto* b = list->create_child<Button>(t, t);
        b->set_alignment(Button::ALIGN_LEFT);
    }
    scroll->set_v_scroll(60);
    auto* center = mcol->create_child<CenterContainer>("Mitte");
    center->set_custom_minimum_size(Vec2(0, 56));
    auto* tip = center->create_child<Button>("Hinweis", "Tooltip ?");
    tip->set_tooltip_text("Ein Hinweis – nach kurzem Zeigen");
    tip->set_focus_mode(FOCUS_NONE);

    // Right column: custom drawing and award pictures.
    auto* right = card(this, "Zeichnen", Vec2(744, 84), Vec2(512, 0));
    auto* rcol = right->create_child<VBoxContainer>("Spalte");
    heading(rcol, "Eigenes Zeichnen");
    auto* canvas = rcol->create_child<Control>("Leinwand");
    canvas->set_custom_minimum_size(Vec2(480, 256));
    canvas->draw.connect(canvas, [this, canvas] { _draw_samples(canvas); });
    // Bottom middle, clear of the touch overlay: fields, the slider and the award pictures.
    auto* low = card(this, "Unten", Vec2(436, 462), Vec2(520, 0));
    auto* lcol = low->create_child<VBoxContainer>("Spalte");
    auto* fields = lcol->create_child<HBoxContainer>("Felder");
    auto* name = fields->create_child<LineEdit>("Name");
    name->set_placeholder("Name eingeben …");
    auto* named = fields->create_child<LineEdit>("Fahrer");
    named->set_max_length(12);
    named->set_text("Jörg Müßiggang");
    named->set_alignment(LineEdit::ALIGN_CENTER);

    auto* vol = lcol->create_child<HBoxContainer>("Lautstärke");
    auto* vl = vol->create_child<Label>("Text", "Effekte");
    vl->set_custom_minimum_size(Vec2(90, 0));
    auto* slider = vol->create_child<HSlider>("Regler");
    slider->set_range(0, 100);
    slider->set_step(5);
    slider->set_value(65);
    slider->set_h_size_flags(SIZE_EXPAND_FILL);
    slider->set_v_size_flags(SIZE_SHRINK_CENTER);
    name->set_h_size_flags(SIZE_EXPAND_FILL);
    named->set_h_size_flags(SIZE_EXPAND_FILL);
    heading(lcol, "Medaillen und Pokale");
    auto* awards = lcol->create_child<HBoxContainer>("Preise");
    awards->add_theme_constant_override("separation", 4);
    awards->add_child(std::make_unique<AwardView>(Awards::medal(1), 76, false, AwardView::MEDAL_HEIGHT, AwardView::MEDAL_CENTER_Y));
    awards->add_child(std::make_unique<AwardView>(Awards::medal(2), 76, true, AwardView::MEDAL_HEIGHT, AwardView::MEDAL_CENTER_Y));
    awards->add_child(std::make_unique<AwardView>(Awards::medal(3), 76, false, AwardView::MEDAL_HEIGHT, AwardView::MEDAL_CENTER_Y));
    awards->add_child(std::make_unique<AwardView>(Awards::trophy(2, 3), 76, false, AwardView::TROPHY_HEIGHT, AwardView::TROPHY_CENTER_Y));
    awards->add_child(std::make_unique<AwardView>(Awards::trophy(0, 1), 76, true, AwardView::TROPHY_HEIGHT, AwardView::TROPHY_CENTER_Y));
    awards->add_child(std::make_unique<AwardView>(Awards::trophy(3, 2), 76, false, AwardView::TROPHY_HEIGHT, AwardView::TROPHY_CENTER_Y));


    // A plain panel with a colour strip, as the HUD would use, and the speedometer stand-in.
    auto* bar = create_child<Panel>("Leiste");
    bar->set_anchors_preset(PRESET_TOP_WIDE);
    bar->set_offset(SIDE_BOTTOM, 64);
    auto* bar_text = bar->create_child<Label>("Text", "UI-Galerie · Steuerung: ← → ↑ ↓, Enter");
    bar_text->set_anchors_preset(PRESET_FULL_RECT);
    bar_text->set_offset(SIDE_LEFT, 28);
    bar_text->set_vertical_alignment(Label::VALIGN_CENTER);
    bar_text->set_font_size(22);

    // The touch overlay on its own layer, with a stand-in speedometer it moves out of the pad's way.
    auto* hud = create_child<CanvasLayer>("HUD", 5);
    auto* speedo = hud->create_child<Panel>("Speedometer");
    auto style = StyleBoxFlat::create(Color(0, 0, 0, 0.45f), 68, 0);
    style->set_border_width_all(3);
    style->border_color = Color(1, 1, 1, 0.6f);
    speedo->add_theme_stylebox_override("panel", style);
    auto* speed = speedo->create_child<Label>("Wert", "123\nkm/h");
    speed->set_anchors_preset(PRESET_FULL_RECT);
    speed->set_horizontal_alignment(Label::ALIGN_CENTER);
    speed->set_vertical_alignment(Label::VALIGN_CENTER);
    auto* touch = add_child(std::make_unique<TouchControls>());
    touch->make_room(speedo, 570);
}

void UiGallery::_draw_samples(Control* c) {
    const Color white(1, 1, 1, 0.9f);
    // Lines of growing width, a polyline, arcs and circles.
    for (int i = 0; i < 5; ++i) c->draw_line(Vec2(10, 12 + i * 14), Vec2(150, 4 + i * 18), white, 1.0 + i * 1.5);
    std::vector<Vec2> zig;
    for (int i = 0; i < 8; ++i) zig.push_back(Vec2(12 + i * 19, 125 + (i % 2 ? -22 : 0)));
    c->draw_polyline(zig, Color(1.0f, 0.6f, 0.2f), 4.0);
    c->draw_arc(Vec2(210, 60), 42, -PI * 0.9, PI * 0.4, 40, Color(0.3f, 0.8f, 1.0f), 6.0);
    c->draw_circle(Vec2(210, 60), 20, Color(0.95f, 0.3f, 0.35f));
    c->draw_arc(Vec2(210, 60), 28, 0, TAU, 48, Color(1, 1, 1, 0.6f), 1.5);
    // Rectangles, rounded rectangles and a style box with border and shadow.
    c->draw_rect(Rect2(280, 14, 60, 40), Color(0.3f, 0.85f, 0.45f));
    c->draw_rect(Rect2(350, 14, 60, 40), white, false, 2.0);
    c->draw_rounded_rect(Rect2(420, 14, 52, 40), 12, Color(0.75f, 0.4f, 1.0f));
    StyleBoxFlat box;
    box.bg_color = Color(0.2f, 0.25f, 0.4f);
    box.set_border_width_all(3);
    box.border_color = Color(1.0f, 0.8f, 0.3f);
    box.set_corner_radius_all(14);
    box.shadow_size = 8;
    box.shadow_offset = Vec2(3, 4);
    c->draw_style_box(box, Rect2(290, 74, 170, 60));
    // A convex and a concave polygon.
    c->draw_colored_polygon({Vec2(30, 160), Vec2(90, 150), Vec2(110, 200), Vec2(40, 215)}, Color(0.2f, 0.7f, 0.9f));
    std::vector<Vec2> star;
    for (int i = 0; i < 10; ++i) {
        double a = -PI / 2 + i * PI / 5, r = i % 2 ? 18 : 42;
        star.push_back(Vec2(180, 190) + r * Vec2(std::cos(a), std::sin(a)));
    }
    c->draw_colored_polygon(star, Color(1.0f, 0.78f, 0.2f));
    // Text on a baseline with an outline, its measured width underlined.
    auto font = c->get_theme_font();
    const std::string text = "Größe 24 ✓";
    double w = c->draw_string(font, Vec2(250, 180), text, 24, Color(1, 1, 1), 4, Color(0.1f, 0.1f, 0.3f));
    c->draw_line(Vec2(250, 186), Vec2(250 + w, 186), Color(1.0f, 0.8f, 0.3f), 2.0);
    // A texture and a sub-region of it.
    auto grad = Gradient::create(Color(1, 0.3f, 0.2f), Color(0.2f, 0.4f, 1.0f));
    auto tex = GradientTexture2D::create(grad, 64, 64, GradientTexture2D::FILL_RADIAL, Vec2(0.5, 0.5), Vec2(1, 0.5));
    c->draw_texture_rect(tex, Rect2(250, 200, 44, 44));
    c->draw_texture_rect_region(tex, Rect2(304, 200, 44, 44), Rect2(32, 32, 32, 32));
}

void UiGallery::_ready() {
    set_process(true);
    if (auto* go = dynamic_cast<Control*>(find_child("Weiter"))) go->grab_focus();
}

void UiGallery::_process(double) {
    // After a few frames point at the tooltip button, so that a picture shows the tooltip.
    if (++_frames != 3) return;
    Gui* gui = get_gui();
    auto* tip = dynamic_cast<Control*>(find_child("Hinweis"));
    if (!gui || !tip) return;
    gui->update_layout();
    Control* focus = gui->get_focus_owner();
    // Canvas to window pixels, as the platform would report the pointer.
    Vec2 p = tip->get_global_rect().center();
    Vec2 back = gui->to_canvas(Vec2(1000.0)) / 1000.0;
    get_tree()->push_input(InputEvent::make_mouse_motion(p / back, Vec2(0.0)));
    if (focus) focus->grab_focus();
}
