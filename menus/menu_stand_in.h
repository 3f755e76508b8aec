#pragma once
// A screen the menu leads to that is not built yet (online play, the credits): it says so and
// goes back to the main menu by its button, Esc or the pad's back button.
#include "engine/ui/button.h"
#include "engine/ui/control.h"

#include <string>

class MenuStandIn : public Control {
public:
    MenuStandIn(std::string path, std::string message);
    // Registers a stand-in for a path that has no scene of its own yet.
    static void register_missing(const std::string& path, const std::string& message);
    Button* back() const { return _back; }
    const std::string& stands_for() const { return _path; }

protected:
    void _ready() override;
    void _input(const InputEvent& event) override;

private:
    void _leave();
    std::string _path;
    Button* _back = nullptr;
};
