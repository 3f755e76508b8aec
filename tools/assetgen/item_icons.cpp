/*
 * Produces the item pictures as SVG text and the logo as RGBA pixels, without reading any file.
 * The icons are fixed strings, assembled once from a shared tile frame and a few helpers, and
 * looked up by key. The logo takes another path: its letters are lists of line segments, and each
 * pixel is coloured by its distance to the nearest one. The two halves share no data, and both
 * give the same result for the same arguments.
 */
#include "tools/assetgen/item_icons.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

const char* const INK = "#1b2430";  // outline of every glyph
// These are std::string rather than char pointers so that they can be joined to string literals
// with + in the icon table.
const std::string STEEL = "#d6dde8";
const std::string WHITE = "#fafafa";

// Wraps a glyph in a rounded tile on a 128 x 128 canvas. The group around the glyph sets an ink
// stroke 5 wide, which every shape inherits unless it names its own. Shapes that should have no
// outline must therefore say stroke="none". The strings go in unescaped, so tile has to be a plain
// colour and glyph complete SVG elements.
std::string frame(const std::string& tile, const std::string& glyph) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\" viewBox=\"0 0 128 128\">\n"
           "  <rect x=\"5\" y=\"5\" width=\"118\" height=\"118\" rx=\"24\" fill=\"" +
           tile +
           "\" stroke=\"#ffffff\" stroke-opacity=\"0.85\" stroke-width=\"5\"/>\n"
           "  <g stroke=\"" +
           std::string(INK) + "\" stroke-width=\"5\" stroke-linejoin=\"round\" stroke-linecap=\"round\">\n" + glyph +
           "  </g>\n</svg>\n";
}

// A bold line: the outline drawn wider underneath, then the colour.
std::string bold(const std::string& d, const std::string& colour, int width) {
    // The first path names no stroke colour and inherits the ink from the group in frame(), so
    // this only gives an outline inside a framed glyph. The extra 8 leaves 4 units of ink on each
    // side: a line of width 6 lies on one of 14. Where d holds several subpaths, all the ink is
    // painted before any colour, so crossing lines merge without an outline between them.
    return "    <path d=\"" + d + "\" fill=\"none\" stroke-width=\"" + std::to_string(width + 8) + "\"/>\n" +
           "    <path d=\"" + d + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" + std::to_string(width) +
           "\"/>\n";
}

// One closed outline that the flames icon draws three times, at full size, 0.68 and 0.38. The
// smaller copies are scaled about (64, 114), the point where the path starts and ends, so all
// three share that foot. The tip at (67, 20), for example, moves to about (66, 50) at 0.68.
// Scaling shrinks the stroke as well, which is why the middle copy asks for width 7: 7 * 0.68 is
// about 4.8, close to the outer 5.
std::string flame_path() {
    return "M64 114 C36 114 24 92 32 70 C38 55 47 50 45 32 C58 41 63 53 61 65 C68 54 71 40 67 20 C88 36 102 60 "
           "97 84 C93 103 81 114 64 114 Z";
}

