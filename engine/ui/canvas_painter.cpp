/*
 * Turns shapes, style boxes and text into coloured or textured triangles appended to _out. Lines
 * and arcs go through polyline, circles and rounded rectangles through polygon, which triangulates
 * their outline. Soft edges are extra triangles whose colour fades to zero alpha, laid by
 * polyline's bands or by _feather_ring. Triangles are added in painting order, later over earlier,
 * so style_box goes from shadow to centre to border and text from outline to fill.
 */
#include "engine/ui/canvas_painter.h"

#include "engine/core/scratch.h"

#include <algorithm>
#include <cmath>

namespace {

glm::vec4 v4(const Color& c) { return glm::vec4(c.r, c.g, c.b, c.a); }
Color with_alpha(Color c, double a) {
    c.a = float(a);
    return c;
}
// Positive when b is a clockwise turn from a on screen, where y points down. The winding and ear
// tests below depend on this sign.
double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Shoelace sum, positive for outlines running clockwise on screen. The unit square (0,0), (1,0),
// (1,1), (0,1) gives 1.
double signed_area(std::span<const Vec2> p) {
    double a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) a += cross(p[i], p[(i + 1) % n]);
    return a * 0.5;
}

// Drops repeated points (and a closing point equal to the first).
void cleaned(std::span<const Vec2> pts, bool closed, std::vector<Vec2>& out) {
    out.clear();
    for (const Vec2& p : pts) {
        // One NaN or infinite point would spoil the normals and areas computed from the list.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        if (out.empty() || glm::distance(out.back(), p) > 1e-6) out.push_back(p);
    }
    if (closed && out.size() > 2 && glm::distance(out.front(), out.back()) <= 1e-6) out.pop_back();
}

Vec2 perp(Vec2 d) { return Vec2(-d.y, d.x); }

// Miter direction and length factor at vertex i of a line strip (unit normals of the two
// neighbouring segments), limited so that sharp corners do not spike.
Vec2 miter(Vec2 n1, Vec2 n2) {
    Vec2 m = n1 + n2;
    double l = glm::length(m);
    // The line doubles back on itself and the normals cancel, so there is no middle direction to
    // use.
    if (l < 1e-9) return n1;
    m /= l;
    // Dividing by this cosine keeps the edges parallel to both segments: a right angle gives 1 /
    // 0.707, about 1.41. The floor of 0.35 caps the factor at about 2.86.
    double d = std::max(glm::dot(m, n1), 0.35);
    return m / d;
}

}  // namespace

void CanvasPainter::_tri(Vec2 a, Vec2 b, Vec2 c, const Color& ca, const Color& cb, const Color& cc) {
    _out.add_triangle(CanvasVertex{glm::vec2(a), glm::vec2(0), v4(ca)}, CanvasVertex{glm::vec2(b), glm::vec2(0), v4(cb)},
                      CanvasVertex{glm::vec2(c), glm::vec2(0), v4(cc)});
}

void CanvasPainter::rect(const Rect2& r, const Color& c) {
    if (r.size.x <= 0 || r.size.y <= 0) return;
    Vec2 a = r.position, b = r.end();
    _tri(a, Vec2(b.x, a.y), b, c, c, c);
    _tri(a, b, Vec2(a.x, b.y), c, c, c);
}

void CanvasPainter::rect_outline(const Rect2& r, const Color& c, double w) {
    if (w <= 0) return;
    rect(Rect2(r.position, Vec2(r.size.x, w)), c);
    rect(Rect2(r.position + Vec2(0, r.size.y - w), Vec2(r.size.x, w)), c);
    // The side strips stop short of the top and bottom ones, so a translucent colour is not
    // blended twice in the corners. At 100 by 50 with w 2 they are 46 tall; if nothing is left
    // between, rect skips them.
    rect(Rect2(r.position + Vec2(0, w), Vec2(w, r.size.y - 2 * w)), c);
    rect(Rect2(r.position + Vec2(r.size.x - w, w), Vec2(w, r.size.y - 2 * w)), c);
}

void CanvasPainter::line(Vec2 a, Vec2 b, const Color& c, double width, bool antialiased) {
    const Vec2 ends[2] = {a, b};
    polyline(ends, c, width, antialiased, false);
}

