#pragma once
// The scenery scatterer, the optional child "Decor" of a track scene. The track hands it the
// points its world builders keep clear and calls `rebuild` after them. Until the scatterer lands,
// `rebuild` only clears what an earlier rebuild placed.
#include "engine/core/math.h"
#include "engine/core/variant.h"
#include "engine/scene/node_3d.h"

#include <string>
#include <vector>

// The scatterer's settings as a track scene gives them, with their defaults.
struct DecorSettings {
    // Entries of four values: model name, ground position (x, y, z), turn in degrees, size.
    VariantArray landmarks;
    int64_t random_seed = 7;
    bool finish_gantry = true;
    // "Landschaft"
    std::vector<std::string> scenery{"treeLarge", "treeLarge", "treeSmall"};
    double scenery_spacing = 8.0;
    double scenery_min_distance = 16.0;
    double scenery_max_distance = 45.0;
    double scenery_size = 8.0;
    Color scenery_tint = Color(1, 1, 1, 1);
    double scenery_tint_strength = 0.0;
    Color rock_color = Color(0.62f, 0.45f, 0.32f);
    double scenery_float = 0.0;
    double world_half_size = 145.0;
    bool solid_scenery = false;
    double landmark_clearance = 12.0;
    int64_t max_herds = 8;
    // "Oberflächen"
    double snow_cover = 0.0;
    double moss = 0.0;
    double wetness = 0.0;
    // "Lichtmasten"
    bool lights = true;
    double light_spacing = 45.0;
    double light_distance = 12.5;
    double light_size = 8.0;
};

class Decor : public Node3D, public DecorSettings {
public:
    explicit Decor(std::string name = "Decor") : Node3D(std::move(name)) {}

    // Ground points to keep clear (only x and z count), set by the track before `rebuild`.
    std::vector<Vec3> extra_blocked;

    // Removes everything placed before and scatters again.
    void rebuild();

protected:
    std::unique_ptr<Node> _copy_self() const override;
};
