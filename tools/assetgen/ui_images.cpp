/*
 * Draws button prompts for keyboards and gamepads and a menu arrow into RGBA images, and supplies
 * the text of the menu theme. make_prompt_glyph clears the image, wraps a Painter around it, then
 * picks a drawing helper by the prefix and the rest of the name. The helpers stack shapes from
 * back to front in unit coordinates, so a drawing scales with the image. Shapes go through
 * Painter::fill, which turns sample counts into coverage, and labels through Painter::text, which
 * takes coverage from the font rasteriser; both end in blend. One font is loaded on first use and
 * shared by the labels.
 */
#include "tools/assetgen/ui_images.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace {

using glm::vec2;
using glm::vec4;

// --- A small anti-aliased painter over the unit square (x right, y down).
class Painter {
public:
    // Keeps a reference and reads the size once, so the image must outlive the painter and must
    // not be replaced while it is in use.
    explicit Painter(ProceduralImage& img) : _img(img), _n(img.size()) {}

    // Fills where `inside` holds, 4 x 4 samples per pixel, within a unit-space box.
    void fill(const std::function<bool(vec2)>& inside, vec4 color, vec2 lo = vec2(0), vec2 hi = vec2(1)) {
        // The box only saves work; `inside` decides the shape. A box that is too small cuts the
        // shape off, and the extra pixel on each side absorbs rounding.
        int x0 = std::max(0, int(std::floor(lo.x * _n)) - 1), x1 = std::min(_n - 1, int(std::ceil(hi.x * _n)) + 1);
        int y0 = std::max(0, int(std::floor(lo.y * _n)) - 1), y1 = std::min(_n - 1, int(std::ceil(hi.y * _n)) + 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        if (inside(vec2((x + (sx + 0.5f) / 4.0f) / _n, (y + (sy + 0.5f) / 4.0f) / _n))) ++hits;
                // The samples are counted first and the pixel is blended once, so 8 hits give half
                // coverage and a translucent shape keeps an even tone.
                if (hits) blend(x, y, color, hits / 16.0f);
            }
    }
    // Puts c over the pixel. Channels are stored without premultiplying, hence the division by the
    // new alpha: white at coverage 0.5 on an empty pixel gives alpha 0.5 and colour 0.5 / 0.5 = 1,
    // not grey. There is no bounds check here, so callers clip x and y first.
    void blend(int x, int y, vec4 c, float coverage) {
        float sa = c.a * coverage;
        float da = _img.at(x, y, 3);
        float oa = sa + da * (1 - sa);
        for (int k = 0; k < 3; ++k) {
            float d = _img.at(x, y, k);
            _img.at(x, y, k) = oa > 0 ? (c[k] * sa + d * da * (1 - sa)) / oa : 0.0f;
        }
        _img.at(x, y, 3) = oa;
    }
    int size() const { return _n; }

