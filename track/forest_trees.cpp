#include "track/forest_trees.h"

#include "engine/core/stable_hash.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"

#include <algorithm>
#include <cmath>

namespace {

const Vec3 UP(0, 1, 0);
// The far crown's shell: columns round it, rows from top to bottom.
constexpr int FAR_COLUMNS = 8, FAR_ROWS = 5;

struct Corner {
    Vec3 p, n;
    double shade = -1.0;  // below 0: the shade of the corner's group
};

// The grid lines 0..n kept at a coarseness: every `stride`-th one, and always the last.
std::vector<int> picks(int n, int stride) {
    std::vector<int> out;
    for (int i = 0; i < n; i += stride) out.push_back(i);
    out.push_back(n);
    return out;
}

// How far a chord across `angle` of a circle of `radius` lies inside it.
double sagitta(double radius, double angle) { return radius * (1.0 - std::cos(0.5 * angle)); }

// Triangles collected in the four shade groups: 0 bark, 1..3 foliage of three brightnesses.
// A coarse shape (stride > 1) keeps every stride-th grid line of each part, so its corners are
// corners of the full shape, and adds up how far its outline strays from it.
class Shape {
public:
    // A closed part (a crown, a lump, a pine's tier): its corners are groups[group][begin, end),
    // and each ray from `centre` leaves it once; `radii` scale it towards a unit ball.
    struct Solid {
        Vec3 centre, radii;
        int group;
        size_t begin, end;
    };
    std::vector<Corner> groups[4];
    std::vector<Solid> solids;
    int stride = 1;
    bool far = false;  // the far copy: no roots, straight boughs, one shell for the crown
    double error = 0.0;

    // Oriented so that the drawn side faces along the corners' normals.
    void tri(int group, Corner a, Corner b, Corner c) {
        Vec3 face = glm::cross(b.p - a.p, c.p - a.p);
        if (glm::dot(face, a.n + b.n + c.n) < 0.0) std::swap(b, c);
        // Stored clockwise from the front, as the renderer draws it.
        auto& g = groups[group];
        g.push_back(a);
        g.push_back(c);
        g.push_back(b);
    }
    void quad(int group, const Corner& a, const Corner& b, const Corner& c, const Corner& d) {
        tri(group, a, b, c);
        tri(group, a, c, d);
    }

    void branch(const Vec3& a, const Vec3& b, double r0, double r1, const Vec3& bend = Vec3(0.0), int steps = 6,
                int sides = 12) {
        Vec3 axis = normalized(b - a);
        Vec3 reference = std::abs(axis.z) >= 0.9 ? Vec3(1, 0, 0) : Vec3(0, 0, -1);
        Vec3 right = normalized(glm::cross(axis, reference));
        Vec3 front = normalized(glm::cross(right, axis));
        double len = std::max(length(b - a), 1e-9);
        auto corner = [&](int i, int j) {
            double t = double(i) / steps, phi = TAU * j / sides;
            Vec3 radial = right * std::cos(phi) + front * std::sin(phi);
            Vec3 centre = a + (b - a) * t + bend * std::sin(PI * t);
            return Corner{centre + radial * (r0 + (r1 - r0) * t), normalized(radial + axis * ((r0 - r1) / len))};
        };
        const std::vector<int> I = picks(steps, stride), J = picks(sides, stride);
        for (size_t i = 0; i + 1 < I.size(); ++i)
            for (size_t j = 0; j + 1 < J.size(); ++j)
                quad(0, corner(I[i], J[j]), corner(I[i], J[j + 1]), corner(I[i + 1], J[j + 1]), corner(I[i + 1], J[j]));
        if (stride > 1) {
            const double along = PI * stride / steps;
            error = std::max(error, sagitta(std::max(r0, r1), TAU * stride / sides) + length(bend) * along * along / 8.0);
        }
    }

