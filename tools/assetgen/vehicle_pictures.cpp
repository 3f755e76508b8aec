/*
 * Turns a picture name into a complete SVG document held in a string: lamp lenses, lettering,
 * badges and flame or face artwork. make_vehicle_svg compares the name with each known one and
 * either passes sizes and colours to lens, wraps a hand-written body with svg, or spells out the
 * whole document itself. The helpers bars and word save repetition inside those bodies. Nothing is
 * stored between calls, so a given name yields the same text each time, and coordinates are worked
 * out in whole numbers.
 */
#include "tools/assetgen/vehicle_pictures.h"

namespace {

// An XML declaration has to be the very first thing in a document, so each full document begins
// with this text and the fragment helpers leave it out.
const char* HEAD = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A lamp lens: a rounded frame, a gradient glass and the reflector's rings or bars.
std::string lens(int w, int h, const char* light, const char* dark, const char* detail, bool bars, int corner) {
    // The frame is inset by 3 and its stroke of 5 reaches 2.5 outwards, which leaves half a unit
    // before the picture edge. The sizes subtract fixed margins (6, 20 for the bars, 8 for the
    // rings), so a very small w or h would give zero or negative lengths. The gradient is measured
    // in fractions of the frame, so it stretches with a wide lens.
    std::string W = std::to_string(w), H = std::to_string(h);
    std::string s = std::string(HEAD) + "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + W + "\" height=\"" + H +
                    "\" viewBox=\"0 0 " + W + " " + H + "\">\n"
                    "  <defs><radialGradient id=\"g\" cx=\"0.45\" cy=\"0.4\" r=\"0.7\"><stop offset=\"0\" stop-color=\"" +
                    light + "\"/><stop offset=\"1\" stop-color=\"" + dark + "\"/></radialGradient></defs>\n"
                    "  <rect x=\"3\" y=\"3\" width=\"" + std::to_string(w - 6) + "\" height=\"" + std::to_string(h - 6) +
                    "\" rx=\"" + std::to_string(corner) + "\" fill=\"url(#g)\" stroke=\"#2a3038\" stroke-width=\"5\"/>\n";
    if (bars) {
        // Three bars centred on the quarter lines of the height; the 3 taken off is half a bar.
        // For h = 118 the divisions round down to 29, 59 and 88, so the bars start at y = 26, 56
        // and 85.
        for (int i = 1; i < 4; ++i)
            s += "  <rect x=\"10\" y=\"" + std::to_string(h * i / 4 - 3) + "\" width=\"" + std::to_string(w - 20) +
                 "\" height=\"6\" rx=\"3\" fill=\"" + detail + "\" opacity=\"0.75\"/>\n";
    } else {
        // Two rings, centred at one and three quarters of the width. The smaller of a quarter
        // width and half the height limits the radius, so the rings neither meet nor leave the
        // glass: 256 by 116 gives centres 64 and 192 and radius min(64, 58) - 8 = 50.
        for (int c = 0; c < 2; ++c)
            s += "  <circle cx=\"" + std::to_string(w * (1 + 2 * c) / 4) + "\" cy=\"" + std::to_string(h / 2) + "\" r=\"" +
                 std::to_string(std::min(w / 4, h / 2) - 8) + "\" fill=\"none\" stroke=\"" + detail +
                 "\" stroke-width=\"4\" opacity=\"0.8\"/>\n";
    }
    // The pale highlight comes last because SVG paints in document order; placed earlier it would
    // lie under the bars or rings.
    return s + "  <ellipse cx=\"" + std::to_string(w / 3) + "\" cy=\"" + std::to_string(h / 3) + "\" rx=\"" +
           std::to_string(w / 8) + "\" ry=\"" + std::to_string(h / 10 + 2) + "\" fill=\"#ffffff\" opacity=\"0.55\"/>\n</svg>\n";
}

// The viewBox equals the pixel size, so body coordinates are pixels from the top left corner. The
// body goes in unescaped and must already be valid SVG markup.
std::string svg(int w, int h, const std::string& body) {
    return std::string(HEAD) + "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\" viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) + "\">\n  " + body + "\n</svg>\n";
}

// Returns a run of rects without a document around it, for use inside a body. Each row fills about
// half its pitch, within margins of 12 above and below and 14 at the sides. With n = 0 the loop
// does not run, so the result is empty and nothing is divided by zero.
std::string bars(int n, int w, int h, const char* color) {
    std::string s;
    // Multiplying before dividing keeps the rounding from adding up. For 6 rows in a height of 128
    // the starts are 12, 29, 46, 64, 81 and 98, each 8 high.
    for (int i = 0; i < n; ++i)
        s += "<rect x=\"14\" y=\"" + std::to_string(12 + i * (h - 24) / n) + "\" width=\"" + std::to_string(w - 28) +
             "\" height=\"" + std::to_string((h - 24) / n / 2) + "\" rx=\"3\" fill=\"" + color + "\"/>";
    return s;
}

// The height is fixed at 160 to suit the font size of 140, and the text is centred on w / 2.
// Nothing measures the text, so the caller picks a w wide enough for it. The text is not escaped
// either, so it must not contain characters such as < or &.
std::string word(int w, const char* text, const char* color) {
    return svg(w, 160, std::string("<text x=\"") + std::to_string(w / 2) +
                           "\" y=\"128\" text-anchor=\"middle\" font-family=\"DejaVu Sans\" font-weight=\"bold\" font-size=\"140\" "
                           "fill=\"" + color + "\">" + text + "</text>");
}

}  // namespace