    void circle(vec2 c, float r, vec4 col) {
        fill([=](vec2 p) { return glm::length(p - c) < r; }, col, c - r, c + r);
    }
    void ring(vec2 c, float r0, float r1, vec4 col) {
        fill([=](vec2 p) { float d = glm::length(p - c); return d >= r0 && d < r1; }, col, c - r1, c + r1);
    }
    // Measures the distance to an inner box that is r smaller on each side; points closer than r
    // are inside. r must not exceed half the shorter side, or h turns negative. For a = (0.3,
    // 0.16), b = (0.7, 0.84) and r = 0.18, h is (0.02, 0.16), and the corner a gives q = (0.18,
    // 0.18) at distance 0.25, so it is cut away.
    void rrect(vec2 a, vec2 b, float r, vec4 col) {
        fill([=](vec2 p) {
                 vec2 c = (a + b) * 0.5f, h = (b - a) * 0.5f - r;
                 vec2 q = glm::abs(p - c) - h;
                 return glm::length(glm::max(q, vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) < r;
             },
             col, a, b);
    }
    // Even-odd fill, closed from the last point back to the first. Either winding works, and so do
    // concave outlines.
    void polygon(std::vector<vec2> pts, vec4 col) {
        vec2 lo(1e9f), hi(-1e9f);
        for (vec2 p : pts) lo = glm::min(lo, p), hi = glm::max(hi, p);
        fill([pts](vec2 p) {
                 bool in = false;
                 for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
                     if ((pts[i].y > p.y) != (pts[j].y > p.y) &&
                         p.x < (pts[j].x - pts[i].x) * (p.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
                         in = !in;
                 return in;
             },
             col, lo, hi);
    }
    // A stroke with round ends.
    void stroke(vec2 a, vec2 b, float r, vec4 col) {
        fill([=](vec2 p) {
                 vec2 ab = b - a;
                 // The floor of 1e-9 keeps a zero-length stroke from dividing by zero; it becomes
                 // a dot of radius r.
                 float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-9f), 0.0f, 1.0f);
                 return glm::length(p - (a + ab * t)) < r;
             },
             col, glm::min(a, b) - r, glm::max(a, b) + r);
    }
    // The line is left open: repeat the first point at the end to close it. Joints are painted
    // twice, which an opaque colour hides.
    void polyline(const std::vector<vec2>& pts, float r, vec4 col) {
        for (size_t i = 1; i < pts.size(); ++i) stroke(pts[i - 1], pts[i], r, col);
    }

    // Text centred on `centre`, its ink `height` tall (unit lengths).
    void text(const std::string& s, vec2 centre, float height, vec4 col);

private:
    ProceduralImage& _img;
    int _n;
};

// --- The glyph font: a bold sans from the system (DejaVu is part of the game's font set).
struct GlyphFont {
    // info keeps a pointer into this buffer, so the bytes must stay in place as long as the font
    // is used. Moving the struct keeps the buffer; copying it would leave info pointing at the
    // source's bytes.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    bool ok = false;
};

// Tries the paths in order and keeps the first font that loads. The result is fixed for the rest
// of the run, failure included: the message then appears once, and text() draws nothing while the
// shapes around the labels still come out.
const GlyphFont& glyph_font() {
    static GlyphFont f = [] {
        GlyphFont g;
        for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                 "/usr/share/fonts/truetype/open-sans/OpenSans-Bold.ttf",
                                 "/usr/share/fonts/truetype/lato/Lato-Black.ttf"}) {
            std::ifstream in(path, std::ios::binary);
            if (!in) continue;
            g.data.assign(std::istreambuf_iterator<char>(in), {});
            if (!g.data.empty() && stbtt_InitFont(&g.info, g.data.data(), stbtt_GetFontOffsetForIndex(g.data.data(), 0))) {
                g.ok = true;
                break;
            }
        }
        if (!g.ok) std::fprintf(stderr, "assetgen: no font for the prompt glyphs\n");
        return g;
    }();
    return f;
}