// Table from item key to finished SVG document. It is built on the first call and kept for the
// rest of the run, so the returned reference stays valid.
const std::map<std::string, std::string>& icons() {
    // Within a glyph, later elements cover earlier ones, so the order of the strings matters. Some
    // glyphs are drawn upright and then turned: the rocket and the cork by 45 degrees about the
    // tile's centre, the wheelie by -30 degrees about its rear wheel at (40, 94). That wheel stays
    // put while the front one rises from (104, 94) to about (95, 62), as y grows downwards.
    // Coordinates inside such a group are those before the turn.
    static const std::map<std::string, std::string> m = {
        {"rocket", frame("#2f6fb5",
                         "    <g transform=\"rotate(45 64 64)\">\n"
                         "      <polygon points=\"54,94 74,94 64,122\" fill=\"#ffa51f\"/>\n"
                         "      <polygon points=\"50,70 50,96 34,102\" fill=\"#a8261b\"/>\n"
                         "      <polygon points=\"78,70 78,96 94,102\" fill=\"#a8261b\"/>\n"
                         "      <rect x=\"50\" y=\"38\" width=\"28\" height=\"58\" rx=\"6\" fill=\"#e4412f\"/>\n"
                         "      <path d=\"M50 40 Q52 18 64 8 Q76 18 78 40 Z\" fill=\"#f4f4f4\"/>\n"
                         "      <circle cx=\"64\" cy=\"58\" r=\"7\" fill=\"#9fd8ff\"/>\n"
                         "    </g>\n")},
        {"bomb", frame("#6b4fa3",
                       "    <path d=\"M84 40 Q94 24 104 22\" fill=\"none\" stroke-width=\"12\"/>\n"
                       "    <path d=\"M84 40 Q94 24 104 22\" fill=\"none\" stroke=\"#e3cf9a\" stroke-width=\"5\"/>\n"
                       "    <circle cx=\"56\" cy=\"74\" r=\"38\" fill=\"#23242b\"/>\n"
                       "    <rect x=\"72\" y=\"36\" width=\"20\" height=\"18\" rx=\"3\" fill=\"#8c8f99\" "
                       "transform=\"rotate(45 82 45)\"/>\n"
                       "    <circle cx=\"42\" cy=\"60\" r=\"10\" fill=\"#ffffff\" fill-opacity=\"0.45\" stroke=\"none\"/>\n"
                       "    <circle cx=\"104\" cy=\"22\" r=\"11\" fill=\"#ff8c1a\" stroke=\"none\"/>\n"
                       "    <circle cx=\"104\" cy=\"22\" r=\"5\" fill=\"#fff27a\" stroke=\"none\"/>\n")},
        {"drohne", frame("#1f7a6d",
                         bold("M28 48 L50 62 M100 48 L78 62", "#ed7826", 7) +
                             "    <ellipse cx=\"26\" cy=\"44\" rx=\"20\" ry=\"6\" fill=\"" + STEEL + "\"/>\n"
                             "    <ellipse cx=\"102\" cy=\"44\" rx=\"20\" ry=\"6\" fill=\"" + STEEL + "\"/>\n"
                             "    <rect x=\"40\" y=\"54\" width=\"48\" height=\"30\" rx=\"14\" fill=\"#ed7826\"/>\n"
                             "    <rect x=\"50\" y=\"64\" width=\"28\" height=\"8\" rx=\"4\" fill=\"#78e9f4\" stroke=\"none\"/>\n"
                             "    <circle cx=\"64\" cy=\"96\" r=\"9\" fill=\"#23242b\"/>\n"
                             "    <circle cx=\"64\" cy=\"96\" r=\"3.5\" fill=\"#ff4a3d\" stroke=\"none\"/>\n")},
        {"shield", frame("#1e4f8a",
                         "    <path d=\"M64 14 L104 26 L100 70 Q92 100 64 114 Q36 100 28 70 L24 26 Z\" fill=\"#4ea6ff\"/>\n"
                         "    <path d=\"M64 24 L64 104\" stroke=\"#d9efff\" stroke-width=\"7\"/>\n"
                         "    <path d=\"M40 36 L88 36\" stroke=\"#d9efff\" stroke-opacity=\"0.6\" stroke-width=\"5\"/>\n")},
        {"flames", frame("#8a2a12",
                         "    <path d=\"" + flame_path() + "\" fill=\"#f0531c\"/>\n"
                         "    <path d=\"" + flame_path() + "\" fill=\"#ffa21f\" stroke-width=\"7\" "
                         "transform=\"translate(64 114) scale(0.68) translate(-64 -114)\"/>\n"
                         "    <path d=\"" + flame_path() + "\" fill=\"#ffe27a\" stroke=\"none\" "
                         "transform=\"translate(64 114) scale(0.38) translate(-64 -114)\"/>\n")},
        {"turbo", frame("#c8231a",
                        "    <polygon points=\"22,28 46,28 74,64 46,100 22,100 50,64\" fill=\"#ffd23f\"/>\n"
                        "    <polygon points=\"54,28 78,28 106,64 78,100 54,100 82,64\" fill=\"#ffd23f\"/>\n")},
        {"wheelie", frame("#b5481c",
                          bold("M12 112 L116 112", WHITE, 4) + bold("M8 70 L26 70 M4 86 L22 86", WHITE, 4) +
                              "    <g transform=\"rotate(-30 40 94)\">\n" +
                              bold("M40 94 L62 68 L94 68 L104 94 M62 68 L56 56", STEEL, 6) +
                              "      <rect x=\"60\" y=\"56\" width=\"30\" height=\"12\" rx=\"5\" fill=\"#ffc22e\"/>\n"
                              "      <circle cx=\"40\" cy=\"94\" r=\"17\" fill=\"#2a2d33\"/>\n"
                              "      <circle cx=\"40\" cy=\"94\" r=\"6\" fill=\"" + STEEL + "\"/>\n"
                              "      <circle cx=\"104\" cy=\"94\" r=\"17\" fill=\"#2a2d33\"/>\n"
                              "      <circle cx=\"104\" cy=\"94\" r=\"6\" fill=\"" + STEEL + "\"/>\n"
                              "    </g>\n")},
        {"plattmacher", frame("#5a5f66",
                              "    <rect x=\"18\" y=\"16\" width=\"92\" height=\"30\" rx=\"4\" fill=\"#ffc22e\"/>\n"
                              "    <path d=\"M34 18 L22 44 M54 18 L42 44 M74 18 L62 44 M94 18 L82 44 M108 26 L100 44\" "
                              "stroke=\"#1b2430\" stroke-width=\"8\"/>\n"
                              "    <polygon points=\"52,52 76,52 76,62 86,62 64,78 42,62 52,62\" fill=\"" + WHITE + "\"/>\n"
                              "    <path d=\"M16 104 L20 92 L44 88 L84 88 L108 92 L112 104 Z\" fill=\"#e4412f\"/>\n"
                              "    <circle cx=\"36\" cy=\"106\" r=\"7\" fill=\"#2a2d33\"/>\n"
                              "    <circle cx=\"92\" cy=\"106\" r=\"7\" fill=\"#2a2d33\"/>\n")},
        {"heuballen", frame("#3f7d3a",
                            "    <path d=\"M16 110 L112 110\" stroke=\"#2c5a28\" stroke-width=\"6\"/>\n"
                            "    <circle cx=\"64\" cy=\"64\" r=\"44\" fill=\"#e8c15a\"/>\n"
                            "    <circle cx=\"64\" cy=\"64\" r=\"30\" fill=\"none\" stroke=\"#a8791f\" stroke-width=\"5\"/>\n"
                            "    <circle cx=\"64\" cy=\"64\" r=\"16\" fill=\"none\" stroke=\"#a8791f\" stroke-width=\"5\"/>\n"
                            "    <circle cx=\"64\" cy=\"64\" r=\"4\" fill=\"#a8791f\" stroke=\"none\"/>\n")},
        {"oelspur", frame("#f5c733",
                          "    <ellipse cx=\"64\" cy=\"110\" rx=\"46\" ry=\"7\" fill=\"#0d0d12\"/>\n"
                          "    <path d=\"M64 12 C64 12 96 54 96 76 A32 32 0 0 1 32 76 C32 54 64 12 64 12 Z\" fill=\"#0d0d12\"/>\n"
                          "    <ellipse cx=\"50\" cy=\"78\" rx=\"6\" ry=\"10\" fill=\"#ffffff\" fill-opacity=\"0.8\" "
                          "stroke=\"none\"/>\n")},
        {"sandfontaene", frame("#8c5c1f",
                               "    <path d=\"M8 116 Q64 48 120 116 Z\" fill=\"#f5cc7a\"/>\n"
                               "    <circle cx=\"40\" cy=\"54\" r=\"7\" fill=\"#f5cc7a\"/>\n"
                               "    <circle cx=\"62\" cy=\"30\" r=\"9\" fill=\"#f5cc7a\"/>\n"
                               "    <circle cx=\"86\" cy=\"48\" r=\"6\" fill=\"#f5cc7a\"/>\n"
                               "    <circle cx=\"96\" cy=\"22\" r=\"7\" fill=\"#f5cc7a\"/>\n"
                               "    <circle cx=\"30\" cy=\"28\" r=\"5\" fill=\"#f5cc7a\"/>\n"
                               "    <circle cx=\"74\" cy=\"64\" r=\"5\" fill=\"#f5cc7a\"/>\n")},
        {"qualm", frame("#4d5766",
                        "    <circle cx=\"38\" cy=\"76\" r=\"24\" fill=\"#e0e0e6\"/>\n"
                        "    <circle cx=\"92\" cy=\"78\" r=\"22\" fill=\"#e0e0e6\"/>\n"
                        "    <circle cx=\"64\" cy=\"54\" r=\"30\" fill=\"#e0e0e6\"/>\n"
                        "    <rect x=\"30\" y=\"70\" width=\"70\" height=\"28\" fill=\"#e0e0e6\" stroke=\"none\"/>\n"
                        "    <path d=\"M18 98 L110 98\" stroke-width=\"5\"/>\n"
                        "    <circle cx=\"56\" cy=\"44\" r=\"10\" fill=\"#ffffff\" stroke=\"none\"/>\n")},
        {"korken", frame("#6b1433",
                         "    <g transform=\"rotate(45 64 64)\">\n"
                         "      <polygon points=\"38,36 90,36 82,92 46,92\" fill=\"#e6b373\"/>\n"
                         "      <rect x=\"40\" y=\"50\" width=\"48\" height=\"10\" fill=\"#9e6b38\" stroke=\"none\"/>\n"
                         "    </g>\n"
                         "    <circle cx=\"30\" cy=\"96\" r=\"6\" fill=\"" + WHITE + "\"/>\n"
                         "    <circle cx=\"20\" cy=\"110\" r=\"5\" fill=\"" + WHITE + "\"/>\n"
                         "    <circle cx=\"40\" cy=\"112\" r=\"4\" fill=\"" + WHITE + "\"/>\n")},
        {"wasserwerfer", frame("#1a54ad",
                               bold("M44 64 L98 30 M44 64 L104 64 M44 64 L98 98", "#b3ebff", 10) +
                                   "    <rect x=\"12\" y=\"50\" width=\"34\" height=\"28\" rx=\"5\" fill=\"" + STEEL + "\"/>\n"
                                   "    <circle cx=\"104\" cy=\"26\" r=\"8\" fill=\"" + WHITE + "\"/>\n"
                                   "    <circle cx=\"110\" cy=\"64\" r=\"8\" fill=\"" + WHITE + "\"/>\n"
                                   "    <circle cx=\"104\" cy=\"102\" r=\"8\" fill=\"" + WHITE + "\"/>\n")},
        {"blitzer", frame("#1a296b",
                          "    <rect x=\"76\" y=\"24\" width=\"30\" height=\"16\" rx=\"3\" fill=\"#fff7b0\"/>\n"
                          "    <rect x=\"16\" y=\"38\" width=\"96\" height=\"66\" rx=\"9\" fill=\"" + STEEL + "\"/>\n"
                          "    <circle cx=\"64\" cy=\"71\" r=\"24\" fill=\"#1a1f33\"/>\n"
                          "    <circle cx=\"64\" cy=\"71\" r=\"11\" fill=\"#80bfff\" stroke=\"none\"/>\n"
                          "    <circle cx=\"59\" cy=\"66\" r=\"4\" fill=\"#ffffff\" stroke=\"none\"/>\n")},
        {"hupkonzert", frame("#d15c0d",
                             "    <polygon points=\"16,52 60,28 60,100 16,76\" fill=\"#ffe04d\"/>\n"
                             "    <rect x=\"8\" y=\"50\" width=\"12\" height=\"28\" rx=\"3\" fill=\"" + STEEL + "\"/>\n" +
                                 bold("M80 44 A28 28 0 0 1 80 84", WHITE, 7) + bold("M96 30 A48 48 0 0 1 96 98", WHITE, 7))},
        {"emp", frame("#121f52",
                      "    <circle cx=\"64\" cy=\"64\" r=\"46\" fill=\"none\" stroke=\"#73d9ff\" stroke-width=\"8\"/>\n"
                      "    <polygon points=\"74,14 38,70 60,70 52,114 92,54 70,54\" fill=\"#fff273\"/>\n")},
        {"kuhfaenger", frame("#802b17", bold("M30 24 L38 106 M64 24 L64 106 M98 24 L90 106", STEEL, 10) +
                                            bold("M18 34 L110 34 M22 80 L106 80", STEEL, 12))},
        {"haken", frame("#33383f", bold("M80 18 L80 70", "#ffc71a", 10) +
                                       bold("M80 70 L80 82 A22 22 0 1 1 42 92 L36 84", STEEL, 12))},
        {"sprungfeder", frame("#146166",
                              bold("M64 112 L36 100 L92 88 L36 76 L92 64 L36 52 L92 40 L64 34", STEEL, 8) +
                                  "    <rect x=\"22\" y=\"14\" width=\"84\" height=\"18\" rx=\"5\" fill=\"#ffc22e\"/>\n")},
    };
    return m;
}

