#pragma once
// A row of five floating item boxes across the road (or at an arena's item spot). A car that
// drives through a box takes it: the box bursts, hides and comes back a second later; the owner
// hears of it through `picked` and hands out an item, or spins the car for the one trap box.
// The online client runs its rows passive: the server decides what each box shows, and only the
// player's own car hides a box at once (`touched`). The autopilots read the shown boxes through
// ItemBoxQueries; both lists are kept current, so reading them allocates nothing.
#include "engine/core/math.h"
#include "engine/core/rng.h"
#include "engine/core/signal.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/node_ref.h"
#include "vehicle/ai_driver.h"
#include "vehicle/item_weights.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Area3D;
class ArcadeCar;
class MeshInstance3D;

class ItemRow : public Node3D, public ItemBoxQueries {
public:
    static constexpr int BOXES = 5;
    static constexpr std::array<double, BOXES> LANES = {-4.8, -2.4, 0.0, 2.4, 4.8};
    static constexpr double RESPAWN_TIME = 1.0;
    static constexpr double HEIGHT = 1.3;
    static constexpr double HOVER = 0.3;
    static constexpr double BEAM_HEIGHT = 2.2;
    static constexpr const char* GREEN = "bce5d6";
    static constexpr const char* RED = "efb8b9";

    explicit ItemRow(std::string name = "ItemRow") : Node3D(std::move(name)) {}

    // Set before entering the tree on an online client.
    bool passive = false;
    // In passive mode the only car whose touches count.
    NodeRef<ArcadeCar> own_car;

    Signal<ArcadeCar*, bool, Vec3> picked;  // car, trap box, world position of the box
    Signal<int, bool, bool> box_changed;    // index, shown, trap
    Signal<int, bool> touched;              // passive only: own_car touched a shown box

    // Places the row at a world pose (the row hangs directly under a world node) and builds the
    // five boxes, one of them a trap in a random lane. Needs a parent; the seed comes from the
    // scene's generator.
    void setup(const Transform3D& spot);
    // With a seed, the layout and the respawn draws repeat.
    void setup(const Transform3D& spot, uint64_t seed);

    // A weighted random key (negative weights count as 0; the keys' order decides which key a
    // roll lands on). An empty map gives an empty key: the owner then hands out nothing.
    static std::string pick_weighted(const ItemWeights& weights, Rng& rng);
    // The same for a given roll in [0, 1).
    static std::string pick_at(const ItemWeights& weights, double roll);

    // World positions of the shown trap boxes / item boxes, in lane order.
    const std::vector<Vec3>& bomb_positions() const override { return _bombs; }
    const std::vector<Vec3>& green_positions() const override { return _greens; }

    // The online server takes a box for a car that reported a touch: false, and nothing
    // happens, for an index outside 0..4 or a hidden box.
    bool take_box(int index, ArcadeCar* car);
    // Every box as [shown, trap], in lane order.
    std::vector<std::pair<bool, bool>> states() const;
    // The online client applies a box state from the server; an index outside 0..4 is ignored.
    void set_box(int index, bool shown, bool bomb);

    // For tests and the gallery.
    bool is_shown(int index) const;
    bool is_trap(int index) const;
    double wait_of(int index) const;
    Node3D* holder_of(int index) const;
    Area3D* trigger_of(int index) const;
    // A body entered box `index` (what the trigger's notification calls).
    void _on_body_entered(int index, Node* body);

    void _process(double delta) override;

private:
    struct Box {
        Area3D* trigger = nullptr;
        Node3D* holder = nullptr;
        MeshInstance3D* beam = nullptr;
        MeshInstance3D* ring = nullptr;
        bool bomb = false;
        double wait = 0.0;
    };
    void _set_kind(Box& box, bool trap);
    void _take(int index, ArcadeCar* car);
    void _respawn(int index);
    void _burst(const Box& box);
    void _refresh_positions();
    bool _valid(int index) const { return index >= 0 && index < int(_boxes.size()); }

    std::vector<Box> _boxes;
    std::vector<Vec3> _bombs, _greens;
    double _time = 0.0;
    Rng _rng;  // trap lanes and respawn kinds
};
