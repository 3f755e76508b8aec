#pragma once
// One champagne cork: flies straight and flat at 70 m/s plus half its shooter's horizontal speed,
// spins the first opponent it comes within 2 m of, pops on any obstacle (cars are no obstacles to
// it) and vanishes silently after 2 s.
#include "engine/core/math.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/node_ref.h"

#include <string>
#include <vector>

class ArcadeCar;
class CollisionObject3D;

class SpecialCork : public Node3D {
public:
    static constexpr double SPEED = 70.0;
    static constexpr double LIFETIME = 2.0;
    static constexpr double HIT_RADIUS = 2.0;

    explicit SpecialCork(std::string name = "Sektkorken") : Node3D(std::move(name)) {}

    NodeRef<ArcadeCar> shooter;
    std::vector<NodeRef<ArcadeCar>> cars;
    std::vector<NodeRef<ArcadeCar>> friends;
    Vec3 velocity{0.0};
    double age = 0.0;

    // `spread`: a turn in radians about the vertical.
    void launch(ArcadeCar* from, const std::vector<ArcadeCar*>& all_cars, const std::vector<ArcadeCar*>& friend_cars,
                double spread);
    bool popped() const { return _popped; }
    bool is_done() const { return _done; }

    void _physics_process(double delta) override;

private:
    void _build_look();
    void _pop();
    void _end();

    bool _done = false;
    bool _popped = false;
    Node3D* _trail = nullptr;
    std::vector<const CollisionObject3D*> _exclude;
};
