/*
 * Drives an animal's clips from a node hung beneath it, switching between idling and turning on
 * the spot. _ready finds the player and sets the start pose, then _process either continues the
 * running turn or counts down to the next one. While _remaining is above zero the animal is
 * turning and the countdown stands still.
 */
#include "track/grazer.h"

#include "engine/core/math.h"
#include "engine/render/animation_player.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/scene_tree.h"

#include <algorithm>
#include <cmath>

namespace {

AnimationPlayer* first_player(Node* node) {
    for (Node* c : node->get_children()) {
        if (auto* p = dynamic_cast<AnimationPlayer*>(c)) return p;
        if (AnimationPlayer* p = first_player(c)) return p;
    }
    return nullptr;
}

}  // namespace

Grazer* Grazer::attach(Node* animal, int64_t seed_value) {
    if (!animal) return nullptr;
    auto g = std::make_unique<Grazer>();
    g->set_meta("seed", seed_value);
    return animal->add_child(std::move(g));
}

std::unique_ptr<Node> Grazer::_copy_self() const {
    // Only the base Node part is copied; _started stays false, so the copy looks up its own animal
    // and player in _ready.
    auto c = std::make_unique<Grazer>();
    Node::_copy_into(*c);
    return c;
}

void Grazer::_ready() {
    // A second _ready must not restart the clip or reseed the turns.
    if (_started) return;
    _started = true;
    _body = get_parent() ? get_parent()->as_node_3d() : nullptr;
    AnimationPlayer* player = _body ? first_player(_body.get()) : nullptr;
    if (!player) {
        set_process(false);
        return;
    }
    _player = player;
    _turns.set_seed(SceneTree::rng_of(this).randi());
    Rng rng(uint64_t(get_meta("seed", int64_t(0)).as_int()));
    for (const std::string* clip : {&IDLE, &WALK})
        if (player->has_animation(*clip)) player->set_animation_loop(*clip, true);
    if (player->has_animation(IDLE)) {
        player->play(IDLE);
        player->seek(rng.randf() * player->get_animation_length(IDLE), true);
    }
    _play_speed = rng.randf_range(0.8, 1.15);
    player->set_speed_scale(_play_speed);
    _countdown = rng.randf_range(4.0, 14.0);
    set_process(true);
}

void Grazer::_process(double delta) {
    Node3D* body = _body.get();
    if (!body) return;
    if (_remaining > 0.0) {
        // The last step is cut to what remains, so a turn never overshoots: 30 degrees take about
        // 1.2 seconds.
        double step = std::min(_remaining, std::abs(_speed) * delta);
        body->rotate_object_local(Vec3(0, 1, 0), _speed < 0.0 ? -step : step);
        _remaining -= step;
        if (_remaining <= 0.0) {
            _remaining = 0.0;
            AnimationPlayer* p = _player.get();
            if (p && p->has_animation(IDLE)) p->play(IDLE, BLEND);
        }
        return;
    }
    _countdown -= delta;
    if (_countdown <= 0.0) _start_turn();
}

void Grazer::_start_turn() {
    Rng& r = _turns;
    // This wait begins to run only after the turn has ended, so it is the pause spent idling.
    _countdown = r.randf_range(6.0, 16.0);
    _remaining = deg_to_rad(r.randf_range(30.0, 90.0));
    _speed = r.randf() < 0.5 ? -TURN_SPEED : TURN_SPEED;
    AnimationPlayer* p = _player.get();
    if (p && p->has_animation(WALK)) p->play(WALK, BLEND);
}
