/*
 * Turns a car's place on the course into throttle, steering and drift input once per frame, then
 * uses held items and requests a respawn when the car makes no progress. `drive` projects the ball
 * onto the track, adds lane, dodge offsets and weave into one sideways target, and steers at a
 * point ahead on that line. Throttle follows the lower of a skill-scaled top speed and
 * `corner_speed`; `_drift_rule` may then rewrite the steering. Dodge decisions are hashes of place
 * and seed rather than random draws, so repeated frames agree without storing anything per
 * obstacle.
 */
#include "vehicle/ai_driver.h"

#include "vehicle/arcade_car.h"
#include "vehicle/specials.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Xor-shifts and odd multipliers spread each input bit over the word, so neighbouring inputs give
// unrelated results. Unsigned arithmetic wraps by definition, so overflow here is harmless.
uint32_t mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return uint32_t((x ^ (x >> 31)) & 0xffffffffULL);
}

// A point rounded to whole metres, hashed: the same box or crossing always gives the same number.
uint32_t point_hash(const Vec3& p) {
    // `llround` has no defined result for values outside its range, so such points all share hash
    // 0.
    if (!is_finite(p) || std::abs(p.x) > 1e9 || std::abs(p.y) > 1e9 || std::abs(p.z) > 1e9) return 0;
    const uint64_t x = uint64_t(std::llround(p.x)), y = uint64_t(std::llround(p.y)), z = uint64_t(std::llround(p.z));
    // The nested mixing makes the order of the axes matter: (1, 0, 2) and (2, 0, 1) hash
    // differently.
    return mix(x * 73856093ULL ^ mix(y * 19349663ULL ^ mix(z * 83492791ULL)));
}

// Gives 0.00 to 0.99 in steps of a hundredth. Compared with `<`, a chance of 0.7 passes for
// remainders 0 to 69, which is 70 of 100.
double decision(uint32_t value) { return double(value % 100u) / 100.0; }

}  // namespace

AiDriver::AiDriver(Rng& rng) {
    // The seed is drawn before the phase; swapping the two would change every driver of a seeded
    // race.
    _seed = rng.randi();
    _phase = rng.randf_range(0.0, TAU);
    _rng.set_seed(_seed);
}

// Keeps the index inside the three-entry tables whatever `difficulty` holds.
int AiDriver::_level() const { return std::clamp(difficulty, 0, 2); }

Vec3 AiDriver::_heading(const ArcadeCar& car) {
    const Vec3 f = flat(-car.car_mesh->get_global_basis()[2]);
    // A car standing on its nose has no flat heading; the fixed fallback avoids dividing by a zero
    // length.
    return length_squared(f) > 1e-12 ? normalized(f) : Vec3(0, 0, -1);
}

Vec3 AiDriver::_right(const ArcadeCar& car) {
    const Vec3 r = flat(car.car_mesh->get_global_basis()[0]);
    return length_squared(r) > 1e-12 ? normalized(r) : Vec3(1, 0, 0);
}

Vec3 AiDriver::_travel_at(double offset) const { return -track->transform_at(offset, direction).basis[2]; }

double AiDriver::_travel_offset(const ArcadeCar& car, Vec3* travel) const {
    const double offset = track->closest_offset(car.ball->get_global_position());
    if (travel) *travel = _travel_at(offset);
    return offset;
}

