#pragma once
// The menus' fallback backdrop: a low-poly afternoon landscape of Grünes Land (slate sky, warm
// sun, faceted mountains and hills, pines) with a road curving away to the horizon. RGB bytes.
#include <vector>

constexpr const char* MENU_BACKDROP_PATH = "assets/ui/menu_hintergrund.jpg";
constexpr int MENU_BACKDROP_WIDTH = 1920;
constexpr int MENU_BACKDROP_HEIGHT = 1080;

std::vector<unsigned char> make_menu_backdrop(int width, int height);
