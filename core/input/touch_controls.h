#pragma once
// The on-screen controls of a player who drives by touch: the steering and gas pad in the lower
// left corner, the round DRIFT, ITEM and switch buttons in the lower right corner and a pause
// button at the top centre, on a layer over the game view (the pause menu's layer covers it).
// The buttons write their actions into TouchInput; the pause button emits menu_requested. It
// also moves the touch player's speedometer out of the pad's way.
//
// Touch events arrive in window pixels and are turned into canvas pixels here. A finger that
// slides onto a button presses it and sliding off lets it go, wherever the touch began; several
// fingers work at once.
#include "core/input/touch_pad.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/scene/node_ref.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/control.h"

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Controls;
class Label;
class TextureRect;
class TouchInput;

class TouchControls : public CanvasLayer {
public:
    struct ButtonRow {
        const char* action;  // "" for the pause button
        const char* text;
        double radius;
        Color color;
    };
    static const std::array<ButtonRow, 3> BUTTONS;
    static const ButtonRow PAUSE_BUTTON;
    static constexpr int LAYER = 10;
    static constexpr double MARGIN = 40.0;
    static constexpr double GAP = 14.0;
    static constexpr double SPEEDO_SIZE = 136.0;
    static constexpr double SPEEDO_LEFT = 280.0;
    static constexpr double SPEEDO_TOP = 12.0;
    static constexpr int OUTLINE = 6;

    // `controls` gives the pad its ticks (null: none).
    explicit TouchControls(TouchInput& touch, Controls* controls);
    // On the game's services.
    TouchControls();
    ~TouchControls() override;

    Signal<> menu_requested;

    // Registers a speedometer (a 2D control) and lays out again.
    void make_room(Control* speedometer, double top = SPEEDO_TOP);
    // Places everything for a canvas size (also done on entering the tree and on every change of
    // the canvas size).
    void layout(Vec2 screen);

    TouchPad& pad() { return _pad; }
    // "drift", "fire", "switch" or "pause"; null for anything else or before entering the tree.
    Control* button(const std::string& key) const;
    Vec2 button_centre(const std::string& key) const;
    bool is_button_pressed(const std::string& key) const;
    // Left and right safe-area insets in canvas pixels (0 except on phones and tablets).
    Vec2 safe_insets() const;

    // The disc picture of a button: 2r x 2r pixels, a white rim 4 pixels wide, a soft outer edge.
    static std::shared_ptr<Image> disc_image(double radius, const Color& color);
    static Color pressed_color(const Color& color);

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _ready() override;
    void _process(double delta) override;
    void _input(const InputEvent& event) override;

private:
    struct Button {
        std::string key;
        std::string action;
        double radius = 0;
        NodeRef<TextureRect> node;
        std::shared_ptr<ImageTexture> normal, pressed;
        std::set<int> fingers;
        bool down = false;
    };
    struct Speedo {
        NodeRef<Control> control;
        double top;
    };
    void _build();
    void _set_fingers(int finger, Vec2 point, bool lifted);
    void _update_button(Button& b);
    void _release_buttons();
    void _draw_pad();

    TouchInput& _touch;
    Controls* _controls;
    TouchPad _pad;
    NodeRef<Control> _root;
    NodeRef<Control> _pad_view;
    std::vector<Button> _buttons;
    std::vector<Speedo> _speedos;
    Vec2 _screen{0.0};
    bool _was_paused = false;
};
