#pragma once
// The on-screen steering and gas pad: a rounded square worked by one finger. Up gives gas (with
// hysteresis), down brakes, sideways steers through a dead zone and a response curve set by the
// steering sensitivity. It writes "left", "right", "accelerate" and "brake" into TouchInput.
//
// Distances are pixels of the overlay's 2D canvas; the overlay passes touch events already in
// canvas coordinates, calls `process` every frame and draws `drawing()` whenever
// `redraw_requested` fires.
#include "engine/core/math.h"
#include "engine/input/input_event.h"

#include <array>
#include <functional>
#include <vector>

class Controls;
class TouchInput;

class TouchPad {
public:
    static constexpr double RADIUS = 95.0;
    static constexpr double CORNER = 30.0;
    static constexpr double TOUCH_REACH = 1.5;
    static constexpr double BOTTOM_GAP = 14.0;
    static constexpr double DEADZONE_CALM = 0.22;
    static constexpr double DEADZONE_DIRECT = 0.08;
    static constexpr double CURVE_CALM = 2.8;
    static constexpr double CURVE_DIRECT = 1.4;
    static constexpr double STEER_FULL = 0.9;
    static constexpr double STEER_SMOOTH = 0.06;
    static constexpr double GAS_ON = 0.25;
    static constexpr double GAS_OFF = -0.1;
    static constexpr double BRAKE_ON = 0.5;
    static constexpr double KNOB_RADIUS = 34.0;

    // One thing to draw, in canvas pixels.
    struct Primitive {
        enum class Kind { ROUNDED_RECT, RECT, TRIANGLE, DISC };
        Kind kind = Kind::RECT;
        Vec2 position{0.0};  // top left corner (rects) or centre (disc)
        Vec2 size{0.0};
        double radius = 0.0;  // corner radius or disc radius
        std::array<Vec2, 3> points{};
        Color color;
        double border_width = 0.0;  // anti-aliased outline of a rounded rect
        Color border_color;
    };

    // `controls` gives the ticks (short phone vibrations); null leaves them out.
    TouchPad(TouchInput& touch, Controls* controls);

    void layout(Vec2 screen_size, double margin, double left_inset = 0.0);
    // A press, drag or release; true when the pad took it (its holding finger).
    bool handle_input(const InputEvent& event);
    // Every frame: the steering follows its target smoothly.
    void process(double delta);
    // Lets go of everything (finger lifted, pause, resume, leaving the screen).
    void release();

    // Steering response of the global touch options, and of a given sensitivity.
    static double deadzone();
    static double curve();
    static double steer_amount(double side);
    static double deadzone(double sensitivity);
    static double curve(double sensitivity);
    static double steer_amount(double side, double sensitivity);

    Vec2 centre() const { return _centre; }
    Vec2 knob() const { return _knob; }
    int finger() const { return _finger; }
    bool gas() const { return _gas; }
    bool braking() const { return _brake; }
    double steer_target() const { return _steer_target; }
    double steer_value() const { return _steer_value; }
    Vec2 deflection() const;  // each axis -1..1; y grows downwards like the screen

    std::vector<Primitive> drawing() const;
    std::function<void()> redraw_requested;

private:
    void update();
    void tick();
    void redraw();

    TouchInput& _touch;
    Controls* _controls;
    Vec2 _centre{0.0};
    Vec2 _knob{0.0};
    int _finger = -1;
    bool _gas = false;
    bool _brake = false;
    bool _full_lock = false;
    double _steer_target = 0.0;
    double _steer_value = 0.0;
};
