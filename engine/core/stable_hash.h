#pragma once
// A text hash that never changes between runs, builds or machines (FNV-1a over the UTF-8 bytes).
// Seeds of generated scenery derive from it: changing the algorithm would change every such world.
#include <cstdint>
#include <string_view>

uint32_t stable_hash(std::string_view text);
uint64_t stable_hash64(std::string_view text);