void Painter::text(const std::string& s, vec2 centre, float height, vec4 col) {
    const GlyphFont& f = glyph_font();
    if (!f.ok || s.empty()) return;
    // Scale so that the capital letters' ink is `height` tall.
    int ix0, iy0, ix1, iy1;
    stbtt_GetCodepointBox(&f.info, 'H', &ix0, &iy0, &ix1, &iy1);
    // Font units run upwards from the baseline, so iy1 is the height of the H. With height 0.4 in
    // a 100-pixel image and an H of 1400 units, scale is 40 / 1400 pixels per unit.
    float scale = height * _n / float(std::max(1, iy1));
    // Ink box of the whole line (ASCII only: the glyph labels are ASCII).
    float pen = 0;
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    struct Placed {
        int cp;
        float x;
    };
    std::vector<Placed> placed;
    for (size_t i = 0; i < s.size(); ++i) {
        int cp = static_cast<unsigned char>(s[i]);
        int adv, lsb;
        stbtt_GetCodepointHMetrics(&f.info, cp, &adv, &lsb);
        int bx0, by0, bx1, by1;
        // This box is in pixels relative to the pen with y down, so by0 is negative above the
        // baseline. It already includes the left bearing, which is why lsb goes unused.
        stbtt_GetCodepointBitmapBox(&f.info, cp, scale, scale, &bx0, &by0, &bx1, &by1);
        left = std::min(left, pen + bx0), right = std::max(right, pen + bx1);
        top = std::min(top, float(by0)), bottom = std::max(bottom, float(by1));
        placed.push_back({cp, pen});
        pen += adv * scale;
        if (i + 1 < s.size()) pen += stbtt_GetCodepointKernAdvance(&f.info, cp, s[i + 1]) * scale;
    }
    // ox is the pen's start and oy the baseline, set so that the ink box, not the advance widths,
    // is centred. A line with top -40 and bottom 0 puts the baseline 20 pixels below the centre.
    float ox = centre.x * _n - (left + right) * 0.5f, oy = centre.y * _n - (top + bottom) * 0.5f;
    for (const Placed& p : placed) {
        int w, h, xo, yo;
        float fx = ox + p.x, fy = oy;
        // The fraction goes to the rasteriser and the whole part to the pixel position below: fx =
        // 12.3 draws with a shift of 0.3 from column 12. Rounding instead would push small labels
        // visibly off centre.
        float shift_x = fx - std::floor(fx), shift_y = fy - std::floor(fy);
        unsigned char* bmp =
            stbtt_GetCodepointBitmapSubpixel(&f.info, scale, scale, shift_x, shift_y, p.cp, &w, &h, &xo, &yo);
        // A character without ink, such as a space, yields no bitmap; its advance is already in
        // the pen positions.
        if (!bmp) continue;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int px = int(std::floor(fx)) + xo + x, py = int(std::floor(fy)) + yo + y;
                if (px < 0 || py < 0 || px >= _n || py >= _n || !bmp[y * w + x]) continue;
                blend(px, py, col, bmp[y * w + x] / 255.0f);
            }
        stbtt_FreeBitmap(bmp, nullptr);
    }
}

// --- The one look of every glyph: dark slate bodies with a light rim, white or coloured marks;
// keyboard keys as light key caps with a darker lip.
const vec4 BODY(0.17f, 0.18f, 0.21f, 1.0f);
const vec4 RIM(0.42f, 0.45f, 0.5f, 1.0f);
const vec4 MARK(0.97f, 0.97f, 0.98f, 1.0f);
// The one translucent colour in this set, so it has to be painted before the opaque parts that lie
// on it.
const vec4 SHADOW(0.0f, 0.0f, 0.0f, 0.28f);
const vec4 ACCENT(1.0f, 0.76f, 0.18f, 1.0f);
const vec4 DIM(0.55f, 0.58f, 0.64f, 1.0f);
const vec4 CAP(0.93f, 0.94f, 0.96f, 1.0f);
const vec4 CAP_LIP(0.62f, 0.65f, 0.71f, 1.0f);
const vec4 CAP_INK(0.12f, 0.13f, 0.16f, 1.0f);

// Shadow, rim and body each cover part of the one before. For r = 0.4 the rim ends 0.435 from the
// centre and the shadow 0.45 straight down, so a sliver of 0.015 shows below the rim.
void round_button(Painter& p, vec2 c, float r) {
    p.circle(c + vec2(0, 0.03f), r + 0.02f, SHADOW);
    p.circle(c, r + 0.035f, RIM);
    p.circle(c, r, BODY);
}

void face_button(Painter& p, const std::string& label, vec4 ink) {
    round_button(p, vec2(0.5f), 0.4f);
    p.text(label, vec2(0.5f), 0.4f, ink);
}

