#pragma once
// The hover craft: a sculpted hull with a glass canopy, four hover pods on pylons with glowing
// emitters and force fields, two rear engines with thrust plumes and lights, two tail fins and
// glowing trim lines. Its root is an AntigravMotion: it bobs and sways the model all the time and
// drives the engines' glow, plumes and lights from the throttle the car feeds it.
// Model metres, +Y up, nose +Z, left side +X; a station is (z, half width, bottom y, top y).
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/scene/node_3d.h"
#include "models/throttle_hook.h"

#include <memory>
#include <string>
#include <vector>

class AntigravMotion : public Node3D, public ThrottleHook {
public:
    explicit AntigravMotion(std::string name = "AntigravMotion");

    void set_throttle(double value) override;
    void _enter_tree() override;
    void _process(double delta) override;

    double elapsed = 0.0;
    double target_thrust = 0.0;
    double thrust = 0.0;
    std::vector<MeshInstance3D*> engine_meshes;
    std::vector<Node3D*> jets;
    std::vector<OmniLight3D*> engine_lights;

protected:
    std::unique_ptr<Node> _copy_self() const override;
};

class AntigravSculpted {
public:
    // Builds the craft into `root`, which must be an AntigravMotion to move.
    static void populate(Node3D* root);

    static std::vector<Vec4> _samples(const std::vector<Vec4>& stations, int steps);
    static Vec4 _at(const std::vector<Vec4>& samples, double z);
    static std::vector<Vec3> _section(const Vec4& station, double x, int count, double exponent);
};

class AntigravModel {
public:
    static void populate(Node3D* root) { AntigravSculpted::populate(root); }
    // The root the template store builds the craft into.
    static std::unique_ptr<Node3D> make_root(const std::string& name);
};
