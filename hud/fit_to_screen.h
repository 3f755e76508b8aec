#pragma once
// Keeps a menu box within the window height: whenever the box's minimum height would take more
// than 94 % of the window, the box is scaled down about its centre (never up). Runs every frame,
// also while the game is paused, as a child of the box it watches.
#include "engine/scene/node.h"
#include "engine/scene/node_ref.h"
#include "engine/ui/control.h"

class FitToScreen : public Node {
public:
    static constexpr double MAX_SHARE = 0.94;

    // Creates the watcher as a child of `box`; it lives and dies with the box.
    static FitToScreen* watch(Control* box);
    // The scale a box needs for a minimum height in a window height.
    static double factor_for(double needed, double window_height);

    explicit FitToScreen(Control* box);
    // One check now (the frame does it too).
    void fit();

protected:
    void _process(double delta) override;

private:
    NodeRef<Control> _box;
};
