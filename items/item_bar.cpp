/*
 * Draws the bar in immediate mode: `_process` advances the clock and asks for a redraw, and
 * `_draw` lays out the cards from the car's live inventory. A card's key goes through `_icon`,
 * which prefers a picture from a cache shared by all bars and otherwise lets `_shape` look up a
 * drawing function in a table. Those functions work in multiples of the icon's radius around its
 * centre, with y growing downward, so one drawing fits both box sizes. The car is read through a
 * handle that may have gone empty, so the slot and status queries test it on each call.
 */
#include "items/item_bar.h"

#include "toolkit/asset_images.h"
#include "toolkit/asset_paths/asset_entry.h"
#include "vehicle/arcade_car.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace {

const Color WHITE(0.98f, 0.98f, 0.98f, 1.0f);
const Color STEEL(0.84f, 0.87f, 0.92f, 1.0f);

Color rgb(double r, double g, double b, double a = 1.0) { return Color(float(r), float(g), float(b), float(a)); }

// Built on first use and shared for the whole run. A null value is a valid entry: it records that
// a key has no picture.
std::map<std::string, std::shared_ptr<Texture>>& art_cache() {
    static std::map<std::string, std::shared_ptr<Texture>> cache;
    return cache;
}

// Points of a shape given in icon units (multiples of r) around the centre.
std::vector<Vec2> pts(Vec2 c, double r, std::initializer_list<Vec2> units) {
    std::vector<Vec2> out;
    out.reserve(units.size());
    for (const Vec2& u : units) out.push_back(c + u * r);
    return out;
}

// What an icon's drawing needs: the bar it draws on, the icon's centre and radius (icon units are
// multiples of r), the bar's clock and a beat between 0 and 1 for blinking parts.
struct Pen {
    // A reference, so a Pen must not outlive the draw call it was made for; `_shape` makes a
    // temporary one per icon.
    Control& on;
    Vec2 c;
    double r;
    double t;
    double pulse;

    // With c = (100, 50) and r = 20, P(0.5, -1) is (110, 30): a negative y lies above the centre.
    Vec2 P(double x, double y) const { return c + Vec2(x, y) * r; }
    // The width is in icon units too, so strokes keep their proportion when the chosen card grows.
    void line(Vec2 a, Vec2 b, const Color& col, double w) const { on.draw_line(P(a.x, a.y), P(b.x, b.y), col, w * r); }
};

void rocket(const Pen& p) {
    // Along the up-right diagonal u, across it v.
    const Vec2 u = Vec2(1.0, -1.0) / std::sqrt(2.0), v(-u.y, u.x);
    // u and v are perpendicular unit vectors, so the rocket can be laid out as if it lay flat:
    // Q(1, 0) is the tip at the upper right, negative `along` is the tail.
    auto Q = [&](double along, double across) { return p.c + (u * along + v * across) * p.r; };
    // The flame's length swings between 0.35 and 0.55 r, which puts its tip 1.25 to 1.45 r behind
    // the centre.
    const double flame = 0.45 + 0.1 * std::sin(30.0 * p.t);
    p.on.draw_colored_polygon({Q(-0.9, -0.25), Q(-0.9, 0.25), Q(-0.9 - flame, 0.0)}, rgb(1.0, 0.65, 0.1));
    const Color fin = rgb(0.7, 0.1, 0.08);
    p.on.draw_colored_polygon({Q(-0.9, -0.24), Q(-0.45, -0.24), Q(-0.9, -0.55)}, fin);
    p.on.draw_colored_polygon({Q(-0.9, 0.24), Q(-0.45, 0.24), Q(-0.9, 0.55)}, fin);
    p.on.draw_colored_polygon({Q(-0.9, -0.24), Q(0.55, -0.24), Q(0.55, 0.24), Q(-0.9, 0.24)}, rgb(0.9, 0.18, 0.14));
    p.on.draw_colored_polygon({Q(0.55, -0.24), Q(1.0, 0.0), Q(0.55, 0.24)}, rgb(0.95, 0.95, 0.95));
    p.on.draw_circle(Q(0.1, 0.0), 0.12 * p.r, rgb(0.6, 0.85, 1.0));
}

