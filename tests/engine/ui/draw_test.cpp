/*
 * Checks the drawing code from single shapes up to whole control trees, without looking at pixels
 * on a screen. The painter tests record triangles into CanvasCommands and measure their area,
 * alpha and coordinates. The fixture tests add controls, call gui->build to gather them into a
 * CanvasList, and inspect its draws, each a run of vertices with its texture, clip and material.
 * Building the same list again shows which changes make a control draw anew and which reach the
 * list without that.
 */
#include "engine/ui/canvas_layer.h"
#include "engine/ui/canvas_painter.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/gradient_texture_2d.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "tests/engine/ui/ui_fixture.h"

#include <cmath>

namespace {

// Sums the triangles, three vertices each, as half the absolute cross product of two edges.
// Winding does not matter, but overlapping triangles count twice, so a fill that paints a spot
// twice gives too large a sum. With only_opaque, a triangle is left out as soon as one corner is
// translucent.
double area_of(const CanvasCommands& cmds, bool only_opaque = false) {
    double a = 0;
    for (auto& item : cmds.items())
        for (size_t i = 0; i + 2 < item.vertices.size(); i += 3) {
            const auto &p = item.vertices[i], &q = item.vertices[i + 1], &r = item.vertices[i + 2];
            if (only_opaque && (p.color.a < 1 || q.color.a < 1 || r.color.a < 1)) continue;
            glm::vec2 u = q.position - p.position, v = r.position - p.position;
            a += std::abs(u.x * v.y - u.y * v.x) * 0.5;
        }
    return a;
}

TEST(Painter, ConcavePolygonsFillExactlyTheirArea) {
    // An L shape and a five-pointed star, both windings.
    std::vector<Vec2> l = {{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 30}, {0, 30}};
    std::vector<Vec2> star;
    // Ten corners 36 degrees apart, with radii 25 and 10 in turn, make the five points.
    for (int i = 0; i < 10; ++i) {
        double a = i * PI / 5, r = i % 2 ? 10 : 25;
        star.push_back(r * Vec2(std::cos(a), std::sin(a)));
    }
    double star_area = 0;
    for (size_t i = 0; i < star.size(); ++i) {
        const Vec2 &p = star[i], &q = star[(i + 1) % star.size()];
        // Shoelace formula: each edge adds half the cross product of its ends. The modulo closes
        // the outline from the last corner to the first. The sum is about 734.7.
        star_area += (p.x * q.y - q.x * p.y) * 0.5;
    }
    for (bool reverse : {false, true}) {
        auto l2 = l, s2 = star;
        if (reverse) {
            std::reverse(l2.begin(), l2.end());
            std::reverse(s2.begin(), s2.end());
        }
        CanvasCommands a, b;
        CanvasPainter(a).polygon(l2, Color(1, 1, 1), false);
        CanvasPainter(b).polygon(s2, Color(1, 1, 1), false);
        // The L is a 30 by 10 bar plus a 10 by 20 one: 300 + 200 = 500.
        EXPECT_NEAR(area_of(a), 500.0, 1e-3);
        EXPECT_NEAR(area_of(b), std::abs(star_area), 1e-3);
    }
    // Too few points or a flat outline draw nothing and do not crash.
    CanvasCommands none;
    CanvasPainter(none).polygon({{0, 0}, {10, 10}, {20, 20}}, Color(1, 1, 1));
    CanvasPainter(none).polygon({{0, 0}, {10, 10}}, Color(1, 1, 1));
    CanvasPainter(none).polyline({{0, 0}}, Color(1, 1, 1), 3);
    EXPECT_EQ(none.triangle_count(), 0u);
    // A point that is no number is left out; the rest still fills.
    CanvasCommands rest;
    // Without the second point a triangle with legs of 10 remains: 10 * 10 / 2 = 50.
    CanvasPainter(rest).polygon({{0, 0}, {NAN, 1}, {10, 10}, {0, 10}}, Color(1, 1, 1), false);
    EXPECT_NEAR(area_of(rest), 50.0, 1e-6);
}

TEST(Painter, TangledAndHugeInputStaysFinite) {
    // Self-crossing outlines, repeated points and absurd sizes: some triangles or none, never a
    // hang or a number that is no number.
    uint32_t seed = 12345;
    // A small generator with a fixed seed, so a failing round comes back on the next run. The
    // unsigned product wraps at 32 bits by design of the type; the top 24 bits divided by 2^24
    // give a value from 0 up to but not including 1.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    for (int round = 0; round < 200; ++round) {
        // 3 to 19 points, since round % 17 runs from 0 to 16.
        std::vector<Vec2> pts(size_t(3 + round % 17));
        for (auto& p : pts) p = Vec2(next() * 200 - 100, next() * 200 - 100);
        // Every fifth round repeats the first point at the end, which gives an edge of zero length
        // when the outline is closed.
        if (round % 5 == 0) pts.push_back(pts.front());
        CanvasCommands cmds;
        CanvasPainter paint(cmds);
        paint.polygon(pts, Color(1, 1, 1));
        paint.polyline(pts, Color(1, 1, 1), next() * 10, true, round % 2 == 0);
        paint.arc(pts[0], next() * 1e6, 0, next() * 100, int(next() * 5000), Color(1, 1, 1));
        // One radius far larger than the rectangle, one negative, one ordinary and one zero.
        double radii[4] = {next() * 1e9, -5, 3, 0};
        paint.rounded_rect(Rect2(pts[0], pts[1]), radii, Color(1, 1, 1));
        for (auto& item : cmds.items())
            for (auto& v : item.vertices) ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
    }
}

