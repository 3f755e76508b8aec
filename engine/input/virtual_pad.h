#pragma once
// A game pad made in software (SDL's virtual joystick) in the standard layout: 15 buttons and
// 6 axes. Tests plug it in, press its buttons, move its sticks and read back its rumble; the
// events travel through SDL exactly like a real pad's. Needs Input::open() first.
#include <SDL2/SDL.h>

#include <string>

class VirtualPad {
public:
    struct Rumble {
        double weak = 0.0;    // high-frequency motor, 0..1
        double strong = 0.0;  // low-frequency motor, 0..1
        int requests = 0;     // how many times SDL asked the pad to rumble (stops included)
    };

    // Pads made with the same name, vendor and product look like the same model (same GUID).
    explicit VirtualPad(const std::string& name = "Virtuelles Pad", uint16_t vendor = 0x1209, uint16_t product = 0x0001);
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool plug_in();  // false with SDL's error when SDL refuses
    void unplug();
    bool is_plugged_in() const { return _joystick != nullptr; }

    // The state changes reach the queue as pad events at the next Input::poll().
    void set_button(int button, bool pressed);
    // Sticks -1..1, triggers 0..1.
    void set_axis(int axis, double value);
    Rumble rumble() const { return _rumble; }

private:
    static int on_rumble(void* self, Uint16 low, Uint16 high);
    std::string _name;
    uint16_t _vendor, _product;
    int _device_index = -1;
    SDL_Joystick* _joystick = nullptr;
    Rumble _rumble;
};
