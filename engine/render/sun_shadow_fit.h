#pragma once
// Where the sun's shadow map lies: a box seen from the sun around the part of the view that gets
// shadows (the frustum up to the shadow distance), and reaching towards the sun for the casters.
// Texels keep one world size whichever way the camera turns (that of a square map around the
// sphere of the whole slice), and the box is snapped to them, so the shadows neither crawl nor
// change their softness; the map uses only as many texels as the box needs.
#include "engine/core/math.h"

#include <glm/glm.hpp>

// A box in the sun's frame: whole texels across (on one grid fixed in the world), and a span of
// depth along the light (`near` towards the sun, metres in the sun's frame, near > far).
struct SunShadowBox {
    glm::ivec2 origin{0};  // its lowest texel on the grid
    glm::ivec2 texels{0};
    double near = 0.0, far = 0.0;

    bool operator==(const SunShadowBox&) const = default;
};

struct SunShadowFit {
    glm::dmat4 view_projection{1.0};  // world to the box's clip space
    glm::ivec2 texels{0};             // used part of the map, from its corner
    double texel_size = 0.0;          // metres per texel
    Basis light{1.0};                 // the sun's frame (columns in the world)
    SunShadowBox box;
};

// `view_projection_inverse` takes the camera's clip space to the world; the slice ends `distance`
// ahead along `camera_forward`; `radius` bounds it whichever way the camera turns (with
// `map_size`, it sets the texel size). A `keep_texel` from an earlier fit stays as long as it is
// at most a few per cent coarser than that, so that the grid holds while the field of view
// breathes with the speed.
SunShadowFit fit_sun_shadow(const glm::dmat4& view_projection_inverse, const Vec3& camera_forward,
                            const Vec3& camera_position, double distance, double radius, const Vec3& sun_direction,
                            int map_size, double keep_texel = 0.0);

// The fit with the depth span of `depths` (which must hold the fit's own), so that a map made
// for that box gives the same depth values.
void take_sun_shadow_depths(SunShadowFit& fit, const SunShadowBox& depths);

// World to the clip space of any box on the fit's grid (the fit's own box gives its matrix).
glm::dmat4 sun_shadow_view_projection(const SunShadowFit& fit, const SunShadowBox& box);

// The depth a map of `box` spans (metres from its near end): a power of two holding the box's
// span, its near end on the lattice of that span's steps. Maps of boxes whose spans round to one
// power (a kept map and a fresh one) so give every point the same depth value, to the step.
double sun_shadow_depth_span(const SunShadowBox& box);

// Whether `outer` holds `inner` whole, depths included.
bool sun_shadow_box_holds(const SunShadowBox& outer, const SunShadowBox& inner);

// `box` grown by `texels` on each side and by `depth` metres at either end of its depth span.
SunShadowBox grown_sun_shadow_box(const SunShadowBox& box, int texels, double depth);
