#pragma once
// The rocket: flies at a constant 75 m/s, follows the track 15 m ahead of itself in a race, turns
// onto the first car that comes within 30 m in front of it (warning that car on every tick of the
// lock), hops over three of four obstacles in its way and explodes on the first car it reaches.
// After 4 s it fizzles out with a puff. The owner creates it, adds it under the world, sets
// `friends`, then calls launch; it runs on the physics tick and removes itself.
//
// Every car it knows is held by a weak handle: a shooter who leaves (online) counts as no
// attacker from then on, and the rocket still ends at its time limit.
#include "engine/core/math.h"
#include "engine/core/rng.h"
#include "engine/core/signal.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/node_ref.h"

#include <functional>
#include <vector>

class ArcadeCar;
class CollisionObject3D;
class CpuParticles3D;
class RaceTrack;

class Rocket : public Node3D {
public:
    static constexpr double SPEED = 75.0;
    static constexpr double LIFETIME = 4.0;
    static constexpr double TURN_RATE = 4.0;
    static constexpr double HIT_RADIUS = 2.3;
    static constexpr double HOMING_RANGE = 30.0;
    static constexpr double HOMING_CONE = 0.75;  // cosine
    static constexpr double TRACK_LEAD = 15.0;
    static constexpr double OBSTACLE_HOP_CHANCE = 0.75;
    static constexpr double HOP_LIFT = 2.5;
    static constexpr double EXPLOSION_SIZE = 0.85;

    explicit Rocket(std::string name = "Rakete") : Node3D(std::move(name)) {}

    NodeRef<ArcadeCar> shooter;
    std::vector<NodeRef<ArcadeCar>> cars;
    std::vector<NodeRef<ArcadeCar>> friends;
    NodeRef<RaceTrack> track;
    double direction = 1.0;
    Vec3 velocity{0.0};
    double age = 0.0;
    // Draws in 0..1 for the hops (a test may script them).
    std::function<double()> roll;

    // Emitted once with the blast's position; not when the rocket fizzles.
    Signal<Vec3> exploded;

    void launch(ArcadeCar* from, const std::vector<ArcadeCar*>& all_cars, RaceTrack* race_track,
                double race_direction);
    // The look only; online display copies call it instead of launch.
    void _build_visuals();

    bool is_done() const { return _done; }
    // The car locked on during the last tick, or null.
    ArcadeCar* locked() const { return _locked.get(); }
    const std::vector<NodeRef<CollisionObject3D>>& hopped() const { return _hopped; }

    void _physics_process(double delta) override;

private:
    bool _is_target(const ArcadeCar* car) const;
    Vec3 _aim();
    void _explode();
    void _fizzle();
    void _leave_trail();

    bool _done = false;
    bool _launched = false;
    NodeRef<ArcadeCar> _locked;
    std::vector<NodeRef<CollisionObject3D>> _hopped;
    std::vector<const CollisionObject3D*> _exclude;  // kept between ticks: no allocation per sweep
    CpuParticles3D* _trail = nullptr;
    Rng _rng;
};
