#pragma once
// The industrial track's dressing (girders, marker lights and piers of the elevated road, the
// smoking foundry halls, warning posts at the lava, a crane in every works hall), and the
// industrial models the scenery places elsewhere (factory halls, the storage tank, the works
// crane). Nothing here collides.
#include "engine/core/math.h"
#include "engine/scene/node_3d.h"

#include <memory>
#include <vector>

class Material;
class RaceTrack;

class IndustrialPark {
public:
    static constexpr const char* HOLDER = "IndustrialViaduct";
    // A centre-line point at least this high belongs to the elevated road.
    static constexpr double ELEVATED = 2.7;
    static inline const Vec3 FOUNDRY_SPOTS[2] = {{-42, 0, -85}, {-64, 0, -30}};
    // Replaces the holder child "IndustrialViaduct" of the track; returns the ground points the scatterer keeps clear.
    static std::vector<Vec3> build_viaduct(RaceTrack* track);

    // A new copy of model `variant` mod 3 (0 the hall with wall pipes, 1 the hall with chimneys,
    // 2 the storage tank), uniformly scaled by `size`: "Werkhalle" or "Lagertank". The three
    // models are built on the first call and kept for the run; copies share meshes and materials.
    static std::unique_ptr<Node3D> factory(double size, int64_t variant);
    // A new lattice gantry crane "Werkkran" about 32 m high with a hanging freight container,
    // uniformly scaled by `size`. Built anew on every call.
    static std::unique_ptr<Node3D> crane(double size);

    // No road sample lower than the elevated road lies within `margin` of the point in plan.
    static bool _lower_road_clear(const std::vector<Vec3>& samples, const Vec3& point, double margin);

private:
    static std::unique_ptr<Node3D> _hall(bool chimneys);
    static std::unique_ptr<Node3D> _tank();
    static void _pier(Node3D* holder, const Transform3D& at, const std::shared_ptr<Material>& concrete,
                      const std::shared_ptr<Material>& metal, const std::shared_ptr<Material>& amber);
    static void _foundry(const RaceTrack& track, Node3D* holder, const std::vector<Vec3>& samples,
                         std::vector<Vec3>& blocked);
};
