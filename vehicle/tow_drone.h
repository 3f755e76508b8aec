#pragma once
// The rescue drone that lowers a respawning car onto the track on a winch rope. Built from mesh
// primitives when it enters the tree; the car sets its position, pitch and rope_length every
// frame and frees it when the respawn ends. It keeps no reference to the car.
#include "engine/core/math.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "engine/scene/node_3d.h"

#include <memory>
#include <string>
#include <vector>

class DroneAirframe;

class TowDrone : public Node3D {
public:
    // Height of the winch below the drone's origin; the rope hangs from here.
    static constexpr double WINCH_Y = -0.4;
    static constexpr double MIN_ROPE = 0.06;
    static constexpr double AIRFRAME_SCALE = 1.6;
    static constexpr double ROTOR_SPEED = 50.0;
    static constexpr double BEACON_PERIOD = 0.84;
    static constexpr double BEACON_BASE = 0.18;
    static constexpr double BEACON_PEAK = 3.4;

    explicit TowDrone(std::string name = "TowDrone");

    // Clamped to at least MIN_ROPE (an infinite length is ignored); applied at once when built,
    // else stored until then.
    void set_rope_length(double length);
    double get_rope_length() const { return _rope_length; }

    bool is_built() const { return _built; }
    double get_age() const { return _age; }
    // Current glow energy of the beacons.
    double get_beacon_energy() const;
    // The beacon energy at a given age (double flash every 0.84 s over a faint glow).
    static double beacon_energy_at(double age);

    DroneAirframe* get_airframe() const { return _airframe; }
    Node3D* get_rope() const { return _rope; }
    Node3D* get_hook() const { return _hook; }

    // Builds the drone now (normally done on entering the tree; does nothing when already built).
    void build();

protected:
    void _enter_tree() override;
    void _process(double delta) override;

private:
    void _apply_rope();

    double _rope_length = 2.0;
    double _age = 0.0;
    bool _built = false;
    DroneAirframe* _airframe = nullptr;
    Node3D* _rope = nullptr;
    Node3D* _hook = nullptr;
    std::shared_ptr<StandardMaterial> _beacon;
};
