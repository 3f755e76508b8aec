#pragma once
// A special that takes time: it drops hazards or corks behind or ahead of its car on a schedule,
// or runs an effect on its car for a few seconds (water cannon, ram bar, crusher, tow hook). It
// lives under the world, follows its car and removes itself when done or when its car is gone or
// hidden; the hazards and corks it dropped live on.
#include "engine/core/math.h"
#include "engine/core/rng.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/node_ref.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class ArcadeCar;
class MeshInstance3D;

class SpecialAction : public Node3D {
public:
    // Drop kinds: number of drops, seconds between them.
    static const std::map<std::string, std::pair<int, double>> REPEAT;
    static constexpr double WATER_TIME = 4.0;
    static constexpr double WATER_REACH = 18.0;
    static constexpr double WATER_CONE = 0.8;
    static constexpr double WATER_PUSH = 22.0;
    static constexpr double RAM_TIME = 6.0;
    static constexpr double RAM_REACH = 2.4;
    static constexpr double RAM_CONE = 0.55;
    static constexpr double CRUSH_TIME = 5.0;
    static constexpr double CRUSH_REACH = 2.4;
    static constexpr double TOW_REACH = 30.0;
    static constexpr double TOW_TIME = 2.0;
    static constexpr double TOW_EXTRA_SPEED = 16.0;
    static constexpr double TOW_RELEASE = 7.0;
    static constexpr double TOW_FALLBACK = 1.5;
    static constexpr double CORK_SPREAD = 2.5;  // degrees either way

    explicit SpecialAction(std::string name = "Spezialaktion") : Node3D(std::move(name)) {}

    std::string kind;
    NodeRef<ArcadeCar> car;
    std::vector<NodeRef<ArcadeCar>> cars;
    std::vector<NodeRef<ArcadeCar>> friends;
    double age = 0.0;

    // Right after the node was added under the world. `forward_only` (races) limits the tow
    // search to cars ahead and lets the fallback boost ram. A kind this class does not run
    // removes the node at once.
    void start(const std::string& action, ArcadeCar* from, const std::vector<ArcadeCar*>& all_cars,
               const std::vector<ArcadeCar*>& friend_cars, bool forward_only);

    static bool is_drop(const std::string& kind) { return REPEAT.contains(kind); }
    static bool runs(const std::string& kind);
    int drops_left() const { return _drops_left; }
    ArcadeCar* tow_target() const { return _target.get(); }
    bool is_done() const { return _done; }
    // The ram bar's look, or null.
    Node3D* ram_bar() const { return _bar; }

    void _physics_process(double delta) override;

private:
    bool _hittable(const ArcadeCar* c) const;
    void _finish();
    void _drop();
    void _water(double delta);
    void _ram();
    void _crush();
    void _tow(double delta);
    ArcadeCar* _find_target(bool forward_only) const;
    void _build_water();
    void _build_bar();
    void _build_rope();
    double _length() const;

    bool _done = false;
    int _drops_left = 0;
    double _interval = 0.0;
    double _next_drop = 0.0;
    double _splash = 0.0;
    NodeRef<ArcadeCar> _target;
    Node3D* _bar = nullptr;
    Node3D* _jet = nullptr;
    Node3D* _rope = nullptr;
    Node3D* _hook = nullptr;
    std::vector<Node3D*> _streams;
    Rng _rng;
};