void bomb(const Pen& p) {
    const Vec2 ball = p.P(-0.1, 0.15);
    // 0.55 both ways is a distance of about 0.78, the ball's radius, so the cap sits on the ball's
    // rim.
    const Vec2 cap = ball + Vec2(0.55, -0.55) * p.r;
    const Vec2 spark = cap + Vec2(0.35, -0.35) * p.r;
    // The fuse comes first so that the cap, drawn later, covers its lower end.
    p.on.draw_line(cap, spark, rgb(0.85, 0.75, 0.55), 0.1 * p.r);
    p.on.draw_circle(ball, 0.78 * p.r, rgb(0.08, 0.08, 0.1));
    p.on.draw_circle(ball + Vec2(-0.32, -0.32) * p.r, 0.2 * p.r, rgb(1, 1, 1, 0.35));
    p.on.draw_rect(Rect2(cap - Vec2(0.18 * p.r), Vec2(0.36 * p.r)), rgb(0.55, 0.55, 0.6));
    // k runs from 0.06 to 0.18. The orange glow is 1.6 times as wide as the yellow core and must
    // be drawn before it, or it would hide the core.
    const double k = 0.12 + 0.06 * std::sin(25.0 * p.t);
    p.on.draw_circle(spark, 1.6 * k * p.r, rgb(1.0, 0.55, 0.1));
    p.on.draw_circle(spark, k * p.r, rgb(1.0, 0.95, 0.5));
}

void shield(const Pen& p) {
    const auto outline =
        pts(p.c, p.r, {{-0.85, -1.05}, {0.0, -0.95}, {0.85, -1.05}, {0.75, 0.2}, {0.0, 1.0}, {-0.75, 0.2}});
    p.on.draw_colored_polygon(outline, rgb(0.3, 0.65, 1.0));
    std::vector<Vec2> ring = outline;
    // Repeating the first corner brings the line back to its start, so the rim has all six sides.
    ring.push_back(outline.front());
    p.on.draw_polyline(ring, rgb(0.85, 0.95, 1.0), 0.12 * p.r);
    p.line(Vec2(0.0, -0.7), Vec2(0.0, 0.65), rgb(0.85, 0.95, 1.0, 0.8), 0.1);
}

void flames(const Pen& p) {
    // Largest first: each smaller, brighter flame is painted over the one before, and all three
    // stand on the same base line at y = 0.85.
    const double scales[3] = {1.0, 0.68, 0.38};
    const Color colours[3] = {rgb(0.95, 0.25, 0.05), rgb(1.0, 0.6, 0.1), rgb(1.0, 0.95, 0.5)};
    for (int i = 0; i < 3; ++i) {
        const double s = scales[i], sway = 0.08 * s * std::sin(18.0 * p.t);
        const double h = 1.9 * s, w = 1.7 * s;
        // x is a share of the flame's width, y its height from 0 at the base to 1 at the tip. The
        // largest tip lies at 0.85 - 1.9 = -1.05. Only points marked `upper` sway, so the foot
        // stays still.
        auto F = [&](double x, double y, bool upper) { return p.P(x * w + (upper ? sway : 0.0), 0.85 - y * h); };
        p.on.draw_colored_polygon({F(-0.5, 0.0, false), F(-0.45, 0.42, false), F(-0.22, 0.68, true), F(-0.1, 0.48, true),
                                   F(0.02, 1.0, true), F(0.28, 0.6, true), F(0.5, 0.0, false)},
                                  colours[i]);
    }
}

