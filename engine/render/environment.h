#pragma once
// What surrounds a world: background (colour or procedural sky with the sun), ambient light, fog,
// tone mapping and glow.
#include "engine/core/math.h"
#include "engine/render/resource.h"

#include <memory>

// A procedural sky: a gradient from horizon to zenith above, and to the ground colour below.
struct ProceduralSky {
    Color sky_top_color{0.385f, 0.454f, 0.55f, 1};
    Color sky_horizon_color{0.646f, 0.656f, 0.67f, 1};
    double sky_curve = 0.15;
    double sky_energy = 1.0;
    Color ground_bottom_color{0.2f, 0.169f, 0.133f, 1};
    Color ground_horizon_color{0.646f, 0.656f, 0.67f, 1};
    double ground_curve = 0.02;
    // Sun disc: angular radius in degrees where it is full, and where its glow ends.
    double sun_angle_min = 1.0;
    double sun_angle_max = 30.0;
    double sun_curve = 0.15;
    // Stars above the horizon (night and space worlds), 0 = none.
    double stars = 0.0;
};

class Environment : public Resource {
public:
    enum class Background { CLEAR_COLOR, COLOR, SKY };
    enum class AmbientSource { BACKGROUND, DISABLED, COLOR, SKY };
    enum class Tonemap { LINEAR, REINHARD, FILMIC, ACES };

    static std::shared_ptr<Environment> create() { return std::make_shared<Environment>(); }

    Background background_mode = Background::CLEAR_COLOR;
    Color background_color{0.3f, 0.3f, 0.3f, 1};
    double background_energy = 1.0;
    ProceduralSky sky;

    AmbientSource ambient_light_source = AmbientSource::BACKGROUND;
    Color ambient_light_color{0, 0, 0, 1};
    double ambient_light_energy = 1.0;
    // Share of the sky in the ambient light when the source is the sky (rest is the colour).
    double ambient_light_sky_contribution = 1.0;

    bool fog_enabled = false;
    Color fog_light_color{0.518f, 0.553f, 0.608f, 1};
    double fog_light_energy = 1.0;
    double fog_density = 0.01;
    // How much the fog covers the sky (0: sky stays clear).
    double fog_sky_affect = 1.0;
    // Height fog: extra density below fog_height, growing by fog_height_density per metre.
    double fog_height = 0.0;
    double fog_height_density = 0.0;

    Tonemap tonemap_mode = Tonemap::LINEAR;
    double tonemap_exposure = 1.0;
    double tonemap_white = 1.0;

    bool glow_enabled = false;
    double glow_intensity = 0.8;
    double glow_strength = 1.0;
    double glow_bloom = 0.0;
    double glow_hdr_threshold = 1.0;
};
