#pragma once
// The kart of the title screen, seen from the side and facing right: RGBA bytes, transparent
// around it, drawn supersampled so its edges are smooth.
#include <vector>

constexpr const char* TITLE_KART_PATH = "assets/ui/title_kart.png";
constexpr int TITLE_KART_WIDTH = 640;
constexpr int TITLE_KART_HEIGHT = 360;

std::vector<unsigned char> make_title_kart(int width, int height);
