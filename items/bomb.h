#pragma once
// The bomb: a small physical ball, thrown ahead in an arc or dropped behind, that bounces and
// rolls, blinks and beeps ever faster, and explodes when its 3 s fuse runs out or as soon as a
// car comes within 2.2 m (its thrower only after 0.6 s). The blast hits every car within 7 m,
// the thrower included. It plays its own sounds and needs nothing from its owner after launch.
//
// The thrower and the cars are weak handles: a thrower who leaves (online) does not keep the bomb
// from going off at its fuse, and counts as no attacker.
#include "engine/core/math.h"
#include "engine/physics/rigid_body_3d.h"
#include "engine/scene/node_ref.h"

#include <memory>
#include <vector>

class ArcadeCar;
class OmniLight3D;
class StandardMaterial;

class Bomb : public RigidBody3D {
public:
    static constexpr double FUSE_TIME = 3.0;
    static constexpr double BLAST_RADIUS = 7.0;
    static constexpr double TRIGGER_RADIUS = 2.2;
    static constexpr double SAFE_TIME = 0.6;
    static constexpr double THROW_FORWARD = 14.0;
    static constexpr double THROW_UP = 7.0;
    static constexpr double RADIUS = 0.45;
    static constexpr double LOST_BELOW = -30.0;
    static constexpr double EXPLOSION_SIZE = 1.5;

    explicit Bomb(std::string name = "Bombe") : RigidBody3D(std::move(name)) {}

    NodeRef<ArcadeCar> thrower;
    std::vector<NodeRef<ArcadeCar>> cars;
    std::vector<NodeRef<ArcadeCar>> friends;
    double age = 0.0;

    void launch(ArcadeCar* from, const std::vector<ArcadeCar*>& all_cars, bool backwards);
    // The look only; online display copies call it instead of launch.
    void _build_visuals();

    bool is_done() const { return _done; }
    bool lamp_on() const { return _lamp_on; }
    int beeps() const { return _beeps; }

    void _physics_process(double delta) override;

private:
    void _explode();

    bool _launched = false;
    bool _done = false;
    bool _lamp_on = false;
    int _beeps = 0;
    double _next_beep = 0.0;
    OmniLight3D* _light = nullptr;
    std::shared_ptr<StandardMaterial> _glow;
};
