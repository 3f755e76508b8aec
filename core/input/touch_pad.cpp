/*
 * Turns the touches of one finger into steering, gas and brake values. handle_input claims the
 * finger and moves the knob, update derives gas, brake and the steering target from the knob at
 * once, and process eases the steering toward that target frame by frame. release resets all of
 * it, and drawing builds the picture from the same state. layout must run before the first touch,
 * because hits and deflection are measured from the centre it sets.
 */
#include "core/input/touch_pad.h"

#include "core/input/controls.h"
#include "core/input/touch_input.h"

#include <algorithm>
#include <cmath>

namespace {

const Color WHITE(1, 1, 1, 1);
const Color GREEN(0.5f, 1, 0.5f, 1);
const Color RED(1, 0.45f, 0.4f, 1);

Color with_alpha(Color c, double a) {
    c.a = float(std::clamp(a, 0.0, 1.0));
    return c;
}

}  // namespace

TouchPad::TouchPad(TouchInput& touch, Controls* controls) : _touch(touch), _controls(controls) {}

void TouchPad::layout(Vec2 screen_size, double margin, double left_inset) {
    _centre = Vec2(left_inset + margin + RADIUS + 10.0, screen_size.y - margin - BOTTOM_GAP - RADIUS);
    // A held finger keeps its knob position when the canvas changes; its deflection is then
    // measured from the new centre.
    if (_finger < 0) _knob = _centre;
    redraw();
}

// A straight blend from calm (0) to direct (1): 0.5 gives a dead zone of 0.15 and, below, a curve
// exponent of 2.1.
double TouchPad::deadzone(double s) { return DEADZONE_CALM + (DEADZONE_DIRECT - DEADZONE_CALM) * s; }
double TouchPad::curve(double s) { return CURVE_CALM + (CURVE_DIRECT - CURVE_CALM) * s; }

double TouchPad::steer_amount(double side, double s) {
    double d = deadzone(s);
    // Written as a negation so that NaN also gives 0.
    if (!(side > d)) return 0.0;
    // Rescaled so that steering grows from 0 at the edge of the dead zone and is full at 0.9: with
    // s 0.5, a side of 0.525 becomes 0.5, and 0.5 to the power 2.1 is about 0.23.
    return std::pow(std::clamp((side - d) / (STEER_FULL - d), 0.0, 1.0), curve(s));
}

double TouchPad::deadzone() { return deadzone(TouchInput::instance().steer_sensitivity()); }
double TouchPad::curve() { return curve(TouchInput::instance().steer_sensitivity()); }
double TouchPad::steer_amount(double side) { return steer_amount(side, TouchInput::instance().steer_sensitivity()); }

Vec2 TouchPad::deflection() const {
    Vec2 d = (_knob - _centre) / RADIUS;
    return Vec2(std::clamp(d.x, -1.0, 1.0), std::clamp(d.y, -1.0, 1.0));
}

bool TouchPad::handle_input(const InputEvent& event) {
    if (event.type == InputEvent::Type::TOUCH) {
        if (event.pressed) {
            if (_finger >= 0) return false;  // a second finger belongs to the buttons
            Vec2 off = glm::abs(event.position - _centre);
            // 1.5 times 95: a touch up to 142.5 pixels from the centre on each axis counts, so a
            // near miss beside the drawn square still takes hold.
            double reach = TOUCH_REACH * RADIUS;
            if (!(off.x <= reach && off.y <= reach)) return false;
            _finger = event.index;
            _knob = event.position;
            _gas = false;  // every new touch starts without gas
            update();
            return true;
        }
        // The second test keeps an event with index -1 from matching the idle value of _finger.
        if (event.index != _finger || _finger < 0) return false;
        release();
        return true;
    }
    if (event.type == InputEvent::Type::DRAG) {
        if (event.index != _finger || _finger < 0) return false;
        _knob = event.position;
        update();
        return true;
    }
    return false;
}

