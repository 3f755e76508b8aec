// ArcadeCar: the respawn sequence. The controller answers respawn_requested with `bench`; the
// car is hidden at the target, lowered from a rescue drone and released with a short ghost time.
#include "engine/scene/scene_tree.h"
#include "toolkit/special_fx.h"
#include "vehicle/arcade_car.h"
#include "vehicle/tow_drone.h"

#include <algorithm>
#include <cmath>

void ArcadeCar::bench(const Transform3D& target) {
    // A second request during a running bench is ignored, so it cannot restart the sequence.
    if (is_benched() || !ball) return;
    if (ball && !quiet) _play("pop", 2.0);
    // Sound and smoke must come before the teleport, since both use the position of the ball and
    // belong where the car vanished.
    _smoke_puff();
    teleport(target);
    // Holds the ball at the target while the body is lowered; _end_bench lets it go.
    ball->set_freeze_enabled(true);
    _set_ghosting(true);
    hide();
    if (_looks.smoke) _looks.smoke->set_emitting(false);
    if (_looks.leaf_wake) _looks.leaf_wake->set_emitting(false);
    _status.spin = 0.0;
    _status.blast_stun = 0.0;
    _drift.trick_spin = 0.0;
    // The ghost time starts only when the bench ends. Until then the grace set below, which spans
    // both phases, fends off hits.
    _respawn.ghost = 0.0;
    _respawn.reset_requested = false;
    if (body) {
        body->set_rotation(Vec3(0.0));
        body->set_visible(true);
    }
    _respawn.bench = BENCH_TIME;
    _status.grace = BENCH_TIME + GHOST_TIME;
    _drive.throttle = 0.0;
    _drive.steer = 0.0;
    _drive.drift_held = false;
    _respawn.tow_shown = false;
}

void ArcadeCar::_run_bench(double delta) {
    _respawn.bench = std::max(_respawn.bench - delta, 0.0);
    const double t = _respawn.bench_progress();
    // The flag makes this block run once, although the progress stays past the threshold for the
    // rest of the bench.
    if (t >= TOW_SHOW && !_respawn.tow_shown) {
        _respawn.tow_shown = true;
        show();
        if (car_mesh) _respawn.tow = car_mesh->add_child(std::make_unique<TowDrone>());
        _play("launch", -10.0);
    }
    if (_respawn.tow_shown && body) {
        Vec3 p = body->get_position();
        // Only the visible body is lowered; the ball already waits at the target.
        p.y = CarRespawn::body_height(t);
        body->set_position(p);
        if (_respawn.tow) {
            _respawn.tow->set_rope_length(CarRespawn::rope_length(t));
            _respawn.tow->set_transform(CarRespawn::tow_pose(t, p.y, _respawn.visual_height));
        }
    }
    if (_respawn.bench <= 0.0) _end_bench();
}

void ArcadeCar::_end_bench() {
    _respawn.bench = 0.0;
    // A puppet stays frozen because its position comes from the network.
    if (ball) ball->set_freeze_enabled(puppet);
    show();
    if (body) {
        Vec3 p = body->get_position();
        p.y = 0.0;
        body->set_position(p);
        body->set_visible(true);
    }
    if (_respawn.tow) {
        Node* tow = _respawn.tow;
        // The pointer is cleared before the deferred deletion, so later code cannot reach a drone
        // that is about to go.
        _respawn.tow = nullptr;
        tow->queue_free();
    }
    _respawn.tow_shown = false;
    _respawn.ghost = GHOST_TIME;
    _smoke_puff();
    _rumble(0.4, 0.2, 0.15);
    _play("pop", 0.0);
}

void ArcadeCar::_run_ghost(double delta) {
    if (_respawn.ghost <= 0.0) {
        // Must not run during the bench: the ghost time is zero there while ghosting is on, and
        // this would restore collisions too early.
        if (_respawn.ghosting) _set_ghosting(false);
        return;
    }
    _respawn.ghost = std::max(_respawn.ghost - delta, 0.0);
    if (_respawn.ghost > 0.0) {
        if (body) body->set_visible(_respawn.ghost_shows());
        return;
    }
    // The blinking may have stopped on a hidden frame, so the body is explicitly shown.
    if (body) body->set_visible(true);
    _set_ghosting(false);
}

void ArcadeCar::_set_ghosting(bool on) {
    if (!ball) return;
    if (on) {
        // Clears earlier exceptions first, so switching on twice leaves no duplicates in the list.
        _set_ghosting(false);
        if (!is_inside_tree()) return;
        for (Node* n : get_tree()->group_view("cars")) {
            auto* other = cast<ArcadeCar>(n);
            if (!other || other == this || !other->ball) continue;
            ball->add_collision_exception_with(other->ball);
            other->ball->add_collision_exception_with(ball);
            // Ids are stored instead of pointers, because another car can be freed during the
            // ghost time; the cast on removal then skips it.
            _respawn.ghost_balls.push_back(other->ball->get_instance_id());
        }
        _respawn.ghosting = true;
        return;
    }
    for (ObjectId id : _respawn.ghost_balls) {
        if (auto* other = dynamic_cast<RigidBody3D*>(Object::from_id(id))) {
            ball->remove_collision_exception_with(other);
            other->remove_collision_exception_with(ball);
        }
    }
    _respawn.ghost_balls.clear();
    _respawn.ghosting = false;
}

void ArcadeCar::_smoke_puff() {
    if (!ball || !get_parent()) return;
    SpecialFx::burst(get_parent(), ball->get_global_position(), "smoke_04", 3.0, Color(0.92f, 0.92f, 0.92f, 0.9f),
                     Color(0.8f, 0.8f, 0.8f, 0.0f), 12, 0.6, 5.0);
}