// Distance from p to the segment a-b.
double seg_distance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    // Position of the nearest point along the line, 0 at a and 1 at b. A segment of zero length
    // would divide by zero; with t = 0 it is treated as the point a.
    double t = len2 > 0.0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
    // Clamping makes points beyond an end measure to that end, which is what gives the strokes
    // round caps. For a segment from (0, 0) to (10, 0), the point (5, 3) is 3 away, while (14, 3)
    // has t = 1.4, clamped to 1, and is 5 away.
    t = std::clamp(t, 0.0, 1.0);
    const double ex = ax + t * dx - px, ey = ay + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

// One pen movement of the logo. It holds only the centre line; the thickness is added when the
// pixels are computed. A single point would draw nothing, as only pairs of neighbouring points are
// visited.
struct Stroke {
    std::vector<std::pair<double, double>> points;  // a polyline in a 852 x 256 frame
    // Used directly as the row of the colour table in make_logo, so it must be 0 or 1.
    int colour;                                       // 0 the first letter's, 1 the rest's
};

// Half an ellipse's outline (or the full one) as a polyline.
std::vector<std::pair<double, double>> arc(double cx, double cy, double rx, double ry, double from, double to) {
    std::vector<std::pair<double, double>> out;
    // The number of segments is the same whatever the angle covered, so a half ellipse is cut
    // twice as finely as a full one.
    const int n = 40;
    // Inclusive, giving 41 points for 40 segments, so both end angles are hit and a full turn
    // closes on its starting point.
    for (int i = 0; i <= n; ++i) {
        // Angles are in radians, and y grows downwards in the logo frame. Going from -PI/2 to PI/2
        // therefore runs from the top over the right side to the bottom. The bow of the R, centred
        // at (330, 89) with radii 34 and 39, starts at (330, 50), passes (364, 89) and ends at
        // (330, 128), exactly where its straight strokes join on.
        const double a = from + (to - from) * i / n;
        out.emplace_back(cx + rx * std::cos(a), cy + ry * std::sin(a));
    }
    return out;
}

}  // namespace

