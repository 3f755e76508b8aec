#pragma once
// What the car shows: the model and its moving parts, the emitters (tyre smoke, leaf wake, drift
// sparks, exhaust flames), the shield aura and the flame coat, and the state of the body
// animation. The builders hang their nodes under the car's frame ("CarMesh") on first use.
#include "engine/core/math.h"
#include "engine/core/rng.h"
#include "vehicle/car_constants.h"

#include <memory>
#include <vector>

class CpuParticles3D;
class Gradient;
class Mesh;
class MeshInstance3D;
class Node;
class Node3D;
class OmniLight3D;
class ThrottleHook;

class CarLooks : public CarConstants {
public:
    // The model.
    Node3D* holder = nullptr;      // "CarMesh/Body/Model"
    Node3D* model_root = nullptr;  // the model itself, or null
    ThrottleHook* throttle_hook = nullptr;
    bool antigrav = false;
    double car_length = 4.0;
    std::vector<Node3D*> steer_fenders;
    std::vector<Node3D*> wheels;
    std::vector<double> wheel_radii;
    std::vector<MeshInstance3D*> wheel_meshes;

    // Emitters and auras (null until built).
    CpuParticles3D* smoke = nullptr;
    CpuParticles3D* leaf_wake = nullptr;
    CpuParticles3D* drift_sparks[2] = {nullptr, nullptr};
    Node3D* exhaust = nullptr;
    MeshInstance3D* shield_mesh = nullptr;
    Node3D* flames = nullptr;
    std::vector<CpuParticles3D*> flame_emitters;
    OmniLight3D* flame_glow = nullptr;
    std::shared_ptr<Mesh> leaf_mesh;
    std::shared_ptr<Gradient> leaf_colors;  // start colours of the spray (none: white)

    // The effects and body animation of the last step.
    bool sliding = false;
    double side_speed = 0.0;
    bool dusty = false;
    double skid_distance = 0.0;
    Transform3D skid_from;    // the visual frame at the last step of the current skid band
    bool skid_trail = false;  // a band is being laid (the car slid on the last step too)
    double drift_yaw = 0.0;
    double pitch_accel = 0.0;
    double prev_forward_speed = 0.0;

    // Finds the steering fenders and the rolling wheels (with their radii) below the holder.
    void find_wheels();
    void build_smoke(Node3D* frame, bool bike);
    void build_leaf_wake(Node3D* frame);
    void build_sparks(Node3D* frame);
    void build_exhaust(Node3D* frame);
    void build_shield(Node3D* frame);
    void build_flames(Node3D* frame);
    // The sparks' colour for the drift level, shown or not.
    void show_sparks(bool show, int level);
    void stop_sparks();
    // The exhaust flames while boosting, flickering.
    void show_exhaust(bool on, Rng& rng);
    // The shield aura shown or not, swollen by its flash; the flame coat shown or not, its glow
    // flickering.
    void show_shield(bool shown, double flash);
    void show_flames(bool shown, Rng& rng);
    void hide_shield();
    void hide_flames();
    // Lamps on the body (the model's own where it has them), with a far-reaching beam if bright.
    void add_headlights(Node3D* body, bool bright);

    // Every 3D node below `node`, depth first.
    static void walk_3d(Node* node, std::vector<Node3D*>& out);
};