// Samples the course every 5 m up to 80 m ahead and returns the highest speed from which the car
// can still brake for each bend. With omega 1 rad/s and a bend of 0.1 rad per step, curvature is
// 0.02 and v is 50; seen at 25 m with braking 10, sqrt(2500 + 400) allows about 53.9 now.
double AiDriver::corner_speed(const ArcadeCar& car, double offset) const {
    const int lv = _level();
    const double grip = car.track_grip();
    // The turn rate the driver counts on: the car's steering at top speed, where `high_steer`
    // applies in full, cut by the difficulty margin and by up to a quarter for poor grip.
    const double omega = deg_to_rad(car.steering) * car.high_steer * CORNER_MARGIN[lv] *
                         (0.75 + 0.25 * clampd(grip, 0.0, 1.0));
    const double braking = car.brake_force * 0.55 * clampd(grip, 0.5, 1.0);
    double allowed = car.max_speed;
    Vec3 previous = _travel_at(offset);
    for (int i = 1; i <= 16; ++i) {
        const double distance = 5.0 * i;
        const Vec3 here = _travel_at(offset + direction * distance);
        const double curvature = angle_to(previous, here) / 5.0;
        // Less than 0.01 rad over a 5 m step counts as straight, which also keeps the division
        // away from zero.
        if (curvature > 0.002) {
            const double v = omega / curvature;
            // The bend starts at the previous sample, so braking room is one step shorter than
            // `distance`; the first step has none and yields v itself.
            allowed = std::min(allowed, std::sqrt(v * v + 2.0 * braking * (distance - 5.0)));
        }
        previous = here;
    }
    return allowed;
}

bool AiDriver::dodges_box(const Vec3& box) const {
    // The seed in the hash lets two drivers decide differently about the same box.
    return decision(point_hash(box) ^ _seed) < DODGE[_level()];
}

double AiDriver::_car_avoid(const ArcadeCar& car) const {
    const Vec3 here = car.ball->get_global_position();
    const Vec3 heading = _heading(car), right = _right(car);
    for (const NodeRef<ArcadeCar>& ref : others) {
        const ArcadeCar* other = ref.get();
        if (!other || other == &car || !other->ball) continue;
        const Vec3 rel = other->ball->get_global_position() - here;
        const double ahead = glm::dot(rel, heading), lateral = glm::dot(rel, right);
        // The first match in list order wins, not the nearest. A car exactly ahead counts as being
        // on the right, so the offset is never undecided.
        if (ahead > 0.0 && ahead < 14.0 && std::abs(lateral) < 3.0) return lateral >= 0.0 ? -3.5 : 3.5;
    }
    return 0.0;
}

double AiDriver::_box_dodge(const ArcadeCar& car) const {
    const Vec3 here = car.ball->get_global_position();
    const Vec3 heading = _heading(car), right = _right(car);
    for (const ItemBoxQueries* row : rows) {
        if (!row) continue;
        for (const Vec3& box : row->bomb_positions()) {
            const Vec3 rel = box - here;
            const double ahead = glm::dot(rel, heading), lateral = glm::dot(rel, right);
            if (ahead < 0.0 || ahead > 35.0 || std::abs(lateral) > 2.2) continue;
            // A box this driver does not dodge is passed over and the search goes on, so a later
            // box can still move the line.
            if (dodges_box(box)) return lateral >= 0.0 ? -3.0 : 3.0;
        }
    }
    return 0.0;
}

double AiDriver::_cow_dodge(const ArcadeCar& car) const {
    const Vec3 here = car.ball->get_global_position();
    const Vec3 heading = _heading(car), right = _right(car);
    // Times from 12 s to just under 18 s all give period 2. The lower bound matters because
    // converting a negative double to unsigned is undefined.
    const uint32_t period = uint32_t(std::max(0.0, std::floor(_time / 6.0)));
    for (const CrossingQueries* cow : cows) {
        if (!cow) continue;
        const Vec3 rel = cow->cow_position() - here;
        const double ahead = glm::dot(rel, heading), lateral = glm::dot(rel, right);
        if (ahead < 0.0 || ahead > 30.0 || std::abs(lateral) > 3.2) continue;
        // The crossing's spot identifies it; the figure's decision is redrawn every 6 s.
        if (decision(point_hash(cow->crossing_spot()) ^ _seed ^ period) < DODGE[_level()])
            return lateral >= 0.0 ? -4.0 : 4.0;
    }
    return 0.0;
}

