#pragma once
// A square picture of one award model (a medal or a cup) rendered in a 3D world of its own with a
// transparent background: once as a still three-quarter view, or every frame while it spins.
// Mouse input passes through it.
#include "engine/scene/node_3d.h"
#include "engine/ui/control.h"

#include <memory>

class Camera3D;
class SubViewport;
class Texture;

class AwardView : public Control {
public:
    static constexpr double SPIN_SPEED = 1.3;    // radians per second
    static constexpr double STILL_TURN = -0.45;  // radians about the vertical axis
    static constexpr double MEDAL_HEIGHT = 2.0, MEDAL_CENTER_Y = 0.28;
    static constexpr double TROPHY_HEIGHT = 1.9, TROPHY_CENTER_Y = 0.78;

    // `height`: metres shown from top to bottom; `center_y`: the height in the middle.
    AwardView(std::unique_ptr<Node3D> model, double side, bool spin = false, double height = 1.9,
              double center_y = 0.2);

    // The picture, to draw elsewhere too.
    std::shared_ptr<Texture> picture() const;
    Node3D* get_model() const { return _model; }
    SubViewport* get_viewport() const { return _viewport; }
    Camera3D* get_camera() const { return _camera; }
    bool is_spinning() const { return _spin; }
    double get_age() const { return _age; }

protected:
    void _process(double delta) override;
    void _draw() override;

private:
    SubViewport* _viewport = nullptr;
    Camera3D* _camera = nullptr;
    Node3D* _model = nullptr;
    bool _spin;
    double _age = 0.0;
};
