#pragma once
// The drone: hunts the car that led when it was launched. It rises above its shooter and flies
// along the track at 62 m/s, 4.5 m above the road; on its way it may laser the cars it passes
// (shielded ones lose their shield, others spin), the likelier the nearer it already is to its
// target. Within 30 m it dives, and within 3.6 m it strikes: the target and every car within 20 m
// of it lose their shields and take a blast. It warns its target from 160 m, announces itself once
// by `warn`, and gives up after 30 s. The owner creates it, adds it under the world, sets
// `leader`, then calls launch.
//
// The cars are weak handles: a shooter who leaves (online) counts as no attacker, and the drone
// still ends by its strike or its give-up time.
#include "engine/core/math.h"
#include "engine/core/rng.h"
#include "engine/core/signal.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/node_ref.h"
#include "track/race_track.h"

#include <functional>
#include <memory>
#include <set>
#include <vector>

class ArcadeCar;
class DroneAirframe;
class StandardMaterial;

class Drone : public Node3D {
public:
    static constexpr double SPEED = 62.0;
    static constexpr double HEIGHT = 4.5;
    static constexpr double LOOK_AHEAD = 18.0;
    static constexpr double HIT_CHANCE = 0.4;
    static constexpr double SHIELD_CHANCE = 1.0;
    static constexpr double LASER_NEAR = 90.0;
    static constexpr double LASER_FAR = 300.0;
    static constexpr double LASER_BACK_SHARE = 0.25;
    static constexpr double PASS_RADIUS = 6.0;
    static constexpr double PASS_DROP = 3.5;
    static constexpr double HIT_RADIUS = 2.6;
    static constexpr double STRIKE_RANGE = HIT_RADIUS + 1.0;
    static constexpr double DIVE_RANGE = 30.0;
    static constexpr double DIVE_LIFT = 0.8;
    static constexpr double WARN_TIME = 2.0;
    static constexpr double WARN_RANGE = WARN_TIME * SPEED;
    static constexpr double LOCK_RANGE = 160.0;
    static constexpr double LIFETIME = 30.0;
    static constexpr double BLAST_RADIUS = 2.0 * RaceTrack::HALF_WIDTH;
    static constexpr double BLAST_SIZE = 2.2;
    static constexpr double GIVE_UP_SIZE = 1.0;
    static constexpr double MODEL_SCALE = 1.35;

    explicit Drone(std::string name = "Drohne") : Node3D(std::move(name)) {}

    NodeRef<ArcadeCar> shooter;
    std::vector<NodeRef<ArcadeCar>> cars;
    NodeRef<RaceTrack> track;
    double direction = 1.0;
    // The car to hunt, asked once at launch; set by the owner before launch.
    std::function<ArcadeCar*()> leader;
    NodeRef<ArcadeCar> target;
    double age = 0.0;
    double gap = 0.0;
    // Draws in 0..1 for the passes (a test may script them).
    std::function<double()> roll;

    Signal<Vec3> exploded;
    Signal<ArcadeCar*> warn;

    void launch(ArcadeCar* from, const std::vector<ArcadeCar*>& all_cars, RaceTrack* race_track,
                double race_direction);
    // The look only; online display copies call it instead of launch.
    void _build_model();

    bool is_done() const { return _done; }
    bool is_diving() const { return _diving; }
    bool has_warned() const { return _warned; }
    bool judged(const ArcadeCar* car) const;
    // The pass chances' share at a remaining distance.
    static double pass_share(double gap);
    DroneAirframe* airframe() const { return _airframe; }
    double pitch() const { return _pitch; }
    int lasers() const { return _lasers; }

    void _physics_process(double delta) override;

private:
    void _explode(double intensity);
    void _laser(ArcadeCar* car);
    void _blast(ArcadeCar* car);
    double _roll() { return roll ? roll() : _rng.randf(); }

    bool _launched = false;
    bool _done = false;
    bool _diving = false;
    bool _warned = false;
    double _pitch = -0.1;
    int _lasers = 0;
    std::set<uint64_t> _judged;
    DroneAirframe* _airframe = nullptr;
    Node3D* _emitter = nullptr;
    std::shared_ptr<StandardMaterial> _lens;
    Rng _rng;
};