void TouchPad::update() {
    Vec2 d = deflection();
    double up = -d.y;
    double amount = steer_amount(std::abs(d.x), _touch.steer_sensitivity());
    _steer_target = d.x < 0.0 ? -amount : amount;
    bool full = amount >= 1.0;
    // Ticks once on reaching full lock, not again for each drag event while it is held there.
    if (full && !_full_lock) tick();
    _full_lock = full;
    _brake = up < -BRAKE_ON;
    // Hysteresis: between -0.1 and 0.25 the gas keeps its state, so a finger trembling around one
    // threshold does not make it flicker.
    if (up > GAS_ON && !_gas) {
        _gas = true;
        if (!_touch.auto_gas()) tick();
    } else if (up < GAS_OFF) {
        _gas = false;
    }
    _touch.set_value("accelerate", _gas && !_brake ? 1.0 : 0.0);
    _touch.set_value("brake", _brake ? 1.0 : 0.0);
    redraw();
}

void TouchPad::process(double delta) {
    if (_finger < 0) return;
    if (!std::isfinite(delta) || delta < 0.0) delta = 0.0;
    // Exponential easing, independent of the frame rate: a step of 0.06 s covers about 63 % of the
    // remaining way, and two steps of 0.03 s cover the same.
    _steer_value += (_steer_target - _steer_value) * (1.0 - std::exp(-delta / STEER_SMOOTH));
    _touch.set_value("left", _steer_value < 0.0 ? -_steer_value : 0.0);
    _touch.set_value("right", _steer_value > 0.0 ? _steer_value : 0.0);
}

void TouchPad::release() {
    _finger = -1;
    _knob = _centre;
    _gas = _brake = _full_lock = false;
    _steer_value = _steer_target = 0.0;
    // Steering must be zeroed here too, because process returns early once no finger is held and
    // would leave the last value standing.
    for (const char* action : {"left", "right", "accelerate", "brake"}) _touch.set_value(action, 0.0);
    redraw();
}

void TouchPad::tick() {
    if (_controls) _controls->rumble(Controls::TOUCH, 0.0, 0.6, 0.02);
}

void TouchPad::redraw() {
    if (redraw_requested) redraw_requested();
}

std::vector<TouchPad::Primitive> TouchPad::drawing() const {
    std::vector<Primitive> out;
    bool held = _finger >= 0;
    double a = held ? 0.35 : 0.2;

    Primitive pad;
    pad.kind = Primitive::Kind::ROUNDED_RECT;
    pad.position = _centre - Vec2(RADIUS);
    pad.size = Vec2(2.0 * RADIUS);
    pad.radius = CORNER;
    pad.color = with_alpha(WHITE, a * 0.4);
    pad.border_width = 4.0;
    pad.border_color = with_alpha(WHITE, a + 0.15);
    out.push_back(pad);

    // The band the finger can move in without steering.
    double half_band = deadzone(_touch.steer_sensitivity()) * RADIUS;
    Primitive band;
    band.kind = Primitive::Kind::RECT;
    band.position = Vec2(_centre.x - half_band, _centre.y - RADIUS + 6.0);
    band.size = Vec2(2.0 * half_band, 2.0 * RADIUS - 12.0);
    band.color = with_alpha(WHITE, a * 0.35);
    out.push_back(band);

    const Vec2 dirs[4] = {Vec2(0, -1), Vec2(0, 1), Vec2(-1, 0), Vec2(1, 0)};
    for (int i = 0; i < 4; ++i) {
        Vec2 dir = dirs[i];
        Vec2 side(-dir.y, dir.x);
        Vec2 anchor = _centre + dir * (RADIUS - 16.0);
        Primitive arrow;
        arrow.kind = Primitive::Kind::TRIANGLE;
        arrow.points = {anchor + dir * 11.0, anchor - dir * 6.6 + side * 11.0, anchor - dir * 6.6 - side * 11.0};
        if (i == 0 && _gas) arrow.color = with_alpha(GREEN, a + 0.3);
        else if (i == 1 && _brake) arrow.color = with_alpha(RED, a + 0.3);
        else arrow.color = with_alpha(WHITE, a + 0.1);
        out.push_back(arrow);
    }

    Primitive knob;
    knob.kind = Primitive::Kind::DISC;
    knob.radius = KNOB_RADIUS;
    if (!held) {
        knob.position = _centre;
        knob.color = with_alpha(WHITE, 0.25);
    } else {
        // deflection is clamped, so the drawn knob's centre stops at the edge of the square while
        // the finger slides on beyond it.
        knob.position = _centre + deflection() * RADIUS;
        if (_brake) knob.color = with_alpha(RED, 0.75);
        else if (_gas) knob.color = with_alpha(GREEN, 0.7);
        else knob.color = with_alpha(WHITE, 0.55);
    }
    out.push_back(knob);
    return out;
}
