/*
 * Steps through a string character by character: the three public functions advance only by what
 * _char_bytes returns, which is at least 1 and never reaches past the end, so broken input cannot
 * stall or overrun them.
 */
#include "core/text/utf8.h"
#include <cstdint>

size_t Utf8::_char_bytes(const std::string& text, size_t pos) {
    unsigned char c = (unsigned char)text[pos];
    size_t n;
    uint32_t cp;
    if (c < 0x80) return 1;
    // 0xc0 and 0xc1 are missing because they could only begin overlong forms, so the later range
    // check needs no two-byte case.
    if (c >= 0xc2 && c <= 0xdf) { n = 2; cp = c & 0x1f; }
    else if (c >= 0xe0 && c <= 0xef) { n = 3; cp = c & 0x0f; }
    else if (c >= 0xf0 && c <= 0xf4) { n = 4; cp = c & 0x07; }
    else return 1;
    if (pos + n > text.size()) return 1;
    for (size_t i = 1; i < n; ++i) {
        unsigned char d = (unsigned char)text[pos + i];
        if ((d & 0xc0) != 0x80) return 1;
        // For "ü" (c3 bc) the lead byte leaves 3, and 3 << 6 | 0x3c gives 0xfc.
        cp = (cp << 6) | (d & 0x3f);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
        return 1;
    return n;
}

size_t Utf8::length(const std::string& text) {
    size_t count = 0;
    for (size_t pos = 0; pos < text.size(); pos += _char_bytes(text, pos)) ++count;
    return count;
}

std::string Utf8::cut(const std::string& text, size_t max_chars) {
    size_t pos = 0;
    for (size_t count = 0; count < max_chars && pos < text.size(); ++count) pos += _char_bytes(text, pos);
    return text.substr(0, pos);
}

std::string Utf8::pad_right(const std::string& text, size_t width) {
    const size_t n = length(text);
    return n >= width ? text : text + std::string(width - n, ' ');
}