    void crown(const Vec3& centre, const Vec3& radii, int group, double phase, int columns = 14, int rows = 8) {
        auto corner = [&](int i, int j) {
            double la = PI * i / rows, lo = TAU * j / columns;
            Vec3 n(std::sin(la) * std::cos(lo), std::cos(la), std::sin(la) * std::sin(lo));
            double lump = 1.0 + (0.055 * std::sin(5 * lo + phase) + 0.035 * std::sin(3 * lo - 4 * la + phase)) * std::sin(la);
            return Corner{centre + n * radii * lump, normalized(n / radii)};
        };
        const size_t begin = groups[group].size();
        const std::vector<int> I = picks(rows, stride), J = picks(columns, stride);
        for (size_t i = 0; i + 1 < I.size(); ++i) {
            for (size_t j = 0; j + 1 < J.size(); ++j) {
                Corner a = corner(I[i], J[j]), b = corner(I[i], J[j + 1]), c = corner(I[i + 1], J[j + 1]),
                       d = corner(I[i + 1], J[j]);
                if (I[i] == 0)
                    tri(group, a, c, d);
                else if (I[i + 1] == rows)
                    tri(group, a, b, d);
                else
                    quad(group, a, b, c, d);
            }
        }
        solids.push_back({centre, radii, group, begin, groups[group].size()});
        if (stride > 1) {
            // The lumps are sampled more coarsely as well: up to their full height.
            const double r = std::max({radii.x, radii.y, radii.z});
            error = std::max(error, sagitta(r, TAU * stride / columns) + sagitta(r, PI * stride / rows) + 0.09 * r);
        }
    }

    void leaf(const Vec3& a, const Vec3& b, double width, int group, const Vec3& bend) {
        Vec3 axis = normalized(b - a);
        Vec3 side = glm::cross(axis, UP);
        side = length_squared(side) < 0.1 ? Vec3(1, 0, 0) : normalized(side);
        Vec3 normal = normalized(glm::cross(side, axis));
        auto corner = [&](int i, int k) {
            double t = i / 3.0, u = k - 1.0, bulge = std::sin(PI * t);
            Vec3 p = a + (b - a) * t + bend * bulge + side * u * width * bulge - normal * std::abs(u) * width * 0.12 * bulge;
            return Corner{p, normalized(normal + side * u * 0.2)};
        };
        // A blade needs its middle row: without it both ends meet in a line.
        // Coarse blades lose the fold along the mid-rib.
        const std::vector<int> I = picks(3, std::min(stride, 2)), K = picks(2, stride);
        for (size_t i = 0; i + 1 < I.size(); ++i) {
            for (size_t k = 0; k + 1 < K.size(); ++k) {
                Corner c[4] = {corner(I[i], K[k]), corner(I[i], K[k + 1]), corner(I[i + 1], K[k + 1]),
                               corner(I[i + 1], K[k])};
                quad(group, c[0], c[1], c[2], c[3]);
                for (Corner& x : c) x.n = -x.n;
                quad(group, c[0], c[1], c[2], c[3]);
            }
        }
        if (stride > 1) error = std::max(error, 0.5 * width);
    }

