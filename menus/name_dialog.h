#pragma once
// Asks every joined player for a name, one after another: a keyboard player types into a text
// field, a pad or touch player gets the on-screen keyboard. Each name is stored in the records
// under the player's number as soon as it is given. Removes itself after `finished` (everybody
// has a name) or `cancelled` (Esc while the text field shows).
#include "engine/scene/node_ref.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/panel_container.h"
#include "menus/name_keyboard.h"

#include <set>
#include <string>
#include <vector>

class Highscores;

class NameDialog : public CanvasLayer {
public:
    static constexpr int LAYER = 60;
    static inline const Color YELLOW = NameKeyboard::YELLOW;

    NameDialog();

    std::vector<std::string> devices;  // player 1 first; empty: one keyboard player
    std::string heading = "Grand Prix";
    // The records the names go to (the run's records when not set).
    Highscores* records = nullptr;

    Signal<> finished;
    Signal<> cancelled;

    // What a typed name becomes: control characters and broken bytes dropped, blanks trimmed,
    // cut to 16 characters; nothing left gives "Spieler n".
    static std::string clean_name(const std::string& text, int number);
    static std::string default_name(int number);

    int index() const { return _index; }
    PanelContainer* panel() const { return _panel; }
    Label* prompt() const { return _prompt; }
    LineEdit* edit() const { return _edit; }
    NameKeyboard* keyboard() const { return _keyboard.get(); }
    void submit(const std::string& text);

protected:
    void _ready() override;
    void _input(const InputEvent& event) override;

private:
    void _build();
    void _ask();
    Highscores& _records() const;
    int _index = 0;
    bool _over = false;
    PanelContainer* _panel = nullptr;
    Label* _heading = nullptr;
    Label* _prompt = nullptr;
    LineEdit* _edit = nullptr;
    NodeRef<NameKeyboard> _keyboard;
    // Pads that went away while the dialog ran: their players keep the name they had.
    std::set<int> _gone;
};
