#pragma once
// A button that cycles through a short list of options: left/right (or a click on its left or
// right part) step back and forth with wrap-around, arrows at both ends push out a little on
// each step, and a row of dots shows the position (2 to 10 options).
#include "engine/render/texture.h"
#include "engine/ui/button.h"

#include <memory>
#include <string>
#include <vector>

class OptionStepper : public Button {
public:
    static constexpr const char* ARROW_LEFT = "assets/ui/taskel/arrow_decorative_w.png";
    static constexpr const char* ARROW_RIGHT = "assets/ui/taskel/arrow_decorative_e.png";
    static inline const Color ACCENT{1.0f, 0.76f, 0.18f, 1.0f};
    static constexpr double LEFT_SHARE = 0.3;  // a click on this part of the width steps back
    static constexpr int MAX_DOTS = 10;

    explicit OptionStepper(std::string name = "OptionStepper");

    Signal<int> item_selected;
    int selected = 0;

    // `id` is accepted for the list-button habit and ignored: an option's index is its place.
    void add_item(const std::string& label, int id = -1);
    int get_item_count() const { return int(_items.size()); }
    const std::vector<std::string>& items() const { return _items; }
    // Clamps into the list, shows the option; silent (no signal, no sound).
    void select(int index);
    // Moves by `direction` with wrap-around, plays a click, emits item_selected; nothing when
    // disabled or with fewer than two options.
    void step(int direction);

    double bump() const { return _bump; }
    // The tint of arrows and the selected dot in the current state.
    Color tint() const;
    // Dots drawn: centre and radius of each (empty with 1 or more than 10 options).
    struct Dot {
        Vec2 centre;
        double radius;
        Color color;
    };
    std::vector<Dot> dots() const;

protected:
    void _enter_tree() override;
    void _gui_input(const InputEvent& e) override;
    void _process(double delta) override;
    void _draw() override;
    void _focus_changed(bool on) override;

private:
    void _on_pressed();
    std::vector<std::string> _items;
    double _bump = 0.0;
    bool _clicked_left = false;
    bool _connected = false;
};
