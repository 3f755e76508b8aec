/*
 * Vets effect calls, state snapshots and look updates from the network. The checks are static and
 * only return a verdict, so counting a refusal in `rejected` is left to the caller.
 */
#include "vehicle/car_net_mirror.h"

#include <algorithm>
#include <cmath>

namespace {

bool is_vec3(const Variant& v) { return v.type() == Variant::Type::VEC3; }

bool seconds_ok(const Variant& v) {
    if (!v.is_number()) return false;
    const double s = v.as_real();
    return std::isfinite(s) && s >= 0.0 && s <= CarNetMirror::MAX_EFFECT_SECONDS;
}

}  // namespace

bool CarNetMirror::finite_vec(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The length band tolerates rounding drift but bars a zero quaternion, which cannot be normalised.
// The value itself is left as it came.
bool CarNetMirror::finite_quat(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
           glm::length(q) > 0.5 && glm::length(q) < 1.5;
}

// A missing argument reads as nil, so effect_ok treats it like an explicit nil. The result refers
// into `args` or to the shared nil, so don't keep it longer than `args` lives.
const Variant& CarNetMirror::arg(const VariantArray& args, size_t i) {
    static const Variant nil;
    return i < args.size() ? args[i] : nil;
}

bool CarNetMirror::effect_ok(const std::string& method, const VariantArray& args) {
    if (std::find(NET_EFFECTS.begin(), NET_EFFECTS.end(), method) == NET_EFFECTS.end()) return false;
    const Variant& a0 = arg(args, 0);
    const Variant& a1 = arg(args, 1);
    if (method == "slow_down" || method == "slip") return seconds_ok(a0);
    if (method == "push_away") {
        const Vec3 dir = a0.as_vec3(Vec3(NAN));
        // NaN marks a missing or non-numeric strength, which the isfinite test below then refuses.
        const double strength = a1.is_number() ? a1.as_real() : NAN;
        return is_vec3(a0) && finite_vec(dir) && length(dir) <= MAX_PUSH_DIRECTION && std::isfinite(strength) &&
               strength >= 0.0 && strength <= MAX_PUSH_STRENGTH;
    }
    if (method == "start_boost") return seconds_ok(a0) && (a1.is_nil() || a1.is_bool());
    if (method == "take_hit") return (a0.is_nil() || a0.is_int()) && (a1.is_nil() || a1.is_bool());
    if (method == "give_item") return a0.is_string() && ITEM_NAMES.count(a0.as_string()) > 0;
    return true;
}

bool CarNetMirror::state_ok(const VariantArray& state) {
    // The size test comes first because the indexing after it relies on it.
    if (state.size() < 4 || !is_vec3(state[0]) || !is_vec3(state[1]) || !is_vec3(state[2]) ||
        state[3].type() != Variant::Type::QUAT)
        return false;
    return finite_vec(state[0].as_vec3()) && finite_vec(state[1].as_vec3()) && finite_vec(state[2].as_vec3()) &&
           finite_quat(state[3].as_quat());
}

bool CarNetMirror::look_ok(const VariantArray& look) {
    // A short array passes as "no look sent", so true does not promise three entries.
    if (look.size() < 3) return true;
    const double steer = look[0].as_real(0.0), gas = look[1].as_real(0.0);
    const int side = int(look[2].as_int(0));
    return std::isfinite(steer) && std::isfinite(gas) && side >= -1 && side <= 1;
}