void CanvasPainter::polyline(std::span<const Vec2> points, const Color& c, double width, bool antialiased,
                             bool closed) {
    Scratch<Vec2> kept, seg_scratch, m_scratch;
    std::vector<Vec2>& p = kept.get();
    cleaned(points, closed, p);
    const size_t n = p.size();
    if (n < 2 || width <= 0 || !std::isfinite(width)) return;
    // Two points cannot enclose anything, and closing them would draw the same segment twice.
    if (closed && n < 3) closed = false;
    const size_t segs = closed ? n : n - 1;
    std::vector<Vec2>& seg_n = seg_scratch.get();
    seg_n.resize(segs);
    for (size_t i = 0; i < segs; ++i) seg_n[i] = perp(normalized(p[(i + 1) % n] - p[i]));
    std::vector<Vec2>& m = m_scratch.get();
    m.resize(n);
    for (size_t i = 0; i < n; ++i) {
        if (!closed && i == 0)
            m[i] = seg_n[0];
        else if (!closed && i == n - 1)
            m[i] = seg_n[segs - 1];
        else
            m[i] = miter(seg_n[(i + segs - 1) % segs], seg_n[i % segs]);
    }
    const double half = width * 0.5;
    // The fade is one pixel wide and centred on the true edge: width 4 gives a solid core out to
    // 1.5 and zero alpha at 2.5.
    double core = antialiased ? std::max(half - 0.5, 0.0) : half;
    double outer = antialiased ? half + 0.5 : half;
    // Thinner than a pixel, the core has no width left, so the alpha is lowered by the width
    // instead: 0.5 halves it.
    Color full = antialiased && width < 1.0 ? with_alpha(c, c.a * width) : c;
    Color clear = with_alpha(c, 0.0);
    // Bands across the line: offset and colour.
    struct Band {
        double off;
        Color col;
    };
    Band all[4] = {{-outer, clear}, {-core, full}, {core, full}, {outer, clear}};
    // Without antialiasing only the two middle entries remain, which makes one solid band.
    std::span<const Band> bands = antialiased ? std::span<const Band>(all, 4) : std::span<const Band>(all + 1, 2);
    for (size_t s = 0; s < segs; ++s) {
        size_t i = s, j = (s + 1) % n;
        for (size_t k = 0; k + 1 < bands.size(); ++k) {
            if (bands[k + 1].off - bands[k].off <= 1e-9) continue;
            Vec2 a0 = p[i] + m[i] * bands[k].off, a1 = p[i] + m[i] * bands[k + 1].off;
            Vec2 b0 = p[j] + m[j] * bands[k].off, b1 = p[j] + m[j] * bands[k + 1].off;
            _tri(a0, b0, b1, bands[k].col, bands[k].col, bands[k + 1].col);
            _tri(a0, b1, a1, bands[k].col, bands[k + 1].col, bands[k + 1].col);
        }
    }
}

void CanvasPainter::arc(Vec2 centre, double radius, double start, double end, int point_count, const Color& c,
                        double width, bool antialiased) {
    point_count = std::clamp(point_count, 2, 4096);
    Scratch<Vec2> scratch;
    std::vector<Vec2>& pts = scratch.get();
    pts.resize(static_cast<size_t>(point_count));
    for (int i = 0; i < point_count; ++i) {
        double t = start + (end - start) * double(i) / double(point_count - 1);
        pts[size_t(i)] = centre + radius * Vec2(std::cos(t), std::sin(t));
    }
    // After exactly one turn the last point repeats the first; cleaned drops it in polyline, and
    // the closed join leaves no seam.
    bool full = std::abs(end - start) >= TAU - 1e-9;
    polyline(pts, c, width, antialiased, full);
}

void CanvasPainter::circle(Vec2 centre, double radius, const Color& c, bool antialiased) {
    if (radius <= 0) return;
    // More points for larger circles: radius 20 gives 15 + 12 = 27, and the count stops growing at
    // 160.
    int n = std::clamp(int(radius * 0.75) + 12, 12, 160);
    Scratch<Vec2> scratch;
    std::vector<Vec2>& pts = scratch.get();
    pts.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double t = TAU * i / n;
        pts[size_t(i)] = centre + radius * Vec2(std::cos(t), std::sin(t));
    }
    polygon(pts, c, antialiased);
}

std::vector<Vec2> CanvasPainter::rounded_rect_points(const Rect2& r, const double radii[4], int detail) {
    std::vector<Vec2> out;
    rounded_rect_points(r, radii, detail, out);
    return out;
}

