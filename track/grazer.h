#pragma once
// Brings a farm animal to life: it idles from a random point of its idle clip at its own speed and
// now and then turns slowly on the spot with its walking clip before it settles again. It never
// moves the animal from its place. The start pose and speed follow the stored seed; when the turns
// come and how far they go does not repeat between runs.
#include "engine/core/rng.h"
#include "engine/scene/node.h"
#include "engine/scene/node_ref.h"

#include <cstdint>
#include <memory>
#include <string>

class AnimationPlayer;
class Node3D;

class Grazer : public Node {
public:
    // Strings made once: a clip asked for by a temporary string would allocate on every turn.
    static inline const std::string IDLE = "Armature|Idle";
    static inline const std::string WALK = "Armature|WalkSlow";
    static constexpr double TURN_SPEED = 0.4363;  // 25 degrees per second
    static constexpr double BLEND = 0.4;

    explicit Grazer(std::string name = "Grazer") : Node(std::move(name)) {}

    // Adds an animator "Grazer" with the seed under the animal; it starts once in the tree.
    static Grazer* attach(Node* animal, int64_t seed_value);

    // What tests look at.
    AnimationPlayer* player() const { return _player.get(); }
    double countdown() const { return _countdown; }
    double remaining_turn() const { return _remaining; }
    double turn_speed() const { return _speed; }
    double play_speed() const { return _play_speed; }

protected:
    void _ready() override;
    void _process(double delta) override;
    std::unique_ptr<Node> _copy_self() const override;

private:
    void _start_turn();

    NodeRef<Node3D> _body;
    NodeRef<AnimationPlayer> _player;
    double _countdown = 0.0;
    double _remaining = 0.0;
    double _speed = 0.0;
    double _play_speed = 1.0;
    bool _started = false;
    // The turns: seeded from the scene's generator once the animal starts, so they differ from
    // race to race and repeat with the race's seed.
    Rng _turns;
};
