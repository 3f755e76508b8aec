/*
 * Turns shader text into Program records and keeps them by name, one library per thread. program()
 * loads a file on first use, define() takes the text directly; both run parse, then _take_code,
 * then _share. That order matters, as _share compares the code and modes a program ends up with
 * after borrowing. Programs with equal text point through compiled_as to one name, so they can
 * share one compilation. A program that cannot be used is kept as well, so its file is not tried
 * again on the next request.
 */
#include "engine/render/shader_library.h"

#include "engine/io/assets.h"
#include "engine/io/files.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>

ShaderLibrary& ShaderLibrary::get() {
    thread_local ShaderLibrary lib;
    return lib;
}

std::string ShaderLibrary::read_source(const std::string& file) {
    std::string path = Assets::resolve("materials/" + file);
    std::string text;
    if (path.empty() || Files::read_all(path, text, 1024 * 1024) != Files::ReadResult::OK) return "";
    return text;
}

ShaderLibrary::Program ShaderLibrary::parse(const std::string& name, const std::string& code) {
    Program p;
    p.name = name;
    std::istringstream in(code);
    std::string line, out;
    while (std::getline(in, line)) {
        // npos for a blank line; the tests below check it first, since compare throws on a start
        // past the end.
        size_t first = line.find_first_not_of(" \t");
        // A list of names after a keyword, separated by commas or blanks.
        auto names = [&](size_t from, auto&& add) {
            std::string cur;
            for (char c : line.substr(from)) {
                if (c == ',' || c == ';' || c == ' ' || c == '\t') {
                    if (!cur.empty()) add(cur);
                    cur.clear();
                } else {
                    cur.push_back(c);
                }
            }
            if (!cur.empty()) add(cur);
        };
        if (first != std::string::npos && line.compare(first, 11, "render_mode") == 0) {
            names(first + 11, [&](const std::string& n) { p.render_modes.insert(n); });
            out += "\n";  // keeps line numbers of compile errors right
            continue;
        }
        if (first != std::string::npos && line.compare(first, 9, "switches ") == 0) {
            names(first + 9, [&](const std::string& n) {
                if (p.switches.size() < 16) p.switches.push_back(n);
            });
            out += "\n";
            continue;
        }
        if (first != std::string::npos && line.compare(first, 8, "code_of ") == 0) {
            names(first + 8, [&](const std::string& n) {
                if (p.code_of.empty()) p.code_of = n;
            });
            out += "\n";
            continue;
        }
        // "preset name = value;": a number, true or false (any other value is left out).
        static const std::regex preset(R"(\s*preset\s+(\w+)\s*=\s*([^;\s]+)\s*;?\s*)");
        std::smatch m;
        // A line that starts with preset but does not fit the pattern stays in the code.
        if (first != std::string::npos && line.compare(first, 7, "preset ") == 0 && std::regex_match(line, m, preset)) {
            const std::string v = m[2].str();
            char* end = nullptr;
            const float f = v == "true" ? 1.0f : v == "false" ? 0.0f : std::strtof(v.c_str(), &end);
            // The whole value must be read: 1.5 is kept, while 1.5f stops at the f and is dropped.
            // strtof also accepts inf and nan, which isfinite turns away.
            if (v == "true" || v == "false" || (end && *end == '\0' && std::isfinite(f))) p.presets.emplace_back(m[1].str(), f);
            out += "\n";
            continue;
        }
        out += line;
        out += "\n";
    }
    p.code = out;
    p.has_vertex = std::regex_search(out, std::regex(R"(void\s+vertex\s*\(\s*\))"));
    p.has_fragment = std::regex_search(out, std::regex(R"(void\s+fragment\s*\(\s*\))"));
    p.ok = true;
    return p;
}

