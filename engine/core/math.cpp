/*
 * Converts colours from and to hex text, and from hue, saturation and value. Text that cannot be
 * read yields the caller's fallback rather than an error.
 */
#include "engine/core/math.h"

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Color Color::html(const std::string& text, Color fallback) {
    std::string_view s(text);
    if (!s.empty() && s[0] == '#') s.remove_prefix(1);
    int d[8];
    // Only the first 8 characters are looked at, as d has no more room; a longer text reaches the
    // default case below.
    for (size_t i = 0; i < s.size() && i < 8; ++i) {
        d[i] = hex_value(s[i]);
        if (d[i] < 0) return fallback;
    }
    auto pair = [&](int i) { return float(d[i] * 16 + d[i + 1]) / 255.0f; };
    // One digit stands for itself twice, and 17 * d does that: `a` is 10, giving 170, the same as
    // `aa`.
    auto single = [&](int i) { return float(d[i] * 17) / 255.0f; };
    switch (s.size()) {
        case 3: return Color(single(0), single(1), single(2), 1.0f);
        case 4: return Color(single(0), single(1), single(2), single(3));
        case 6: return Color(pair(0), pair(2), pair(4), 1.0f);
        case 8: return Color(pair(0), pair(2), pair(4), pair(6));
        default: return fallback;
    }
}

Color Color::from_hsv(double h, double s, double v, double a) {
    if (s <= 0.0) return Color(float(v), float(v), float(v), float(a));
    // The hue is in turns, and the circle is cut into six sectors with f the place within one. For
    // h = 0.5, s = v = 1: hh is 3, f is 0, p is 0 and q is 1, so the colour is (0, 1, 1).
    double hh = fposmod(h, 1.0) * 6.0;
    int sector = int(hh);
    if (sector >= 6) sector = 0;
    double f = hh - sector;
    double p = v * (1.0 - s);
    double q = v * (1.0 - s * f);
    double t = v * (1.0 - s * (1.0 - f));
    double r, g, b;
    switch (sector) {
        case 0: r = v, g = t, b = p; break;
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        default: r = v, g = p, b = q; break;
    }
    return Color(float(r), float(g), float(b), float(a));
}

std::string Color::to_html(bool with_alpha) const {
    static const char* HEX = "0123456789abcdef";
    auto put = [](std::string& out, float c) {
        // Infinite and NaN channels become 0 first, since clampd lets NaN through and lround of it
        // has no defined value.
        double x = std::isfinite(c) ? clampd(double(c), 0.0, 1.0) : 0.0;
        // 0.5 gives 127.5, which rounds to 128 and is written as "80".
        int v = int(std::lround(x * 255.0));
        out += HEX[v >> 4];
        out += HEX[v & 15];
    };
    std::string out;
    put(out, r);
    put(out, g);
    put(out, b);
    if (with_alpha) put(out, a);
    return out;
}
