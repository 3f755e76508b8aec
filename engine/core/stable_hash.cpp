/*
 * Both widths xor each byte in before multiplying, and read it as unsigned so signed-char
 * platforms hash non-ASCII text alike.
 */
#include "engine/core/stable_hash.h"

uint32_t stable_hash(std::string_view text) {
    uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

uint64_t stable_hash64(std::string_view text) {
    uint64_t h = 14695981039346656037ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}
