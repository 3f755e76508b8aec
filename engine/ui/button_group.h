#pragma once
// Toggle buttons of which at most one is pressed: pressing one lets the others go.
#include "engine/core/signal.h"
#include "engine/scene/node_ref.h"

#include <algorithm>
#include <vector>

class BaseButton;

class ButtonGroup {
public:
    // Pressing the pressed button again lets it go (otherwise it stays pressed).
    bool allow_unpress = false;
    // The button that became pressed.
    Signal<BaseButton*> pressed;

    std::vector<BaseButton*> get_buttons() const {
        std::vector<BaseButton*> out;
        for (auto& b : _buttons)
            if (b) out.push_back(b.get());
        return out;
    }
    BaseButton* get_pressed_button() const;

    void _add(BaseButton* b) { _buttons.push_back(NodeRef<BaseButton>(b)); }
    void _remove(BaseButton* b) {
        _buttons.erase(std::remove_if(_buttons.begin(), _buttons.end(),
                                      [b](const NodeRef<BaseButton>& r) { return !r || r.get() == b; }),
                       _buttons.end());
    }

private:
    std::vector<NodeRef<BaseButton>> _buttons;
};
