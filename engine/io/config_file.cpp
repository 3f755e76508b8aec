/*
 * Reads settings text line by line into sections of typed values, and writes them back with their
 * comments. Loading goes through one parser that fills a separate object and replaces the current
 * contents only when the text is usable. Sections sit in a vector in file order, and a name index
 * points to their positions; lookups, additions and erasures must keep the two in step. Names are
 * checked both on reading and on setting, so that saved text parses again.
 */
#include "engine/io/config_file.h"

#include "engine/core/log.h"
#include "engine/io/files.h"

#include <cstdint>
#include <string_view>

namespace {

constexpr int MAX_WARNED_LINES = 20;

// The result is a view into the caller's text and lives only as long as it does. A carriage return
// is dropped at the end only, which makes CRLF files read like LF ones.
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
        // Lead bytes 0xC0 and 0xC1 could only start overlong forms, and those from 0xF5 up would
        // exceed U+10FFFF, so both groups fall to the last branch.
        if (c >= 0xc2 && c <= 0xdf) len = 2, cp = c & 0x1f;
        else if (c >= 0xe0 && c <= 0xef) len = 3, cp = c & 0x0f;
        else if (c >= 0xf0 && c <= 0xf4) len = 4, cp = c & 0x07;
        else return false;
        if (n - i < len) return false;
        for (size_t k = 1; k < len; ++k) {
            unsigned char d = (unsigned char)s[i + k];
            if ((d & 0xc0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            cp = (cp << 6) | (d & 0x3f);
        }
        // The lead byte alone does not rule out everything: E0 80 80 decodes to 0, an overlong
        // form, and ED A0 80 to the surrogate 0xD800.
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
    // Outer blanks would be trimmed on reading, so the name would come back changed.
    if (s.empty() || trim(s).size() != s.size()) return false;
    // A key starting like this would be read back as a comment or a header. Section names may,
    // since they stand inside brackets.
    if (!section && (s.front() == ';' || s.front() == '#' || s.front() == '[')) return false;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f) return false;
        // The parser splits a key line at its first '=', so a key cannot contain one.
        if (section ? c == ']' : c == '=') return false;
    }
    return valid_utf8(s);
}

}  // namespace

