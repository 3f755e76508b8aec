#pragma once
// Mangroves in the shallows behind a lagoon cave's exit, and a flock of six white shore birds on
// the water beside the road. A car driving through one of the two trigger areas towards the flock
// sends the birds up one after another, out over the sea; some seconds later they sit on their
// perches again. Every grove draws its trees from the same seed, so all groves look alike.
#include "engine/core/math.h"
#include "engine/scene/node_3d.h"

#include <functional>
#include <memory>
#include <vector>

class RaceTrack;
class Tween;

class Mangroves : public Node3D {
public:
    static constexpr const char* NAME = "Mangroven am Höhlenausgang";
    static constexpr const char* BIRD = "Küstenvogel";
    static constexpr const char* TRIGGER = "Auslöser für Vogelschwarm";
    static constexpr uint64_t SEED = 75421;
    static constexpr int FLOCK = 6;
    static constexpr double FLIGHT = 7.0;
    static constexpr double AWAY = 4.0;
    static constexpr double MIN_APPROACH = 1.0;

    using Seabed = std::function<double(double x, double z)>;

    explicit Mangroves(std::string name = NAME) : Node3D(std::move(name)) {}

    // The grove behind the cave that ends `exit` metres after the finish line.
    static Mangroves* build(RaceTrack* track, Node3D* holder, double exit, const Seabed& seabed);

    // A body entered a trigger area whose approach direction is `approach`: a car's ball coming
    // fast enough that way starts a flight, unless one is running.
    void _launch(Node* body, const Vec3& approach);
    // The flock at flight time t (0..7 s), and back at rest.
    void _pose_flight(double t);
    void _rest();
    bool flying() const;

    std::vector<Node3D*> _flock;
    std::vector<Vec3> _perches;
    std::shared_ptr<Tween> _flight;
    Vec3 _outward{1.0, 0.0, 0.0};

private:
    std::vector<double> _rest_yaw;
};
