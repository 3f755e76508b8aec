#pragma once
// The scenery scatterer, the optional child "Decor" of a track scene. The track hands it the
// points its world builders keep clear and calls `rebuild` after them: it places the landmarks,
// the start/finish gantry with its flag marshal, scenery on both sides of the road and light
// posts, all from one seeded generator so that the same settings give the same world, and then
// restyles what it placed for snow, moss, wetness or night.
#include "engine/core/math.h"
#include "engine/core/rng.h"
#include "engine/core/variant.h"
#include "engine/render/material.h"
#include "engine/scene/node_3d.h"

#include <memory>
#include <string>
#include <vector>

class RaceTrack;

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
    static inline const std::vector<std::string> ANIMALS{"cow", "sheep", "horse", "llama", "farm"};
    static inline const std::vector<std::string> SOFT{"bush"};
    struct BoxedLandmark {
        const char* name;
        Vec3 size;
    };
    static const std::vector<BoxedLandmark>& BOXED_LANDMARKS();
    static constexpr double SAMPLE_STEP = 3.0;
    static constexpr double OTHERS_DISTANCE = 5.0;
    static constexpr Color LAMP_COLOR = Color(1.0f, 0.82f, 0.55f);

    explicit Decor(std::string name = "Decor") : Node3D(std::move(name)) {}

    // Ground points to keep clear (only x and z count), set by the track before `rebuild`.
    std::vector<Vec3> extra_blocked;

    // Removes everything placed before and scatters again.
    void rebuild();

    // What the last rebuild placed (world positions), for the track's own checks and tests.
    struct Placed {
        std::string kind;
        Vec3 position;  // where the model stands (raised when floating)
        Vec3 station;   // the centre-line point of its station
        Node3D* node = nullptr;  // null when the kind made no model
    };
    const std::vector<Placed>& placed_scenery() const { return _scenery; }
    // Light posts in the order placed; side +1 right of the curve, -1 left.
    struct Post {
        Vec3 position;
        double side;
        Node3D* node;
        Node3D* lamp;  // null without night
    };
    const std::vector<Post>& placed_lights() const { return _lights; }
    // Every point kept clear in the last rebuild (keep-clear points, landmarks, finish line).
    const std::vector<Vec3>& blocked_points() const { return _blocked; }
    int herd_count() const { return _herds; }
    // The style the last rebuild restyled with ("windows" reaches only the buildings).
    const Dictionary& last_style() const { return _style; }

protected:
    std::unique_ptr<Node> _copy_self() const override;

private:
    bool _free(const Vec3& spot, double track_distance, const std::vector<Vec3>* others, double other_distance,
               double horizon_cut_z) const;
    void _place_landmarks();
    void _place_gantry(RaceTrack* track);
    std::unique_ptr<Node3D> _make_scenery(const std::string& kind, double size, Rng& rng);
    std::unique_ptr<Node3D> _rock(double scale, Rng& rng);
    std::unique_ptr<Node3D> _cactus(double scale);
    void _restyle(RaceTrack* track);
    // Scenery kinds whose models are buildings, and the landmarks that are: only they light
    // windows at night.
    static bool _is_building(const std::string& kind);
    static bool _is_building_landmark(const std::string& name);

    int _herds = 0;
    std::vector<Vec3> _samples;
    std::vector<Vec3> _blocked;
    std::vector<Placed> _scenery;
    std::vector<Node*> _landmark_buildings;
    std::vector<Post> _lights;
    Dictionary _style;
    std::shared_ptr<Material> _rock_material;
    Color _rock_material_color;
    std::shared_ptr<Material> _cactus_material;
};
