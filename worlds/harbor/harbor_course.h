#pragma once
// The night harbour: brick warehouses along the shore road, the quay with bollards, two container
// cranes on jetties, a row of containers, the moored freighter with its deck lamps, the tug's
// patrol, and the lamps' wet glints on copies of the scene's sea and road materials. Static: no
// state; nothing built here collides.
#include "engine/core/math.h"

#include <memory>
#include <vector>

class Material;
class Node3D;
class RaceTrack;
class ShaderMaterial;
class StandardMaterial;

class HarborCourse {
public:
    static constexpr const char* HOLDER = "HarborCourse";
    static inline const Vec3 CRANES[2] = {{38, 0, -170}, {111, 0, -169}};
    static inline const Vec3 SHORE{147, 0, -134};
    static constexpr int WAREHOUSES = 7;
    static constexpr int BOLLARDS = 13;
    static constexpr int CONTAINERS = 12;

    // Replaces the holder child "HarborCourse" of the track; returns the ground points the scatterer
    // keeps clear: 21 beside the warehouses, then the 13 bollards, then the 12 containers.
    static std::vector<Vec3> build(RaceTrack* track);

    // The curve offset closest to the shore point.
    static double shore_offset(const RaceTrack& track);
    // The eight road glints (x, z, reach, strength) for a shore offset.
    static std::vector<Vec4> road_glints(const RaceTrack& track, double shore);
    static const std::vector<Vec4>& sea_glints();
    // The road glints' spacing on a lap of that length: eight steps of the route's edge posts.
    static double glint_spacing(double lap);

    static std::vector<Vec3> _warehouses(RaceTrack& track, Node3D* harbor, double shore);
    static void _window(Node3D* holder, const Vec2& base, double width, double height,
                        const std::shared_ptr<Material>& frame, const std::shared_ptr<Material>& glass,
                        const std::shared_ptr<Material>& metal);
    static void _arch(Node3D* holder, const Vec2& base, double width, double height, double depth,
                      const std::shared_ptr<Material>& material);
    static void _lantern(Node3D* holder, const Vec3& at, const std::shared_ptr<Material>& metal,
                         const std::shared_ptr<Material>& glass);
    static void _piers(Node3D* harbor, std::vector<Vec3>& blocked);
    static void _crane(Node3D* harbor, const Vec3& base, int index);
    static void _ship_lights(Node3D* ship);
    static void _reflections(RaceTrack& track, double shore);
    static void _set_glints(ShaderMaterial& material, const std::vector<Vec4>& lights);
    static std::shared_ptr<StandardMaterial> _glow(const char* color, double energy);
    static void _light(Node3D* holder, const Vec3& at, const char* color, double energy, double reach);
    // A copy of a shader material (program, parameters, priority, tags); null for anything else.
    static std::shared_ptr<ShaderMaterial> _copy(const std::shared_ptr<Material>& material);
};