// The whole name has to match, including a folder prefix such as "police/", and case counts.
std::string make_vehicle_svg(const std::string& name) {
    if (name == "compact_head") return lens(256, 116, "#ffffff", "#c6d5e3", "#93a9bd", false, 40);
    if (name == "classic_taxi_head") return lens(256, 116, "#fffbe8", "#d9d2b8", "#a8a088", false, 18);
    // A corner of 60 on a frame 122 wide and high is almost half its side, so this lens comes out
    // nearly round.
    if (name == "classic_suv_head") return lens(128, 128, "#ffffff", "#cbd8e4", "#98acbf", false, 60);
    if (name == "van_head_refined") return lens(256, 122, "#ffffff", "#c9d6e2", "#8fa5b9", true, 24);
    if (name == "truck_head_refined") return lens(256, 124, "#ffffff", "#d0dbe5", "#8ea3b6", true, 12);
    if (name == "compact_tail") return lens(192, 118, "#ff7468", "#9c1410", "#ffb3aa", true, 30);
    if (name == "classic_taxi_tail") return lens(192, 112, "#ff6f63", "#8f1611", "#ffc1b8", false, 14);
    if (name == "utility_tail") return lens(96, 176, "#ff7264", "#a1160f", "#ffbdb2", true, 12);
    if (name == "van_tail_refined") return lens(96, 224, "#ff6a5d", "#97140e", "#ffb6ad", true, 14);
    if (name == "truck_tail_refined") return lens(128, 198, "#ff6a5d", "#97140e", "#ffc28f", true, 10);
    if (name == "kordal_white_slogan")
        return std::string(HEAD) +
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1920\" height=\"547\" viewBox=\"0 0 1920 547\">\n"
               "  <text x=\"960\" y=\"300\" text-anchor=\"middle\" font-family=\"DejaVu Sans\" font-weight=\"bold\" "
               "font-size=\"300\" fill=\"#ffffff\">KORDAL</text>\n"
               "  <rect x=\"240\" y=\"352\" width=\"1440\" height=\"14\" rx=\"7\" fill=\"#ffffff\"/>\n"
               "  <text x=\"960\" y=\"500\" text-anchor=\"middle\" font-family=\"DejaVu Sans\" font-size=\"110\" "
               "fill=\"#ffffff\">schnell geliefert</text>\n</svg>\n";
    if (name == "race7")
        return std::string(HEAD) +
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\" viewBox=\"0 0 128 128\">\n"
               "  <circle cx=\"64\" cy=\"64\" r=\"58\" fill=\"#ffffff\" stroke=\"#1c1c20\" stroke-width=\"6\"/>\n"
               "  <text x=\"64\" y=\"96\" text-anchor=\"middle\" font-family=\"DejaVu Sans\" font-weight=\"bold\" "
               "font-size=\"92\" fill=\"#1c1c20\">7</text>\n</svg>\n";
    if (name == "touring_headlamp_refined") return lens(256, 104, "#ffffff", "#c8d6e4", "#90a6ba", true, 30);
    if (name == "touring_tail_refined") return lens(256, 116, "#ff6d60", "#98150f", "#ffb8ae", true, 26);
    if (name == "gt_headlamp") return lens(256, 120, "#ffffff", "#cdd9e5", "#8ca2b7", false, 46);
    if (name == "gt_tail") return lens(256, 132, "#ff5c50", "#8a100c", "#ffa89e", true, 16);
    if (name == "police/headlamp_refined") return lens(256, 98, "#ffffff", "#c4d3e2", "#8ea5ba", true, 28);
    if (name == "police/taillamp_refined") return lens(224, 122, "#ff6a5d", "#94140e", "#ffb4aa", true, 22);
    // The dark plate is written before the bars so that they are painted on top of it.
    if (name == "police/grille") return svg(256, 128, "<rect width=\"256\" height=\"128\" rx=\"16\" fill=\"#1d232a\"/>" + bars(6, 256, 128, "#4a5661"));
    if (name == "police/wordmark") return word(900, "POLIZEI", "#ffffff");
    if (name == "monstertruck_number")
        return svg(128, 128, "<rect x=\"6\" y=\"6\" width=\"116\" height=\"116\" rx=\"20\" fill=\"#9be04a\" stroke=\"#1c1c20\" stroke-width=\"6\"/>"
                             "<text x=\"64\" y=\"94\" text-anchor=\"middle\" font-family=\"DejaVu Sans\" font-weight=\"bold\" font-size=\"80\" fill=\"#1c1c20\">44</text>");
    if (name == "gt/gt_badge")
        return svg(128, 128, "<path d=\"M64 6 L118 22 L110 84 L64 122 L18 84 L10 22 Z\" fill=\"#1b1d22\" stroke=\"#d8b04a\" stroke-width=\"6\"/>"
                             "<text x=\"64\" y=\"82\" text-anchor=\"middle\" font-family=\"DejaVu Sans\" font-weight=\"bold\" font-size=\"52\" fill=\"#d8b04a\">GT</text>");
    if (name == "quimo/dino")
        return svg(256, 160, "<path d=\"M20 130 C40 90 70 80 100 84 C120 40 170 20 200 40 C226 56 236 80 220 92 C206 100 190 92 176 96 "
                             "C180 120 170 140 150 146 L146 120 L120 124 L118 150 L96 150 L96 122 C70 124 46 130 20 130 Z\" fill=\"#4fae4a\"/>"
                             "<circle cx=\"200\" cy=\"58\" r=\"7\" fill=\"#1c1c20\"/>"
                             "<path d=\"M120 50 L128 30 L138 46 L148 26 L156 42 L168 24 L172 40\" fill=\"none\" stroke=\"#2f7d2c\" stroke-width=\"8\"/>");
    // There is no background shape, so everything between the features stays transparent. Cheeks
    // and freckles mirror about x = 128, for example the cheeks at 44 and 212.
    if (name == "quimo/face_features")
        // Eyes, brows and nose are modelled; the picture adds the mouth, cheeks and freckles.
        return svg(256, 256, "<ellipse cx=\"44\" cy=\"132\" rx=\"26\" ry=\"16\" fill=\"#f08a78\" fill-opacity=\"0.55\"/>"
                             "<ellipse cx=\"212\" cy=\"132\" rx=\"26\" ry=\"16\" fill=\"#f08a78\" fill-opacity=\"0.55\"/>"
                             "<path d=\"M92 178 Q130 214 168 176\" fill=\"none\" stroke=\"#6b2a22\" stroke-width=\"9\" stroke-linecap=\"round\"/>"
                             "<path d=\"M104 190 Q130 206 156 188 Q130 198 104 190 Z\" fill=\"#ffffff\"/>"
                             "<g fill=\"#c8744a\"><circle cx=\"52\" cy=\"112\" r=\"3\"/><circle cx=\"64\" cy=\"118\" r=\"3\"/>"
                             "<circle cx=\"46\" cy=\"122\" r=\"2.5\"/><circle cx=\"204\" cy=\"112\" r=\"3\"/>"
                             "<circle cx=\"192\" cy=\"118\" r=\"3\"/><circle cx=\"210\" cy=\"122\" r=\"2.5\"/></g>");
    if (name == "quimo/flames" || name == "quimo/kart_side_flames" || name == "quimo/motorcycle_flames") {
        // The two long variants share one picture, 512 wide with five tongues; the short one is
        // 256 wide with three.
        const bool long_flames = name != "quimo/flames";
        const int w = long_flames ? 512 : 256;
        std::string tongues;
        for (int i = 0; i < (long_flames ? 5 : 3); ++i) {
            // Start points are spread evenly and tip heights alternate between 40 and 60. In the
            // long picture x is 20, 110, 200, 291 and 381; a tongue's base is 90 wide, so
            // neighbours just about touch, and the last tip ends at 381 + 110 = 491, inside the
            // 512.
            const int x = 20 + i * (w - 60) / (long_flames ? 5 : 3), y = 40 + (i % 2) * 20;
            tongues += "<path d=\"M" + std::to_string(x) + " 120 C" + std::to_string(x + 10) + " " + std::to_string(y + 30) + " " +
                       std::to_string(x + 60) + " " + std::to_string(y + 10) + " " + std::to_string(x + 110) + " " + std::to_string(y) +
                       " C" + std::to_string(x + 80) + " " + std::to_string(y + 30) + " " + std::to_string(x + 70) + " 90 " +
                       std::to_string(x + 90) + " 120 Z\" fill=\"url(#f)\"/>";
        }
        // The gradient runs from the lower left to the upper right of each path's own bounding
        // box, so every tongue shows the full change from yellow to red instead of a slice of one
        // shared run.
        return svg(w, 128, "<defs><linearGradient id=\"f\" x1=\"0\" y1=\"1\" x2=\"1\" y2=\"0\"><stop offset=\"0\" stop-color=\"#ffd23a\"/>"
                           "<stop offset=\"0.6\" stop-color=\"#ff7a1a\"/><stop offset=\"1\" stop-color=\"#d8261a\"/></linearGradient></defs>" + tongues);
    }
    return std::string();
}
