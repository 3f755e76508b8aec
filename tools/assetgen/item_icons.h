#pragma once
// The item bar's icons (flat SVG on a coloured tile, bold dark outlines so they read at 48 px)
// and the firm's logo (a word mark with alpha).
#include <string>
#include <vector>

// SVG text of an item or special key's icon; empty for a key without one.
std::string make_item_icon(const std::string& key);
// The logo as RGBA rows, `width` x `height` pixels.
std::vector<unsigned char> make_logo(int width, int height);
