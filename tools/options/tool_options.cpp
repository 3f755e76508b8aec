/*
 * Reads a command line straight into the caller's variables. Each declaring call adds an entry to
 * _options whose reader holds the caller's pointer; parse() then walks argv once, finds the entry
 * by name and runs its reader. So options are declared before parse(), and the variables have to
 * live until it returns. It stops at the first error or help request, and values read before that
 * stay written.
 */
#include "tools/options/tool_options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

ToolOptions::ToolOptions(std::string tool, std::string usage) : _tool(std::move(tool)), _usage(std::move(usage)) {}

void ToolOptions::text(const std::string& name, std::string* out) {
    _options.push_back({name, true, [out](const std::string& v) {
                            *out = v;
                            return true;
                        },
                        ""});
}

void ToolOptions::flag(const std::string& name, bool* out) {
    // The reader only ever sets true, so the starting value has to come from the caller.
    _options.push_back({name, false, [out](const std::string&) {
                            *out = true;
                            return true;
                        },
                        ""});
}

void ToolOptions::whole(const std::string& name, int lo, int hi, int* out, const std::string& what) {
    custom(name,
           [lo, hi, out](const std::string& v) {
               long n = 0;
               // Both bounds are ints, so a number that passes them fits the cast below.
               if (!read_whole(v, lo, hi, &n)) return false;
               *out = int(n);
               return true;
           },
           what);
}

void ToolOptions::real(const std::string& name, double lo, double hi, double* out, const std::string& what) {
    custom(name, [lo, hi, out](const std::string& v) { return read_real(v, lo, hi, out); }, what);
}

void ToolOptions::size(const std::string& name, int lo, int hi, int* width, int* height) {
    custom(name,
           [lo, hi, width, height](const std::string& v) {
               // "640x480" splits at 3 into "640" and "480"; "1x2x3" leaves "2x3", which
               // read_whole refuses. Both halves go into locals first, so a bad height leaves the
               // width untouched as well.
               const size_t x = v.find('x');
               long w = 0, h = 0;
               if (x == std::string::npos || !read_whole(v.substr(0, x), lo, hi, &w) ||
                   !read_whole(v.substr(x + 1), lo, hi, &h))
                   return false;
               *width = int(w);
               *height = int(h);
               return true;
           },
           "ungültige Größe '%s' (erwartet BREITExHÖHE)");
}

void ToolOptions::custom(const std::string& name, std::function<bool(const std::string&)> read,
                         const std::string& what) {
    _options.push_back({name, true, std::move(read), what});
}

void ToolOptions::words(std::vector<std::string>* out, size_t most) {
    // parse() compares the length of this list with the limit, so words already in it count.
    _words = out;
    _most_words = most;
}

const ToolOptions::Option* ToolOptions::_find(const std::string& name) const {
    for (const Option& o : _options)
        if (o.name == name) return &o;
    return nullptr;
}

ToolOptions::Outcome ToolOptions::parse(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i] ? argv[i] : "";
        if (a == "--help" || a == "-h") {
            print_usage(false);
            return Outcome::HELP;
        }
        // A lone "-" is too short for this test and goes on as a plain word; "-5" is refused as an
        // option.
        if (a.size() > 1 && a[0] == '-' && a[1] != '-') {
            error("unbekannte Option '" + a + "'");
            print_usage(true);
            return Outcome::FAILED;
        }
        if (a.rfind("--", 0) != 0) {
            if (!_words || _words->size() >= _most_words) {
                error("unerwartetes Argument '" + a + "'");
                print_usage(true);
                return Outcome::FAILED;
            }
            _words->push_back(a);
            continue;
        }
        // In "--raeume=4" the sign is at 8, so the name is the 6 characters from 2. Only the first
        // sign splits; later ones belong to the value.
        const size_t eq = a.find('=');
        const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
        const Option* o = _find(name);
        if (!o) {
            error("unbekannte Option '" + a + "'");
            print_usage(true);
            return Outcome::FAILED;
        }
        // The two sides differ for a missing value and for an unwanted one. "--name=" counts as
        // having a value, an empty one.
        if (o->takes_value != (eq != std::string::npos)) {
            error(o->takes_value ? "--" + name + " braucht einen Wert (--" + name + "=...)"
                                 : "--" + name + " nimmt keinen Wert");
            print_usage(true);
            return Outcome::FAILED;
        }
        const std::string value = eq == std::string::npos ? std::string() : a.substr(eq + 1);
        if (!o->read(value)) {
            std::string line = o->what.empty() ? "ungültiger Wert '%s' für --" + name : o->what;
            const size_t at = line.find("%s");
            if (at == std::string::npos) line += " '" + value + "'";
            else line.replace(at, 2, value);
            error(line);
            return Outcome::FAILED;
        }
    }
    return Outcome::RUN;
}

void ToolOptions::print_usage(bool to_error) const {
    std::fputs(_usage.c_str(), to_error ? stderr : stdout);
    if (!_usage.empty() && _usage.back() != '\n') std::fputc('\n', to_error ? stderr : stdout);
}

void ToolOptions::error(const std::string& message) const {
    std::fprintf(stderr, "%s: %s\n", _tool.c_str(), message.c_str());
}

bool ToolOptions::read_whole(const std::string& text, long lo, long hi, long* out) {
    if (text.empty() || text.size() > 18) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older error would refuse a good
    // number.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || !end || *end || v < lo || v > hi) return false;
    // strtol takes leading blanks and a plus sign; a command line should not need them.
    if (text[0] != '-' && (text[0] < '0' || text[0] > '9')) return false;
    *out = v;
    return true;
}

bool ToolOptions::read_real(const std::string& text, double lo, double hi, double* out) {
    if (text.empty() || text.size() > 64 || text[0] == ' ' || text[0] == '\t') return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod also takes "inf" and "nan", and turns "1e999" into infinity. NaN would slip through
    // both range tests, since every comparison with it is false.
    if (!end || *end || !std::isfinite(v) || v < lo || v > hi) return false;
    *out = v;
    return true;
}