void CanvasPainter::rounded_rect_points(const Rect2& r, const double radii[4], int detail, std::vector<Vec2>& out) {
    detail = std::clamp(detail, 1, 64);
    // Radii are held to half the shorter side so that neighbouring corners cannot overlap: 40 by
    // 10 allows at most 5.
    double limit = std::max(0.0, std::min(r.size.x, r.size.y) * 0.5);
    const Vec2 a = r.position, b = r.end();
    // Corner centres and start angles, clockwise on screen from the top left.
    const Vec2 corners[4] = {a, Vec2(b.x, a.y), b, Vec2(a.x, b.y)};
    const Vec2 dirs[4] = {Vec2(1, 1), Vec2(-1, 1), Vec2(-1, -1), Vec2(1, -1)};
    const double starts[4] = {PI, 1.5 * PI, 0.0, 0.5 * PI};
    out.clear();
    out.reserve(size_t(4 * (detail + 1)));
    for (int k = 0; k < 4; ++k) {
        double rad = std::clamp(radii[k], 0.0, limit);
        Vec2 c = corners[k] + dirs[k] * rad;
        // Each corner adds detail + 1 points even at radius 0, where they coincide. The fixed
        // count lets style_box pair two outlines point by point.
        for (int i = 0; i <= detail; ++i) {
            double t = starts[k] + 0.5 * PI * double(i) / detail;
            out.push_back(c + rad * Vec2(std::cos(t), std::sin(t)));
        }
    }
}

void CanvasPainter::rounded_rect(const Rect2& r, const double radii[4], const Color& c, bool antialiased, int detail) {
    if (r.size.x <= 0 || r.size.y <= 0) return;
    Scratch<Vec2> pts;
    rounded_rect_points(r, radii, detail, pts.get());
    polygon(pts.get(), c, antialiased);
}

void CanvasPainter::rounded_rect(const Rect2& r, double radius, const Color& c, bool antialiased) {
    const double radii[4] = {radius, radius, radius, radius};
    rounded_rect(r, radii, c, antialiased, 8);
}

void CanvasPainter::_feather_ring(std::span<const Vec2> pts, const Color& c, double inner, double outer,
                                  double inner_alpha, double outer_alpha) {
    const size_t n = pts.size();
    if (n < 3) return;
    // Flips the normals for counter-clockwise outlines, so that positive offsets lead outwards
    // whichever way the points run.
    double sign = signed_area(pts) > 0 ? 1.0 : -1.0;
    Scratch<Vec2> seg_scratch, m_scratch;
    std::vector<Vec2>& seg = seg_scratch.get();
    seg.resize(n);
    for (size_t i = 0; i < n; ++i) {
        Vec2 d = normalized(pts[(i + 1) % n] - pts[i]);
        seg[i] = Vec2(d.y, -d.x) * sign;  // outward
    }
    std::vector<Vec2>& m = m_scratch.get();
    m.resize(n);
    for (size_t i = 0; i < n; ++i) m[i] = miter(seg[(i + n - 1) % n], seg[i]);
    Color ci = with_alpha(c, inner_alpha), co = with_alpha(c, outer_alpha);
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        Vec2 a0 = pts[i] + m[i] * inner, a1 = pts[i] + m[i] * outer;
        Vec2 b0 = pts[j] + m[j] * inner, b1 = pts[j] + m[j] * outer;
        _tri(a0, b0, b1, ci, ci, co);
        _tri(a0, b1, a1, ci, co, co);
    }
}

void CanvasPainter::_ring(std::span<const Vec2> outer, std::span<const Vec2> inner, const Color& c) {
    // Points are matched by index, so both outlines must start at the same corner and use the same
    // detail.
    const size_t n = std::min(outer.size(), inner.size());
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        _tri(outer[i], outer[j], inner[j], c, c, c);
        _tri(outer[i], inner[j], inner[i], c, c, c);
    }
}

