#pragma once
// Small command-line helpers shared by the harness's modes.
#include <string>
#include <vector>

// "2.5,4,7": seconds from the start, each finite and at most `limit`; sorted, without repeats.
bool parse_times(const std::string& text, double limit, std::vector<double>* out);
// "bild.png" at 2.5 s -> "bild-2.5.png".
std::string picture_name(const std::string& base, double t);
