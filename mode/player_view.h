#pragma once
// The camera and HUD widgets of one player's view, found by name in its viewport, and the flash
// that shows in "Message".
#include <string>

class ChaseCamera;
class Label;
class Minimap;
class Speedometer;

struct PlayerView {
    ChaseCamera* camera = nullptr;
    Label* name = nullptr;
    Label* lap = nullptr;
    Label* time = nullptr;
    Label* lap_times = nullptr;
    Label* place = nullptr;
    Label* message = nullptr;
    Label* wrong_way = nullptr;
    Label* rockets = nullptr;
    Minimap* minimap = nullptr;
    Speedometer* speedometer = nullptr;
    double message_left = 0.0;  // seconds the flash still shows
    std::string message_text;   // what the flash wrote (a later text in "Message" stays)
};