TEST(Painter, AntialiasedLinesFadeOutAtTheirEdges) {
    CanvasCommands cmds;
    CanvasPainter(cmds).line(Vec2(0, 0), Vec2(100, 0), Color(1, 0, 0, 1), 4.0, true);
    // Each starts at the far end of its range, so the first vertex already replaces it.
    float min_a = 1, max_a = 0, max_off = 0;
    for (auto& v : cmds.items()[0].vertices) {
        min_a = std::min(min_a, v.color.a);
        max_a = std::max(max_a, v.color.a);
        // The line runs along y = 0, so the absolute y of a vertex is its distance from the middle
        // of the line.
        max_off = std::max(max_off, std::abs(v.position.y));
    }
    EXPECT_EQ(min_a, 0.0f);
    EXPECT_EQ(max_a, 1.0f);
    // The one-pixel feather straddles the edge at 2: alpha is 1 up to 1.5 and falls to 0 at 2.5.
    // That leaves an opaque core 3 wide and 100 long.
    EXPECT_FLOAT_EQ(max_off, 2.5f);  // half the width plus half a pixel of feather
    // The solid core is the width minus the feather.
    EXPECT_NEAR(area_of(cmds, true), 100 * 3.0, 1e-3);
}

TEST(Painter, StyleBoxWithBorderCoversItsRectangle) {
    StyleBoxFlat s;
    s.bg_color = Color(0, 0, 1);
    s.set_border_width_all(3);
    s.border_color = Color(1, 1, 1);
    s.anti_aliased = false;
    CanvasCommands cmds;
    CanvasPainter(cmds).style_box(s, Rect2(10, 10, 100, 50));
    // The border lies inside the rectangle and the background does not run on beneath it. The
    // inner part is 94 * 44 = 4136, so a full background under the border would add another 864.
    EXPECT_NEAR(area_of(cmds), 100 * 50, 1e-2);
    s.set_corner_radius_all(10);
    CanvasCommands round;
    CanvasPainter(round).style_box(s, Rect2(10, 10, 100, 50));
    // Each rounded corner loses a 10 by 10 square minus a quarter circle, together (4 - PI) * 100,
    // about 86. The tolerance leaves room for arcs made of straight pieces.
    EXPECT_NEAR(area_of(round), 100 * 50 - (4 - PI) * 100, 8.0);
}

using Drawing = UiFixture;