    void needle_tier(const Vec3& centre, double radius, double height, int group, double phase) {
        static const Vec2 profile[8] = {{0, 0},     {0.07, 0.73}, {0.16, 1.0}, {0.29, 0.91},
                                        {0.47, 0.7}, {0.69, 0.39}, {0.88, 0.13}, {1.0, 0}};
        const int around = 24;
        auto corner = [&](int k, int j) {
            double phi = TAU * j / around;
            const Vec2& pr = profile[k];
            const Vec2& before = profile[std::max(k - 1, 0)];
            const Vec2& after = profile[std::min(k + 1, 7)];
            double slope = (after.y - before.y) / std::max(after.x - before.x, 0.001);
            double wobble = 1 + 0.06 * std::sin(5 * phi + phase) + 0.035 * std::sin(9 * phi - phase);
            Vec3 p = centre + Vec3(std::cos(phi) * radius * pr.y * wobble, pr.x * height,
                                   std::sin(phi) * radius * pr.y * wobble);
            return Corner{p, normalized(Vec3(std::cos(phi) / radius, -slope / height, std::sin(phi) / radius))};
        };
        // The profile's bends make the tier's outline: they stay at every coarseness.
        const size_t begin = groups[group].size();
        const std::vector<int> J = picks(around, stride);
        for (int k = 0; k < 7; ++k)
            for (size_t j = 0; j + 1 < J.size(); ++j)
                quad(group, corner(k, J[j]), corner(k, J[j + 1]), corner(k + 1, J[j + 1]), corner(k + 1, J[j]));
        // Seen from low on its axis, at its widest, the tier is star-shaped; the ball it holds
        // there takes in the trunk and most of the boughs under it.
        solids.push_back({centre + Vec3(0, 0.2 * height, 0), Vec3(0.9 * radius, 0.2 * height, 0.9 * radius), group, begin,
                          groups[group].size()});
        if (stride > 1) error = std::max(error, sagitta(radius, TAU * stride / around) + 0.095 * radius);
    }
};

void broadleaf(Shape& s, const std::string& kind, Rng& rng) {
    bool jungle = kind == "jungle";
    double top = jungle ? 0.76 : 0.69;
    double foot = jungle ? 0.043 : 0.036;
    double w = jungle ? 1.18 : kind == "treeSmall" ? 0.84 : 1.0;
    Vec3 T(rng.randf_range(-0.045, 0.045), top, 0.0);
    T.z = rng.randf_range(-0.025, 0.025);
    s.branch(Vec3(0.0), T, foot, 0.012, Vec3(-0.025, 0, 0.02), 9);
    for (int i = 0; i < 5; ++i) {
        double a = TAU * i / 5 + rng.randf_range(-0.2, 0.2);
        if (!s.far)
            s.branch(Vec3(0, 0.07, 0), Vec3(0.09 * std::cos(a), -0.012, 0.09 * std::sin(a)), 0.026, 0.003,
                     Vec3(0, 0.008, 0), 3);
    }
    for (int i = 0; i < 7; ++i) {
        double a = 2.399 * i + rng.randf_range(-0.2, 0.2);
        const Vec3 from(0, 0.34 + 0.06 * (i % 3), 0);
        const Vec3 to = T + Vec3(0.2 * std::cos(a), -0.03 + 0.025 * (i % 3), 0.18 * std::sin(a));
        if (!s.far)
            s.branch(from, to, 0.021, 0.005, Vec3(0.035 * std::cos(a), 0.05, 0.025 * std::sin(a)), 6);
        else  // the fork under the crown still shows: a straight three-sided bough, as wide on average
            s.branch(from, to, 1.2 * 0.021, 1.2 * 0.005, Vec3(0.0), s.stride, 3 * s.stride);
    }
    // From afar the roots are thinner than a pixel and the boughs lose their bend.
    if (s.far) s.error = std::max(s.error, 0.09);
    Vec3 C = T + Vec3(0, 0.035, 0);
    s.crown(C, Vec3(0.23 * w, 0.23, 0.22 * w), 1, rng.randf_range(0.0, TAU), 18);
    for (int i = 0; i < 12; ++i) {
        double a = 2.399 * i + rng.randf_range(-0.2, 0.2);
        double y = 0.105 * std::sin(1.73 * i);
        Vec3 centre = C + Vec3(0.17 * w * std::cos(a), y, 0.16 * w * std::sin(a));
        Vec3 radii(rng.randf_range(0.13, 0.16) * w, 0.0, 0.0);
        radii.y = rng.randf_range(0.13, 0.17);
        radii.z = rng.randf_range(0.13, 0.16) * w;
        s.crown(centre, radii, y < 0 ? 2 : 3, rng.randf_range(0.0, TAU));
    }
}

void pine(Shape& s, Rng& rng) {
    double L = rng.randf_range(-0.025, 0.025);
    s.branch(Vec3(0.0), Vec3(L, 0.95, 0), 0.029, 0.006, Vec3(0.008, 0, 0), 8);
    for (int i = 0; i < 5; ++i) {
        double y = 0.13 + 0.145 * i;
        double radius = (0.235 - 0.037 * i) * rng.randf_range(0.91, 1.06);
        s.needle_tier(Vec3(L * (0.3 + 0.14 * i), y, 0), radius, 0.33, 1 + i % 3, 1.9 * i);
        for (int j = 0; j < 5; ++j) {
            double a = TAU * j / 5 + i;
            s.branch(Vec3(L, y + 0.045, 0), Vec3(0.88 * radius * std::cos(a), y + 0.04, 0.88 * radius * std::sin(a)), 0.009,
                     0.002, Vec3(0, 0.025, 0), 3);
        }
    }
}

void palm(Shape& s, Rng& rng) {
    double L = rng.randf_range(0.08, 0.16);
    Vec3 T(L, 0.83, 0.015);
    s.branch(Vec3(0.0), T, 0.035, 0.015, Vec3(-0.035, 0, 0.025), 12);
    s.crown(T, Vec3(0.047, 0.045, 0.047), 0, 0.0, 12);
    if (s.stride > 2) s.error = std::max(s.error, 0.06);
    for (int f = 0; f < 10; ++f) {
        double a = TAU * f / 10 + rng.randf_range(-0.16, 0.16);
        Vec3 radial(std::cos(a), 0, std::sin(a)), side(-std::sin(a), 0, std::cos(a));
        double len = rng.randf_range(0.34, 0.46);
        auto arc = [&](double t) { return T + radial * len * t + UP * (0.15 * std::sin(0.85 * PI * t) - 0.22 * t * t); };
        // The coarsest stalk takes two pieces at a time: the leaflets sit on the arc still, the
        // chord strays from it by less than a stalk's width.
        const int join = s.stride > 2 ? 2 : 1;
        for (int j = 0; j < 10; j += join) {
            double t0 = (j + 1) / 10.0, t = (j + join) / 10.0;
            s.branch(arc(j / 10.0), arc(t), 0.006 * (1 - t0) + 0.001, 0.005 * (1 - t) + 0.001, Vec3(0.0), 1);
        }
        for (int j = 0; j < 16; ++j) {
            // The coarsest fronds keep every other leaflet pair.
            if (s.stride > 2 && j % 2 == 1) continue;
            double t = 0.1 + 0.87 * j / 16;
            Vec3 M = arc(t);
            double feather = 0.1 * std::pow(std::sin(PI * t), 0.75);
            for (double sgn : {-1.0, 1.0})
                s.leaf(M, M + side * sgn * feather + radial * 0.035 - UP * 0.025, 0.016, 1 + f % 3, UP * 0.013);
        }
    }
}

// Leaves out the triangles that lie wholly inside another closed part: no camera outside the
// crown sees them, nor does the sun. A part is star-shaped from its centre, so taken to a unit
// sphere by its radii it holds the ball out to its nearest face plane; that ball is convex, so a
// triangle with its three corners in it lies in it whole. Parts may hide each other's insides: a
// triangle left out lies inside some other part, never on the outside of them all.
void hide_enclosed(Shape& s) {
    if (s.solids.empty()) return;
    std::vector<double> reach(s.solids.size(), 1e30);
    for (size_t k = 0; k < s.solids.size(); ++k) {
        const Shape::Solid& solid = s.solids[k];
        const std::vector<Corner>& g = s.groups[solid.group];
        for (size_t t = solid.begin; t + 2 < solid.end; t += 3) {
            Vec3 q[3];
            for (int c = 0; c < 3; ++c) q[c] = (g[t + size_t(c)].p - solid.centre) / solid.radii;
            Vec3 n = glm::cross(q[1] - q[0], q[2] - q[0]);
            double len = length(n);
            if (len < 1e-12) continue;
            reach[k] = std::min(reach[k], std::abs(glm::dot(n, q[0])) / len);
        }
    }
    auto inside = [&](const Corner* tri, size_t own) {
        for (size_t k = 0; k < s.solids.size(); ++k) {
            if (k == own) continue;
            const Shape::Solid& solid = s.solids[k];
            const double limit = 0.995 * reach[k];
            bool all = true;
            for (int c = 0; c < 3 && all; ++c) all = length((tri[c].p - solid.centre) / solid.radii) < limit;
            if (all) return true;
        }
        return false;
    };
    for (int group = 0; group < 4; ++group) {
        std::vector<Corner>& g = s.groups[group];
        std::vector<size_t> owner(g.size() / 3, s.solids.size());
        for (size_t k = 0; k < s.solids.size(); ++k)
            if (s.solids[k].group == group)
                for (size_t t = s.solids[k].begin / 3; t < s.solids[k].end / 3; ++t) owner[t] = k;
        std::vector<Corner> kept;
        kept.reserve(g.size());
        for (size_t t = 0; t < owner.size(); ++t)
            if (!inside(&g[3 * t], owner[t])) kept.insert(kept.end(), g.begin() + long(3 * t), g.begin() + long(3 * t + 3));
        g = std::move(kept);
    }
    // The corner ranges no longer hold: the parts are done with.
    s.solids.clear();
}

// Where a ray from `from` along `dir` last leaves the foliage: the distance, the normal and the
// shade there. False when it meets none.
bool last_exit(const Shape& s, const Vec3& from, const Vec3& dir, double& far, Vec3& normal, double& shade) {
    static const double SHADES[4] = {1.0, 0.82, 0.91, 1.0};
    bool hit = false;
    // The corners of a part the ray passes by are skipped: a part lies within a ball of its
    // largest radius and a little more for its lumps.
    struct Range {
        int group;
        size_t begin, end;
    };
    std::vector<Range> ranges;
    if (s.solids.empty()) {
        for (int group = 1; group < 4; ++group) ranges.push_back({group, 0, s.groups[group].size()});
    } else {
        for (const Shape::Solid& solid : s.solids) {
            if (solid.group == 0) continue;
            const double r = 1.1 * std::max({solid.radii.x, solid.radii.y, solid.radii.z});
            const Vec3 to = solid.centre - from;
            const double along = glm::dot(to, dir);
            if (length_squared(to) - along * along > r * r || along < -r) continue;
            ranges.push_back({solid.group, solid.begin, solid.end});
        }
    }
    for (const Range& range : ranges) {
        const int group = range.group;
        const std::vector<Corner>& g = s.groups[group];
        for (size_t t = range.begin; t + 2 < range.end; t += 3) {
            const Vec3 e1 = g[t + 1].p - g[t].p, e2 = g[t + 2].p - g[t].p;
            const Vec3 h = glm::cross(dir, e2);
            const double det = glm::dot(e1, h);
            if (std::abs(det) < 1e-14) continue;
            const Vec3 o = from - g[t].p;
            const double u = glm::dot(o, h) / det;
            // A little slack: rays through a shared corner (the poles) must not slip between.
            constexpr double SLACK = 1e-9;
            if (u < -SLACK || u > 1.0 + SLACK) continue;
            const Vec3 q = glm::cross(o, e1);
            const double v = glm::dot(dir, q) / det;
            if (v < -SLACK || u + v > 1.0 + SLACK) continue;
            const double d = glm::dot(e2, q) / det;
            if (d <= 0.0 || (hit && d <= far)) continue;
            hit = true;
            far = d;
            normal = normalized(g[t].n * (1.0 - u - v) + g[t + 1].n * u + g[t + 2].n * v);
            shade = SHADES[group];
        }
    }
    return hit;
}

// A lat-long shell round `centre`, its corners where rays leave the foliage of `full`.
std::vector<Corner> shell(const Shape& full, const Vec3& centre, int columns, int rows) {
    std::vector<Corner> ring;
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j < columns; ++j) {
            const double la = PI * i / rows, lo = TAU * j / columns;
            const Vec3 dir(std::sin(la) * std::cos(lo), std::cos(la), std::sin(la) * std::sin(lo));
            Corner c{centre, dir, 1.0};
            double far = 0.0;
            if (last_exit(full, centre, dir, far, c.n, c.shade)) c.p = centre + dir * far;
            ring.push_back(c);
        }
    return ring;
}

