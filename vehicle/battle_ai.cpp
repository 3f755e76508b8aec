/*
 * Drives one car around an arena, one step per call of drive. A step counts down the goal timer,
 * picks a new goal when it is due, asks the arena for a waypoint and turns the angle to it into
 * steering. The edge, hazards and backing out then override that steering in this order, so a
 * later rule wins over an earlier one. _choose_goal and drive share _goal and _chasing: with a car
 * in _chasing the goal follows it every step, without one it stays a fixed spot.
 */
#include "vehicle/battle_ai.h"

#include "vehicle/arcade_car.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Signed horizontal angle from the heading to the direction of `to` (positive: to the left).
double angle_towards(const Vec3& heading, const Vec3& to) {
    // Height is dropped first, so a target straight above or below counts as dead ahead instead of
    // normalizing a zero vector.
    const Vec3 f = flat(to);
    if (length_squared(f) < 1e-12) return 0.0;
    return signed_angle_to(heading, normalized(f), Vec3(0, 1, 0));
}

}  // namespace

// Takes the nearest green item box while the car carries fewer than two items and has no flames,
// or when there is no enemy to hunt. Without a box it falls back to the nearest enemy, and without
// either to the arena's origin.
void BattleAi::_choose_goal(const ArcadeCar& car) {
    _retarget = 0.8;
    const Vec3 here = car.ball->get_global_position();
    ArcadeCar* nearest = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (const NodeRef<ArcadeCar>& ref : enemies) {
        ArcadeCar* enemy = ref.get();
        if (!enemy || enemy == &car || !enemy->ball || !enemy->is_visible()) continue;
        const double d = length_squared(enemy->ball->get_global_position() - here);
        if (d < best) {
            best = d;
            nearest = enemy;
        }
    }
    const bool wants_item = car.inventory().items.size() < 2 && !car.has_flames();
    if (wants_item || !nearest) {
        const Vec3* box = nullptr;
        double box_best = std::numeric_limits<double>::infinity();
        for (const ItemBoxQueries* row : rows) {
            if (!row) continue;
            for (const Vec3& p : row->green_positions()) {
                const double d = length_squared(p - here);
                if (d < box_best) {
                    box_best = d;
                    box = &p;
                }
            }
        }
        if (box) {
            _goal = *box;
            // An empty _chasing keeps drive from overwriting the box position with an enemy's.
            _chasing = nullptr;
            return;
        }
    }
    _chasing = nearest;
    if (!nearest) _goal = Vec3(0.0);
}

void BattleAi::drive(ArcadeCar& car, double delta) {
    if (!arena || !car.ball || !car.car_mesh) {
        car.set_ai_input(0.0, 0.0, false);
        return;
    }
    _time += delta;
    _retarget -= delta;
    const Vec3 here = car.ball->get_global_position();
    const Vec3 heading = _heading(car), right = _right(car);

    // A chased car that left (freed, its handle reads null) is chosen away at once, like one benched.
    ArcadeCar* chased = _chasing.get();
    const bool gone = !chased && !_chasing.id().is_null();
    if (_retarget <= 0.0 || gone || (chased && (!chased->is_visible() || chased->is_benched()))) {
        _choose_goal(car);
        chased = _chasing.get();
    }
    if (chased && chased->ball) {
        // Aims 0.4 s ahead of the chased car: at 20 m/s the goal lies 8 m in front of it. A
        // puppet's speed is read from net_velocity instead of its ball.
        const Vec3 velocity = chased->puppet ? chased->net_velocity : chased->ball->get_linear_velocity();
        _goal = chased->ball->get_global_position() + velocity * 0.4;
    }

    const Vec3 waypoint = arena->route(here, _goal);
    const double waypoint_angle = angle_towards(heading, waypoint - here);
    // Full lock is reached at 0.5 rad, about 29 degrees off the waypoint. The dodge below can push
    // the sum past 1, which the clamp at the end catches.
    double steering = clampd(2.0 * waypoint_angle, -1.0, 1.0);
    steering -= _box_dodge(car) / 3.0 * 0.7;

    const Vec3 edge = arena->edge_turn(here, heading);
    if (length_squared(edge) > 1e-12) steering = clampd(2.5 * angle_towards(heading, edge), -1.0, 1.0);

    const double s = std::max(car.forward_speed, 0.0);
    // The far probe grows with speed, 14 m at 20 m/s; the one at 3 m catches a hazard the far
    // probe has already passed over.
    const bool danger = arena->is_hazard(here + heading * (5.0 + 0.45 * s)) || arena->is_hazard(here + heading * 3.0);
    if (danger) {
        const bool left_free = !arena->is_hazard(here + normalized(heading - right) * 7.0);
        const bool right_free = !arena->is_hazard(here + normalized(heading + right) * 7.0);
        if (left_free && !right_free) steering = 1.0;
        else if (right_free && !left_free) steering = -1.0;
        else {
            // With both diagonals free or both blocked the car keeps the side it was turning to,
            // at full lock. When slow it also backs off for at least 0.4 s.
            steering = steering >= 0.0 ? 1.0 : -1.0;
            if (s < 6.0) _reverse_time = std::max(_reverse_time, 0.4);
        }
    }

    double throttle = 1.0;
    if (car.forward_speed > car.max_speed * SKILL[_level()]) throttle = 0.0;
    if (std::abs(waypoint_angle) > 1.3 && car.forward_speed > 12.0) throttle = 0.3;
    // Lava or water ahead at speed: brake into the turn, or the turn alone carries the car in.
    if (danger && car.forward_speed > HAZARD_BRAKE_SPEED) throttle = -1.0;

    // Backing out overrides the throttle and mirrors the steering chosen above; the blocked timer
    // rests meanwhile.
    if (_reverse_time > 0.0) {
        _reverse_time = std::max(0.0, _reverse_time - delta);
        throttle = -1.0;
        steering = -steering;
    } else if (std::abs(car.forward_speed) < 1.5) {
        // After more than 1.2 s at almost no speed, one second of reversing is booked, which
        // begins with the next step.
        _blocked_time += delta;
        if (_blocked_time > 1.2) {
            _reverse_time = 1.0;
            _blocked_time = 0.0;
        }
    } else {
        _blocked_time = 0.0;
    }

    car.set_ai_input(clampd(throttle, -1.0, 1.0), clampd(steering, -1.0, 1.0), false);
    _use_items(car, enemies, 45.0, 0.93, delta);
}