void probierboxen(const Pen& p) {
    p.on.draw_rect(Rect2(p.c - Vec2(0.85 * p.r), Vec2(1.7 * p.r)), WHITE);
    // Without the logo the plain white box remains as the icon.
    if (std::shared_ptr<Texture> logo = AssetImages::texture(ItemBar::LOGO, "ItemBar")) {
        const Vec2 full(logo->get_width(), logo->get_height());
        const Rect2 src(0.0, 0.0, full.x * ItemBar::LOGO_LETTER, full.y);
        // The width follows the cut-out's proportions so the letter isn't stretched; a picture of
        // zero height gives width 0 instead of a division by zero.
        const double h = 1.15 * p.r, w = src.size.y > 0.0 ? h * src.size.x / src.size.y : 0.0;
        p.on.draw_texture_rect_region(logo, Rect2(p.c - Vec2(w, h) * 0.5, Vec2(w, h)), src);
    }
}

void wasserwerfer(const Pen& p) {
    p.on.draw_rect(Rect2(p.P(-0.9, -0.22), Vec2(0.65, 0.44) * p.r), STEEL);
    for (double end : {-0.55, 0.0, 0.55}) {
        p.line(Vec2(-0.25, 0.0), Vec2(0.7, end), rgb(0.7, 0.92, 1.0), 0.2);
        // The drops move up to 0.14 r outward from the ends of the jets with each beat.
        p.on.draw_circle(p.P(0.7 + 0.14 * p.pulse, end), 0.15 * p.r, WHITE);
    }
}

void blitzer(const Pen& p) {
    p.on.draw_rect(Rect2(p.P(-0.85, -0.575), Vec2(1.7, 1.15) * p.r), STEEL);
    p.on.draw_rect(Rect2(p.P(0.3, -0.835), Vec2(0.5, 0.26) * p.r), rgb(1.0, 1.0, 0.75, 0.5 + 0.5 * p.pulse));
    p.on.draw_circle(p.c, 0.42 * p.r, rgb(0.1, 0.12, 0.2));
    p.on.draw_circle(p.c, 0.2 * p.r, rgb(0.5, 0.75, 1.0));
}

void hupkonzert(const Pen& p) {
    p.on.draw_colored_polygon(pts(p.c, p.r, {{-0.8, -0.22}, {0.2, -0.7}, {0.2, 0.7}, {-0.8, 0.22}}), rgb(1.0, 0.88, 0.3));
    // Two sound waves around the middle of the horn's mouth, each spanning 0.8 rad (about 46
    // degrees) either side of straight ahead.
    for (double radius : {0.45, 0.87}) p.on.draw_arc(p.P(0.2, 0.0), radius * p.r, -0.8, 0.8, 12, WHITE, 0.14 * p.r);
}

void sprungfeder(const Pen& p) {
    std::vector<Vec2> spring;
    for (int k = 0; k < 25; ++k) {
        const double f = k / 24.0;
        // The sine runs through three full waves over 24 steps, eight per wave, so the samples hit
        // its peaks. y climbs from 0.9 to -0.6, exactly the lower edge of the plate drawn next
        // (-0.88 + 0.28).
        spring.push_back(p.P(0.62 * std::sin(f * 6.0 * PI), 0.9 - 1.5 * f));
    }
    p.on.draw_polyline(spring, STEEL, 0.17 * p.r);
    p.on.draw_rect(Rect2(p.P(-0.8, -0.88), Vec2(1.6, 0.28) * p.r), ItemBar::YELLOW);
}

void turbo(const Pen& p) {
    const Color col = rgb(1.0, 0.82 + 0.15 * p.pulse, 0.25);
    // b is the left edge of a chevron that is 0.7 wide, so the first one's tip, at -0.05, reaches
    // the line where the second begins.
    for (double b : {-0.75, -0.05})
        p.on.draw_colored_polygon(
            pts(p.c, p.r, {{b, -0.75}, {b + 0.35, -0.75}, {b + 0.7, 0.0}, {b + 0.35, 0.75}, {b, 0.75}, {b + 0.35, 0.0}}),
            col);
}