TEST_F(Drawing, CustomDrawingRunsOnlyWhenAsked) {
    auto* c = add<Control>();
    c->set_size(Vec2(50, 50));
    int draws = 0;
    // draw is emitted when the control has to record its drawing, so the counter tells recording
    // apart from merely building the list.
    c->draw.connect([&] {
        ++draws;
        c->draw_rect(Rect2(0, 0, 10, 10), Color(1, 1, 1));
    });
    CanvasList list;
    gui->build(list);
    gui->build(list);
    EXPECT_EQ(draws, 1);
    // The second build did not run the slot, yet the list has content: the recorded commands were
    // used again.
    EXPECT_FALSE(list.empty());
    c->queue_redraw();
    gui->build(list);
    EXPECT_EQ(draws, 2);
    c->set_size(Vec2(60, 60));  // a new size draws anew
    gui->build(list);
    EXPECT_EQ(draws, 3);
}

// Text drawn once keeps its glyphs' places when later text grows their page.
TEST_F(Drawing, CachedTextIsDrawnAgainWhenItsGlyphPageGrows) {
    auto font = Font::load("assets/fonts/Saira.ttf");
    const int size = 44;
    auto* c = add<Control>();
    c->set_size(Vec2(100, 100));
    int draws = 0;
    c->draw.connect([&] {
        ++draws;
        c->draw_string(font, Vec2(10, 50), "Q", size, Color(1, 1, 1));
    });
    // Looks the page up at each call, because its size changes when it grows.
    auto page = [&] { return font->get_page_texture(size, 0, font->get_glyph(U'Q', size).page); };
    // Turns the first vertex of the last draw from UV back into texels. UV is a fraction of the
    // page, so it has to shrink when the page grows, while the glyph's texel position stays put:
    // texel 32 is 0.25 on a page of 128 but 0.125 on one of 256.
    auto texels = [&](const CanvasList& list) {
        const CanvasVertex& v = list.vertices()[list.draws().back().first];
        return v.uv * glm::vec2(page()->get_width(), page()->get_height());
    };
    CanvasList list;
    gui->build(list);
    const glm::vec2 before = texels(list);
    // Later counts are taken relative to this one, so the test does not depend on how often the
    // first build draws.
    const int drawn = draws;
    const int w0 = page()->get_width(), h0 = page()->get_height();
    // Loads glyphs straight from the font without drawing them, so the control itself gets no
    // reason to redraw except the grown page. Q is left out because it is already there.
    for (char32_t cp : Font::decode_utf8("ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz"))
        font->get_glyph(cp, size);
    // Stops here if the page did not grow, since the checks below would then show nothing.
    ASSERT_NE(page()->get_width() * page()->get_height(), w0 * h0);
    gui->build(list);
    EXPECT_EQ(draws, drawn + 1);
    EXPECT_EQ(texels(list), before);
    gui->build(list);
    EXPECT_EQ(draws, drawn + 1);  // and only once
}

TEST_F(Drawing, LayersModulateAndClip) {
    auto* low = add<CanvasLayer>("Unten", 1);
    auto* high = add<CanvasLayer>("Oben", 2);
    auto* top = high->create_child<ColorRect>("Rot", Color(1, 0, 0, 1));
    top->set_rect(Rect2(0, 0, 10, 10));
    auto* parent = low->create_child<Control>("Halter");
    parent->set_rect(Rect2(100, 100, 20, 20));
    parent->set_modulate(Color(1, 1, 1, 0.5f));
    parent->set_clip_contents(true);
    auto* inner = parent->create_child<ColorRect>("Grün", Color(0, 1, 0, 1));
    inner->set_rect(Rect2(5, 5, 40, 40));
    CanvasList list;
    gui->build(list);
    ASSERT_EQ(list.draws().size(), 2u);
    // The lower layer first, although it is later in... the tree order agrees here; levels decide.
    const auto& first = list.vertices()[list.draws()[0].first];
    EXPECT_FLOAT_EQ(first.color.g, 1.0f);
    // The parent's modulate multiplies into the child's colour: alpha 1 * 0.5 = 0.5.
    EXPECT_FLOAT_EQ(first.color.a, 0.5f);
    // The clip is position and size, taken from the parent. The child is 40 wide and would reach
    // past the parent's 20.
    EXPECT_EQ(list.draws()[0].clip, glm::ivec4(100, 100, 20, 20));
    EXPECT_FLOAT_EQ(first.position.x, 105.0f);
    // 3 puts this layer above the other one at 2, so the red rectangle is now drawn first.
    low->set_layer(3);
    gui->build(list);
    EXPECT_FLOAT_EQ(list.vertices()[list.draws()[0].first].color.r, 1.0f);
    // A hidden layer draws nothing.
    low->hide();
    high->hide();
    gui->build(list);
    EXPECT_TRUE(list.empty());
}