void playstation_symbol(Painter& p, const std::string& which) {
    round_button(p, vec2(0.5f), 0.4f);
    const float r = 0.045f;
    if (which == "cross") {
        vec4 c(0.5f, 0.66f, 1.0f, 1);
        p.stroke(vec2(0.33f), vec2(0.67f), r, c);
        p.stroke(vec2(0.67f, 0.33f), vec2(0.33f, 0.67f), r, c);
    } else if (which == "circle") {
        p.ring(vec2(0.5f), 0.17f - r, 0.17f + r, vec4(1.0f, 0.4f, 0.45f, 1));
    } else if (which == "square") {
        vec4 c(0.95f, 0.55f, 0.85f, 1);
        vec2 a(0.34f), b(0.66f);
        p.polyline({a, vec2(b.x, a.y), b, vec2(a.x, b.y), a}, r, c);
    } else {  // triangle
        vec4 c(0.3f, 0.88f, 0.72f, 1);
        p.polyline({vec2(0.5f, 0.31f), vec2(0.69f, 0.64f), vec2(0.31f, 0.64f), vec2(0.5f, 0.31f)}, r, c);
    }
}

void shoulder(Painter& p, const std::string& label) {
    p.rrect(vec2(0.08f, 0.3f) + vec2(0, 0.03f), vec2(0.92f, 0.74f) + vec2(0, 0.03f), 0.17f, SHADOW);
    p.rrect(vec2(0.06f, 0.27f), vec2(0.94f, 0.73f), 0.19f, RIM);
    // Inset by 0.035 with a radius 0.035 smaller (0.19 to 0.155), which keeps the rim equally wide
    // round the corners. trigger() and pill() follow the same rule.
    p.rrect(vec2(0.095f, 0.305f), vec2(0.905f, 0.695f), 0.155f, BODY);
    p.text(label, vec2(0.5f, 0.5f), label.size() > 1 ? 0.22f : 0.26f, MARK);
}

void trigger(Painter& p, const std::string& label) {
    p.rrect(vec2(0.19f, 0.13f) + vec2(0, 0.03f), vec2(0.81f, 0.9f) + vec2(0, 0.03f), 0.2f, SHADOW);
    p.rrect(vec2(0.17f, 0.1f), vec2(0.83f, 0.9f), 0.24f, RIM);
    p.rrect(vec2(0.205f, 0.135f), vec2(0.795f, 0.865f), 0.205f, BODY);
    p.text(label, vec2(0.5f, 0.54f), 0.22f, MARK);
}

void small_round(Painter& p, const std::function<void()>& mark) {
    round_button(p, vec2(0.5f), 0.3f);
    mark();
}

void dpad(Painter& p, const std::string& dir) {
    const float w = 0.15f;
    p.rrect(vec2(0.5f - w, 0.06f) + vec2(0, 0.03f), vec2(0.5f + w, 0.94f) + vec2(0, 0.03f), 0.06f, SHADOW);
    p.rrect(vec2(0.06f, 0.5f - w) + vec2(0, 0.03f), vec2(0.94f, 0.5f + w) + vec2(0, 0.03f), 0.06f, SHADOW);
    // Both rims come before both bodies; a rim drawn later would cut across the other bar. They
    // also cover the middle, where the two shadows overlap and darken.
    p.rrect(vec2(0.5f - w - 0.03f, 0.05f), vec2(0.5f + w + 0.03f, 0.95f), 0.08f, RIM);
    p.rrect(vec2(0.05f, 0.5f - w - 0.03f), vec2(0.95f, 0.5f + w + 0.03f), 0.08f, RIM);
    p.rrect(vec2(0.5f - w, 0.08f), vec2(0.5f + w, 0.92f), 0.06f, BODY);
    p.rrect(vec2(0.08f, 0.5f - w), vec2(0.92f, 0.5f + w), 0.06f, BODY);
    // Arrow marks on the four arms: the pressed ones bright, the others dim.
    auto arrow = [&](vec2 dirv, bool on) {
        // dirv turned by a quarter: up, (0, -1), gives (1, 0). The tip then lies at y = 0.13 and
        // the base at 0.28, inside the arm that ends at 0.08.
        vec2 side(-dirv.y, dirv.x);
        vec2 tip = vec2(0.5f) + dirv * 0.37f, base = vec2(0.5f) + dirv * 0.22f;
        p.polygon({tip, base + side * 0.09f, base - side * 0.09f}, on ? ACCENT : DIM);
    };
    arrow(vec2(0, -1), dir == "up");
    arrow(vec2(0, 1), dir == "down");
    arrow(vec2(-1, 0), dir == "left" || dir == "horizontal");
    arrow(vec2(1, 0), dir == "right" || dir == "horizontal");
}