void oelspur(const Pen& p) {
    p.line(Vec2(-0.8, 0.85), Vec2(0.8, 0.85), rgb(0.05, 0.05, 0.07), 0.16);
    p.on.draw_colored_polygon(pts(p.c, p.r, {{0.0, -0.95}, {0.3, -0.45}, {0.55, 0.05}, {0.45, 0.45}, {0.0, 0.62},
                                             {-0.45, 0.45}, {-0.55, 0.05}, {-0.3, -0.45}}),
                              rgb(0.05, 0.05, 0.07));
    p.on.draw_circle(p.P(-0.2, 0.05), 0.13 * p.r, rgb(1, 1, 1, 0.75));
}

void emp(const Pen& p) {
    p.on.draw_arc(p.c, 0.9 * p.r, 0.0, 2.0 * PI, 40, rgb(0.45, 0.85, 1.0, 0.45 + 0.55 * p.pulse), 0.12 * p.r);
    p.on.draw_colored_polygon(pts(p.c, p.r, {{0.15, -0.72}, {-0.35, 0.08}, {-0.02, 0.08}, {-0.15, 0.72}, {0.35, -0.12},
                                             {0.02, -0.12}}),
                              rgb(1.0, 0.95, 0.45));
}

void sandfontaene(const Pen& p) {
    std::vector<Vec2> mound;
    for (int k = 0; k <= 16; ++k) {
        const double a = PI * k / 16.0;
        // Half an ellipse from (-1.05, 0.95) over its top at y = 0.35 to (1.05, 0.95); closing the
        // polygon gives the flat base.
        mound.push_back(p.P(-1.05 * std::cos(a), 0.95 - 0.6 * std::sin(a)));
    }
    const Color sand = rgb(0.96, 0.8, 0.48);
    p.on.draw_colored_polygon(mound, sand);
    // Each row is one grain: x, y and radius in icon units.
    const double grains[6][3] = {{-0.55, -0.15, 0.12}, {-0.2, -0.55, 0.16}, {0.25, -0.3, 0.1},
                                 {0.55, -0.7, 0.14},   {0.0, -0.9, 0.11},   {0.7, -0.1, 0.18}};
    for (const auto& g : grains) p.on.draw_circle(p.P(g[0], g[1]), g[2] * p.r, sand);
}

void qualm(const Pen& p) {
    const Color puff = rgb(0.88, 0.88, 0.9);
    p.on.draw_circle(p.P(-0.45, 0.2), 0.46 * p.r, puff);
    p.on.draw_circle(p.P(0.5, 0.25), 0.44 * p.r, puff);
    p.on.draw_circle(p.P(0.05, -0.2), 0.58 * p.r, puff);
    p.on.draw_circle(p.P(-0.1, -0.38), 0.22 * p.r, WHITE);
}

void korken(const Pen& p) {
    const Vec2 u = Vec2(1.0, -1.0) / std::sqrt(2.0), v(-u.y, u.x);
    auto Q = [&](double along, double across) { return p.c + (u * along + v * across) * p.r; };
    // The same slanted axes as in `rocket`; the cork is wider at its lower left end (0.52 against
    // 0.36 either side), where the bubbles trail off.
    p.on.draw_colored_polygon({Q(-0.56, -0.52), Q(0.56, -0.36), Q(0.56, 0.36), Q(-0.56, 0.52)}, rgb(0.9, 0.7, 0.45));
    p.on.draw_colored_polygon({Q(-0.1, -0.46), Q(0.08, -0.44), Q(0.08, 0.44), Q(-0.1, 0.46)}, rgb(0.62, 0.42, 0.22));
    for (const Vec2 b : {Vec2(-0.8, 0.2), Vec2(-0.95, -0.25), Vec2(-1.1, 0.05)})
        p.on.draw_circle(Q(b.x, b.y), 0.11 * p.r, WHITE);
}