void CanvasPainter::style_box(const StyleBoxFlat& s, const Rect2& r) {
    if (r.size.x <= 0 || r.size.y <= 0) return;
    const int detail = std::clamp(s.corner_detail, 1, 20);
    const bool aa = s.anti_aliased;
    if (s.shadow_size > 0 && s.shadow_color.a > 0) {
        Rect2 sr(r.position + s.shadow_offset, r.size);
        Scratch<Vec2> pts;
        rounded_rect_points(sr, s.corner_radius, detail, pts.get());
        // The solid shape comes without its own soft edge because the ring after it fades from the
        // same outline over shadow_size.
        polygon(pts.get(), s.shadow_color, false);
        _feather_ring(pts.get(), s.shadow_color, 0.0, s.shadow_size, s.shadow_color.a, 0.0);
    }
    const double* bw = s.border_width;
    // Widths run left, top, right, bottom. A border with no alpha counts as none, and the
    // background then fills up to the outer edge.
    bool border = (bw[0] > 0 || bw[1] > 0 || bw[2] > 0 || bw[3] > 0) && s.border_color.a > 0;
    Scratch<Vec2> outer_scratch;
    std::vector<Vec2>& outer = outer_scratch.get();
    rounded_rect_points(r, s.corner_radius, detail, outer);
    if (border) {
        Rect2 in = r.grow_sides(-bw[0], -bw[1], -bw[2], -bw[3]);
        // Borders wider than the box would give a negative size; clamped to zero, the centre is
        // skipped by has_area below.
        in.size = glm::max(in.size, Vec2(0.0));
        // Each inner radius is the outer one less the wider of the two borders meeting there, so a
        // radius of 10 with borders 2 and 4 leaves 6.
        const double ir[4] = {std::max(0.0, s.corner_radius[0] - std::max(bw[0], bw[1])),
                              std::max(0.0, s.corner_radius[1] - std::max(bw[2], bw[1])),
                              std::max(0.0, s.corner_radius[2] - std::max(bw[2], bw[3])),
                              std::max(0.0, s.corner_radius[3] - std::max(bw[0], bw[3]))};
        Scratch<Vec2> inner_scratch;
        std::vector<Vec2>& inner = inner_scratch.get();
        rounded_rect_points(in, ir, detail, inner);
        if (s.draw_center && s.bg_color.a > 0 && in.has_area()) polygon(inner, s.bg_color, false);
        _ring(outer, inner, s.border_color);
        if (aa) _feather_ring(outer, s.border_color, 0.0, 1.0, s.border_color.a, 0.0);
    } else if (s.draw_center && s.bg_color.a > 0) {
        polygon(outer, s.bg_color, aa);
    }
}

std::vector<int> CanvasPainter::triangulate(std::span<const Vec2> p) {
    std::vector<int> out;
    triangulate(p, out);
    return out;
}

// Ear clipping: finds a convex corner whose triangle holds no other vertex, emits it, removes the
// corner and repeats until three are left. The result is triples of indices into p. For the unit
// square listed clockwise from the top left it gives 3, 0, 1 and then 1, 2, 3.
void CanvasPainter::triangulate(std::span<const Vec2> p, std::vector<int>& out) {
    const int n = int(p.size());
    out.clear();
    if (n < 3) return;
    double area = signed_area(p);
    if (std::abs(area) < 1e-12) return;
    Scratch<int> idx_scratch;
    std::vector<int>& idx = idx_scratch.get();
    idx.resize(static_cast<size_t>(n));
    // Reversed when needed so that the remaining corners run clockwise, which the convexity and
    // inside tests assume.
    for (int i = 0; i < n; ++i) idx[size_t(i)] = area > 0 ? i : n - 1 - i;
    auto inside = [&](Vec2 a, Vec2 b, Vec2 c, Vec2 q) {
        return cross(b - a, q - a) >= 0 && cross(c - b, q - b) >= 0 && cross(a - c, q - c) >= 0;
    };
    int guard = 0;
    while (idx.size() > 3 && guard < n * n) {
        bool found = false;
        const int m = int(idx.size());
        for (int i = 0; i < m; ++i) {
            int ia = idx[size_t((i + m - 1) % m)], ib = idx[size_t(i)], ic = idx[size_t((i + 1) % m)];
            Vec2 a = p[size_t(ia)], b = p[size_t(ib)], c = p[size_t(ic)];
            if (cross(b - a, c - b) <= 1e-12) continue;  // reflex or flat
            bool ear = true;
            for (int k = 0; k < m && ear; ++k) {
                int iq = idx[size_t(k)];
                if (iq == ia || iq == ib || iq == ic) continue;
                // Outlines that touch themselves repeat positions; a vertex lying on one of the
                // ear's corners must not block it.
                if (p[size_t(iq)] == a || p[size_t(iq)] == b || p[size_t(iq)] == c) continue;
                if (inside(a, b, c, p[size_t(iq)])) ear = false;
            }
            if (!ear) continue;
            out.insert(out.end(), {ia, ib, ic});
            idx.erase(idx.begin() + i);
            found = true;
            // The erase made m stale, so the search starts again from the shortened list.
            break;
        }
        ++guard;
        if (!found) {
            // Self-touching or broken outline: drop a flat vertex, else give up on the rest.
            bool dropped = false;
            for (int i = 0; i < m; ++i) {
                Vec2 a = p[size_t(idx[size_t((i + m - 1) % m)])], b = p[size_t(idx[size_t(i)])],
                     c = p[size_t(idx[size_t((i + 1) % m)])];
                // A collinear corner covers no area, and removing it may free an ear; without one,
                // the loop ends and the triangles found so far stand.
                if (std::abs(cross(b - a, c - b)) <= 1e-12) {
                    idx.erase(idx.begin() + i);
                    dropped = true;
                    break;
                }
            }
            if (!dropped) break;
        }
    }
    if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
}

