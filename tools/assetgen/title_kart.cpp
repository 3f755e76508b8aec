/*
 * Paints a side view of a kart and its driver from flat shapes and returns it as RGBA bytes.
 * Shapes are given in a design space 640 units wide; Canvas scales them to a grid four times finer
 * than the output along each axis, tests cell centres within the shape's box and blends the colour
 * over what is there. Nothing sorts the shapes, so the order of calls in make_title_kart decides
 * what hides what. After the last shape, bytes() averages each 4 × 4 block of cells into one
 * pixel.
 */
#include "tools/assetgen/title_kart.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr int SS = 4;  // samples per pixel along each axis

// A canvas in the picture's 640 × 360 design units, stored at SS times the pixel size.
class Canvas {
public:
    // The scale comes from the width alone: 640 gives 4 cells per unit, 320 gives 2. A height that
    // is not 9/16 of the width therefore crops the picture or leaves empty space below it, but
    // does not stretch it. The cells start out fully transparent.
    Canvas(int w, int h) : _w(w * SS), _h(h * SS), _k(double(w) / 640.0 * SS), _px(size_t(_w) * _h, glm::vec4(0.0f)) {}

    void polygon(const std::vector<glm::dvec2>& pts, const glm::vec4& c) {
        glm::dvec2 lo(1e9), hi(-1e9);
        for (auto p : pts) {
            lo = glm::min(lo, p * _k);
            hi = glm::max(hi, p * _k);
        }
        for_box(lo, hi, [&](glm::dvec2 q) {
            bool in = false;
            // Even-odd test: each edge crossed to the right of q flips `in`. Comparing both ends
            // with > counts a shared corner once and skips level edges, so the division never sees
            // b.y equal to a.y.
            for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                glm::dvec2 a = pts[i] * _k, b = pts[j] * _k;
                if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x) in = !in;
            }
            return in;
        }, c);
    }
    void ellipse(glm::dvec2 centre, glm::dvec2 radius, const glm::vec4& c) {
        glm::dvec2 m = centre * _k, r = radius * _k;
        for_box(m - r, m + r, [&](glm::dvec2 q) {
            glm::dvec2 d = (q - m) / r;
            return glm::dot(d, d) <= 1.0;
        }, c);
    }
    void circle(glm::dvec2 centre, double r, const glm::vec4& c) { ellipse(centre, glm::dvec2(r), c); }
    void capsule(glm::dvec2 a, glm::dvec2 b, double r, const glm::vec4& c) {
        glm::dvec2 pa = a * _k, pb = b * _k;
        double rr = r * _k;
        for_box(glm::min(pa, pb) - rr, glm::max(pa, pb) + rr, [&](glm::dvec2 q) {
            glm::dvec2 ab = pb - pa;
            // t is the nearest place on the segment, 0 at a and 1 at b; the clamp gives the round
            // ends. Equal end points would divide by zero, so t stays 0 there and the shape is a
            // circle.
            double t = glm::dot(ab, ab) > 0 ? std::clamp(glm::dot(q - pa, ab) / glm::dot(ab, ab), 0.0, 1.0) : 0.0;
            return glm::length(q - (pa + ab * t)) <= rr;
        }, c);
    }
    // A filled polygon with a dark outline of `line` units.
    void outlined(const std::vector<glm::dvec2>& pts, const glm::vec4& c, double line = 4.0) {
        // The outline goes down first, as a round-ended stroke along each edge. The polygon then
        // covers its inner half, which leaves `line` units of ink showing outside the given
        // points.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) capsule(pts[j], pts[i], line, INK);
        polygon(pts, c);
    }
    void outlined_circle(glm::dvec2 centre, double r, const glm::vec4& c, double line = 4.0) {
        circle(centre, r + line, INK);
        circle(centre, r, c);
    }
    void outlined_capsule(glm::dvec2 a, glm::dvec2 b, double r, const glm::vec4& c, double line = 4.0) {
        capsule(a, b, r + line, INK);
        capsule(a, b, r, c);
    }

    std::vector<unsigned char> bytes() const {
        const int w = _w / SS, h = _h / SS;
        std::vector<unsigned char> out(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                glm::vec4 sum(0.0f);
                for (int j = 0; j < SS; ++j)
                    for (int i = 0; i < SS; ++i) {
                        glm::vec4 p = _px[size_t(y * SS + j) * _w + (x * SS + i)];
                        sum += glm::vec4(glm::vec3(p) * p.a, p.a);  // premultiplied, so edges keep their colour
                    }
                sum /= float(SS * SS);
                // Dividing by the alpha undoes the weighting. With 4 of 16 cells opaque red and
                // the rest empty, alpha is 0.25 (byte 64) and the colour is still full red; a
                // plain average would have darkened it.
                glm::vec3 rgb = sum.a > 0.0f ? glm::vec3(sum) / sum.a : glm::vec3(0.0f);
                unsigned char* o = &out[(size_t(y) * w + x) * 4];
                for (int c = 0; c < 3; ++c) o[c] = (unsigned char)std::lround(std::clamp(rgb[c], 0.0f, 1.0f) * 255.0f);
                o[3] = (unsigned char)std::lround(std::clamp(sum.a, 0.0f, 1.0f) * 255.0f);
            }
        return out;
    }

    static inline const glm::vec4 INK{0.08f, 0.09f, 0.12f, 1.0f};