void haken(const Pen& p) {
    p.line(Vec2(0.37, -0.95), Vec2(0.37, 0.4), rgb(1.0, 0.78, 0.1), 0.2);
    // The radius equals the shank's distance from the middle, so the bend starts at the shank's
    // lower end.
    p.on.draw_arc(p.P(0.0, 0.42), 0.37 * p.r, -0.1, 1.2 * PI, 24, STEEL, 0.24 * p.r);
}

void kuhfaenger(const Pen& p) {
    // The bars lean inward toward the bottom: the outer ones go from 0.6 to 0.45.
    for (double x : {-0.6, 0.0, 0.6}) p.line(Vec2(x, -0.75), Vec2(x * 0.75, 0.75), STEEL, 0.17);
    for (double y : {-0.65, 0.1}) p.line(Vec2(-0.75, y), Vec2(0.75, y), STEEL, 0.21);
}

// The keys drawn with shapes; the specials stand on a tile of their own colour.
struct Icon {
    void (*draw)(const Pen&);
    std::optional<Color> tile;
};

// Looked up with the result of `icon_key`, so "turbo5" needs no entry. A key that is missing here
// can be shown by its picture alone.
const std::map<std::string, Icon>& icons() {
    static const std::map<std::string, Icon> table = {
        {"rocket", {rocket, std::nullopt}},
        {"bomb", {bomb, std::nullopt}},
        {"shield", {shield, std::nullopt}},
        {"flames", {flames, std::nullopt}},
        {"probierboxen", {probierboxen, std::nullopt}},
        {"wasserwerfer", {wasserwerfer, rgb(0.1, 0.33, 0.68)}},
        {"blitzer", {blitzer, rgb(0.1, 0.16, 0.42)}},
        {"hupkonzert", {hupkonzert, rgb(0.82, 0.36, 0.05)}},
        {"sprungfeder", {sprungfeder, rgb(0.08, 0.38, 0.4)}},
        {"turbo", {turbo, rgb(0.78, 0.13, 0.08)}},
        {"oelspur", {oelspur, rgb(0.96, 0.78, 0.2)}},
        {"emp", {emp, rgb(0.07, 0.12, 0.32)}},
        {"sandfontaene", {sandfontaene, rgb(0.55, 0.36, 0.12)}},
        {"qualm", {qualm, rgb(0.3, 0.34, 0.4)}},
        {"korken", {korken, rgb(0.42, 0.08, 0.2)}},
        {"haken", {haken, rgb(0.2, 0.22, 0.26)}},
        {"kuhfaenger", {kuhfaenger, rgb(0.5, 0.17, 0.09)}},
    };
    return table;
}

}  // namespace

ItemBar::ItemBar(std::string name) : Control(std::move(name)) { set_mouse_filter(MOUSE_FILTER_IGNORE); }

ItemBar* ItemBar::replace(Control* label, ArcadeCar* for_car, bool small) {
    // With no label or no parent nothing is changed and the caller gets null.
    if (!label || !label->get_parent()) return nullptr;
    auto bar = std::make_unique<ItemBar>();
    bar->car = for_car;
    bar->box = small ? SMALL_BOX : BOX;
    bar->set_mouse_filter(MOUSE_FILTER_IGNORE);
    const double left = label->get_offset(SIDE_LEFT), top = label->get_offset(SIDE_TOP) + 4.0;
    // Room for one enlarged card, the gaps and the status line: with three cards of 58 the bar is
    // 237.5 by 105.4, while the cards take about 202 and the status text starts at a height of
    // about 90.
    const double w = bar->box * ArcadeCar::MAX_ITEMS * 1.25 + 20.0, h = bar->box * 1.3 + 30.0;
    bar->set_offset(SIDE_LEFT, left);
    bar->set_offset(SIDE_TOP, top);
    bar->set_offset(SIDE_RIGHT, left + w);
    bar->set_offset(SIDE_BOTTOM, top + h);
    bar->set_position(Vec2(left, top));
    bar->set_size(Vec2(w, h));
    // The parent takes ownership; the returned pointer merely refers to the bar and is valid as
    // long as the parent keeps it.
    ItemBar* out = label->get_parent()->add_child(std::move(bar));
    label->hide();
    return out;
}