// The shell's triangles, as `crown` lays them out (a fan at each pole).
template <class Emit>
void shell_triangles(const std::vector<Corner>& ring, int columns, int rows, Emit emit) {
    auto at = [&](int i, int j) { return ring[size_t(i * columns + j % columns)]; };
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            if (i > 0) emit(at(i, j), at(i, j + 1), at(i + 1, j + 1));
            if (i + 1 < rows) emit(at(i, j), at(i + 1, j + 1), at(i + 1, j));
        }
}

// The volume a closed shell holds round `centre`.
double shell_volume(const std::vector<Corner>& ring, int columns, int rows, const Vec3& centre) {
    double v = 0.0;
    shell_triangles(ring, columns, rows, [&](const Corner& a, const Corner& b, const Corner& c) {
        v += std::abs(glm::dot(a.p - centre, glm::cross(b.p - centre, c.p - centre))) / 6.0;
    });
    return v;
}

// The far crown: the outermost foliage round the main crown's centre as one coarse shell, pushed
// out to hold as much as a fine shell through the same foliage (a shell of chords alone would
// shrink the crown). Its error is the farthest it strays from the fine shell along any ray.
void far_crown(Shape& far, const Shape& full, const Shape::Solid& main, int columns, int rows) {
    constexpr int FINE_COLUMNS = 32, FINE_ROWS = 16;
    const std::vector<Corner> fine = shell(full, main.centre, FINE_COLUMNS, FINE_ROWS);
    const std::vector<Corner> plain = shell(full, main.centre, columns, rows);
    const double swell = std::cbrt(shell_volume(fine, FINE_COLUMNS, FINE_ROWS, main.centre) /
                                   std::max(shell_volume(plain, columns, rows, main.centre), 1e-12));
    // Kept within the tree's box: the box gives the tree its height, and the culling its bounds.
    Vec3 lo(1e30), hi(-1e30);
    for (const std::vector<Corner>& g : full.groups)
        for (const Corner& c : g) lo = glm::min(lo, c.p), hi = glm::max(hi, c.p);
    std::vector<Corner> ring = plain;
    for (Corner& c : ring) c.p = glm::clamp(main.centre + (c.p - main.centre) * swell, lo, hi);
    // Each corner is lit and shaded as the fine shell is on average around it: the darker main
    // crown between the lumps and the lumps' turned sides, not just the one lump its ray meets.
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j < columns; ++j) {
            Vec3 n(0.0);
            double shade = 0.0, weight = 0.0;
            for (int fi = 0; fi <= FINE_ROWS; ++fi) {
                if (std::abs(double(fi) / FINE_ROWS - double(i) / rows) > 0.5 / rows) continue;
                for (int fj = 0; fj < FINE_COLUMNS; ++fj) {
                    double turn = std::abs(double(fj) / FINE_COLUMNS - double(j) / columns);
                    if (std::min(turn, 1.0 - turn) > 0.5 / columns && i > 0 && i < rows) continue;
                    const Corner& f = fine[size_t(fi * FINE_COLUMNS + fj)];
                    const double w = std::sin(PI * (fi + 0.5) / (FINE_ROWS + 1));  // the rows' share of the sphere
                    n += f.n * w;
                    shade += f.shade * w;
                    weight += w;
                }
            }
            Corner& c = ring[size_t(i * columns + j)];
            if (weight > 0.0) c.n = normalized(n), c.shade = shade / weight;
        }
    const size_t begin = far.groups[1].size();
    shell_triangles(ring, columns, rows, [&](const Corner& a, const Corner& b, const Corner& c) { far.tri(1, a, b, c); });
    far.solids.push_back({main.centre, main.radii, 1, begin, far.groups[1].size()});
    // How far the coarse shell lies from the fine one, ray by ray.
    Shape coarse;
    coarse.groups[1].assign(far.groups[1].begin() + long(begin), far.groups[1].end());
    double stray = 0.0;
    for (const Corner& f : fine) {
        const Vec3 dir = normalized(f.p - main.centre);
        double d = 0.0, shade = 0.0;
        Vec3 n;
        if (last_exit(coarse, main.centre, dir, d, n, shade)) stray = std::max(stray, std::abs(d - length(f.p - main.centre)));
    }
    // The lumps themselves are gone, and with them the light and shade across each: the shell
    // stands for the crown only where a whole lump is small.
    double lump = 0.0;
    for (const Shape::Solid& solid : full.solids)
        if (&solid != &full.solids.front()) lump = std::max({lump, 2.0 * solid.radii.x, 2.0 * solid.radii.y, 2.0 * solid.radii.z});
    far.error = std::max({far.error, stray, lump});
}