private:
    template <class Inside>
    void for_box(glm::dvec2 lo, glm::dvec2 hi, Inside inside, const glm::vec4& c) {
        // Clipping to the grid lets a shape run past the picture's edge without writing outside
        // _px.
        int x0 = std::max(0, int(std::floor(lo.x))), x1 = std::min(_w - 1, int(std::ceil(hi.x)));
        int y0 = std::max(0, int(std::floor(lo.y))), y1 = std::min(_h - 1, int(std::ceil(hi.y)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (inside(glm::dvec2(x + 0.5, y + 0.5))) {
                    glm::vec4& p = _px[size_t(y) * _w + x];
                    // Over: the new colour on what is there.
                    float a = c.a + p.a * (1.0f - c.a);
                    // Cells hold colours that are not premultiplied, so the mix is divided by the
                    // new alpha; the check covers transparent on transparent.
                    glm::vec3 rgb = a > 0 ? (glm::vec3(c) * c.a + glm::vec3(p) * p.a * (1.0f - c.a)) / a : glm::vec3(0.0f);
                    p = glm::vec4(rgb, a);
                }
    }
    int _w, _h;
    double _k;
    std::vector<glm::vec4> _px;
};

glm::vec4 rgb(int hex, float a = 1.0f) {
    return glm::vec4(((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f, a);
}

void wheel(Canvas& cv, glm::dvec2 c, double r) {
    cv.outlined_circle(c, r, rgb(0x23252c));
    cv.circle(c, r * 0.78, rgb(0x30333b));  // the tread's shoulder
    cv.circle(c, r * 0.52, rgb(0xc9ced6));
    cv.circle(c, r * 0.36, rgb(0x9aa1ad));
    cv.circle(c, r * 0.14, rgb(0x2a2d35));
}

}  // namespace

std::vector<unsigned char> make_title_kart(int width, int height) {
    Canvas cv(width, height);
    const glm::vec4 red = rgb(0xe8412f), dark_red = rgb(0xb02a22), yellow = rgb(0xffc22e), grey = rgb(0x7d8490),
                    navy = rgb(0x24396e), white = rgb(0xf4f4f0);
    // Shadow on the ground.
    cv.ellipse({335, 334}, {290, 15}, glm::vec4(0, 0, 0, 0.3f));

    // Rear wing and engine behind the seat.
    cv.outlined_capsule({92, 214}, {86, 166}, 5, grey);
    cv.outlined({{34, 148}, {132, 140}, {136, 162}, {38, 174}}, dark_red);
    cv.outlined({{104, 186}, {182, 184}, {188, 218}, {98, 220}}, grey);
    cv.outlined_capsule({108, 198}, {52, 190}, 8, rgb(0x4a4f59));
    cv.circle({48, 190}, 5, rgb(0x15161a));

    // The rear wheel is drawn before the body, which hides its top, and the front wheel after it,
    // so that one stands in front.
    wheel(cv, {150, 282}, 52);

    // Body: a low wedge with its nose to the right.
    cv.outlined({{58, 252}, {118, 214}, {330, 204}, {430, 218}, {566, 228}, {620, 246}, {604, 270}, {92, 276}}, red, 5);
    cv.polygon({{136, 252}, {440, 242}, {430, 264}, {146, 270}}, dark_red);
    cv.capsule({180, 234}, {548, 242}, 5, yellow);
    cv.outlined_capsule({604, 252}, {632, 268}, 7, grey);
    // Number disc.
    cv.outlined_circle({296, 246}, 17, white, 3);
    cv.capsule({296, 236}, {296, 256}, 3.2, Canvas::INK);
    cv.capsule({290, 240}, {296, 236}, 3.2, Canvas::INK);

    wheel(cv, {500, 292}, 40);

    // Driver: suit, arm to the wheel, helmet with visor and stripe.
    cv.outlined({{196, 214}, {268, 214}, {288, 160}, {224, 148}}, navy);
    cv.outlined_capsule({332, 210}, {352, 184}, 4, rgb(0x3a3e47));
    cv.outlined_capsule({348, 166}, {356, 204}, 5, rgb(0x2b2e36));
    cv.outlined_capsule({262, 176}, {336, 192}, 12, navy);
    cv.outlined_circle({342, 192}, 11, rgb(0x2b2e36), 3);
    cv.outlined_circle({246, 122}, 42, white);
    cv.capsule({210, 112}, {250, 82}, 7, yellow);
    cv.capsule({206, 126}, {214, 104}, 7, yellow);
    cv.outlined({{254, 106}, {292, 110}, {290, 136}, {258, 134}}, rgb(0x1c2a44), 3);
    cv.capsule({262, 114}, {282, 116}, 3, glm::vec4(0.7f, 0.85f, 1.0f, 0.7f));
    return cv.bytes();
}