std::string ItemBar::icon_key(const std::string& key) { return key == "turbo5" ? "turbo" : key; }

std::shared_ptr<Texture> ItemBar::art(const std::string& key) {
    auto& cache = art_cache();
    auto it = cache.find(key);
    // May return a remembered null, which spares a file lookup on every frame for keys without a
    // picture. A picture added later is noticed only after `forget_art`.
    if (it != cache.end()) return it->second;
    const std::string path = asset_path(ICON_PATTERN, key);
    std::shared_ptr<Texture> tex;
    if (AssetImages::exists(path)) tex = AssetImages::texture(path, "ItemBar", 128);
    cache.emplace(key, tex);
    return tex;
}

void ItemBar::forget_art() { art_cache().clear(); }

bool ItemBar::is_chosen(int slot) const {
    const ArcadeCar* c = car.get();
    // `selected` can point past the items, for example at 0 with an empty inventory; then no card
    // is enlarged.
    return c && slot == c->inventory().selected && slot < int(c->inventory().items.size());
}

std::string ItemBar::slot_icon(int slot) const {
    const ArcadeCar* c = car.get();
    if (!c || slot < 0 || slot >= int(c->inventory().items.size())) return std::string();
    if (c->is_rolling(slot)) {
        // Steps through 14 icons a second, with neighbouring slots three icons apart so they don't
        // show the same one. At 0.5 s slot 1 has k = 7 + 3 = 10, and 10 mod 8 = 2 gives "shield".
        const long k = long(std::floor(14.0 * _time + 3.0 * slot));
        const long n = long(ROLL_ICONS.size());
        // In C++ the remainder of a negative number is negative or zero; adding n and taking it
        // again keeps the index in 0..n-1.
        return ROLL_ICONS[size_t(((k % n) + n) % n)];
    }
    return c->inventory().items[size_t(slot)];
}

std::string ItemBar::slot_count(int slot) const {
    const ArcadeCar* c = car.get();
    // `uses` is a separate list from `items`, so its length is tested as well before indexing.
    if (!c || slot < 0 || slot >= int(c->inventory().items.size()) || slot >= int(c->inventory().uses.size())) return std::string();
    if (c->is_rolling(slot)) return std::string();
    const int uses = c->inventory().uses[size_t(slot)];
    // A single use is left unlabelled; numbers start at 2.
    return uses > 1 ? std::to_string(uses) : std::string();
}

std::string ItemBar::status_text() const {
    const ArcadeCar* c = car.get();
    if (!c) return std::string();
    // The shield wins when both powers are on. Rounding up shows 2.1 s as 3 and keeps the text
    // from reading 0 while time is left.
    if (c->has_shield()) return "Schutz " + std::to_string(int(std::ceil(c->status().shield_time))) + " s";
    if (c->has_flames()) return "Flammen " + std::to_string(int(std::ceil(c->status().fire_time))) + " s";
    return std::string();
}

void ItemBar::_process(double delta) {
    _time += delta;
    // An icon painter has no car to follow, so its visibility is left to its owner. Otherwise the
    // bar hides once the car is gone, but stays for a benched car even if that car is invisible.
    if (only_kind.empty()) {
        const ArcadeCar* c = car.get();
        set_visible(c && (c->is_visible() || c->is_benched()));
    }
    queue_redraw();
}