// Returns a copy of the SVG text, or an empty string for an unknown key, so the caller has to
// check for that. Keys are matched exactly, including case.
std::string make_item_icon(const std::string& key) {
    auto it = icons().find(key);
    return it == icons().end() ? std::string() : it->second;
}

// Returns width * height pixels of four bytes each (red, green, blue, alpha), top row first and
// without padding between rows. Alpha is not multiplied into the colours. The frame is stretched
// to fit, so only sizes in the ratio 852 to 256 keep the letters' proportions.
std::vector<unsigned char> make_logo(int width, int height) {
    // The word "KORDAL" in round-capped strokes 44 px wide; the K in the firm's orange, the rest
    // in its blue. Drawn in an 852 x 256 frame and scaled to the asked size.
    const double PI = 3.14159265358979323846;
    // Centre lines in frame units. A letter is made of several strokes that touch or overlap;
    // since only the nearest distance counts for a pixel, overlaps leave no seam or darker spot.
    std::vector<Stroke> strokes = {
        {{{28, 50}, {28, 206}}, 0},
        {{{42, 128}, {88, 50}}, 0},
        {{{54, 120}, {88, 206}}, 0},
        {arc(196, 128, 50, 78, 0.0, 2.0 * PI), 1},
        {{{298, 206}, {298, 50}, {330, 50}}, 1},
        {arc(330, 89, 34, 39, -PI * 0.5, PI * 0.5), 1},
        {{{330, 128}, {298, 128}}, 1},
        {{{330, 128}, {366, 206}}, 1},
        {{{445, 50}, {445, 206}}, 1},
        {arc(445, 128, 70, 78, -PI * 0.5, PI * 0.5), 1},
        {{{640, 50}, {594, 206}}, 1},
        {{{640, 50}, {686, 206}}, 1},
        {{{614, 156}, {666, 156}}, 1},
        {{{744, 50}, {744, 206}, {828, 206}}, 1},
    };
    // Row order must match Stroke::colour.
    const unsigned char colours[2][3] = {{240, 138, 36}, {29, 78, 137}};
    // Half the stroke width, in frame units rather than output pixels, so the letters keep their
    // weight at every size.
    const double half = 22.0;
    std::vector<unsigned char> px(size_t(width) * size_t(height) * 4, 0);
    // Frame units per output pixel: a logo 426 wide gives sx = 2. The floating point constants
    // keep the division from being cut to whole numbers.
    const double sx = 852.0 / width, sy = 256.0 / height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Samples at the pixel's centre. With sx = 2, the first column lies at x = 1 in the
            // frame, not at 0.
            const double fx = (x + 0.5) * sx, fy = (y + 0.5) * sy;
            // Larger than any distance inside the frame, so the first segment tested always
            // replaces it.
            double best = 1e9;
            int colour = 1;
            // Every pixel is tested against all 133 segments, so the running time grows with the
            // pixel count times the number of segments.
            for (const Stroke& s : strokes)
                for (size_t i = 0; i + 1 < s.points.size(); ++i) {
                    const double d = seg_distance(fx, fy, s.points[i].first, s.points[i].second, s.points[i + 1].first,
                                                  s.points[i + 1].second);
                    // On equal distances the earlier stroke keeps the pixel, so the order of the
                    // list settles ties between colours.
                    if (d < best) {
                        best = d;
                        colour = s.colour;
                    }
                }
            // Turns the distance into coverage, with a soft edge one output pixel wide on the
            // horizontal scale. At sx = 2, a distance of 21 gives 1, 22 (right on the edge) gives
            // 0.5, and 23 gives 0.
            const double a = std::clamp((half - best) / sx + 0.5, 0.0, 1.0);
            // Widened to size_t before multiplying, so the offset is not computed in int.
            unsigned char* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // The colour is written even where alpha will be 0. Transparent pixels thus carry the
            // colour of the nearest stroke, and scaling the image with filtering does not pull
            // black into the edges.
            for (int c = 0; c < 3; ++c) p[c] = colours[colour][c];
            // Rounds to the nearest step instead of cutting off: a coverage of 0.5 is 127.5 and
            // becomes 128.
            p[3] = (unsigned char)std::lround(a * 255.0);
        }
    return px;
}