double AiDriver::_drift_rule(const ArcadeCar& car, double offset, double speed, double steering) {
    const int lv = _level();
    if (DRIFT_CHANCE[lv] <= 0.0 || jumping_lava) {
        _drifting = false;
        return steering;
    }
    // Starting looks 22 m ahead and needs the larger turn; keeping looks 12 m ahead and needs the
    // smaller one. The gap stops the drift from flickering on and off.
    const double bend = angle_to(_travel_at(offset), _travel_at(offset + direction * (_drifting ? 12.0 : 22.0)));
    if (bend < DRIFT_KEEP_TURN) _curve_rolled = false;  // the bend is over; the next one gets a fresh draw
    if (_drifting) {
        _drifting = bend > DRIFT_KEEP_TURN && speed > ArcadeCar::DRIFT_MIN_SPEED;
    } else if (bend > DRIFT_START_TURN && speed > 13.0 && std::abs(steering) > 0.4 && !_curve_rolled) {
        // Marked before the draw, so a failed draw also holds for the whole bend; otherwise a new
        // draw each frame would soon succeed.
        _curve_rolled = true;
        _drifting = _rng.randf() < DRIFT_CHANCE[lv];
    }
    // The car picks the drift side itself, so plain steering is passed on until `dir` is set.
    if (!_drifting || car.drift().dir == 0) return steering;
    // The car maps its input along the drift side onto a turn between wide and tight; invert that.
    const double wide = ArcadeCar::DRIFT_STEER_WIDE, tight = ArcadeCar::DRIFT_STEER_TIGHT;
    const double a = steering * car.drift().dir;
    if (a < wide - 0.15) {
        _drifting = false;
        return steering;
    }
    // Steering equal to `wide` becomes -1, halfway to `tight` 0, and `tight` 1, turned back to the
    // drift's side.
    return car.drift().dir * clampd(2.0 * (a - wide) / (tight - wide) - 1.0, -1.0, 1.0);
}

void AiDriver::drive(ArcadeCar& car, double delta) {
    // The negated comparison also catches a length that is not a number.
    if (!track || !car.ball || !car.car_mesh || !(track->length() > 0.0)) {
        car.set_ai_input(0.0, 0.0, false);
        return;
    }
    const int lv = _level();
    _time += delta;
    Vec3 travel;
    const double offset = _travel_offset(car, &travel);
    const double speed = car.forward_speed;
    const Vec3 forward = _heading(car);
    const Vec3 here = car.ball->get_global_position();

    // At 20 m/s the aim point lies 19 m ahead; when reversing it stays at 8 m.
    const double look = 8.0 + 0.55 * std::max(speed, 0.0);
    // The line stays on the paved road, whose width is the track's: a raised road has no verge
    // to come back from.
    const double reach = clampd(track->road_half_width(offset) - EDGE_KEEP, 0.0, MAX_SIDE);
    // Clamping the sum rather than its parts keeps stacked offsets on the road: with a half width
    // of 5 m, reach is 3 m, so lane 1.5 plus a dodge of 3.5 ends at 3.
    const double side = clampd(lane + _car_avoid(car) + _box_dodge(car) + _cow_dodge(car) +
                                   WOBBLE[lv] * std::sin(0.6 * _time + _phase),
                               -reach, reach);
    const Vec3 to = flat(track->transform_at(offset + direction * look, direction, side).origin - here);
    double steering = 0.0;
    if (length_squared(to) > 1e-9)
        steering = clampd(2.2 * signed_angle_to(forward, normalized(to), Vec3(0, 1, 0)), -1.0, 1.0);

    const double target = std::min(car.max_speed * SKILL[lv] * car.boost_factor(), corner_speed(car, offset));
    // With a target of 20 m/s, full throttle applies below 19.5, 0.7 up to 22, and braking of 0.5
    // at 23.
    double throttle = 0.7;
    if (speed < target - 0.5) throttle = 1.0;
    else if (speed > target + 2.0) throttle = -clampd((speed - target) / 6.0, 0.3, 1.0);

    // Set before `_drift_rule`, which reads it and drops any drift near a pit.
    jumping_lava = track->near_lava(offset, direction, LAVA_RUNUP, LAVA_CLEAR);
    if (jumping_lava) throttle = 1.0;

    steering = _drift_rule(car, offset, speed, steering);
    car.set_ai_input(throttle, steering, _drifting);

    _use_items(car, others, 55.0, 0.97, delta);

    _stuck_time = std::abs(speed) < 2.0 ? _stuck_time + delta : 0.0;
    _wrong_time = glm::dot(travel, forward) < -0.3 ? _wrong_time + delta : 0.0;
    const Vec3 now_at = car.ball->get_global_position();
    if (glm::length(now_at - _wedged_at) > WEDGED_RADIUS) {
        _wedged_at = now_at;
        _wedged_time = 0.0;
    } else {
        _wedged_time += delta;
    }
    // Clearing all three timers gives the car the full waiting time again, instead of a new
    // request on the next frame.
    if (_stuck_time > 2.5 || _wrong_time > 2.0 || _wedged_time > WEDGED_TIME) {
        _stuck_time = 0.0;
        _wrong_time = 0.0;
        _wedged_time = 0.0;
        car.request_respawn();
    }
}

