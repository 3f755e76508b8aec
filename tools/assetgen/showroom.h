#pragma once
// The vehicle select's backdrop: a showroom hall with panelled walls, light strips, spotlight
// cones falling onto a glossy floor and soft light pools on it. RGBA bytes, opaque.
#include <vector>

constexpr const char* SHOWROOM_PATH = "assets/ui/showroom.png";
constexpr int SHOWROOM_WIDTH = 1920;
constexpr int SHOWROOM_HEIGHT = 1080;

std::vector<unsigned char> make_showroom(int width, int height);
