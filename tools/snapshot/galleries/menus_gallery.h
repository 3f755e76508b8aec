#pragma once
// A picture of the menu building blocks for looking at them: registered as the scene
// "demo/menus" (the snapshot tool draws it; laid out for --size=1920x1080). Steppers in every
// state, player cards waiting and ready, all vector icons, the prompt footers for keyboard,
// touch and each pad family, every prompt glyph, and the on-screen keyboard.
#include "engine/ui/control.h"

class MenusGallery : public Control {
public:
    static constexpr const char* SCENE = "demo/menus";
    static constexpr const char* NAME_SCENE = "demo/menus/name";
    // The title menu's join screen with two players in, its bindings overlay, and the pause
    // overlay with its settings open (the title menu itself is "scenes/menu").
    static constexpr const char* JOIN_SCENE = "demo/menus/join";
    static constexpr const char* BINDINGS_SCENE = "demo/menus/bindings";
    static constexpr const char* PAUSE_SCENE = "demo/menus/pause";
    static void register_scene();
    MenusGallery();

protected:
    void _ready() override;

private:
    void _build();
    Control* _focus_me = nullptr;
};
