#include "engine/render/sun_shadow_fit.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Casters this far towards the sun from the nearest receiver still throw their shadow in.
constexpr double CASTER_REACH = 300.0;
// A texel kept from an earlier fit may be this much coarser than asked for, so that a field of
// view breathing with the speed keeps one size; one that grew too fine is replaced by one a step
// coarser than asked for, so that a view still widening keeps it for a while.
constexpr double TEXEL_KEPT = 1.0405;
constexpr double TEXEL_STEP = 1.02;

// Depth steps of the shadow maps (16 bits), and the near end of a span on their lattice.
constexpr double DEPTH_STEPS = 65535.0;
double lattice_near(double near, double span) {
    const double step = span / DEPTH_STEPS;
    return std::ceil(near / step) * step;
}

}  // namespace

SunShadowFit fit_sun_shadow(const glm::dmat4& inv_vp, const Vec3& forward, const Vec3& cam, double distance,
                            double radius, const Vec3& dir, int map_size, double keep_texel) {
    SunShadowFit fit;
    fit.light = basis_looking_at(dir, std::abs(dir.y) > 0.99 ? Vec3(0, 0, 1) : Vec3(0, 1, 0));
    const Basis to_light = glm::transpose(fit.light);
    // The view slice: each edge of the frustum from the near plane to `distance` along the view.
    glm::dvec3 lo(1e300), hi(-1e300);
    for (int i = 0; i < 4; ++i) {
        const double x = (i & 1) ? 1.0 : -1.0, y = (i & 2) ? 1.0 : -1.0;
        glm::dvec4 n = inv_vp * glm::dvec4(x, y, -1.0, 1.0), f = inv_vp * glm::dvec4(x, y, 1.0, 1.0);
        Vec3 pn = Vec3(n) / n.w, pf = Vec3(f) / f.w;
        const double dn = glm::dot(pn - cam, forward), df = glm::dot(pf - cam, forward);
        const double t = df - dn > 1e-9 ? std::clamp((distance - dn) / (df - dn), 0.0, 1.0) : 1.0;
        for (const Vec3& p : {pn, pn + (pf - pn) * t}) {
            const Vec3 l = to_light * p;
            lo = glm::min(lo, l);
            hi = glm::max(hi, l);
        }
    }
    const double exact = 2.0 * radius / map_size;
    double texel = exact;
    if (keep_texel >= exact && keep_texel <= exact * TEXEL_KEPT)
        texel = keep_texel;
    else if (keep_texel > 0.0 && keep_texel < exact)
        texel = exact * TEXEL_STEP;
    fit.texel_size = texel;
    SunShadowBox& box = fit.box;
    box.origin = glm::ivec2(int(std::floor(lo.x / texel)), int(std::floor(lo.y / texel)));
    const double x0 = box.origin.x * texel, y0 = box.origin.y * texel;
    box.texels.x = std::clamp(int(std::ceil((hi.x - x0) / texel)), 1, map_size);
    box.texels.y = std::clamp(int(std::ceil((hi.y - y0) / texel)), 1, map_size);
    fit.texels = box.texels;
    // The eye on the sun's side of the slice, looking along the sun's direction.
    box.near = hi.z + CASTER_REACH;
    box.far = lo.z;
    fit.view_projection = sun_shadow_view_projection(fit, box);
    return fit;
}

void take_sun_shadow_depths(SunShadowFit& fit, const SunShadowBox& depths) {
    fit.box.near = depths.near;
    fit.box.far = depths.far;
    fit.view_projection = sun_shadow_view_projection(fit, fit.box);
}

glm::dmat4 sun_shadow_view_projection(const SunShadowFit& fit, const SunShadowBox& box) {
    const double texel = fit.texel_size;
    const double w = box.texels.x * texel, h = box.texels.y * texel;
    const double span = sun_shadow_depth_span(box);
    const Vec3 eye = fit.light * Vec3((box.origin.x + box.texels.x * 0.5) * texel,
                                      (box.origin.y + box.texels.y * 0.5) * texel, lattice_near(box.near, span));
    Transform3D inv = Transform3D(fit.light, eye).affine_inverse();
    glm::dmat4 lview(inv.basis);
    lview[3] = glm::dvec4(inv.origin, 1.0);
    const glm::dmat4 lproj = glm::ortho(-w * 0.5, w * 0.5, -h * 0.5, h * 0.5, 0.0, span);
    return lproj * lview;
}

double sun_shadow_depth_span(const SunShadowBox& box) {
    const double own = std::max(box.near - box.far, 1e-3);
    double span = std::exp2(std::ceil(std::log2(own)));
    // The near end moves up by less than a step onto the lattice: the far one must stay beyond.
    if (span - own < span / DEPTH_STEPS) span *= 2.0;
    return span;
}

bool sun_shadow_box_holds(const SunShadowBox& outer, const SunShadowBox& inner) {
    const glm::ivec2 a = outer.origin + outer.texels, b = inner.origin + inner.texels;
    return inner.origin.x >= outer.origin.x && inner.origin.y >= outer.origin.y && b.x <= a.x && b.y <= a.y &&
           inner.near <= outer.near && inner.far >= outer.far;
}

SunShadowBox grown_sun_shadow_box(const SunShadowBox& box, int texels, double depth) {
    SunShadowBox g = box;
    g.origin -= glm::ivec2(texels);
    g.texels += glm::ivec2(2 * texels);
    g.near += depth;
    g.far -= depth;
    return g;
}