// Bark first, then the foliage groups joined in order into one surface. Each coarse shape becomes
// a coarse index list of the surfaces: its corners fold onto the full shape's vertices.
std::shared_ptr<Mesh> finish(const Shape& s, const Color& foliage, const std::vector<Shape>& coarse = {}) {
    auto bark = StandardMaterial::create(Color::html("79604b"), 0.9);
    bark->set_name("bark_tree_soft");
    auto leaves = StandardMaterial::create(foliage.lightened(0.04), 0.95);
    leaves->set_name("leaf_soft_tree");
    leaves->vertex_color_use_as_albedo = true;
    const float shade[4] = {1.0f, 0.82f, 0.91f, 1.0f};
    std::shared_ptr<Mesh> mesh;
    for (int surface = 0; surface < 2; ++surface) {
        SurfaceBuilder sb;
        sb.begin();
        std::vector<size_t> ends;  // where each shape's corners end
        auto add = [&](const Shape& shape) {
            for (int g = surface == 0 ? 0 : 1; g <= (surface == 0 ? 0 : 3); ++g) {
                for (const Corner& c : shape.groups[g]) {
                    const float v = c.shade >= 0.0 ? float(c.shade) : shade[g];
                    sb.set_color(Color(v, v, v, 1.0f));
                    sb.set_normal(c.n);
                    sb.add_vertex(c.p);
                }
            }
            ends.push_back(sb.vertex_count());
        };
        add(s);
        if (sb.vertex_count() == 0) continue;
        for (const Shape& c : coarse) add(c);
        sb.index();
        SurfaceArrays arrays = sb.commit_to_arrays();
        std::vector<Mesh::Lod> lods;
        for (size_t k = 0; k < coarse.size(); ++k) {
            Mesh::Lod l;
            l.indices.assign(arrays.indices.begin() + long(ends[k]), arrays.indices.begin() + long(ends[k + 1]));
            l.error = float(coarse[k].error);
            // The far shell bridges the hollows between the lumps; its bark left out what it hides.
            l.fills_hollows = coarse[k].far;
            if (!l.indices.empty()) lods.push_back(std::move(l));
        }
        arrays.indices.resize(ends[0]);
        if (!mesh) mesh = Mesh::create();
        int added = mesh->add_surface(std::move(arrays), surface == 0 ? std::shared_ptr<Material>(bark)
                                                                        : std::shared_ptr<Material>(leaves));
        if (added >= 0 && !lods.empty()) mesh->surface_set_lods(added, std::move(lods));
    }
    return mesh ? mesh : Mesh::create();
}

}  // namespace