void ItemBar::_card(const Rect2& r, bool chosen) {
    // The two styles, plain and chosen, are built on first use and kept per bar, so redrawing each
    // frame creates no new ones.
    std::shared_ptr<StyleBoxFlat>& style = _cards[chosen ? 1 : 0];
    if (!style) {
        style = StyleBoxFlat::create(chosen ? Color::html("344657") : rgb(0.12, 0.18, 0.24, 0.88), 12.0);
        style->set_border_width_all(chosen ? 3.0 : 1.0);
        style->border_color = Color::html(chosen ? "edca88" : "718693");
        style->shadow_color = rgb(0, 0, 0, 0.22);
        style->shadow_size = 3.0;
        style->shadow_offset = Vec2(0.0, 2.0);
    }
    draw_style_box(*style, r);
}

void ItemBar::_draw() {
    if (!only_kind.empty()) {
        const Vec2 size = get_size();
        _icon(only_kind, size * 0.5, 0.36 * std::min(size.x, size.y));
        return;
    }
    const ArcadeCar* c = car.get();
    if (!c) return;
    std::shared_ptr<Font> font = get_theme_font();
    double x = 0.0;
    const double big = 1.18 * box;
    for (int i = 0; i < ArcadeCar::MAX_ITEMS; ++i) {
        const bool chosen = is_chosen(i);
        const double s = chosen ? big : box;
        // Plain cards are centred on the height of the enlarged one: with box 58 that is 68.44, so
        // they start 5.22 lower.
        const Rect2 card(x, (big - s) * 0.5, s, s);
        _card(card, chosen);
        const std::string icon = slot_icon(i);
        const Vec2 centre = card.position + card.size * 0.5;
        if (!icon.empty()) _icon(icon, centre, 0.36 * s);
        const std::string count = slot_count(i);
        if (!count.empty() && font)
            draw_string(font, card.position + card.size - Vec2(0.27 * s, 0.08 * s), count, int(std::floor(0.34 * s)),
                        YELLOW, 5, Color(0, 0, 0, 1));
        // Advances by the card's own size, so cards to the right of the chosen one shift. With box
        // 58 and the first card chosen, the second starts at 68.44 + 8.7 = 77.14.
        x += s + 0.15 * box;
    }
    const std::string status = status_text();
    if (!status.empty() && font)
        draw_string(font, Vec2(0.0, big + 22.0), status, 20, c->has_shield() ? rgb(0.6, 0.85, 1.0) : rgb(1.0, 0.55, 0.2),
                    6, Color(0, 0, 0, 1));
}

bool ItemBar::_icon(const std::string& kind, Vec2 c, double r) {
    const std::string key = icon_key(kind);
    // This key skips the picture lookup because its drawing puts the logo on the box itself.
    if (key != "probierboxen") {
        if (std::shared_ptr<Texture> tex = art(key)) {
            // For a card of side s, r is 0.36 s, so the picture covers about 0.92 s and leaves a
            // narrow margin.
            const double side = 2.56 * r;
            draw_texture_rect(tex, Rect2(c - Vec2(side * 0.5), Vec2(side)));
            return true;
        }
    }
    return _shape(key, c, r);
}

bool ItemBar::_shape(const std::string& key, Vec2 c, double r) {
    const auto icon = icons().find(key);
    // An unknown key draws nothing, which leaves the card empty.
    if (icon == icons().end()) return false;
    if (icon->second.tile) {
        const Rect2 sq(c - Vec2(1.2 * r), Vec2(2.4 * r));
        draw_rect(sq, *icon->second.tile);
        // The frame is at least 1.5 wide; the share of r takes over above r = 25.
        draw_rect(sq, rgb(1, 1, 1, 0.75), false, std::max(0.06 * r, 1.5));
    }
    // The pulse maps a sine onto 0..1, which the drawings rely on for opacity and offsets.
    icon->second.draw(Pen{*this, c, r, _time, 0.5 + 0.5 * std::sin(8.0 * _time)});
    return true;
}
