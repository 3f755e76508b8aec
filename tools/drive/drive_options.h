#pragma once
// Small command-line helpers shared by the harness's modes.
#include <string>

// A whole number within lo..hi; false (and *out untouched) otherwise.
bool parse_int(const std::string& text, int lo, int hi, int* out);
// "bild.png" at 2.5 s -> "bild-2.5.png".
std::string picture_name(const std::string& base, double t);