namespace {

// The program as the compiler sees it: without comments, with blanks folded, and with the
// render modes that reach it as defines (culling and depth only set the draw state).
std::string compiled_text(const ShaderLibrary::Program& p) {
    std::string out;
    const std::string& c = p.code;
    bool blank = false;
    for (size_t i = 0; i < c.size(); ++i) {
        if (c.compare(i, 2, "//") == 0) {
            i = c.find('\n', i);
            if (i == std::string::npos) break;
        } else if (c.compare(i, 2, "/*") == 0) {
            i = c.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
            blank = true;
            continue;
        }
        const char ch = c[i];
        if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += ch;
    }
    // The folded code holds no newline, so these markers cannot be mistaken for part of it.
    // Presets are not in the text, so programs that differ only in them share.
    out += "\n#modes";
    for (const std::string& m : p.render_modes)
        if (m.compare(0, 5, "cull_") != 0 && m.compare(0, 6, "depth_") != 0) out += " " + m;
    out += "\n#switches";
    for (const std::string& s : p.switches) out += " " + s;
    return out;
}

}  // namespace

void ShaderLibrary::_take_code(Program& p) {
    if (p.code_of.empty() || !p.ok) return;
    const Program& base = program(p.code_of);
    if (!base.ok || !base.code_of.empty()) {
        p.ok = false;
        report_failure(p.name, "Code von '" + p.code_of + "' nicht nutzbar");
        return;
    }
    // The copies replace this file's own code and switches, while render modes are merged. A later
    // define of the base does not change them.
    p.code = base.code;
    p.has_vertex = base.has_vertex;
    p.has_fragment = base.has_fragment;
    p.switches = base.switches;
    p.render_modes.insert(base.render_modes.begin(), base.render_modes.end());
    // The base's presets first: this file's own, applied after them, win.
    p.presets.insert(p.presets.begin(), base.presets.begin(), base.presets.end());
}

void ShaderLibrary::define(const std::string& name, const std::string& code) {
    auto p = std::make_unique<Program>(parse(name, code));
    p->path = "<" + name + ">";
    _failed.erase(name);
    _take_code(*p);
    // The old text is no longer this name's: programs compiled as it become their own again.
    std::erase_if(_by_text, [&](const auto& e) { return e.second == name; });
    // If b and c were compiled as a, the first one met registers the text under its own name and
    // the other then finds it there: with b first, both are compiled as b.
    for (auto& [other, q] : _programs)
        if (other != name && q->compiled_as == name) q->compiled_as = _by_text.emplace(compiled_text(*q), other).first->second;
    _share(*p);
    // Destroys the previous program of this name, so references that program() gave out for it
    // must not be used any more.
    _programs[name] = std::move(p);
}


void ShaderLibrary::_share(Program& p) {
    p.compiled_as = p.name;
    if (!p.ok) return;
    // emplace keeps an existing entry, so the first name registered with this text stays the one
    // compiled.
    p.compiled_as = _by_text.emplace(compiled_text(p), p.name).first->second;
}

void ShaderLibrary::report_failure(const std::string& name, const std::string& why) {
    if (_failed.insert(name).second)
        std::fprintf(stderr, "Shader: Programm '%s' nicht nutzbar (%s), zeichne als einfaches Material\n",
                     name.c_str(), why.c_str());
}

const ShaderLibrary::Program& ShaderLibrary::program(const std::string& name) {
    auto it = _programs.find(name);
    if (it != _programs.end()) return *it->second;
    auto p = std::make_unique<Program>();
    p->name = name;
    // An empty name or one with two dots in a row is reported as a missing file without being
    // looked up.
    bool safe = !name.empty() && name.find("..") == std::string::npos;
    std::string path = safe ? Assets::resolve("materials/" + name + ".glsl") : "";
    std::string text;
    if (path.empty()) {
        report_failure(name, "Datei fehlt");
    } else if (Files::read_all(path, text, 1024 * 1024) != Files::ReadResult::OK) {
        report_failure(name, "nicht lesbar");
    } else {
        *p = parse(name, text);
        p->path = path;
        _take_code(*p);
    }
    _share(*p);
    // The reference stays good through the move, which passes on only the pointer. The map is
    // searched afresh below, as _take_code may have added the base meanwhile.
    const Program& ref = *p;
    _programs[name] = std::move(p);
    return ref;
}
