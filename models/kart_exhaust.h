#pragma once
// The kart's model root: it grows, shrinks, shows and hides the two exhaust flames after the
// throttle the car feeds it. Each flame's brightness is the per-instance "thrust" of its cone, so
// karts sharing one template still burn independently.
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/node_3d.h"
#include "models/throttle_hook.h"

#include <memory>
#include <string>
#include <vector>

class KartExhaust : public Node3D, public ThrottleHook {
public:
    // A full swing of the flames takes 1/6 s; below this power they are hidden.
    static constexpr double SWING_RATE = 6.0;
    static constexpr double SHOWN_ABOVE = 0.015;

    explicit KartExhaust(std::string name = "KartExhaust");

    void set_throttle(double value) override;
    void _enter_tree() override;
    void _process(double delta) override;

    static std::unique_ptr<Node3D> make_root(const std::string& name) { return std::make_unique<KartExhaust>(name); }

    double target = 0.0;
    double power = 0.0;
    std::vector<Node3D*> flames;
    std::vector<MeshInstance3D*> meshes;

protected:
    std::unique_ptr<Node> _copy_self() const override;
};
