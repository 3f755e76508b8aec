#pragma once
// Where the sun's shadow map lies: a box seen from the sun around the part of the view that gets
// shadows (the frustum up to the shadow distance), and reaching towards the sun for the casters.
// Texels keep one world size whichever way the camera turns (that of a square map around the
// sphere of the whole slice), and the box is snapped to them, so the shadows neither crawl nor
// change their softness; the map uses only as many texels as the box needs.
#include "engine/core/math.h"

#include <glm/glm.hpp>

struct SunShadowFit {
    glm::dmat4 view_projection{1.0};  // world to the box's clip space
    glm::ivec2 texels{0};             // used part of the map, from its corner
    double texel_size = 0.0;          // metres per texel
};

// `view_projection_inverse` takes the camera's clip space to the world; the slice ends `distance`
// ahead along `camera_forward`; `radius` bounds it whichever way the camera turns (with
// `map_size`, it sets the texel size).
SunShadowFit fit_sun_shadow(const glm::dmat4& view_projection_inverse, const Vec3& camera_forward,
                            const Vec3& camera_position, double distance, double radius, const Vec3& sun_direction,
                            int map_size);
