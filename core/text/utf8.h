#pragma once
// Character-wise handling of UTF-8 text: names are cut by code points, never inside a multi-byte
// character. A byte that starts no valid sequence counts as one character of its own.
#include <cstddef>
#include <string>

class Utf8 {
public:
    // Number of characters (code points).
    static size_t length(const std::string& text);
    // The first `max_chars` characters.
    static std::string cut(const std::string& text, size_t max_chars);
    // The text followed by blanks up to `width` characters (a longer text stays whole), so that
    // columns of names with umlauts line up.
    static std::string pad_right(const std::string& text, size_t width);

private:
    // Byte length of the character starting at `pos` (1 for a stray or broken byte).
    static size_t _char_bytes(const std::string& text, size_t pos);
};
