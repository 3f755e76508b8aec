#include "engine/render/sun_shadow_fit.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Casters this far towards the sun from the nearest receiver still throw their shadow in.
constexpr double CASTER_REACH = 300.0;

}  // namespace

SunShadowFit fit_sun_shadow(const glm::dmat4& inv_vp, const Vec3& forward, const Vec3& cam, double distance,
                            double radius, const Vec3& dir, int map_size) {
    SunShadowFit fit;
    const Basis lb = basis_looking_at(dir, std::abs(dir.y) > 0.99 ? Vec3(0, 0, 1) : Vec3(0, 1, 0));
    const Basis to_light = glm::transpose(lb);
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
    const double texel = 2.0 * radius / map_size;
    fit.texel_size = texel;
    const double x0 = std::floor(lo.x / texel) * texel, y0 = std::floor(lo.y / texel) * texel;
    const int nx = std::clamp(int(std::ceil((hi.x - x0) / texel)), 1, map_size);
    const int ny = std::clamp(int(std::ceil((hi.y - y0) / texel)), 1, map_size);
    fit.texels = glm::ivec2(nx, ny);
    const double w = nx * texel, h = ny * texel;
    // Eye on the sun's side of the slice, looking along the sun's direction.
    const double top = hi.z + CASTER_REACH;
    const Vec3 eye = lb * Vec3(x0 + w * 0.5, y0 + h * 0.5, top);
    Transform3D inv = Transform3D(lb, eye).affine_inverse();
    glm::dmat4 lview(inv.basis);
    lview[3] = glm::dvec4(inv.origin, 1.0);
    const glm::dmat4 lproj = glm::ortho(-w * 0.5, w * 0.5, -h * 0.5, h * 0.5, 0.0, top - lo.z);
    fit.view_projection = lproj * lview;
    return fit;
}
