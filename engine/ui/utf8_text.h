#pragma once
// Character-wise editing of UTF-8 text for text fields: lengths, cuts and inserts count code
// points and never split a multi-byte sequence. Broken input is cleaned (stray bytes dropped).
#include <cstddef>
#include <string>
#include <string_view>

class Utf8Text {
public:
    // Number of characters.
    static size_t length(std::string_view text);
    // Byte offset of character `index` (the byte length when past the end).
    static size_t byte_offset(std::string_view text, size_t index);
    // The first `count` characters.
    static std::string left(const std::string& text, size_t count);
    // Characters [from, from + count).
    static std::string mid(const std::string& text, size_t from, size_t count = std::string::npos);
    // Only whole, valid sequences; control characters (below U+0020, DEL) dropped.
    static std::string sanitize(const std::string& text);

private:
    // Bytes of a valid sequence starting at `pos`, 0 when the byte starts none.
    static size_t _sequence(std::string_view text, size_t pos);
};
