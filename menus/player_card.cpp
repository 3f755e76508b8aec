/*
 * Lays out one player's card and switches it between waiting and ready. The constructor creates
 * the labels and the icon and enters the waiting state; show_waiting and show_ready can then
 * alternate freely. Both write into the one _style the panel was given, so a colour change needs
 * only a redraw. While waiting, _process advances _clock and _pulse turns it into border and text
 * opacity.
 */
#include "menus/player_card.h"

#include "engine/scene/scene_tree.h"
#include "engine/ui/v_box_container.h"

#include <cmath>
#include <cstdio>

PlayerCard::PlayerCard(int number, const Color& color) : PanelContainer("PlayerCard"), _color(color) {
    set_custom_minimum_size(Vec2(WIDTH, HEIGHT));
    // Scaling around the middle lets the pop in show_ready grow evenly to all sides.
    set_pivot_offset(Vec2(WIDTH * 0.5, HEIGHT * 0.5));
    _style = StyleBoxFlat::create(WAITING_BG, 18.0);
    _style->set_border_width_all(4);
    _style->content_margin[0] = 22;
    _style->content_margin[2] = 22;
    _style->content_margin[1] = 16;
    _style->content_margin[3] = 18;
    add_theme_stylebox_override("panel", _style);

    auto* col = create_child<VBoxContainer>("Spalte");
    col->add_theme_constant_override("separation", 6);
    char tag[32];
    std::snprintf(tag, sizeof tag, "SPIELER %d", number);
    _tag = col->create_child<Label>("Spieler", tag);
    _tag->set_font_size(22);
    _tag->set_font_color(color);
    _tag->set_horizontal_alignment(Label::ALIGN_CENTER);
    _icon = col->create_child<DeviceIcon>();
    _icon->set_v_size_flags(SIZE_EXPAND_FILL);
    _state = col->create_child<Label>("Zustand");
    _state->set_font_size(34);
    _state->set_font_color(Color(1, 1, 1, 1));
    _state->set_horizontal_alignment(Label::ALIGN_CENTER);
    _detail = col->create_child<Label>("Geraet");
    _detail->set_font_size(17);
    _detail->set_font_color(DETAIL_COLOR);
    _detail->set_horizontal_alignment(Label::ALIGN_CENTER);
    _detail->set_text_overrun(Label::OVERRUN_ELLIPSIS);
    set_process(true);
    // Has to come last, because it writes to the icon, both labels and the style.
    show_waiting("", "");
}

void PlayerCard::show_waiting(const std::string& prompt, const std::string& detail, std::shared_ptr<Texture> glyph) {
    _waiting = true;
    _icon->show("", Color(1, 1, 1, 0.35f), std::move(glyph));
    _state->set_text(prompt);
    _detail->set_text(detail);
    _style->bg_color = WAITING_BG;
    // Applied at once, so the border does not keep the ready look until the next frame.
    _pulse();
}

void PlayerCard::show_ready(const std::string& kind, const std::string& device_name, bool changed) {
    _waiting = false;
    _icon->show(kind, Color(1, 1, 1, 1), nullptr);
    _state->set_text("BEREIT");
    // The pulse may have left the label faded; ready reads at full strength.
    _state->set_modulate(Color(1, 1, 1, 1));
    _detail->set_text(device_name);
    _style->bg_color = _color.darkened(0.45);
    _style->border_color = _color;
    set_modulate(Color(1, 1, 1, 1));
    queue_redraw();
    // The tween comes from the tree, so a card outside it changes without the pop.
    if (changed && get_tree()) {
        set_scale(Vec2(1.1));
        auto tw = get_tree()->create_tween();
        // Shrinks from 1.1 to 1.0 in a quarter second, dipping slightly below 1.0 before it
        // settles.
        tw->tween_property<Vec2>(this, [this](const Vec2& s) { set_scale(s); }, Vec2(1.1), Vec2(1.0), 0.25)
            .set_trans(Tween::TRANS_BACK)
            .set_ease(Tween::EASE_OUT);
    }
}

void PlayerCard::_pulse() {
    // Swings between 0 and 1 about every 1.85 seconds. At _clock 0 it is 0.5, giving border alpha
    // 0.65 and text alpha 0.825.
    double pulse = 0.5 + 0.5 * std::sin(_clock * 3.4);
    Color border = _color;
    border.a = float(0.3 + 0.7 * pulse);
    _style->border_color = border;
    _state->set_modulate(Color(1, 1, 1, float(0.65 + 0.35 * pulse)));
    queue_redraw();
}

void PlayerCard::_process(double delta) {
    if (!_waiting) return;
    _clock += delta;
    _pulse();
}