const std::vector<std::string>& ForestTrees::KINDS() {
    static const std::vector<std::string> k = {"treeLarge", "treeSmall", "autumn", "autumn_bright",
                                               "pine",      "jungle",    "palm"};
    return k;
}

const std::map<std::string, double>& ForestTrees::HEIGHTS() {
    static const std::map<std::string, double> h = {{"treeLarge", 11}, {"treeSmall", 7}, {"autumn", 11},
                                                    {"autumn_bright", 11}, {"pine", 12}, {"jungle", 14},
                                                    {"palm", 10}};
    return h;
}

const std::vector<std::string>& ForestTrees::AUTUMN_COLORS() {
    static const std::vector<std::string> c = {"d45524", "dda424", "bc482c", "e17b29"};
    return c;
}

bool ForestTrees::supports(const std::string& kind) {
    const auto& k = KINDS();
    return std::find(k.begin(), k.end(), kind) != k.end();
}

Color ForestTrees::foliage_color(const std::string& kind, int variant) {
    int v = int(posmod(variant, VARIANTS));
    static const char* autumn[4] = {"bd783d", "bd9447", "a85840", "9a873c"};
    if (kind == "autumn") return Color::html(autumn[v]);
    if (kind == "autumn_bright") return Color::html(AUTUMN_COLORS()[size_t(v)]);
    if (kind == "jungle") return Color::html("3f7252");
    if (kind == "pine") return Color::html("426f61");
    if (kind == "palm") return Color::html("4d8663");
    return Color::html("54834c");
}

