#pragma once
// A player's view rendered at the window's real pixel count: the 3D picture uses every window
// pixel while the HUD inside the viewport keeps its logical layout; the multisampling drops to 2x
// for very large pictures. `prepare` turns a viewport container into such a view (mobile builds
// keep the container's own stretched view).
#include "engine/ui/control.h"

class SubViewport;
class SubViewportContainer;

class HiResView : public Control {
public:
    static constexpr long MSAA_LIMIT = 4000000;

    explicit HiResView(std::string name = "HiResView");

    // Logical units to window pixels; the platform sets it from the window's content scale.
    static inline double display_scale = 1.0;

    // Moves the container's viewport into a new HiResView filling the container and returns the
    // viewport (the player's HUD root and camera holder).
    static SubViewport* prepare(SubViewportContainer* container);

    SubViewport* get_viewport() const;
    // Sizes the viewport to the control (nothing while the control is under 1 px).
    void refit();

    void _process(double delta) override;
    void _draw() override;

private:
    Vec2 _fitted{-1.0};
    double _fitted_scale = 0.0;
};
