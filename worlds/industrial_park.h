#pragma once
// Viaduct shell, piers, lamps, foundry and cranes of the industrial track, and the industrial
// models the scenery places elsewhere (factory halls, the storage tank, the works crane).
// The viaduct dressing is not built yet: it builds only its empty holder and keeps nothing clear.
#include "engine/core/math.h"
#include "engine/scene/node_3d.h"

#include <memory>
#include <vector>

class RaceTrack;

class IndustrialPark {
public:
    static constexpr const char* HOLDER = "IndustrialViaduct";
    // Replaces the holder child "IndustrialViaduct" of the track; returns the ground points the scatterer keeps clear.
    static std::vector<Vec3> build_viaduct(RaceTrack* track);

    // A new copy of model `variant` mod 3 (0 the hall with wall pipes, 1 the hall with chimneys,
    // 2 the storage tank), uniformly scaled by `size`: "Werkhalle" or "Lagertank". The three
    // models are built on the first call and kept for the run; copies share meshes and materials.
    static std::unique_ptr<Node3D> factory(double size, int64_t variant);
    // A new lattice gantry crane "Werkkran" about 32 m high with a hanging freight container,
    // uniformly scaled by `size`. Built anew on every call.
    static std::unique_ptr<Node3D> crane(double size);

private:
    static std::unique_ptr<Node3D> _hall(bool chimneys);
    static std::unique_ptr<Node3D> _tank();
};
