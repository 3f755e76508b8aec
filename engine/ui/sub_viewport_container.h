#pragma once
// A control that shows the picture of its child SubViewport over its whole rectangle. With
// `stretch` on, the viewport is sized to the control (picture and 2D canvas alike); with it off
// the viewport keeps the size its owner gives it and only its picture is shown here.
#include "engine/ui/control.h"

class SubViewport;

class SubViewportContainer : public Control {
public:
    explicit SubViewportContainer(std::string name = "SubViewportContainer");

    bool stretch = true;

    // The first SubViewport child (null when there is none).
    SubViewport* get_viewport() const;

    void _process(double delta) override;
    void _draw() override;

protected:
    std::unique_ptr<Node> _copy_self() const override;
};
