/*
 * Lofts the painted skin of a cabin from a side profile of the roof line, then hangs windows and
 * wipers on it when asked. Windscreens and wipers take their points from _point, which repeats the
 * constructor's crown formula and asks _roof_z for the slope, so a change to the roof's cross
 * section has to be made in both places. A wiper call needs the same four numbers as the
 * windscreen it rests on.
 */
#include "models/fleet_cabin.h"

#include "engine/render/surface_builder.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

double mix_d(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

FleetCabin::FleetCabin(Node3D* parent, std::vector<Vec2> roof, double base_y, double half_width, double side_slope,
                       std::shared_ptr<Material> material, std::shared_ptr<Material> trim, bool round_crown,
                       const Measures& m)
    : root(parent), profile(std::move(roof)), base(base_y), width(half_width), slope(side_slope),
      paint(std::move(material)), seal(std::move(trim)), glass(FleetParts::glass()), rounded_roof(round_crown),
      measures(m) {
    if (!root || profile.size() < 2) return;
    const double foot = measures.foot < 0.0 ? base : measures.foot;
    std::vector<std::vector<Vec3>> rings;
    for (const Vec2& p : profile) {
        const double z = p.x, y = p.y;
        // The skin's edge lies 0.025 below the profile height, so the half width is taken at that
        // height; _point subtracts the same 0.025.
        const double w = x(y - 0.025);
        std::vector<Vec3> ring;
        ring.emplace_back(-x(foot), foot, z);
        if (rounded_roof) {
            for (int i = 0; i <= 32; ++i) {
                double u = -1.0 + i / 16.0;
                // The sixth power keeps the crown nearly flat until close to the edge: at u = 0.5
                // it has dropped only 0.047 / 64, under a millimetre, while at u = 1 it is down
                // the full 0.047.
                ring.emplace_back(u * w, y + 0.022 - 0.047 * std::pow(std::abs(u), 6.0), z);
            }
        } else {
            ring.emplace_back(-w, y - 0.025, z);
            ring.emplace_back(-w + 0.035, y + 0.005, z);
            ring.emplace_back(0.0, y + 0.022, z);
            ring.emplace_back(w - 0.035, y + 0.005, z);
            ring.emplace_back(w, y - 0.025, z);
        }
        ring.emplace_back(x(foot), foot, z);
        rings.push_back(std::move(ring));
    }
    FleetParts::loft(root, rings, paint, false);
}

void FleetCabin::side_window(double side, const std::vector<Vec2>& outline) {
    if (!root || outline.size() < 3) return;
    std::vector<Vec3> pts;
    Vec3 mean(0.0);
    for (const Vec2& o : outline) {
        pts.emplace_back(side * (x(o.y) + measures.window_out), o.y, o.x);
        mean += pts.back();
    }
    mean /= double(pts.size());
    // The side moves inwards by slope for each metre of height, which makes (side, slope) its
    // outward direction.
    const Vec3 facing(side, slope, 0.0);
    VehicleGeometry::polygon(root, VehicleGeometry::rounded_points(pts, 0.028), seal, facing);
    std::vector<Vec3> pane;
    for (const Vec3& p : pts) {
        Vec3 q = p + (mean - p) * measures.pane_pull;
        // Pulling a corner towards the middle also changes its height, so x is worked out again
        // there; the interpolated x would not keep the pane at its set distance from the leaning
        // side.
        q.x = side * (x(q.y) + measures.pane_out);
        pane.push_back(q);
    }
    VehicleGeometry::polygon(root, VehicleGeometry::rounded_points(pane, 0.023), glass, facing);
}

// Searches only one half of the profile, split at its first highest point, and interpolates along
// the first segment that spans y. Level segments are skipped, as they would divide by zero. On the
// tractor's front slope, y = 1.635 lies halfway between (-0.07, 2.07) and (0.07, 1.2), which gives
// z = 0. If no segment spans y, the first point of the searched half is used.
double FleetCabin::_roof_z(double y, bool front) const {
    if (profile.empty()) return 0.0;
    size_t peak = 0;
    for (size_t i = 1; i < profile.size(); ++i)
        if (profile[i].y > profile[peak].y) peak = i;
    size_t from = front ? peak : 0, to = front ? profile.size() - 1 : peak;
    for (size_t i = from; i < to; ++i) {
        const Vec2& a = profile[i];
        const Vec2& b = profile[i + 1];
        if (a.y == b.y) continue;
        if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y)) continue;
        return mix_d(a.x, b.x, (y - a.y) / (b.y - a.y));
    }
    return profile[from].x;
}

