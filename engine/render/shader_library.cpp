#include "engine/render/shader_library.h"

#include "engine/io/assets.h"
#include "engine/io/files.h"

#include <cstdio>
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
        out += line;
        out += "\n";
    }
    p.code = out;
    p.has_vertex = std::regex_search(out, std::regex(R"(void\s+vertex\s*\(\s*\))"));
    p.has_fragment = std::regex_search(out, std::regex(R"(void\s+fragment\s*\(\s*\))"));
    p.ok = true;
    return p;
}

void ShaderLibrary::define(const std::string& name, const std::string& code) {
    auto p = std::make_unique<Program>(parse(name, code));
    p->path = "<" + name + ">";
    _failed.erase(name);
    _programs[name] = std::move(p);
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
    }
    const Program& ref = *p;
    _programs[name] = std::move(p);
    return ref;
}
