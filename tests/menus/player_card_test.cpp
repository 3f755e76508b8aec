/*
 * Drives a player card through its two states, waiting and ready, with fixed time steps and
 * compares texts, colours and scale with values worked out beforehand. The waiting card changes
 * with time; the ready one stands still except for a short pop in size.
 */
#include "menus/player_card.h"

#include "engine/render/image_texture.h"
#include "tests/menus/menu_fixture.h"

#include <cmath>

namespace {

class Card : public MenuFixture {
protected:
    PlayerCard* make() {
        auto* c = root()->create_child<PlayerCard>(2, Color(0.2f, 0.6f, 1.0f, 1.0f));
        layout();
        return c;
    }
};

TEST_F(Card, WaitingPulsesBorderAndState) {
    PlayerCard* card = make();
    EXPECT_EQ(card->tag()->get_text(), "SPIELER 2");
    EXPECT_EQ(card->get_custom_minimum_size(), Vec2(430, 290));
    EXPECT_EQ(card->get_pivot_offset(), Vec2(215, 145));
    auto glyph = ImageTexture::create_from_image(Image::create(8, 8));
    card->show_waiting("DRÜCKEN", "Zum Mitmachen", glyph);
    EXPECT_EQ(card->icon()->glyph, glyph);
    EXPECT_EQ(card->icon()->kind, "");
    EXPECT_FLOAT_EQ(card->icon()->color.a, 0.35f);
    EXPECT_FLOAT_EQ(card->style().bg_color.a, 0.82f);
    frame(0.1);
    // After 0.1 s the sine's argument is 0.34, so pulse is about 0.667, the border's alpha 0.767
    // and the text's 0.883. As pulse stays between 0 and 1, the text never fades below 0.65.
    double pulse = 0.5 + 0.5 * std::sin(0.1 * 3.4);
    EXPECT_NEAR(card->style().border_color.a, 0.3 + 0.7 * pulse, 1e-5);
    EXPECT_NEAR(card->state()->get_modulate().a, 0.65 + 0.35 * pulse, 1e-5);
}

TEST_F(Card, ReadyTakesThePlayerColourAndPopsOnlyWhenChanged) {
    PlayerCard* card = make();
    frame(0.3);
    card->show_ready("pad", "Controller 1 (Xbox Series X Controller)", false);
    EXPECT_EQ(card->get_scale(), Vec2(1.0));
    EXPECT_EQ(card->state()->get_text(), "BEREIT");
    EXPECT_FLOAT_EQ(card->state()->get_modulate().a, 1.0f);
    EXPECT_EQ(card->icon()->kind, "pad");
    EXPECT_EQ(card->icon()->glyph, nullptr);
    EXPECT_NEAR(card->style().bg_color.b, 0.55, 1e-5);
    EXPECT_EQ(card->style().border_color, Color(0.2f, 0.6f, 1.0f, 1.0f));
    Color border = card->style().border_color;
    frame(0.2);
    EXPECT_EQ(card->style().border_color, border);  // ready: nothing pulses

    card->show_ready("keyboard", "Tastatur", true);
    EXPECT_EQ(card->get_scale(), Vec2(1.1));
    // Twenty frames of 1/60 s are a third of a second, by which time the pop from 1.1 must have
    // settled at 1.
    for (int i = 0; i < 20; ++i) frame(1.0 / 60);
    EXPECT_NEAR(card->get_scale().x, 1.0, 1e-6);
}

}  // namespace
