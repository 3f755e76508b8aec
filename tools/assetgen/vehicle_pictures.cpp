#include "tools/assetgen/vehicle_pictures.h"

namespace {

const char* HEAD = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A lamp lens: a rounded frame, a gradient glass and the reflector's rings or bars.
std::string lens(int w, int h, const char* light, const char* dark, const char* detail, bool bars, int corner) {
    std::string W = std::to_string(w), H = std::to_string(h);
    std::string s = std::string(HEAD) + "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + W + "\" height=\"" + H +
                    "\" viewBox=\"0 0 " + W + " " + H + "\">\n"
                    "  <defs><radialGradient id=\"g\" cx=\"0.45\" cy=\"0.4\" r=\"0.7\"><stop offset=\"0\" stop-color=\"" +
                    light + "\"/><stop offset=\"1\" stop-color=\"" + dark + "\"/></radialGradient></defs>\n"
                    "  <rect x=\"3\" y=\"3\" width=\"" + std::to_string(w - 6) + "\" height=\"" + std::to_string(h - 6) +
                    "\" rx=\"" + std::to_string(corner) + "\" fill=\"url(#g)\" stroke=\"#2a3038\" stroke-width=\"5\"/>\n";
    if (bars) {
        for (int i = 1; i < 4; ++i)
            s += "  <rect x=\"10\" y=\"" + std::to_string(h * i / 4 - 3) + "\" width=\"" + std::to_string(w - 20) +
                 "\" height=\"6\" rx=\"3\" fill=\"" + detail + "\" opacity=\"0.75\"/>\n";
    } else {
        for (int c = 0; c < 2; ++c)
            s += "  <circle cx=\"" + std::to_string(w * (1 + 2 * c) / 4) + "\" cy=\"" + std::to_string(h / 2) + "\" r=\"" +
                 std::to_string(std::min(w / 4, h / 2) - 8) + "\" fill=\"none\" stroke=\"" + detail +
                 "\" stroke-width=\"4\" opacity=\"0.8\"/>\n";
    }
    return s + "  <ellipse cx=\"" + std::to_string(w / 3) + "\" cy=\"" + std::to_string(h / 3) + "\" rx=\"" +
           std::to_string(w / 8) + "\" ry=\"" + std::to_string(h / 10 + 2) + "\" fill=\"#ffffff\" opacity=\"0.55\"/>\n</svg>\n";
}

}  // namespace

std::string make_vehicle_svg(const std::string& name) {
    if (name == "compact_head") return lens(256, 116, "#ffffff", "#c6d5e3", "#93a9bd", false, 40);
    if (name == "classic_taxi_head") return lens(256, 116, "#fffbe8", "#d9d2b8", "#a8a088", false, 18);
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
    return std::string();
}
