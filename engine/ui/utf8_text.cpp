/*
 * Measures, cuts and cleans UTF-8 text by code point. _sequence validates one sequence, and the
 * other methods advance by its result, directly or through byte_offset. Counting and cutting take
 * an invalid byte as one character, which keeps length and byte_offset in agreement; sanitize
 * drops it instead.
 */
#include "engine/ui/utf8_text.h"

#include <cstdint>

// Requires pos < s.size(), since the first byte is read without a check.
size_t Utf8Text::_sequence(std::string_view s, size_t pos) {
    uint8_t c = uint8_t(s[pos]);
    size_t n;
    uint32_t cp;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (pos + n > s.size()) return 0;
    for (size_t i = 1; i < n; ++i) {
        uint8_t k = uint8_t(s[pos + i]);
        if ((k & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A4 starts as 3 and becomes (3 << 6) | 0x24 =
        // 0xE4.
        cp = (cp << 6) | (k & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static const uint32_t MIN[5] = {0, 0, 0x80, 0x800, 0x10000};
    // MIN is indexed by sequence length: C0 80 decodes to 0, below the 0x80 a two-byte form needs.
    if (cp < MIN[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

size_t Utf8Text::length(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size();) {
        size_t k = _sequence(text, i);
        i += k ? k : 1;
        ++n;
    }
    return n;
}

size_t Utf8Text::byte_offset(std::string_view text, size_t index) {
    size_t i = 0;
    for (size_t c = 0; c < index && i < text.size(); ++c) {
        size_t k = _sequence(text, i);
        i += k ? k : 1;
    }
    return i;
}

std::string Utf8Text::left(const std::string& text, size_t count) { return text.substr(0, byte_offset(text, count)); }

std::string Utf8Text::mid(const std::string& text, size_t from, size_t count) {
    size_t a = byte_offset(text, from);
    if (count == std::string::npos) return text.substr(a);
    size_t b = a + byte_offset(text.substr(a), count);
    return text.substr(a, b - a);
}

std::string Utf8Text::sanitize(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t k = _sequence(text, i);
        if (k == 0) {
            // Skips a single byte, so a valid character right after a broken lead byte is kept.
            ++i;
            continue;
        }
        uint8_t c = uint8_t(text[i]);
        if (!(k == 1 && (c < 0x20 || c == 0x7F))) out.append(text, i, k);
        i += k;
    }
    return out;
}