TEST_F(Drawing, ACanvasProgramDrawsTheControlItselfWithItsParametersOfTheFrame) {
    auto* veil = add<ColorRect>("Schleier", Color(1, 1, 1, 1));
    veil->set_rect(Rect2(0, 0, 200, 100));
    auto glare = ShaderMaterial::create("materials/flash_blind");
    glare->set_shader_parameter("progress", 0.25);
    veil->set_material(glare);
    auto* inside = veil->create_child<ColorRect>("Darin", Color(0, 0, 1, 1));
    inside->set_rect(Rect2(10, 10, 20, 20));
    auto* after = add<ColorRect>("Danach", Color(0, 1, 0, 1));
    after->set_rect(Rect2(300, 0, 10, 10));
    CanvasList list;
    gui->build(list);
    // The control's own rectangle goes with its program; its child and the next control do not
    // (they join one plain draw).
    ASSERT_EQ(list.draws().size(), 2u);
    EXPECT_EQ(list.draws()[0].material, glare);
    // 6 vertices are the two triangles of one rectangle; the plain draw has 12 for the child and
    // the next control together.
    EXPECT_EQ(list.draws()[0].count, 6u);
    EXPECT_EQ(list.draws()[1].material, nullptr);
    EXPECT_EQ(list.draws()[1].count, 12u);
    // The rectangle's UV spans it from the top left (0, 0) to the bottom right (1, 1).
    glm::vec2 lo(9), hi(-9);
    // lo starts above and hi below the range of UV, so the first vertex sets both.
    for (uint32_t i = 0; i < list.draws()[0].count; ++i) {
        const CanvasVertex& v = list.vertices()[list.draws()[0].first + i];
        lo = glm::min(lo, v.uv);
        hi = glm::max(hi, v.uv);
        // The control sits at x = 0 and is 200 wide, so UV and position differ only by that
        // factor.
        EXPECT_FLOAT_EQ(v.uv.x, v.position.x / 200.0f);
    }
    EXPECT_EQ(lo, glm::vec2(0));
    EXPECT_EQ(hi, glm::vec2(1));
    // A parameter changed later is what the next frame draws, with no redraw asked for.
    glare->set_shader_parameter("progress", 0.75);
    gui->build(list);
    // The draw holds the material itself, as the pointer comparison above shows, so reading
    // through it gives the current value.
    EXPECT_NEAR(list.draws()[0].material->get_shader_parameter("progress").as_float(), 0.75, 1e-9);
    // A copy keeps the program; taking it away draws plainly.
    auto copy = veil->duplicate();
    // duplicate hands back a general node pointer, hence the cast. Copy and original share one
    // material object.
    EXPECT_EQ(static_cast<Control*>(copy.get())->get_material(), glare);
    veil->set_material(nullptr);
    gui->build(list);
    EXPECT_EQ(list.draws()[0].material, nullptr);
}