void stick(Painter& p, const std::string& label) {
    round_button(p, vec2(0.5f, 0.46f), 0.38f);
    p.ring(vec2(0.5f, 0.46f), 0.25f, 0.29f, RIM);
    p.text(label, vec2(0.5f, 0.46f), 0.24f, MARK);
    // The press: a small arrow down under the stick.
    p.polygon({vec2(0.5f, 0.97f), vec2(0.4f, 0.87f), vec2(0.6f, 0.87f)}, ACCENT);
}

void keycap(Painter& p) {
    p.rrect(vec2(0.07f, 0.12f), vec2(0.93f, 0.93f), 0.14f, SHADOW);
    p.rrect(vec2(0.07f, 0.09f), vec2(0.93f, 0.9f), 0.14f, CAP_LIP);
    p.rrect(vec2(0.11f, 0.1f), vec2(0.89f, 0.8f), 0.11f, CAP);
}

// dirv must have length 1. The tip lies s ahead of the centre, the base 0.6 s behind it and 1.8 s
// wide.
void key_arrow(Painter& p, vec2 centre, vec2 dirv, float s) {
    vec2 side(-dirv.y, dirv.x);
    p.polygon({centre + dirv * s, centre - dirv * s * 0.6f + side * s * 0.9f, centre - dirv * s * 0.6f - side * s * 0.9f},
              CAP_INK);
}

// Paints the blank cap before looking at the key, so an unknown key returns false with the cap
// already in the image.
bool keyboard_glyph(Painter& p, const std::string& key) {
    keycap(p);
    // The middle of the cap's face, which spans 0.1 to 0.8 in height; change it together with
    // keycap().
    const vec2 c(0.5f, 0.45f);
    if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
        p.text(std::string(1, char(std::toupper(static_cast<unsigned char>(key[0])))), c, 0.36f, CAP_INK);
    } else if (key == "escape") {
        p.text("Esc", c, 0.24f, CAP_INK);
    } else if (key == "enter") {
        // The return arrow: down from the top right, then left.
        p.polyline({vec2(0.68f, 0.24f), vec2(0.68f, 0.52f), vec2(0.36f, 0.52f)}, 0.045f, CAP_INK);
        key_arrow(p, vec2(0.3f, 0.52f), vec2(-1, 0), 0.1f);
    } else if (key == "space") {
        p.polyline({vec2(0.24f, 0.36f), vec2(0.24f, 0.56f), vec2(0.76f, 0.56f), vec2(0.76f, 0.36f)}, 0.045f, CAP_INK);
    } else if (key == "shift") {
        std::vector<vec2> up = {vec2(0.5f, 0.2f), vec2(0.74f, 0.46f), vec2(0.61f, 0.46f), vec2(0.61f, 0.66f),
                                vec2(0.39f, 0.66f), vec2(0.39f, 0.46f), vec2(0.26f, 0.46f), vec2(0.5f, 0.2f)};
        p.polyline(up, 0.035f, CAP_INK);
    } else if (key == "arrow_up") {
        key_arrow(p, c, vec2(0, -1), 0.17f);
    } else if (key == "arrow_down") {
        key_arrow(p, c, vec2(0, 1), 0.17f);
    } else if (key == "arrow_left") {
        key_arrow(p, c, vec2(-1, 0), 0.17f);
    } else if (key == "arrow_right") {
        key_arrow(p, c, vec2(1, 0), 0.17f);
    } else if (key == "arrows_horizontal") {
        key_arrow(p, vec2(0.3f, 0.45f), vec2(-1, 0), 0.13f);
        key_arrow(p, vec2(0.7f, 0.45f), vec2(1, 0), 0.13f);
    } else {
        return false;
    }
    return true;
}

