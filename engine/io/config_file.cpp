#include "engine/io/config_file.h"

#include "engine/core/log.h"
#include "engine/io/files.h"

#include <cstdint>
#include <string_view>

namespace {

constexpr int MAX_WARNED_LINES = 20;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view s) {
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = (unsigned char)s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        if (c >= 0xc2 && c <= 0xdf) len = 2, cp = c & 0x1f;
        else if (c >= 0xe0 && c <= 0xef) len = 3, cp = c & 0x0f;
        else if (c >= 0xf0 && c <= 0xf4) len = 4, cp = c & 0x07;
        else return false;
        if (n - i < len) return false;
        for (size_t k = 1; k < len; ++k) {
            unsigned char d = (unsigned char)s[i + k];
            if ((d & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        if ((len == 3 && (cp < 0x800 || (cp >= 0xd800 && cp <= 0xdfff))) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff)))
            return false;
        i += len;
    }
    return true;
}

// Text that is not a settings file: NUL bytes, control bytes other than tab/CR/LF, broken UTF-8.
bool looks_binary(std::string_view s) {
    for (unsigned char c : s)
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f) return true;
    return !valid_utf8(s);
}

// A key or section name that survives being written and read back.
bool valid_name(std::string_view s, bool section) {
    if (s.empty() || trim(s).size() != s.size()) return false;
    if (!section && (s.front() == ';' || s.front() == '#' || s.front() == '[')) return false;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f) return false;
        if (section ? c == ']' : c == '=') return false;
    }
    return valid_utf8(s);
}

}  // namespace

bool ConfigFile::_parse(const std::string& text, const std::string& source, int* skipped) {
    if (skipped) *skipped = 0;
    if (text.size() > MAX_FILE_BYTES) {
        log_warn("%s: zu groß für eine Einstellungsdatei", source.c_str());
        return false;
    }
    std::string_view all(text);
    if (all.size() >= 3 && all.compare(0, 3, "\xEF\xBB\xBF") == 0) all.remove_prefix(3);
    if (looks_binary(all)) {
        log_warn("%s: keine Einstellungsdatei (Binärdaten)", source.c_str());
        return false;
    }
    std::vector<std::pair<std::string, Dictionary>> sections;
    auto section_index = [&sections](const std::string& name) -> size_t {
        for (size_t i = 0; i < sections.size(); ++i)
            if (sections[i].first == name) return i;
        sections.emplace_back(name, Dictionary());
        return sections.size() - 1;
    };
    size_t current = SIZE_MAX;  // keys before any header belong to the section ""
    bool lost_section = false;   // keys under a broken header must not land in the section before it
    int good = 0, broken = 0, line_no = 0;
    size_t pos = 0;
    while (pos <= all.size()) {
        size_t end = all.find('\n', pos);
        if (end == std::string_view::npos) end = all.size();
        std::string_view raw = all.substr(pos, end - pos);
        pos = end + 1;
        ++line_no;
        std::string_view line = trim(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            if (end == all.size()) break;
            continue;
        }
        const char* why = nullptr;
        if (raw.size() > MAX_LINE_BYTES) {
            why = "Zeile zu lang";
        } else if (line.front() == '[') {
            std::string_view name = line.substr(1);
            lost_section = true;
            if (name.empty() || name.back() != ']') {
                why = "Abschnitt ohne ']'";
            } else {
                name.remove_suffix(1);
                name = trim(name);
                if (!valid_name(name, true)) {
                    why = "ungültiger Abschnittsname";
                } else {
                    lost_section = false;
                    current = section_index(std::string(name));
                }
            }
        } else {
            size_t eq = line.find('=');
            if (eq == std::string_view::npos) {
                why = "'=' fehlt";
            } else {
                std::string_view key = trim(line.substr(0, eq));
                std::optional<Variant> value = Variant::parse(std::string(trim(line.substr(eq + 1))));
                if (lost_section) {
                    why = "Schlüssel eines ungültigen Abschnitts";
                } else if (!valid_name(key, false)) {
                    why = "ungültiger Schlüssel";
                } else if (!value) {
                    why = "ungültiger Wert";
                } else {
                    if (current == SIZE_MAX) current = section_index("");
                    sections[current].second.set(std::string(key), std::move(*value));
                }
            }
        }
        if (why) {
            // A garbage file must not flood the log: the first lines name the fault, then a count.
            if (++broken <= MAX_WARNED_LINES) log_warn("%s:%d: %s, Zeile übersprungen", source.c_str(), line_no, why);
        } else {
            ++good;
        }
        if (end == all.size()) break;
    }
    if (broken > MAX_WARNED_LINES)
        log_warn("%s: %d weitere Zeilen übersprungen", source.c_str(), broken - MAX_WARNED_LINES);
    if (skipped) *skipped = broken;
    if (broken > 0 && good == 0) {
        log_warn("%s: keine Zeile lesbar", source.c_str());
        return false;
    }
    _sections = std::move(sections);
    return true;
}

