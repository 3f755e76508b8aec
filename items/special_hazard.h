#pragma once
// One thing a special leaves on the road behind its car: a sample box, a hay bale, an oil patch,
// a smoke wall or a sand fountain. It lies on the ground (its -Z the way the car drove, its Y
// along the ground's normal), lasts a fixed time and acts on the cars that come near it; the
// dropping car is immune for its first 1.5 s. Oil, smoke and sand fade in their last 2 s and act
// no more then.
#include "engine/core/math.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/node_ref.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class ArcadeCar;
class CpuParticles3D;

class SpecialHazard : public Node3D {
public:
    struct Setup {
        double life;
        double radius;
        double gap;  // m between the vehicle's rear and the drop point
    };
    static const std::map<std::string, Setup> SETUP;
    static constexpr double SAFE_TIME = 1.5;
    static constexpr double BOX_SIZE = 1.7;
    static constexpr double CLEARANCE = 2.0;
    static constexpr double SMOKE_BLIND = 1.4;
    static constexpr double SMOKE_SLOW = 1.3;
    static constexpr double SAND_SLIP = 0.7;
    static constexpr double SAND_TINT = 0.8;
    static constexpr double SAND_DEPTH = 2.8;
    static constexpr double FADE_TIME = 2.0;
    static constexpr double OIL_SLIP = 0.9;
    // Bounds on a life or radius set from outside (the online layer).
    static constexpr double MAX_LIFE = 60.0;
    static constexpr double MIN_RADIUS = 0.1;
    static constexpr double MAX_RADIUS = 10.0;
    static inline const char* LOGO = "assets/ui/kordal_logo.png";

    explicit SpecialHazard(std::string name = "Hindernis") : Node3D(std::move(name)) {}

    std::string kind;
    NodeRef<ArcadeCar> owner_car;
    std::vector<NodeRef<ArcadeCar>> cars;
    std::vector<NodeRef<ArcadeCar>> friends;
    double _age = 0.0;
    double _life = 0.0;
    double _radius = 0.0;

    // Right after the hazard was added under the world; an unknown `what` removes it at once.
    void place(const std::string& what, ArcadeCar* from, const std::vector<ArcadeCar*>& all_cars,
               const std::vector<ArcadeCar*>& friend_cars);
    // A life and radius from outside, clamped to sane bounds.
    void set_life(double seconds);
    void set_radius(double metres);
    bool is_done() const { return _done; }
    bool fading() const { return _age >= _life - FADE_TIME && kind != "probierboxen" && kind != "heuballen"; }

    void _build_box();
    void _build_bale();
    void _build_oil();
    void _build_smoke();
    void _build_sand();
    void _burst();

    void _physics_process(double delta) override;

private:
    bool _touch(ArcadeCar* c);  // true when the hazard is gone
    void _smoke_touch(ArcadeCar* c);
    void _sand_touch(ArcadeCar* c);
    void _end();

    bool _done = false;
    std::map<const ArcadeCar*, double> _next_blind;
    std::set<const ArcadeCar*> _inside;
    CpuParticles3D* _cloud = nullptr;
    Node3D* _oil = nullptr;
};