// Everything is collected in `out` and moved over at the end, so each early return leaves the
// present contents alone.
bool ConfigFile::_parse(const std::string& text, const std::string& source, int* skipped) {
    if (skipped) *skipped = 0;
    if (text.size() > MAX_FILE_BYTES) {
        log_warn("%s: zu groß für eine Einstellungsdatei", source.c_str());
        return false;
    }
    std::string_view all(text);
    // A UTF-8 byte order mark would otherwise become part of the first key or hide the first
    // header's bracket.
    if (all.size() >= 3 && all.compare(0, 3, "\xEF\xBB\xBF") == 0) all.remove_prefix(3);
    if (looks_binary(all)) {
        log_warn("%s: keine Einstellungsdatei (Binärdaten)", source.c_str());
        return false;
    }
    ConfigFile out;
    size_t current = SIZE_MAX;  // keys before any header belong to the section ""
    bool lost_section = false;   // keys under a broken header must not land in the section before it
    std::vector<std::string> comments;  // waiting for the header or key they stand above
    int good = 0, broken = 0, line_no = 0;
    size_t pos = 0;
    // Empty text still makes one pass as a single blank line, and the parse then succeeds with no
    // sections.
    while (pos <= all.size()) {
        size_t end = all.find('\n', pos);
        if (end == std::string_view::npos) end = all.size();
        std::string_view raw = all.substr(pos, end - pos);
        pos = end + 1;
        ++line_no;
        std::string_view line = trim(raw);
        // An over-long comment falls through and is counted as broken, while blank lines are
        // skipped whatever their length.
        if (line.empty() || ((line.front() == ';' || line.front() == '#') && raw.size() <= MAX_LINE_BYTES)) {
            // Comments wait here across blank and broken lines until a valid header or key takes
            // them.
            if (!line.empty()) comments.emplace_back(line);
            if (end == all.size()) break;
            continue;
        }
        const char* why = nullptr;
        if (raw.size() > MAX_LINE_BYTES) {
            why = "Zeile zu lang";
        } else if (line.front() == '[') {
            std::string_view name = line.substr(1);
            // Set before the name is checked and cleared only once it proves valid. With "[a]",
            // "[b", "x = 1", the key x is skipped instead of landing in a.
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
                    // A header that appears twice leads back to the same section: its later keys
                    // and comments join the earlier ones.
                    out._find_or_add(std::string(name));
                    current = out._index[std::string(name)];
                    for (auto& c : comments) out._sections[current].comments.push_back(std::move(c));
                    comments.clear();
                }
            }
        } else {
            size_t eq = line.find('=');
            if (eq == std::string_view::npos) {
                why = "'=' fehlt";
            } else {
                // Only the first '=' separates, so "a = b=c" gives key "a" and the value text
                // "b=c".
                std::string_view key = trim(line.substr(0, eq));
                std::optional<Variant> value = Variant::parse(std::string(trim(line.substr(eq + 1))));
                if (lost_section) {
                    why = "Schlüssel eines ungültigen Abschnitts";
                } else if (!valid_name(key, false)) {
                    why = "ungültiger Schlüssel";
                } else if (!value) {
                    why = "ungültiger Wert";
                } else {
                    // The nameless section is created with its first key, so a file that starts
                    // with a header has none.
                    if (current == SIZE_MAX) {
                        out._find_or_add("");
                        current = out._index[""];
                    }
                    Section& sec = out._sections[current];
                    std::string k(key);
                    sec.keys.set(k, std::move(*value));
                    if (!comments.empty()) {
                        // For a key given twice, the comments of both places gather under it.
                        auto& kc = sec.key_comments[k];
                        for (auto& c : comments) kc.push_back(std::move(c));
                        comments.clear();
                    }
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
    // Valid headers count as good lines. A file of only blanks and comments has both counts at
    // zero and is accepted.
    if (broken > 0 && good == 0) {
        log_warn("%s: keine Zeile lesbar", source.c_str());
        return false;
    }
    // Whatever still waits stood below the last header or key, and is written back at the end of
    // the file.
    out._trailing_comments = std::move(comments);
    *this = std::move(out);
    return true;
}

bool ConfigFile::parse(const std::string& text, int* skipped) { return _parse(text, "<Text>", skipped); }

// A missing file is reported without a warning. In every outcome but a completed parse `skipped`
// stays at zero or holds what the parser counted before it gave up.
ConfigFile::LoadResult ConfigFile::load(const std::string& path, int* skipped) {
    if (skipped) *skipped = 0;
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
    return _parse(text, path, skipped) ? LoadResult::OK : LoadResult::UNREADABLE;
}

std::string ConfigFile::to_text() const {
    std::string out;
    auto write_keys = [&out](const Section& s) {
        for (const auto& kv : s.keys.items()) {
            if (auto c = s.key_comments.find(kv.first); c != s.key_comments.end())
                for (const std::string& line : c->second) out += line + "\n";
            out += kv.first + " = " + kv.second.to_text() + "\n";
        }
    };
    // Keys of the nameless section come first, before any header.
    if (const Section* s = _find("")) {
        for (const std::string& line : s->comments) out += line + "\n";
        write_keys(*s);
    }
    for (const Section& s : _sections) {
        // The nameless section is already out, and holes have no content to write.
        if (s.erased || s.name.empty()) continue;
        if (!out.empty()) out += "\n";
        for (const std::string& line : s.comments) out += line + "\n";
        out += "[" + s.name + "]\n";
        write_keys(s);
    }
    if (!_trailing_comments.empty() && !out.empty()) out += "\n";
    for (const std::string& line : _trailing_comments) out += line + "\n";
    return out;
}

bool ConfigFile::save(const std::string& path) const { return Files::write_atomic(path, to_text()); }

const ConfigFile::Section* ConfigFile::_find(const std::string& name) const {
    auto it = _index.find(name);
    return it == _index.end() ? nullptr : &_sections[it->second];
}

ConfigFile::Section* ConfigFile::_find(const std::string& name) {
    auto it = _index.find(name);
    return it == _index.end() ? nullptr : &_sections[it->second];
}

ConfigFile::Section& ConfigFile::_find_or_add(const std::string& name) {
    // The size passed in is the position the new section is about to take. If the name is known,
    // emplace changes nothing and yields the old position.
    auto [it, added] = _index.emplace(name, _sections.size());
    if (added) {
        _sections.emplace_back();
        _sections.back().name = name;
    }
    // The reference holds only until the next section is added or the holes are closed up, since
    // both can move the elements.
    return _sections[it->second];
}

// The passed section must not be used afterwards: it is either an empty hole or has been moved by
// the compaction.
void ConfigFile::_erase(Section& s) {
    // Must come before the reset, which wipes the name needed to find the index entry.
    _index.erase(s.name);
    s = Section();
    s.erased = true;
    // The size includes the holes. Of four sections, the first two erasures return here; the third
    // makes 3 > 2 and compacts the vector to one.
    if (++_erased <= _sections.size() / 2) return;
    // Mostly holes now: close them up once.
    std::vector<Section> live;
    live.reserve(_sections.size() - _erased);
    for (Section& x : _sections)
        if (!x.erased) live.push_back(std::move(x));
    _sections = std::move(live);
    _erased = 0;
    _index.clear();
    // Closing the holes shifts positions, so every stored index is rebuilt.
    for (size_t i = 0; i < _sections.size(); ++i) _index.emplace(_sections[i].name, i);
}

void ConfigFile::clear() {
    _sections.clear();
    _index.clear();
    _erased = 0;
    _trailing_comments.clear();
}

bool ConfigFile::has_section(const std::string& section) const { return _find(section) != nullptr; }

bool ConfigFile::has_section_key(const std::string& section, const std::string& key) const {
    const Section* s = _find(section);
    return s && s->keys.has(key);
}

Variant ConfigFile::get_value(const std::string& section, const std::string& key, const Variant& fallback) const {
    const Section* s = _find(section);
    return s ? s->keys.get(key, fallback) : fallback;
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
    // A section set again after being erased goes to the end, as holes are not reused.
    _find_or_add(section).keys.set(key, value);
}

std::vector<std::string> ConfigFile::get_sections() const {
    std::vector<std::string> out;
    // The index holds live sections only, so its size is the exact count.
    out.reserve(_index.size());
    for (const Section& s : _sections)
        if (!s.erased) out.push_back(s.name);
    return out;
}

std::vector<std::string> ConfigFile::get_section_keys(const std::string& section) const {
    const Section* s = _find(section);
    return s ? s->keys.keys() : std::vector<std::string>{};
}

void ConfigFile::erase_section(const std::string& section) {
    if (Section* s = _find(section)) _erase(*s);
}

void ConfigFile::erase_section_key(const std::string& section, const std::string& key) {
    Section* s = _find(section);
    if (!s) return;
    s->keys.erase(key);
    s->key_comments.erase(key);
    // The section's own comments go with it. Erasing an absent key from a section that was read
    // without keys drops that section too.
    if (s->keys.empty()) _erase(*s);  // a section lives as long as it has keys
}
