#pragma once
// HUD widget of the race and battle scenes: a round 270-degree gauge of the car's speed, from the
// lower left clockwise over the top to the lower right, with a green-yellow-red value arc, ticks, a
// needle and the speed in km/h. The owner sets both values every frame; the dial keeps its face
// (disc, scale, ticks) until it is resized and draws only the value over it.
#include "engine/ui/control.h"

class Speedometer : public Control {
public:
    static constexpr double START_ANGLE = 2.356;
    static constexpr double SWEEP = 4.712;

    explicit Speedometer(std::string name = "Speedometer");

    double speed_kmh = 0.0;
    double max_kmh = 140.0;

    // speed / max (max at least 1), clamped to 0..1.
    double ratio() const;
    // The value arc's colour at a ratio.
    static Color arc_color(double ratio);
    // The needle's angle (radians from +x towards +y, y pointing down).
    double needle_angle() const { return START_ANGLE + SWEEP * ratio(); }

    void _process(double delta) override;
    void _draw() override;

    // How often the face was drawn.
    int face_draws() const { return _face_draws; }

private:
    void _draw_face(const Vec2& c, double R);

    char _text[16] = {0};
    // The face in two layers, under and over the value arc, for the size it was drawn at.
    CanvasCommands _face_under, _face_over;
    Vec2 _face_size{-1.0};
    int _face_draws = 0;
    std::string _shown;
};