Vec3 FleetCabin::_point(double u, double v, bool front, int layer, double low, double high, double wide_low,
                        double wide_high) const {
    const double rise = measures.screen_rise * layer;
    const double y = mix_d(low + rise, high - rise, v);
    double w = mix_d(wide_low - 0.012 * layer, wide_high - 0.012 * layer, v);
    // Rounds the corners over the outer 6% of the height: e is 1 at the very edge, where the full
    // screen_corner comes off the half width, and 0 from v = 0.06 inwards. At v = 0.03, e is 0.5
    // and about 13% of it comes off.
    const double e = std::max(0.0, 1.0 - std::min(v, 1.0 - v) / 0.06);
    w -= measures.screen_corner * (1.0 - std::sqrt(std::max(0.0, 1.0 - e * e)));
    const double p = u * w;
    double c = 0.0;
    // The crown offset c depends on the roof's half width r, and r depends on the profile height y
    // - c. Starting from c = 0, the second pass corrects r with the first estimate.
    for (int pass = 0; pass < 2; ++pass) {
        const double r = x(y - c - 0.025);
        if (rounded_roof) {
            c = 0.022 - 0.047 * std::pow(std::clamp(std::abs(p) / r, 0.0, 1.0), 6.0);
        } else if (std::abs(p) > r - 0.035) {
            c = mix_d(0.005, -0.025, (std::abs(p) - r + 0.035) / 0.035);
        } else {
            c = mix_d(0.022, 0.005, std::min(std::abs(p) / std::max(r - 0.035, 0.01), 1.0));
        }
    }
    const double out = measures.screen_out + measures.screen_out_pane * layer;
    const double z = _roof_z(y - c, front) + (front ? out : -out);
    return Vec3(p, y, z);
}

void FleetCabin::windscreen(bool front, double low, double high, double wide_low, double wide_high) {
    if (!root) return;
    // The frame is a full surface behind the pane, not a ring. The pane is inset at its edges and
    // sits screen_out_pane further out, so the seal shows only as a border around it.
    for (int layer = 0; layer < 2; ++layer) {
        SurfaceBuilder sb;
        sb.begin();
        auto P = [&](int col, int row) {
            return _point(-1.0 + col / 6.0, row / 23.0, front, layer, low, high, wide_low, wide_high);
        };
        for (int row = 0; row < 23; ++row) {
            for (int col = 0; col < 12; ++col) {
                Vec3 a = P(col, row), b = P(col + 1, row), c = P(col + 1, row + 1), d = P(col, row + 1);
                // +X is the viewer's left from the front and the right from behind.
                if (front)
                    VehicleGeometry::face(sb, b, a, d, c);
                else
                    VehicleGeometry::face(sb, a, b, c, d);
            }
        }
        sb.index();
        sb.generate_normals();
        VehicleGeometry::mesh_instance(root, sb.commit(), layer == 0 ? seal : std::shared_ptr<Material>(glass),
                                       "CurvedWindscreen");
    }
}

void FleetCabin::wipers(double low, double high, double wide_low, double wide_high) {
    // Points are taken on layer 1, the pane, and then moved along +Z, so the bars stay in front of
    // the glass and follow its curve at their ends.
    auto at = [&](double u, double v, double out) {
        return _point(u, v, true, 1, low, high, wide_low, wide_high) + Vec3(0, 0, out);
    };
    for (double s : {-1.0, 1.0}) {
        VehicleGeometry::bar(root, at(0.52 * s, 0.025, 0.012), at(0.28 * s, 0.12, 0.016), 0.012, seal);
        VehicleGeometry::bar(root, at(0.08 * s, 0.14, 0.018), at(0.66 * s, 0.14, 0.018), 0.018, seal);
    }
}

void FleetCabin::rear_wiper(double low, double high, double wide_low, double wide_high) {
    auto at = [&](double u, double v, double out) {
        return _point(u, v, false, 1, low, high, wide_low, wide_high) - Vec3(0, 0, out);
    };
    VehicleGeometry::bar(root, at(0.0, 0.05, 0.015), at(0.2, 0.15, 0.02), 0.012, seal);
    VehicleGeometry::bar(root, at(-0.12, 0.16, 0.025), at(0.5, 0.16, 0.025), 0.018, seal);
}
