/*
 * Registers a virtual joystick with SDL and drives it through a handle it opens itself. That
 * handle is also the plugged-in flag: plug_in sets it, unplug clears it, and the setters do
 * nothing while it is null. SDL keeps the object's address for rumble callbacks, so the object
 * must stay in place while plugged in, and its destructor unplugs it.
 */
#include "engine/input/virtual_pad.h"

#include "engine/core/log.h"
#include "engine/input/input_event.h"

#include <algorithm>
#include <cmath>

VirtualPad::VirtualPad(const std::string& name, uint16_t vendor, uint16_t product)
    : _name(name), _vendor(vendor), _product(product) {}

VirtualPad::~VirtualPad() { unplug(); }

bool VirtualPad::plug_in() {
    if (_joystick) return true;
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = PAD_AXIS_COUNT;
    desc.nbuttons = PAD_BUTTON_DPAD_RIGHT + 1;
    desc.vendor_id = _vendor;
    desc.product_id = _product;
    desc.name = _name.c_str();
    desc.userdata = this;
    desc.Rumble = &VirtualPad::on_rumble;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        log_warn("VirtualPad: %s", SDL_GetError());
        return false;
    }
    // Our own handle keeps the joystick open, so its state can be set.
    _joystick = SDL_JoystickOpen(index);
    if (!_joystick) {
        log_warn("VirtualPad: %s", SDL_GetError());
        // Without a handle the pad could be neither driven nor found again by unplug, so it is
        // taken back out.
        SDL_JoystickDetachVirtual(index);
        return false;
    }
    _device_index = index;
    // Triggers rest at 0, which SDL's raw range calls -32768.
    SDL_JoystickSetVirtualAxis(_joystick, PAD_AXIS_TRIGGER_LEFT, -32768);
    SDL_JoystickSetVirtualAxis(_joystick, PAD_AXIS_TRIGGER_RIGHT, -32768);
    return true;
}

void VirtualPad::unplug() {
    if (!_joystick) return;
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) {  // SDL has shut down and taken the pad with it
        _joystick = nullptr;
        return;
    }
    // Must be read before the handle is closed, as the search below depends on it.
    SDL_JoystickID instance = SDL_JoystickInstanceID(_joystick);
    SDL_JoystickClose(_joystick);
    _joystick = nullptr;
    // The device index may have moved since other pads came and went: find ours by instance.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == instance && SDL_JoystickIsVirtual(i)) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    _device_index = -1;
}

void VirtualPad::set_button(int button, bool pressed) {
    if (_joystick) SDL_JoystickSetVirtualButton(_joystick, button, pressed ? 1 : 0);
}

void VirtualPad::set_axis(int axis, double value) {
    if (!_joystick) return;
    // NaN and infinity become 0, a centred stick or a released trigger.
    double v = std::isfinite(value) ? value : 0.0;
    Sint16 raw;
    // Relies on the triggers being numbered after the stick axes. A trigger spreads 0..1 over the
    // whole raw range: 0 gives -32768 and 1 gives 32767. A stick is symmetric, -32767 to 32767,
    // with 0 at rest.
    if (axis >= PAD_AXIS_TRIGGER_LEFT) raw = Sint16(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0 - 32768.0));
    else raw = Sint16(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
    SDL_JoystickSetVirtualAxis(_joystick, axis, raw);
}

int VirtualPad::on_rumble(void* self, Uint16 low, Uint16 high) {
    auto* pad = static_cast<VirtualPad*>(self);
    // Scales SDL's 16-bit motor strength so that 65535 becomes 1.0.
    pad->_rumble.strong = low / 65535.0;
    pad->_rumble.weak = high / 65535.0;
    pad->_rumble.requests++;
    return 0;
}
