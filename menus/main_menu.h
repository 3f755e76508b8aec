#pragma once
// Root of the start scene "scenes/menu". For now it shows nothing and, headless, just idles; the
// system's back request quits from here (Game::back_request).
#include "engine/scene/node.h"

class MainMenu : public Node {
public:
    static constexpr const char* SCENE = "scenes/menu";

    MainMenu();

    // Makes the scene known to the scene registry.
    static void register_scene();
};
