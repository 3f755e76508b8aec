// ArcadeCar: the respawn sequence. The controller answers respawn_requested with `bench`; the
// car is hidden at the target, lowered from a rescue drone and released with a short ghost time.
#include "engine/scene/scene_tree.h"
#include "toolkit/special_fx.h"
#include "vehicle/arcade_car.h"
#include "vehicle/tow_drone.h"

#include <algorithm>
#include <cmath>

void ArcadeCar::bench(const Transform3D& target) {
    if (is_benched() || !ball) return;
    if (ball && !quiet) _play("pop", 2.0);
    _smoke_puff();
    teleport(target);
    ball->set_freeze_enabled(true);
    _set_ghosting(true);
    hide();
    if (_smoke) _smoke->set_emitting(false);
    if (_leaf_wake) _leaf_wake->set_emitting(false);
    _spin = 0.0;
    _blast_stun = 0.0;
    _trick_spin = 0.0;
    _ghost = 0.0;
    _reset_requested = false;
    if (body) {
        body->set_rotation(Vec3(0.0));
        body->set_visible(true);
    }
    _bench = BENCH_TIME;
    _grace = BENCH_TIME + GHOST_TIME;
    _throttle = 0.0;
    _steer = 0.0;
    _drifting = false;
    _tow_shown = false;
}

void ArcadeCar::_run_bench(double delta) {
    _bench = std::max(_bench - delta, 0.0);
    const double t = 1.0 - _bench / BENCH_TIME;
    if (t >= TOW_SHOW && !_tow_shown) {
        _tow_shown = true;
        show();
        if (car_mesh) _tow = car_mesh->add_child(std::make_unique<TowDrone>());
        _play("launch", -10.0);
    }
    if (_tow_shown && body) {
        double l = clampd((t - TOW_SHOW) / (TOW_DROP - TOW_SHOW), 0.0, 1.0);
        l = 1.0 - (1.0 - l) * (1.0 - l);
        Vec3 p = body->get_position();
        p.y = TOW_HEIGHT * (1.0 - l);
        body->set_position(p);
        if (_tow) {
            const double a = clampd((t - TOW_DROP) / (1.0 - TOW_DROP), 0.0, 1.0);
            const double departure = a * a;
            _tow->set_rope_length(lerp(2.05, 0.1, smoothstep(0.0, 0.78, a)));
            const double y = p.y + _visual_height + 0.15 + 2.05 - TowDrone::WINCH_Y + 9.0 * departure;
            _tow->set_transform(Transform3D(basis_from_axis_angle(Vec3(1, 0, 0), -0.17 * departure),
                                            Vec3(0.0, y, 2.1 * departure)));
        }
    }
    if (_bench <= 0.0) _end_bench();
}

void ArcadeCar::_end_bench() {
    _bench = 0.0;
    if (ball) ball->set_freeze_enabled(puppet);
    show();
    if (body) {
        Vec3 p = body->get_position();
        p.y = 0.0;
        body->set_position(p);
        body->set_visible(true);
    }
    if (_tow) {
        Node* tow = _tow;
        _tow = nullptr;
        tow->queue_free();
    }
    _tow_shown = false;
    _ghost = GHOST_TIME;
    _smoke_puff();
    _rumble(0.4, 0.2, 0.15);
    _play("pop", 0.0);
}

void ArcadeCar::_run_ghost(double delta) {
    if (_ghost <= 0.0) {
        if (_ghosting) _set_ghosting(false);
        return;
    }
    _ghost = std::max(_ghost - delta, 0.0);
    if (_ghost > 0.0) {
        if (body) body->set_visible(std::fmod(_ghost, 0.2) > 0.08);
        return;
    }
    if (body) body->set_visible(true);
    _set_ghosting(false);
}

void ArcadeCar::_set_ghosting(bool on) {
    if (!ball) return;
    if (on) {
        _set_ghosting(false);
        if (!is_inside_tree()) return;
        for (Node* n : get_tree()->group_view("cars")) {
            auto* other = cast<ArcadeCar>(n);
            if (!other || other == this || !other->ball) continue;
            ball->add_collision_exception_with(other->ball);
            other->ball->add_collision_exception_with(ball);
            _ghost_balls.push_back(other->ball->get_instance_id());
        }
        _ghosting = true;
        return;
    }
    for (ObjectId id : _ghost_balls) {
        if (auto* other = dynamic_cast<RigidBody3D*>(Object::from_id(id))) {
            ball->remove_collision_exception_with(other);
            other->remove_collision_exception_with(ball);
        }
    }
    _ghost_balls.clear();
    _ghosting = false;
}

void ArcadeCar::_smoke_puff() {
    if (!ball || !get_parent()) return;
    SpecialFx::burst(get_parent(), ball->get_global_position(), "smoke_04", 3.0, Color(0.92f, 0.92f, 0.92f, 0.9f),
                     Color(0.8f, 0.8f, 0.8f, 0.0f), 12, 0.6, 5.0);
}