std::map<std::string, std::unique_ptr<Node3D>>& ForestTrees::_models() {
    thread_local std::map<std::string, std::unique_ptr<Node3D>> cache;
    return cache;
}

std::unique_ptr<Node3D> ForestTrees::_build(const std::string& kind, int variant) {
    // The same draws at every coarseness give the same tree.
    auto grow = [&](int stride, bool far = false) {
        Rng rng{uint64_t(stable_hash(kind)) + uint64_t(7139 * variant)};
        Shape shape;
        shape.stride = stride;
        shape.far = far;
        if (kind == "pine")
            pine(shape, rng);
        else if (kind == "palm")
            palm(shape, rng);
        else
            broadleaf(shape, kind, rng);
        return shape;
    };
    Shape full = grow(1);
    std::vector<Shape> coarse = {grow(2), grow(3)};
    if (kind != "pine" && kind != "palm") {
        // Far off, a broadleaf crown is one shell round its main crown over the trunk and straight
        // boughs, less what the shell hides.
        Shape far = grow(3, true);
        const Shape::Solid main = far.solids.front();
        for (int g = 1; g < 4; ++g) far.groups[g].clear();
        far.solids.clear();
        far.error = std::max(far.error, coarse.back().error);
        far_crown(far, full, main, FAR_COLUMNS, FAR_ROWS);
        coarse.push_back(std::move(far));
    }
    for (Shape& shape : coarse) hide_enclosed(shape);
    hide_enclosed(full);
    auto mesh = finish(full, foliage_color(kind, variant), coarse);

    auto root = std::make_unique<Node3D>("Tree_" + kind);
    root->set_meta("forest_tree", kind);
    Node3D* geometry = root->create_child<Node3D>("Geometry");
    auto* mi = geometry->create_child<MeshInstance3D>(kind == "palm" ? "PalmTree" : "SculptedTree");
    mi->set_mesh(mesh);
    Aabb box = mesh->get_aabb();
    double scale = 1.0 / std::max(box.size.y, 0.001);
    mi->set_scale(Vec3(scale));
    mi->set_position(Vec3(0, -box.position.y * scale, 0));
    return root;
}