void CanvasPainter::polygon(std::span<const Vec2> points, const Color& c, bool antialiased) {
    Scratch<Vec2> kept;
    std::vector<Vec2>& p = kept.get();
    cleaned(points, true, p);
    if (p.size() < 3) return;
    Scratch<int> tri_scratch;
    std::vector<int>& tris = tri_scratch.get();
    triangulate(p, tris);
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
        _tri(p[size_t(tris[i])], p[size_t(tris[i + 1])], p[size_t(tris[i + 2])], c, c, c);
    // The fade lies entirely outside the outline, one pixel wide, so the fill keeps its full
    // alpha.
    if (antialiased && !tris.empty()) _feather_ring(p, c, 0.0, 1.0, c.a, 0.0);
}

void CanvasPainter::polygon_colors(std::span<const Vec2> p, std::span<const Color> colors) {
    // Unlike polygon, the points are not cleaned: dropping one would shift the colours, which are
    // matched by index.
    if (p.size() < 3 || colors.size() < p.size()) return;
    Scratch<int> tri_scratch;
    std::vector<int>& tris = tri_scratch.get();
    triangulate(p, tris);
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        size_t a = size_t(tris[i]), b = size_t(tris[i + 1]), c = size_t(tris[i + 2]);
        _tri(p[a], p[b], p[c], colors[a], colors[b], colors[c]);
    }
}

void CanvasPainter::texture_rect(const std::shared_ptr<Texture>& tex, const Rect2& r, const Color& c,
                                 const glm::vec4& uv) {
    if (r.size.x == 0 || r.size.y == 0) return;
    glm::vec4 col = v4(c);
    glm::vec2 a(r.position), b(r.end());
    auto& v = _out.begin(tex);
    const auto quad = rect_vertices(a, b, col, uv);
    v.insert(v.end(), quad.begin(), quad.end());
}

void CanvasPainter::texture_region(const std::shared_ptr<Texture>& tex, const Rect2& r, const Rect2& src,
                                   const Color& c) {
    if (!tex || tex->get_width() <= 0 || tex->get_height() <= 0) return;
    double w = tex->get_width(), h = tex->get_height();
    // Source pixels become fractions of the texture: x 16 to 32 of 64 gives u 0.25 to 0.5.
    texture_rect(tex, r, c,
                 glm::vec4(src.position.x / w, src.position.y / h, src.end().x / w, src.end().y / h));
}

double CanvasPainter::text_width(Font& font, std::string_view utf8, int size) {
    return font.get_string_size(utf8, size).x;
}

double CanvasPainter::text(Font& font, Vec2 pos, std::string_view utf8, int size, const Color& c, int outline_size,
                           const Color& outline_color) {
    if (size <= 0) return 0.0;
    // Every glyph first: one added later may grow its page and move the uvs of those before it.
    const int outline_px = outline_size > 0 && outline_color.a > 0 ? std::min(outline_size, Font::MAX_OUTLINE) : 0;
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = Font::next_codepoint(utf8, i);
        font.get_glyph(cp, size);
        if (outline_px > 0) font.get_glyph(cp, size, outline_px);
    }
    auto pass = [&](int outline, const Color& col) {
        double pen = 0;
        const Font::Glyph* prev = nullptr;
        for (size_t i = 0; i < utf8.size();) {
            const char32_t cp = Font::next_codepoint(utf8, i);
            const Font::Glyph& g = font.get_glyph(cp, size);
            if (prev) pen += font.get_kerning(*prev, g, size);
            const Font::Glyph& shape = outline > 0 ? font.get_glyph(cp, size, outline) : g;
            if (shape.page >= 0 && shape.size.x > 0 && shape.size.y > 0) {
                auto tex = font.get_page_texture(size, outline, shape.page);
                // Rounds only the quad's position; pen keeps its fraction, so rounding errors do
                // not add up along the string.
                Vec2 o(std::round(pos.x + pen + shape.offset.x), std::round(pos.y + shape.offset.y));
                texture_rect(tex, Rect2(o, Vec2(shape.size)), col,
                             glm::vec4(shape.uv0.x, shape.uv0.y, shape.uv1.x, shape.uv1.y));
            }
            // Uses the plain glyph's advance in both passes, which keeps the outline lined up
            // under the text.
            pen += g.advance;
            prev = &font.get_glyph(cp, size);
        }
        return pen;
    };
    // The outline goes first so that the fill covers its inner part. The return value is the pen's
    // travel, without the outline.
    if (outline_px > 0) pass(outline_px, outline_color);
    return pass(0, c);
}
