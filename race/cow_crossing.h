#pragma once
// A road-crossing hazard: an animal or a machine that walks back and forth across the track at one
// spot, pauses at each side and spins out every car it touches. The model is the child "Figur";
// the autopilots steer round its position. Runs on the physics tick; online copies are corrected
// with net_apply.
#include "engine/core/math.h"
#include "engine/core/rng.h"
#include "engine/core/variant.h"
#include "engine/scene/node_3d.h"
#include "vehicle/autopilot_queries.h"

#include <memory>
#include <string>
#include <vector>

class AnimationPlayer;
class ArcadeCar;
class StandardMaterial;

class CowCrossing : public Node3D, public CrossingQueries {
public:
    static constexpr const char* COW = "assets/farm-animals/Cow.fbx";
    static constexpr double COW_HEIGHT = 1.7;
    static constexpr double WALK_SPEED = 2.4;
    static constexpr double FORKLIFT_SPEED = 4.5;
    static constexpr const char* RAM = "assets/castle-kit/models/siege-ram.glb";
    static constexpr double RAM_LENGTH = 5.5;
    static constexpr double SIDE = 8.3;
    static constexpr double ROVER_SIDE = 7.3;
    static constexpr double REST_MIN = 2.0;
    static constexpr double REST_MAX = 5.5;
    static constexpr double HIT_RADIUS = 2.5;
    static constexpr double HIT_HEIGHT = 2.5;
    static constexpr double MOO_RADIUS = 19.0;
    static constexpr double WARNING_LEAD = 1.35;
    static constexpr double WARNING_BEAT = 0.5;
    static constexpr double WARNING_OFFSET = 10.3;
    static constexpr const char* WALK = "Armature|Walk";
    static constexpr const char* IDLE = "Armature|Idle";

    explicit CowCrossing(std::string name = "CowCrossing");
    ~CowCrossing() override;

    // Takes the spot as world transform, the cars to check and builds the model of the key.
    // The race gives its crossings seeds, so the same race plays the same way; unseeded, a
    // crossing seeds itself from its scene's generator at setup.
    void seed(uint32_t value) {
        _rng.set_seed(value);
        _seeded = true;
    }
    void setup(const Transform3D& spot, const std::vector<ArcadeCar*>& all_cars, const std::string& model = "cow");

    // World position of the model, on the ground at its origin.
    Vec3 cow_position() const override { return _cow ? _cow->get_global_position() : get_global_position(); }
    Vec3 crossing_spot() const override { return get_global_position(); }
    Node3D* figure() const { return _cow; }

    // (x snapped to 0.01 m, direction ±1, rest snapped to 0.01 s).
    VariantArray net_state() const;
    // Corrects this copy from a state `age` seconds old. A short state, or one with a value that
    // is not a finite number, changes nothing; the pause is kept within the usual range.
    void net_apply(const VariantArray& state, double age);

    // Whether the warning lenses glow now (machines with lights only).
    bool warning_lit() const;

    std::vector<ArcadeCar*> cars;

    // Cycle state, read by the online diagnostics and the tests.
    double _x = 0.0;
    double _direction = 1.0;
    double _turn_at = SIDE;
    double _rest = 0.0;
    bool _forklift = false;
    double _speed = WALK_SPEED;
    double _warning_time = 0.0;
    double _moo_wait = 0.0;
    Node3D* _cow = nullptr;
    AnimationPlayer* _player = nullptr;
    std::vector<Node3D*> _wheels;
    std::shared_ptr<StandardMaterial> _warning_lens;

    void _physics_process(double delta) override;

private:
    void _play(const char* animation);
    void _place_model();
    void _update_warning(double dt);
    void _build_warning_lights();
    void _build_collar();
    void _check_cars();
    void _horn(double volume_db, const Vec3& where);

    Rng _rng;
    bool _seeded = false;
};
