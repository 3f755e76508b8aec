#pragma once
// The rain chamber's own clock: a 24 s cycle in which rain sets in, the pool beside the left wall
// floods towards the right and drains again. It answers whether a point on the pool floor is under
// water now, drives the pool's shader, switches the rain burst and sets the rain sound's level.
// Calm and silent until `start_rain`.
#include "engine/core/math.h"
#include "engine/scene/node_3d.h"

#include <memory>
#include <string>

class AudioStreamPlayer3D;
class CpuParticles3D;
class MeshInstance3D;
class RaceTrack;
class ShaderMaterial;

class RainCycle : public Node3D {
public:
    static constexpr double POOL_HALF_LENGTH = 13.6;
    static constexpr double CALM_EDGE = 1.68;
    static constexpr double FLOODED_EDGE = 2.65;
    static constexpr double PERIOD = 24.0;

    explicit RainCycle(std::string name = "Regenkammer");

    RaceTrack* track = nullptr;
    double center = 0.0;  // curve offset of the chamber's middle
    MeshInstance3D* water = nullptr;
    std::shared_ptr<ShaderMaterial> water_material;
    CpuParticles3D* extra_rain = nullptr;
    AudioStreamPlayer3D* shower = nullptr;
    double elapsed = 0.0;
    double water_edge = CALM_EDGE;

    // 1 in the pool's middle 17.8 m, falling to 0 over the last 4.7 m at each end.
    static double pool_inset(double relative);
    // How far the rain and the flood have come at a time of the cycle, each 0..1.
    static double rain_at(double e);
    static double flood_at(double e);
    // The rain sound's level at a rain strength, and while the world sounds are muted.
    static double sound_db(double rain, bool muted);

    // Whether a world point on the pool floor lies under water at this moment.
    bool water_covers(const Vec3& point) const;
    // Starts the rain sound (0.7 m above `at`) and the cycle.
    void start_rain(const Vec3& at);
    // Sets water edge, shader, burst and sound for the current `elapsed`.
    void evaluate();

protected:
    void _physics_process(double delta) override;
};
