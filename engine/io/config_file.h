#pragma once
// INI-style settings file: [section] headers and `key = value` lines whose values are Variant literals.
// Reading is strict and bounded: a broken line is skipped with a warning on stderr, the rest still loads.
// Saving is atomic: a temporary file in the same folder, flushed, then renamed over the old one.
#include "engine/core/variant.h"

#include <string>
#include <unordered_map>
#include <vector>

class ConfigFile {
public:
    enum class LoadResult { OK, MISSING, UNREADABLE };

    // Replaces the contents with the file's (only on OK; otherwise they stay as they were). MISSING: no such file; UNREADABLE: cannot be read at all
    // or is not a settings file (binary, over the size bound, or no line could be parsed).
    // `skipped` (when given) receives the count of broken lines that were left out.
    LoadResult load(const std::string& path, int* skipped = nullptr);
    // Parses text (replacing the contents unless it is unusable); the count of skipped broken lines is returned through `skipped` when given.
    bool parse(const std::string& text, int* skipped = nullptr);
    // Atomic write; false (and the old file left intact) on any failure.
    bool save(const std::string& path) const;
    std::string to_text() const;

    bool has_section(const std::string& section) const;
    bool has_section_key(const std::string& section, const std::string& key) const;
    Variant get_value(const std::string& section, const std::string& key, const Variant& fallback = Variant()) const;
    void set_value(const std::string& section, const std::string& key, const Variant& value);  // nil erases the key
    std::vector<std::string> get_sections() const;
    std::vector<std::string> get_section_keys(const std::string& section) const;
    void erase_section(const std::string& section);
    void erase_section_key(const std::string& section, const std::string& key);
    void clear();

    // Bounds of what a settings file may be.
    static constexpr size_t MAX_FILE_BYTES = 4 * 1024 * 1024;
    static constexpr size_t MAX_LINE_BYTES = 64 * 1024;

private:
    bool _parse(const std::string& text, const std::string& source, int* skipped);

    // Comment lines are kept with what follows them (a header or a key), so a rewrite keeps them.
    struct Section {
        std::string name;
        Dictionary keys;
        std::vector<std::string> comments;
        std::unordered_map<std::string, std::vector<std::string>> key_comments;
        bool erased = false;
    };
    const Section* _find(const std::string& name) const;
    Section* _find(const std::string& name);
    Section& _find_or_add(const std::string& name);
    void _erase(Section& s);

    // Sections in file order; erased ones stay as holes until they outnumber the rest, so that
    // finding and erasing a section cost the same for ten sections or a hundred thousand.
    std::vector<Section> _sections;
    std::unordered_map<std::string, size_t> _index;
    size_t _erased = 0;
    std::vector<std::string> _trailing_comments;
};
