#pragma once
// The one animator of a world's decorative movement: floating boats and buoys that bob, boats and
// craft that circle (boats with a foam wake), crabs that scuttle, figures that hop, wheels and sails
// that spin, rockets that launch and fall back, and gulls that glide in circles. Every motion is a
// pure function of the animator's own clock, all of them updated in one pass per frame. Near a
// moving car a chimpanzee or a gull calls now and then.
//
// A world builder makes one animator named "Life" under its scenery holder, adds the nodes to be
// animated as its direct children, places and turns them, and then registers them: the pose they
// have then is their rest pose.
#include "engine/core/math.h"
#include "engine/core/rng.h"
#include "engine/core/signal.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/node_3d.h"

#include <memory>
#include <string>
#include <vector>

class LagoonLife : public Node3D {
public:
    static constexpr const char* NAME = "Life";
    static constexpr const char* WAKE = "Kielwasser";
    // How often the calls look for a car near an animal.
    static constexpr double CALL_CHECK = 0.23;
    static constexpr double CALL_SPEED = 4.0;
    static constexpr double CHIMP_RADIUS = 30.0;
    static constexpr double GULL_RADIUS = 49.0;
    // A chimpanzee calls only in the first part of its hopping second.
    static constexpr double CHIMP_CALL_WINDOW = 0.85;
    static constexpr double HOP_CYCLE = 7.0;
    static constexpr double HOP_PHASE = 40.0;  // figures start anywhere in 40 s: they hop out of step
    static constexpr double ROCKET_FLIGHT = 11.0;
    static constexpr double ROCKET_REST = 26.0;
    static constexpr double GULL_SPEED = 9.0;
    static constexpr double WAKE_LIFT = 0.035;

    struct Bobbing {
        Node3D* node;
        double y;
        Vec3 turn;
        double strength;
        double seed;
    };
    struct Circling {
        Node3D* node;
        Vec3 center;
        double radius;
        double rate;
        double start;
        double angle;
        Node3D* wake;
    };
    struct Spinning {
        Node3D* node;
        Vec3 axis;
        double rate;
        Basis rest;
    };
    struct Rocket {
        Node3D* node;
        Node3D* flame;
        double ground;
        double wait;
        double time;
    };
    struct Crab {
        Node3D* node;
        Vec3 from;
        double reach;
        double seed;
        Vec3 side;
    };
    struct Monkey {
        Node3D* node;
        double y;
        Vec3 turn;
        double seed;
        bool chimp;
    };
    struct Gull {
        Node3D* node;
        Vec3 center;
        double radius;
        double height;
        double start;
        double angle;
        double rate;
        double seed;
    };

    explicit LagoonLife(std::string name = NAME);

    // `strength` in degrees.
    void bob(Node3D* node, double strength);
    // A horizontal circle of `radius` about `center` at `speed` m/s from angle `start`; a wake
    // of `wake_size` (across, along) follows a boat when it is not zero.
    void circle(Node3D* node, const Vec3& center, double radius, double speed, double start,
                const Vec2& wake_size = Vec2(0.0));
    void scuttle(Node3D* node, double reach);
    void hop(Node3D* node, bool chimp = false);
    // About `axis` in the node's own frame, `rate` rad/s.
    void spin(Node3D* node, const Vec3& axis, double rate);
    // The first lift-off `wait` seconds after registration; `flame` shows while flying.
    void launch(Node3D* node, Node3D* flame, double wait);
    // Builds a gull under the animator (left wing hinge, right wing hinge, body) and registers it.
    Node3D* gull(const Vec3& center, double radius, double height, double start, std::shared_ptr<Material> look);

    // One frame: the clock moves on and every motion is posed at the new time.
    void advance(double delta);
    double clock() const { return _clock; }

    // Announces every animal call played: the sound's name and where.
    Signal<const std::string&, const Vec3&> called;

    const std::vector<Bobbing>& bobbing() const { return _bobbing; }
    const std::vector<Circling>& circling() const { return _circling; }
    const std::vector<Rocket>& rockets() const { return _rockets; }
    std::vector<Crab> crabs;
    std::vector<Monkey> monkeys;
    const std::vector<Gull>& gulls() const { return _gulls; }

    // The source nearest to a qualifying car (a visible, unfrozen car at 4 m/s or more), strictly
    // within `radius`; null when there is none.
    static Node3D* _closest_to_racer(const std::vector<Node3D*>& sources, const std::vector<Node*>& racers,
                                     double radius);
    // The foam wake shared by every wake of every animator.
    static std::shared_ptr<Mesh> _boat_wake_mesh();
    // Where a hopping figure stands in its 7 s cycle.
    double _cycle(const Monkey& m) const { return fposmod(_clock + m.seed, HOP_CYCLE); }

    // The call timers (animator seconds).
    double _sound_check_at = 0.0;
    double _chimp_call_at = 0.0;
    double _gull_call_at = 0.0;

protected:
    void _ready() override;
    void _process(double delta) override;

private:
    void _place_boat(Circling& c);
    void _update_calls();
    void _call(const std::string& sound, const Vec3& where, double volume_db, double hearing_radius);
    Rng& _chance();
    double _phase();

    double _clock = 0.0;
    std::vector<Bobbing> _bobbing;
    std::vector<Circling> _circling;
    std::vector<Spinning> _spinning;
    std::vector<Rocket> _rockets;
    std::vector<Gull> _gulls;
    // Reused between checks, so the calls allocate nothing.
    std::vector<Node3D*> _candidates;
    // Phases and call pauses: seeded from the scene's generator at the first draw.
    Rng _draws;
    bool _draws_seeded = false;
};