TEST_F(Drawing, TextureStretchModes) {
    auto img = Image::create(40, 20, Color(1, 1, 1, 1));
    auto tex = ImageTexture::create_from_image(img);
    auto* t = add<TextureRect>();
    t->set_texture(tex);
    EXPECT_EQ(t->get_combined_minimum_size(), Vec2(40, 20));
    struct Case {
        TextureRect::StretchMode mode;
        Rect2 dest;
        glm::vec4 uv;
    };
    // The 40 by 20 texture goes into a 100 by 100 box. Centred, it starts at (100 - 40) / 2 = 30
    // and (100 - 20) / 2 = 40. Fitting inside scales by min(2.5, 5), giving 100 by 50 at y = 25.
    // Covering scales by max(2.5, 5) to 200 by 100, so only the middle half shows, u from 0.25 to
    // 0.75.
    const Case cases[] = {
        {TextureRect::STRETCH_SCALE, Rect2(0, 0, 100, 100), {0, 0, 1, 1}},
        {TextureRect::STRETCH_KEEP, Rect2(0, 0, 40, 20), {0, 0, 1, 1}},
        {TextureRect::STRETCH_KEEP_CENTERED, Rect2(30, 40, 40, 20), {0, 0, 1, 1}},
        {TextureRect::STRETCH_KEEP_ASPECT_CENTERED, Rect2(0, 25, 100, 50), {0, 0, 1, 1}},
        {TextureRect::STRETCH_KEEP_ASPECT_COVERED, Rect2(0, 0, 100, 100), {0.25f, 0, 0.75f, 1}},
    };
    for (const Case& c : cases) {
        t->set_stretch_mode(c.mode);
        Rect2 dest;
        glm::vec4 uv;
        t->placement(Vec2(100, 100), dest, uv);
        EXPECT_EQ(dest, c.dest) << int(c.mode);
        EXPECT_NEAR(uv.x, c.uv.x, 1e-6);
        EXPECT_NEAR(uv.z, c.uv.z, 1e-6);
    }
}

TEST(GradientTexture, LinearAndRadialFills) {
    auto g = Gradient::create(Color(0, 0, 0, 1), Color(1, 1, 1, 1));
    auto lin = GradientTexture2D::create(g, 10, 2, GradientTexture2D::FILL_LINEAR, Vec2(0, 0), Vec2(1, 0));
    EXPECT_LT(lin->get_image()->get_pixel(0, 0).r, 0.1f);
    EXPECT_GT(lin->get_image()->get_pixel(9, 1).r, 0.9f);
    // The odd size gives a true middle pixel at 5. The gradient ends at the right edge, but the
    // pixel checked below is on the left: only distance from the centre counts.
    auto rad = GradientTexture2D::create(g, 11, 11, GradientTexture2D::FILL_RADIAL, Vec2(0.5, 0.5), Vec2(1, 0.5));
    EXPECT_LT(rad->get_image()->get_pixel(5, 5).r, 0.1f);
    EXPECT_GT(rad->get_image()->get_pixel(0, 5).r, 0.85f);
    // Sizes out of range are clamped rather than refused: the width down to MAX_SIDE, the height
    // up to 1.
    auto huge = GradientTexture2D::create(g, 1 << 20, -5);
    EXPECT_EQ(huge->get_width(), GradientTexture2D::MAX_SIDE);
    EXPECT_EQ(huge->get_height(), 1);
}

TEST_F(Drawing, TextDrawsGlyphsAtTheBaselineWithOutlineBehind) {
    auto* l = add<Label>("Text", "Ä");
    l->set_font_size(32);
    l->set_outline(4, Color(0, 0, 0, 1));
    CanvasList list;
    gui->build(list);
    ASSERT_EQ(list.draws().size(), 2u);  // outline page, then the glyph page
    // Draws are painted in list order, so the black outline has to come first to lie behind the
    // glyph.
    const auto& outline = list.vertices()[list.draws()[0].first];
    const auto& glyph = list.vertices()[list.draws()[1].first];
    EXPECT_FLOAT_EQ(outline.color.r, 0.0f);
    EXPECT_GT(glyph.color.r, 0.9f);
    EXPECT_NE(list.draws()[0].texture, list.draws()[1].texture);
}

}  // namespace
