#pragma once
// The menu pictures: the button-prompt glyphs (pad buttons of three families and keyboard keys,
// one flat style), the stepper arrows, and the menu theme file.
#include "tools/assetgen/procedural_image.h"

#include <string>

// False for a glyph name it does not know.
bool make_prompt_glyph(const std::string& name, int size, ProceduralImage& out);
// The decorative stepper arrow pointing west (false) or east (true), white on transparent.
void make_stepper_arrow(bool east, int size, ProceduralImage& out);
// The text of the menu theme file.
std::string menu_theme_text();