// Writes rest on a match only. A name equal to the prefix matches too and leaves rest empty, which
// the callers' name checks then reject. A shorter s just compares unequal.
bool starts(const std::string& s, const char* prefix, std::string& rest) {
    size_t n = std::char_traits<char>::length(prefix);
    if (s.compare(0, n, prefix) != 0) return false;
    rest = s.substr(n);
    return true;
}

void bar_plus(Painter& p, bool vertical_too) {
    p.stroke(vec2(0.38f, 0.5f), vec2(0.62f, 0.5f), 0.04f, MARK);
    if (vertical_too) p.stroke(vec2(0.5f, 0.38f), vec2(0.5f, 0.62f), 0.04f, MARK);
}

void three_lines(Painter& p) {
    for (float y : {0.42f, 0.5f, 0.58f}) p.stroke(vec2(0.4f, y), vec2(0.6f, y), 0.022f, MARK);
}

void pill(Painter& p) {
    p.rrect(vec2(0.32f, 0.19f) + vec2(0, 0.03f), vec2(0.68f, 0.81f) + vec2(0, 0.03f), 0.16f, SHADOW);
    p.rrect(vec2(0.3f, 0.16f), vec2(0.7f, 0.84f), 0.18f, RIM);
    p.rrect(vec2(0.335f, 0.195f), vec2(0.665f, 0.805f), 0.145f, BODY);
}

}  // namespace

// False means an unknown name, but out has been replaced by then: use the image only on true.
bool make_prompt_glyph(const std::string& name, int size, ProceduralImage& out) {
    out = ProceduralImage(size, 4);
    Painter p(out);
    std::string rest;
    const vec4 XBOX_A(0.45f, 0.8f, 0.25f, 1), XBOX_B(0.95f, 0.3f, 0.26f, 1), XBOX_X(0.3f, 0.58f, 1.0f, 1),
        XBOX_Y(1.0f, 0.8f, 0.2f, 1);
    // A matching prefix settles the family: its branch returns true or false itself, and later
    // tests are not reached.
    if (starts(name, "keyboard_", rest)) return keyboard_glyph(p, rest);
    if (starts(name, "switch_button_", rest)) {
        if (rest == "a" || rest == "b" || rest == "x" || rest == "y") face_button(p, std::string(1, char(std::toupper(rest[0]))), MARK);
        else if (rest == "l" || rest == "r") shoulder(p, rest == "l" ? "L" : "R");
        else if (rest == "zl" || rest == "zr") trigger(p, rest == "zl" ? "ZL" : "ZR");
        else if (rest == "plus") small_round(p, [&] { bar_plus(p, true); });
        else if (rest == "minus") small_round(p, [&] { bar_plus(p, false); });
        else return false;
        return true;
    }
    if (starts(name, "xbox_button_", rest)) {
        if (rest == "a") face_button(p, "A", XBOX_A);
        else if (rest == "b") face_button(p, "B", XBOX_B);
        else if (rest == "x") face_button(p, "X", XBOX_X);
        else if (rest == "y") face_button(p, "Y", XBOX_Y);
        else if (rest == "menu") small_round(p, [&] { three_lines(p); });
        else if (rest == "view")
            small_round(p, [&] {
                p.rrect(vec2(0.37f, 0.37f), vec2(0.55f, 0.55f), 0.03f, MARK);
                p.rrect(vec2(0.46f, 0.46f), vec2(0.64f, 0.64f), 0.03f, MARK);
                p.rrect(vec2(0.48f, 0.48f), vec2(0.62f, 0.62f), 0.02f, BODY);
            });
        else return false;
        return true;
    }
    if (name == "xbox_lb" || name == "xbox_rb") return shoulder(p, name == "xbox_lb" ? "LB" : "RB"), true;
    if (name == "xbox_lt" || name == "xbox_rt") return trigger(p, name == "xbox_lt" ? "LT" : "RT"), true;
    if (starts(name, "playstation_button_", rest)) {
        if (rest != "cross" && rest != "circle" && rest != "square" && rest != "triangle") return false;
        playstation_symbol(p, rest);
        return true;
    }
    if (starts(name, "playstation_trigger_", rest)) {
        if (rest == "l1" || rest == "r1") shoulder(p, rest == "l1" ? "L1" : "R1");
        else if (rest == "l2" || rest == "r2") trigger(p, rest == "l2" ? "L2" : "R2");
        else return false;
        return true;
    }
    if (name == "playstation5_button_options" || name == "playstation5_button_create") {
        pill(p);
        if (name == "playstation5_button_options") three_lines(p);
        else {
            // Create: a small arrow up out of a tray.
            p.stroke(vec2(0.5f, 0.36f), vec2(0.5f, 0.56f), 0.022f, MARK);
            p.polygon({vec2(0.5f, 0.31f), vec2(0.44f, 0.39f), vec2(0.56f, 0.39f)}, MARK);
            p.polyline({vec2(0.42f, 0.52f), vec2(0.42f, 0.64f), vec2(0.58f, 0.64f), vec2(0.58f, 0.52f)}, 0.022f, MARK);
        }
        return true;
    }
    for (const char* family : {"switch_", "xbox_", "playstation_"}) {
        std::string f = family;
        if (starts(name, (f + "dpad_").c_str(), rest)) {
            if (rest != "up" && rest != "down" && rest != "left" && rest != "right" && rest != "horizontal") return false;
            dpad(p, rest);
            return true;
        }
        if (name == f + "stick_l_press" || name == f + "stick_r_press") {
            stick(p, name == f + "stick_l_press" ? "L" : "R");
            return true;
        }
    }
    return false;
}

