/*
 * Turns a font name and weight into a file path by way of a fixed table and checks on disk. A
 * request has its resource prefix cut, then takes the installed face nearest in weight. A name the
 * table lacks is tried as a file of its own, and whatever is still unresolved ends at the
 * fallback. The fallback list is the one piece of state that can change, and it is shared by the
 * whole process.
 */
#include "engine/render/font_table.h"

#include "engine/io/assets.h"

#include <cstdlib>
#include <filesystem>

namespace {

const char* DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* DEJAVU_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Entry {
    const char* name;
    // Used when the caller asks for no weight; LilitaOne's 900 thus leads to Lato-Black rather
    // than Lato-Regular.
    int weight;
    std::vector<FontTable::Face> faces;
};

const std::vector<Entry>& entries() {
    static const std::vector<Entry> table = {
        // Heavy rounded title face -> Lato's heaviest cuts.
        {"assets/fonts/LilitaOne-Regular.ttf", 900,
         {{300, "/usr/share/fonts/truetype/lato/Lato-Light.ttf"},
          {400, "/usr/share/fonts/truetype/lato/Lato-Regular.ttf"},
          {500, "/usr/share/fonts/truetype/lato/Lato-Medium.ttf"},
          {600, "/usr/share/fonts/truetype/lato/Lato-Semibold.ttf"},
          {700, "/usr/share/fonts/truetype/lato/Lato-Bold.ttf"},
          {800, "/usr/share/fonts/truetype/lato/Lato-Heavy.ttf"},
          {900, "/usr/share/fonts/truetype/lato/Lato-Black.ttf"}}},
        // Sign and HUD face with a weight axis -> Open Sans in its static weights.
        {"assets/fonts/Saira.ttf", 400,
         {{300, "/usr/share/fonts/truetype/open-sans/OpenSans-Light.ttf"},
          {400, "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf"},
          {600, "/usr/share/fonts/truetype/open-sans/OpenSans-Semibold.ttf"},
          {700, "/usr/share/fonts/truetype/open-sans/OpenSans-Bold.ttf"},
          {800, "/usr/share/fonts/truetype/open-sans/OpenSans-ExtraBold.ttf"}}},
        {"assets/fonts/DejaVuSans.ttf", 400, {{400, DEJAVU}, {700, DEJAVU_BOLD}}},
    };
    return table;
}

std::string strip_res(const std::string& name) {
    if (name.rfind("res://", 0) == 0) return name.substr(6);
    return name;
}

bool exists(const std::string& f) {
    // With an error code a missing or unreadable path counts as absent instead of throwing.
    std::error_code ec;
    return !f.empty() && std::filesystem::is_regular_file(f, ec);
}

}  // namespace

std::vector<FontTable::Face> FontTable::family(const std::string& name) {
    std::string n = strip_res(name);
    for (const Entry& e : entries())
        if (n == e.name) return e.faces;
    return {};
}

int FontTable::default_weight(const std::string& name) {
    std::string n = strip_res(name);
    for (const Entry& e : entries())
        if (n == e.name) return e.weight;
    return 400;
}

std::string FontTable::resolve(const std::string& name, int weight) {
    if (weight <= 0) weight = default_weight(name);
    std::vector<Face> faces = family(name);
    const Face* best = nullptr;
    for (const Face& f : faces) {
        // Faces not installed drop out before the comparison, so a farther weight that is present
        // beats a nearer one that is not.
        if (!exists(f.file)) continue;
        // Saira at 500 is 100 away from both 400 and 600: 600 replaces 400. At 350, 300 keeps its
        // place against 400. The 0 for bd is never compared, as !best decides first.
        int d = std::abs(f.weight - weight), bd = best ? std::abs(best->weight - weight) : 0;
        // On a tie the heavier face wins for bold requests, the lighter one otherwise.
        if (!best || d < bd || (d == bd && (weight >= 500) == (f.weight > best->weight))) best = &f;
    }
    if (best) return best->file;
    // A known family without any installed face skips this and goes straight to the fallback.
    if (faces.empty()) {
        std::string n = strip_res(name);
        if (n.size() > 0 && n[0] == '/' && exists(n)) return n;
        std::string found = Assets::resolve(n);
        if (!found.empty()) return found;
    }
    return fallback_file(weight);
}

namespace {
const std::vector<std::string> SYSTEM_FALLBACKS = {DEJAVU, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                                                   "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"};
// A copy, so SYSTEM_FALLBACKS stays intact for restoring and for the comparison in
// fallback_file().
std::vector<std::string>& fallbacks() {
    static std::vector<std::string> files = SYSTEM_FALLBACKS;
    return files;
}
}  // namespace

const std::vector<std::string>& FontTable::fallback_files() { return fallbacks(); }

void FontTable::set_fallback_files(std::vector<std::string> files) {
    fallbacks() = files.empty() ? SYSTEM_FALLBACKS : std::move(files);
}

std::string FontTable::fallback_file(int weight) {
    // A replaced list gives its first file whatever the weight. front() has an element because
    // set_fallback_files() swaps an empty list for the built-in one.
    if (fallbacks() != SYSTEM_FALLBACKS) return fallbacks().front();
    return weight >= 650 ? DEJAVU_BOLD : DEJAVU;
}