void AiDriver::_use(ArcadeCar& car, const std::string& key, bool backwards) {
    if (car.select_item(key)) car.use_item(backwards);
}

// Tries items in order of priority and uses at most one per call. Protection, drone and turbo
// ignore the firing cooldown; everything below that check waits for it.
void AiDriver::_use_items(ArcadeCar& car, const CarRefs& targets, double reach, double cone,
                          double delta) {
    const int lv = _level();
    _fire_cooldown = std::max(0.0, _fire_cooldown - delta);
    if (car.inventory().items.empty()) {
        _aim_time = 0.0;
        _hold_time = 0.0;
        return;
    }
    _hold_time += delta;
    const Vec3 here = car.ball->get_global_position();
    const Vec3 heading = _heading(car);
    // Without a visible target this stays infinite, so the distance test for flames fails.
    double nearest = std::numeric_limits<double>::infinity();
    bool in_sight = false, bomb_ahead = false, bomb_behind = false;
    for (const NodeRef<ArcadeCar>& ref : targets) {
        const ArcadeCar* t = ref.get();
        if (!t || t == &car || !t->ball || !t->is_visible()) continue;
        const Vec3 rel = flat(t->ball->get_global_position() - here);
        const double distance = length(rel);
        const double facing = distance > 1e-9 ? glm::dot(heading, rel / distance) : 0.0;
        nearest = std::min(nearest, distance);
        in_sight = in_sight || (distance < reach && facing > cone);
        bomb_ahead = bomb_ahead || (distance > 8.0 && distance < 25.0 && facing > 0.85);
        bomb_behind = bomb_behind || (distance < 10.0 && facing < -0.85);
    }
    const bool protected_now = car.has_shield() || car.has_flames();
    if (!protected_now && car.has_item("flames") && nearest < 12.0) {
        _use(car, "flames", false);
        return;
    }
    if (!protected_now && car.has_item("shield") && _hold_time > SHIELD_DELAY[lv]) {
        _use(car, "shield", false);
        _hold_time = 0.0;
        return;
    }
    if (car.has_item("drohne") && _hold_time > 0.8) {
        _use(car, "drohne", false);
        return;
    }
    if (car.has_item("turbo5") && _hold_time > 0.5 && car.boost_factor() <= 1.0) {
        _use(car, "turbo5", false);
        _hold_time = 0.0;
        return;
    }
    if (_fire_cooldown > 0.0) return;
    const std::string special = car.special_id();
    if (!special.empty() && car.has_item(special) && Specials::ai_wants(special, car, heading, targets, _hold_time)) {
        _use(car, special, false);
        _fire_cooldown = FIRE_COOLDOWN[lv] * 0.6;
        return;
    }
    if (car.has_item("bomb") && (bomb_ahead || bomb_behind)) {
        // With targets on both sides the bomb goes forwards.
        _use(car, "bomb", bomb_behind && !bomb_ahead);
        _fire_cooldown = FIRE_COOLDOWN[lv] * 0.6;
        return;
    }
    // Aiming must be unbroken: one frame without a target in the cone starts the count again.
    _aim_time = in_sight && car.has_item("rocket") ? _aim_time + delta : 0.0;
    if (_aim_time > AIM_TIME[lv]) {
        _use(car, "rocket", false);
        _aim_time = 0.0;
        _fire_cooldown = FIRE_COOLDOWN[lv];
    }
}