void make_stepper_arrow(bool east, int size, ProceduralImage& out) {
    out = ProceduralImage(size, 4);
    Painter p(out);
    // The shape is laid out pointing left and mirrored for east: x = 0.12 becomes 0.88. The mirror
    // reverses the winding, which the polygon fill ignores.
    auto m = [east](float x, float y) { return vec2(east ? 1.0f - x : x, y); };
    const vec4 white(1, 1, 1, 1);
    // A dart pointing outwards with a small diamond behind it.
    p.polygon({m(0.12f, 0.5f), m(0.62f, 0.16f), m(0.52f, 0.5f), m(0.62f, 0.84f)}, white);
    p.polygon({m(0.7f, 0.5f), m(0.8f, 0.4f), m(0.9f, 0.5f), m(0.8f, 0.6f)}, white);
}

// The accent colour repeats the value of ACCENT by hand, so a change to one has to be made in the
// other to keep prompts and menus alike.
std::string menu_theme_text() {
    return "; The menu theme: fonts, colours and the button and panel styles of every menu screen.\n"
           "[fonts]\n"
           "default = \"assets/fonts/Saira.ttf\"\n"
           "size = 20\n"
           "title = \"assets/fonts/LilitaOne-Regular.ttf\"\n"
           "\n"
           "[colors]\n"
           "text = Color(0.96, 0.97, 0.98, 1)\n"
           "accent = Color(1, 0.76, 0.18, 1)\n"
           "panel = Color(0.08, 0.1, 0.1, 0.94)\n"
           "panel_border = Color(1, 1, 1, 0.16)\n"
           "button = Color(0.13, 0.3, 0.36, 1)\n"
           "button_hover = Color(0.17, 0.4, 0.47, 1)\n"
           "button_pressed = Color(0.09, 0.21, 0.26, 1)\n"
           "button_disabled = Color(0.17, 0.2, 0.22, 0.6)\n"
           "field = Color(0.03, 0.05, 0.06, 0.9)\n"
           "\n"
           "[styles]\n"
           "corner_radius = 12\n"
           "panel_corner_radius = 16\n"
           "border = 2\n"
           "focus_border = 3\n"
           "button_margin_h = 18\n"
           "button_margin_v = 8\n"
           "panel_margin = 18\n";
}
