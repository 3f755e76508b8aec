#pragma once
// The developer overlay of a development run: for now a panel that says what build this is and
// closes again (Esc, the pad's back button or its button).
#include "engine/ui/canvas_layer.h"
#include "engine/core/signal.h"

class DevTools : public CanvasLayer {
public:
    static constexpr const char* SCENE = "scripts/dev_tools";
    DevTools();
    Signal<> closed;
    void close();

protected:
    void _input(const InputEvent& event) override;

private:
    bool _closing = false;
};
