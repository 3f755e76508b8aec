#pragma once
// The car's network side: the checks on everything that arrives from the wire, the buttons of the
// remote driver, the echo guard (an effect applied from the network is not sent back) and the
// cars it is touching as a client. A value that is not finite or lies outside what the game ever
// sends is dropped and counted in `rejected`, never applied.
#include "engine/core/math.h"
#include "engine/core/variant.h"
#include "vehicle/car_constants.h"

#include <cstdint>
#include <set>
#include <string>

class CarNetMirror : public CarConstants {
public:
    // Ranges the effect calls use in the game (longest slow-down, strongest push, longest
    // boost), with room to spare; a push direction is a unit vector, give or take.
    static constexpr double MAX_EFFECT_SECONDS = 30.0;
    static constexpr double MAX_PUSH_STRENGTH = 60.0;
    static constexpr double MAX_PUSH_DIRECTION = 1.5;

    int rejected = 0;
    bool echo = false;  // applying an effect that came from the network
    bool reset_held = false, fire_held = false, switch_held = false;
    std::set<uint64_t> touching;  // instance ids: a freed car leaves nothing dangling

    // Whether `method` is an effect the network may call and `args` are usable for it.
    static bool effect_ok(const std::string& method, const VariantArray& args);
    // The argument at i, nil past the end.
    static const Variant& arg(const VariantArray& args, size_t i);
    static bool finite_vec(const Vec3& v);
    // Finite and near unit length.
    static bool finite_quat(const Quat& q);
    // [position, velocity, spin, rotation] as sent by net_state, all finite.
    static bool state_ok(const VariantArray& state);
    // [steer, gas, drift side] as sent by net_look: false when present but unusable.
    static bool look_ok(const VariantArray& look);
};