bool ConfigFile::parse(const std::string& text, int* skipped) { return _parse(text, "<Text>", skipped); }

ConfigFile::LoadResult ConfigFile::load(const std::string& path) {
    std::string text;
    switch (Files::read_all(path, text, MAX_FILE_BYTES)) {
        case Files::ReadResult::OK: break;
        case Files::ReadResult::MISSING: return LoadResult::MISSING;
        case Files::ReadResult::TOO_LARGE:
            log_warn("%s: zu groß für eine Einstellungsdatei", path.c_str());
            return LoadResult::UNREADABLE;
        case Files::ReadResult::FAILED:
            log_warn("%s: lässt sich nicht lesen", path.c_str());
            return LoadResult::UNREADABLE;
    }
    return _parse(text, path, nullptr) ? LoadResult::OK : LoadResult::UNREADABLE;
}

std::string ConfigFile::to_text() const {
    std::string out;
    // Keys of the nameless section come first, before any header.
    for (const auto& s : _sections) {
        if (!s.first.empty()) continue;
        for (const auto& kv : s.second.items()) out += kv.first + " = " + kv.second.to_text() + "\n";
    }
    for (const auto& s : _sections) {
        if (s.first.empty()) continue;
        if (!out.empty()) out += "\n";
        out += "[" + s.first + "]\n";
        for (const auto& kv : s.second.items()) out += kv.first + " = " + kv.second.to_text() + "\n";
    }
    return out;
}

bool ConfigFile::save(const std::string& path) const { return Files::write_atomic(path, to_text()); }

bool ConfigFile::has_section(const std::string& section) const {
    for (const auto& s : _sections)
        if (s.first == section) return true;
    return false;
}

bool ConfigFile::has_section_key(const std::string& section, const std::string& key) const {
    for (const auto& s : _sections)
        if (s.first == section) return s.second.has(key);
    return false;
}

Variant ConfigFile::get_value(const std::string& section, const std::string& key, const Variant& fallback) const {
    for (const auto& s : _sections)
        if (s.first == section) return s.second.get(key, fallback);
    return fallback;
}

void ConfigFile::set_value(const std::string& section, const std::string& key, const Variant& value) {
    if (value.is_nil()) {
        erase_section_key(section, key);
        return;
    }
    // Names that could not be read back would make the saved file lose the value.
    if ((!section.empty() && !valid_name(section, true)) || !valid_name(key, false)) {
        log_error("ConfigFile: ungültiger Name '%s' / '%s' nicht gesetzt", section.c_str(), key.c_str());
        return;
    }
    for (auto& s : _sections) {
        if (s.first == section) {
            s.second.set(key, value);
            return;
        }
    }
    Dictionary d;
    d.set(key, value);
    _sections.emplace_back(section, std::move(d));
}

std::vector<std::string> ConfigFile::get_sections() const {
    std::vector<std::string> out;
    for (const auto& s : _sections) out.push_back(s.first);
    return out;
}

std::vector<std::string> ConfigFile::get_section_keys(const std::string& section) const {
    for (const auto& s : _sections)
        if (s.first == section) return s.second.keys();
    return {};
}

void ConfigFile::erase_section(const std::string& section) {
    for (auto it = _sections.begin(); it != _sections.end(); ++it) {
        if (it->first == section) {
            _sections.erase(it);
            return;
        }
    }
}

void ConfigFile::erase_section_key(const std::string& section, const std::string& key) {
    for (auto it = _sections.begin(); it != _sections.end(); ++it) {
        if (it->first == section) {
            it->second.erase(key);
            if (it->second.empty()) _sections.erase(it);  // a section lives as long as it has keys
            return;
        }
    }
}
