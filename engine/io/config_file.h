#pragma once
// INI-style settings file: [section] headers and `key = value` lines whose values are Variant literals.
// Reading is strict and bounded: a broken line is skipped with a warning on stderr, the rest still loads.
// Saving is atomic: a temporary file in the same folder, flushed, then renamed over the old one.
#include "engine/core/variant.h"

#include <string>
#include <vector>

class ConfigFile {
public:
    enum class LoadResult { OK, MISSING, UNREADABLE };

    // Replaces the contents with the file's (only on OK; otherwise they stay as they were). MISSING: no such file; UNREADABLE: cannot be read at all
    // or is not a settings file (binary, over the size bound, or no line could be parsed).
    LoadResult load(const std::string& path);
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
    void clear() { _sections.clear(); }

    // Bounds of what a settings file may be.
    static constexpr size_t MAX_FILE_BYTES = 4 * 1024 * 1024;
    static constexpr size_t MAX_LINE_BYTES = 64 * 1024;

private:
    bool _parse(const std::string& text, const std::string& source, int* skipped);

    std::vector<std::pair<std::string, Dictionary>> _sections;
};