const Node3D* ForestTrees::_template(const std::string& kind, int variant) {
    std::string key = kind + std::to_string(variant);
    auto& cache = _models();
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, _build(kind, variant)).first;
    return it->second.get();
}

std::unique_ptr<Node3D> ForestTrees::create(const std::string& kind, double size, Rng& rng) {
    int variant = int(rng.randi_range(0, VARIANTS - 1));
    // Callers ask `supports` first; an unknown kind still grows a plain broadleaf tree.
    const Node3D* tpl = _template(kind, variant);
    auto tree = std::make_unique<Node3D>(tpl->get_name());
    tree->set_meta("forest_tree", tpl->get_meta("forest_tree"));
    const Node3D* tpl_geometry = static_cast<const Node3D*>(tpl->get_child(0));
    const auto* tpl_mesh = static_cast<const MeshInstance3D*>(tpl_geometry->get_child(0));
    Node3D* geometry = tree->create_child<Node3D>(tpl_geometry->get_name());
    auto* mi = geometry->create_child<MeshInstance3D>(tpl_mesh->get_name());
    mi->set_mesh(tpl_mesh->get_mesh());
    mi->set_transform(tpl_mesh->get_transform());
    auto h = HEIGHTS().find(kind);
    double height = h == HEIGHTS().end() ? 11.0 : h->second;
    tree->set_scale(Vec3(height * size / 8.0));
    return tree;
}

std::shared_ptr<Mesh> ForestTrees::autumn_grove_mesh(int variant) {
    int v = int(posmod(variant, VARIANTS));
    Rng rng{uint64_t(1348 + 113 * v)};
    Shape s;
    Vec3 T(0.015, 0.77, -0.02);
    s.branch(Vec3(0.0), T, 0.036, 0.008, Vec3(-0.028, 0, 0.014), 4, 7);
    s.crown(T, Vec3(0.23, 0.25, 0.22), 3, rng.randf_range(0.0, TAU), 8, 5);
    for (int i = 0; i < 5; ++i) {
        double a = TAU * i / 5 + rng.randf_range(-0.34, 0.34);
        Vec3 centre = T + Vec3(0.2 * std::cos(a), rng.randf_range(-0.14, 0.04), 0.2 * std::sin(a));
        s.branch(Vec3(0, 0.32 + 0.05 * i, 0), centre, 0.02, 0.004, UP * 0.03, 2, 5);
        s.crown(centre, Vec3(0.16, rng.randf_range(0.17, 0.22), 0.16), 1 + i % 3, a, 8, 5);
    }
    hide_enclosed(s);
    return finish(s, Color::html(AUTUMN_COLORS()[size_t(v)]));
}
