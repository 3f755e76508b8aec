#pragma once
// The overlay a running race or battle opens on Esc, the pad's Start button or the touch menu
// button. Offline it pauses the tree and offers resume, restart, another track (or arena), another
// vehicle, the main menu, the settings sliders and the bindings. Online the race goes on below,
// and the only way out besides resuming is leaving the room (`leave_requested`).
#include "engine/ui/button.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/grid_container.h"

#include <string>

class PauseMenu : public CanvasLayer {
public:
    static constexpr int LAYER = 50;
    static constexpr const char* MENU_SCENE = "scenes/menu";
    static constexpr const char* TRACK_SELECT_SCENE = "scenes/track_select";
    static constexpr const char* CAR_SELECT_SCENE = "scenes/car_select";

    explicit PauseMenu(std::string other_text = "Andere Strecke");

    std::string other_label;
    bool online = false;  // set before the overlay enters the tree
    Signal<> leave_requested;

    void open();
    void close();
    bool is_open() const { return is_visible(); }

    // The overlay under `root` (made the first time), opened: how races reach it.
    static PauseMenu* open_on(Node* root, const std::string& other_text);
    // Makes open_on the way races and battles pause.
    static void install();

    Button* resume_button() const { return _resume; }
    Button* settings_button() const { return _settings_button; }
    GridContainer* settings() const { return _settings; }
    Button* find_button(const std::string& text) const;

protected:
    void _enter_tree() override;
    void _input(const InputEvent& event) override;

private:
    void _build();
    void _go_to(const std::string& scene);
    void _toggle_settings();
    bool _built = false;
    Button* _resume = nullptr;
    Button* _settings_button = nullptr;
    Button* _controls_button = nullptr;
    GridContainer* _settings = nullptr;
};
