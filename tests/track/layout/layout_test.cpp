// Layout check of every track scene: each loads, its centre line is a smooth closed loop a car can
// drive at speed, it keeps clear of itself except at real over/under passes, it stays inside its
// world's fixed bounds and every fixed landmark of its world builder stands outside the driving
// corridor. Problems are listed by track and by metres after the finish line.
#include "tests/track/layout/landmarks.h"

#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/curve_3d.h"
#include "engine/scene/path_3d.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "worlds/countryside/alpine_course.h"
#include "worlds/city/inner_city_rail.h"
#include "worlds/islands/snow_course.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double HW = RaceTrack::HALF_WIDTH;
constexpr double MIN_RADIUS = 12.0;          // tightest bend a car takes at the track's speed
constexpr double PASS_GAP = 2 * HW + 3.0;    // plan distance between two stretches of road
constexpr double CROSS_CLEAR = 6.0;          // height between the roads of an over/under pass
constexpr double MAX_GRADE = 0.16;
constexpr double MAX_GRADE_CHANGE = 1.0 / 55.0;  // per metre: crests and dips of at least 55 m radius
constexpr double HILL_MARGIN = 30.0;         // the horizon ring starts this far beyond the road's reach
constexpr double RAISED_STEP = 0.35;         // a road edge higher than this above the ground is not climbed back
constexpr double FENCED_WIDTH = 2 * RaceTrack::BARRIER_OFFSET;  // a raised road reaches the side walls
constexpr double JUMP_SPEED = 30.0;          // m/s of a car at full speed leaving a jump
constexpr double CAR_GRAVITY = 1.5 * 9.81;   // the cars fall at 1.5 g
constexpr double JUMP_LANDING_KEEP = 2.0;    // the landing stays this far inside the road's edge
constexpr double MAX_RAIL_SPAN = 60.0;       // longest stretch of the city viaduct without a pier

// Each name serves as scene file name, expected scene_name, key of the world rules in check_world
// and suffix of the test name, so it must match in all these places and hold only letters, digits
// or underscores, as gtest requires.
const char* const BASES[] = {"teststrecke", "bauernhof", "herbstwald", "bergpass", "wueste", "schnee",
                             "dschungel", "vulkan", "innenstadt", "industrie", "lagerhalle", "hafen",
                             "regenbogen", "burg", "suedsee", "mond"};

// A file that cannot be opened yields an empty string, not an error, so a missing scene shows up
// only when the text is parsed.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string scene_file(const std::string& rel) { return std::string(QUIMO_SOURCE_DIR) + "/" + rel; }

// root owns the node tree and track points into it, so track is valid only while root lives. When
// root is set and track is null, the scene loaded but its root has another type.
struct Loaded {
    std::unique_ptr<Node> root;
    RaceTrack* track = nullptr;
    std::string error;
};

Loaded load_track(const std::string& base) {
    Loaded out;
    std::string rel = "scenes/tracks/" + base + ".json";
    std::string text = read_text(scene_file(rel));
    out.root = TrackSceneLoader::parse(text, rel, &out.error);
    if (out.root) {
        out.track = dynamic_cast<RaceTrack*>(out.root.get());
        if (out.track) out.track->bind_nodes();
    }
    return out;
}

// Horizontal distance only; height is ignored so that callers can judge it separately.
double plan(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Plan distance from a point to the landmark's outline, 0 inside it. The meaning of a to e depends
// on the kind: a circle has centre (a, b) and radius c, a rectangle runs from (a, b) to (c, d).
// For a rectangle with x from 10 to 20, a point at x 7 gives dx = max(3, 0, -13) = 3.
double landmark_distance(const Landmark& m, double x, double z) {
    switch (m.kind) {
        case Landmark::CIRCLE: return std::max(0.0, std::hypot(x - m.a, z - m.b) - m.c);
        case Landmark::RECT: {
            double dx = std::max({m.a - x, 0.0, x - m.c});
            double dz = std::max({m.b - z, 0.0, z - m.d});
            return std::hypot(dx, dz);
        }
        case Landmark::TURNED_RECT: {
            // The offset from the centre (a, b) is turned into the rectangle's own axes, where c
            // and d are half extents. With e = 90, a point 5 m along z from the centre becomes lx
            // = -5, lz = 0, so c is then measured along world z.
            double t = m.e * M_PI / 180.0;
            double lx = (x - m.a) * std::cos(t) - (z - m.b) * std::sin(t);
            double lz = (x - m.a) * std::sin(t) + (z - m.b) * std::cos(t);
            return std::hypot(std::max(std::abs(lx) - m.c, 0.0), std::max(std::abs(lz) - m.d, 0.0));
        }
        case Landmark::RING: {
            // c is the inner and d the outer radius; the band between them counts as solid and the
            // hole as free. With 50 and 80, a point at radius 30 is 20 m away, one at 60 is 0 and
            // one at 100 is 20.
            double r = std::hypot(x - m.a, z - m.b);
            return std::max({m.c - r, 0.0, r - m.d});
        }
    }
    // An unhandled kind counts as far away, so it is never reported.
    return 1e9;
}

// Even-odd test: a ray towards larger x flips the flag at each edge it crosses. The polygon closes
// itself from the last point to the first.
bool inside(const std::vector<std::pair<double, double>>& poly, double x, double z) {
    bool in = false;
    for (size_t i = 0, n = poly.size(); i < n; ++i) {
        auto [x1, z1] = poly[i];
        auto [x2, z2] = poly[(i + 1) % n];
        // The first condition also rejects edges of constant z, so the division by z2 - z1 never
        // meets zero; it must stay in front.
        if ((z1 > z) != (z2 > z) && x < x1 + (z - z1) * (x2 - x1) / (z2 - z1)) in = !in;
    }
    return in;
}

// Distance to the nearest edge, without a sign: a point outside gets a positive value too, so it
// must be paired with inside(). Consecutive points must differ, because each edge divides by its
// squared length.
double edge_distance(const std::vector<std::pair<double, double>>& poly, double x, double z) {
    double best = 1e18;
    for (size_t i = 0, n = poly.size(); i < n; ++i) {
        auto [x1, z1] = poly[i];
        auto [x2, z2] = poly[(i + 1) % n];
        double dx = x2 - x1, dz = z2 - z1;
        double t = std::clamp(((x - x1) * dx + (z - z1) * dz) / (dx * dx + dz * dz), 0.0, 1.0);
        best = std::min(best, std::hypot(x - x1 - t * dx, z - z1 - t * dz));
    }
    return best;
}

// The centre line as even samples with the finish line as distance 0.
struct Line {
    // World positions, indexed from the start of the curve, not from the finish line. Sample i
    // lies at curve offset i * step, the value transform_at and road_half_width take; dist(i) is
    // the value for reports and for ranges such as bridges and tunnels.
    std::vector<Vec3> p;
    double step = 1.0;
    double length = 0.0;
    double finish = 0.0;
    // Adding two lengths keeps the argument of fmod positive for samples before the finish line.
    // With length 1000 and finish 200, the sample at offset 50 gives 1850 mod 1000 = 850 m.
    double dist(size_t i) const { return std::fmod(i * step - finish + 2 * length, length); }
    // Inverse of dist(), also for negative distances or ones past a full lap. With length 1000,
    // finish 200 and step 1, d = 850 gives 5050 mod 1000 = index 50. Rounding can reach p.size(),
    // which the final modulo turns back to 0.
    size_t index(double d) const {
        double off = std::fmod(finish + d + 4 * length, length);
        return size_t(std::lround(off / step)) % p.size();
    }
    const Vec3& at(double d) const { return p[index(d)]; }
};

Line sample(const RaceTrack& track) {
    const Curve3D& c = *track.path->get_curve();
    const Transform3D t = track.path->get_global_transform();
    Line l;
    l.length = c.get_baked_length();
    // Rounding the count up makes the step at most 1 m and lets the samples fill the loop exactly:
    // 834.5 m gives 835 samples of about 0.9994 m. The last one lies one step before the end, so
    // the starting point is not stored twice.
    size_t n = size_t(std::ceil(l.length));
    l.step = l.length / double(n);
    for (size_t i = 0; i < n; ++i) l.p.push_back(t.xform(c.sample_baked(i * l.step)));
    l.finish = track.finish_offset();
    return l;
}

// Collects problems instead of failing at once, so one run lists all that the checks report for a
// track.
class Report {
public:
    explicit Report(std::string base) : _base(std::move(base)) {}
    void add(double dist, const std::string& what) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " at %.0f m: ", dist);
        _lines.push_back(_base + buf + what);
    }
    void add(const std::string& what) { _lines.push_back(_base + ": " + what); }
    const std::vector<std::string>& lines() const { return _lines; }

private:
    std::string _base;
    std::vector<std::string> _lines;
};

// The arguments reach snprintf as doubles, so the format may use only floating-point conversions,
// and counts must be cast first. Unused arguments are ignored; text beyond 255 characters is cut.
std::string fmt(const char* f, double a, double b = 0, double c = 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, f, a, b, c);
    return buf;
}

// The off-road ground boxes; where none lies under the road (the rainbow road floats, the lagoon
// has only water) the road counts as raised.
struct GroundBox {
    Vec3 centre, half;
};

// Walks the whole tree with an explicit stack and keeps the box shapes directly under static
// bodies in the "offroad" group. Only the origin of each shape's transform is used, so the boxes
// are treated as aligned with the world axes.
std::vector<GroundBox> ground_boxes(const RaceTrack& t) {
    std::vector<GroundBox> out;
    // The cast is only there because the walk collects plain Node pointers; nothing in the tree is
    // changed.
    std::vector<Node*> todo{const_cast<RaceTrack*>(&t)};
    while (!todo.empty()) {
        Node* n = todo.back();
        todo.pop_back();
        for (Node* c : n->get_children()) todo.push_back(c);
        auto* body = dynamic_cast<StaticBody3D*>(n);
        if (!body || !body->is_in_group("offroad")) continue;
        for (Node* c : body->get_children()) {
            auto* cs = dynamic_cast<CollisionShape3D*>(c);
            if (!cs || !cs->get_shape() || cs->get_shape()->get_kind() != Shape3D::Kind::BOX) continue;
            out.push_back({cs->get_global_transform().origin, cs->get_shape()->get_size() * 0.5});
        }
    }
    return out;
}

// The road must lie above every off-road ground box it passes over: where it dips under the
// ground's top, cars drive on the off-road ground instead.
void check_above_ground(const RaceTrack& t, const Line& l, Report& r) {
    for (const GroundBox& b : ground_boxes(t)) {
        const double top = b.centre.y + b.half.y;
        for (size_t i = 0; i < l.p.size(); ++i) {
            const Vec3& p = l.p[i];
            if (std::abs(p.x - b.centre.x) > b.half.x || std::abs(p.z - b.centre.z) > b.half.z) continue;
            // The road needs 2 cm of height over the ground: with the top at 0, a road at 0.01 m
            // is reported. The break leaves one message per box, at the first bad sample in curve
            // order.
            if (p.y < top + 0.02) {
                r.add(l.dist(i), fmt("the road (%.2f m) does not clear the off-road ground's top (%.2f m)", p.y, top));
                break;
            }
        }
    }
}

// The horizon ring (hills or skyline) starts beyond the road's reach; a raised road, with no
// ground beside it to drive back from, is as wide as the corridor between the side walls; a car
// flying off a jump at full speed lands on the road.
void check_road(const RaceTrack& t, const Line& l, Report& r) {
    if (t.horizon == "hills" || t.horizon == "city") {
        // The farthest road edge, measured from the world origin, must leave HILL_MARGIN before
        // hill_radius.
        double reach = 0.0;
        for (const Vec3& p : l.p) reach = std::max(reach, std::hypot(p.x, p.z) + HW);
        if (t.hill_radius < reach + HILL_MARGIN)
            r.add(fmt("the horizon ring starts %.0f m out, inside the road's reach of %.0f m plus %.0f m", t.hill_radius,
                      reach, HILL_MARGIN));
    }
    const auto boxes = ground_boxes(t);
    for (size_t i = 0; i < l.p.size(); i += 2) {
        const Vec3& p = l.p[i];
        // With no box under the sample, top stays at -1e9, which makes the height difference huge
        // and so the road raised. Where boxes overlap, the highest top counts.
        double top = -1e9;
        for (const GroundBox& b : boxes)
            if (std::abs(p.x - b.centre.x) <= b.half.x && std::abs(p.z - b.centre.z) <= b.half.z)
                top = std::max(top, b.centre.y + b.half.y);
        const double width = 2.0 * t.road_half_width(i * l.step);
        if (p.y - top > RAISED_STEP && width < FENCED_WIDTH - 0.1) {
            r.add(l.dist(i), fmt("raised road only %.1f m wide: cars fall off its edge inside the side walls", width));
            break;
        }
    }
    // The flight from the hump's up-slope, its steepest part, back down to the same height.
    const double g = CAR_GRAVITY * std::max(t.gravity_factor, 0.1);
    // Small-angle range of a throw, 2 * v * v * slope / g. A jump 1.5 m high and 10 m long has
    // slope 3 / 7.75 = 0.387 and, at gravity factor 1, a flight of 1800 * 0.387 / 14.715, about 47
    // m. The floors of 0.1 keep both divisions away from zero; a height of 0 gives no flight and
    // skips the loop below.
    const double slope = 2.0 * t.jump_height / (0.775 * std::max(t.jump_length, 0.1));
    const double flight = 2.0 * JUMP_SPEED * JUMP_SPEED * slope / g;
    for (double jump : t.jumps) {
        const double off = t.finish_offset() + jump;
        const Vec3 p0 = t.transform_at(off).origin;
        const Vec3 ahead = normalized(flat(-t.transform_at(off).basis[2]));
        // The car flies straight on while the road may bend away, so each 2 m of road up to the
        // full flight is compared with the line of take-off. This covers slower cars that land
        // sooner, too.
        for (double s = 2.0; s <= flight; s += 2.0) {
            const Vec3 q = t.transform_at(off + s).origin - p0;
            // The cross product with the unit heading is the sideways distance from that line.
            // With heading (0, 0, -1) and q = (3, -1, -20) it is 3 m.
            const double lateral = std::abs(q.x * ahead.z - q.z * ahead.x);
            // off + s can run past the end of the curve, so it is wrapped before the width is
            // looked up.
            const double keep = t.road_half_width(t.wrap(off + s)) - JUMP_LANDING_KEEP;
            if (lateral > keep) {
                r.add(jump, fmt("a car leaving the jump lands %.1f m beside the centre line %.0f m on (the road keeps %.1f m)",
                                lateral, s, keep));
                break;
            }
        }
    }
}

// Compares each sample with those k before and after it, wrapping around the seam so that the
// joint of the loop is judged like any other place.
void check_shape(const Line& l, Report& r) {
    const size_t n = l.p.size();
    const size_t k = 4;  // metres either side for bend and slope
    double last = -1e9;
    for (size_t i = 0; i < n; ++i) {
        // n is added before k is taken off because the indices are unsigned and would wrap below
        // zero.
        const Vec3& a = l.p[(i + n - k) % n];
        const Vec3& b = l.p[i];
        const Vec3& c = l.p[(i + k) % n];
        double la = plan(a, b), lb = plan(b, c), lc = plan(a, c);
        double area2 = std::abs((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x));
        // Radius of the circle through the three points: the product of the sides over four times
        // the area, with area2 being twice the area. Points (0, 0), (4, 0), (4, 4) give 4 * 4 *
        // 5.66 / 32 = 2.8 m, which is reported. On a straight the area vanishes and the radius
        // counts as endless.
        double radius = area2 > 1e-9 ? la * lb * lc / (2 * area2) : 1e9;
        // After a report, the next 20 m stay silent, so one tight bend does not fill the list.
        if (radius < MIN_RADIUS && i * l.step - last > 20) {
            r.add(l.dist(i), fmt("bend of radius %.1f m (at least %.0f m)", radius, MIN_RADIUS));
            last = i * l.step;
        }
    }
    // Reset so that a bend reported above does not silence a slope at the same place.
    last = -1e9;
    for (size_t i = 0; i < n; ++i) {
        const Vec3& a = l.p[(i + n - k) % n];
        const Vec3& b = l.p[i];
        const Vec3& c = l.p[(i + k) % n];
        double g1 = (b.y - a.y) / std::max(plan(a, b), 1e-6);
        double g2 = (c.y - b.y) / std::max(plan(b, c), 1e-6);
        if (i * l.step - last < 20) continue;
        // Only the stretch ahead is tested, since the one behind was the stretch ahead k samples
        // earlier.
        if (std::abs(g2) > MAX_GRADE) {
            r.add(l.dist(i), fmt("gradient %.0f %%", 100 * g2));
            last = i * l.step;
        } else if (std::abs(g2 - g1) / (k * l.step) > MAX_GRADE_CHANGE) {
            // The change is spread over the k * step between the middles of the two stretches.
            // Going from level to 8 % within 4 m is 0.02 per metre, a crest of 50 m radius, and is
            // reported.
            r.add(l.dist(i), fmt("sudden change of slope (%.3f per m)", std::abs(g2 - g1) / (k * l.step)));
            last = i * l.step;
        }
    }
    // Closed: the loop's seam is no longer than any other step of the samples.
    if (plan(l.p.back(), l.p.front()) > 2.5 * l.step) r.add(0, "the centre line is not closed");
}

// Compares every second sample with every later one in the same stride. Two stretches conflict
// only if they are close both in plan and in height.
void check_passes(const Line& l, Report& r) {
    const size_t n = l.p.size();
    const size_t stride = 2;
    std::vector<std::pair<size_t, size_t>> said;
    for (size_t i = 0; i < n; i += stride)
        for (size_t j = i + stride; j < n; j += stride) {
            double gap = (j - i) * l.step;
            // The shorter way round the loop counts: on 1000 m, offsets 10 and 990 are 20 m apart,
            // not 980. Pairs under 45 m are neighbours on the same stretch and naturally close.
            gap = std::min(gap, l.length - gap);
            if (gap < 45) continue;
            double d = plan(l.p[i], l.p[j]);
            double dy = std::abs(l.p[i].y - l.p[j].y);
            if (d >= PASS_GAP || dy >= CROSS_CLEAR) continue;
            // A pair within 30 m of an already reported one at both ends belongs to the same
            // conflict and is dropped, so two parallel stretches do not yield a message per
            // sample.
            bool near_said = std::any_of(said.begin(), said.end(), [&](auto s) {
                return std::abs(double(s.first) - double(i)) * l.step < 30 && std::abs(double(s.second) - double(j)) * l.step < 30;
            });
            if (near_said) continue;
            said.push_back({i, j});
            r.add(l.dist(i), fmt("passes %.1f m from its own road at %.0f m with only %.1f m between the heights", d,
                                 l.dist(j), dy));
        }
}

// Reports at most one line per landmark, at the sample closest to it.
void check_landmarks(const Line& l, const TrackLandmarks& marks, Report& r) {
    for (const Landmark& m : marks.marks) {
        double best = 1e18;
        size_t at = 0;
        for (size_t i = 0; i < l.p.size(); ++i) {
            // Road at or above this height passes over the landmark and does not count. If no
            // sample is lower, best stays huge and nothing is reported.
            if (l.p[i].y >= m.below) continue;
            double d = landmark_distance(m, l.p[i].x, l.p[i].z);
            if (d < best) best = d, at = i;
        }
        if (best < HW)
            r.add(l.dist(at), std::string(m.name) + " of " + marks.builder + fmt(" lies %.1f m from the centre line, inside the corridor", best));
    }
}


// The inner-city rail stands at fixed points: its piers only where the road leaves them 13.7 m, so
// the road must leave enough of them standing to carry the deck; the paved strip beside the road at
// the square must lie on level ground, clear of every other stretch of road, tunnel and jump.
void check_inner_city_rail(const RaceTrack& t, const Line& l, Report& r) {
    // The two rail ends count as supports, so the gaps to the outermost piers are measured as
    // well. PIER_XS must be in ascending order, because the spans are differences of neighbours.
    std::vector<double> standing = {ElevatedRail::RAIL_WEST};
    for (double x : ElevatedRail::PIER_XS) {
        double d = 1e18;
        // Measured in plan, so road at whatever height near a pier removes it.
        for (const Vec3& p : l.p) d = std::min(d, std::hypot(p.x - x, p.z - ElevatedRail::RAIL_Z));
        if (d >= ElevatedRail::PIER_ROAD_CLEARANCE) standing.push_back(x);
    }
    standing.push_back(ElevatedRail::RAIL_EAST);
    for (size_t i = 1; i < standing.size(); ++i)
        if (standing[i] - standing[i - 1] > MAX_RAIL_SPAN)
            r.add(fmt("the viaduct spans %.0f m without a pier between x %.0f and %.0f", standing[i] - standing[i - 1],
                      standing[i - 1], standing[i]));
    // The 2 stands for the rail ends, so at least six piers must remain.
    if (standing.size() < 2 + 6) r.add(fmt("only %.0f of the viaduct's 8 piers can stand", double(standing.size() - 2)));

    const Vec2 span = ElevatedRail::PLAZA_SPAN;
    // Overlap of two ranges in metres after the finish line: a tunnel from 100 to 150 and a strip
    // from 140 to 180 meet because 100 < 180 and 150 > 140.
    for (const Vec2& tunnel : t.tunnels)
        if (tunnel.x < span.y && tunnel.y > span.x) r.add(span.x, "a tunnel runs along the plaza strip");
    for (double jump : t.jumps)
        if (jump > span.x - 20 && jump < span.y + 20) r.add(jump, "a jump stands at the plaza strip");
    for (double d = span.x; d <= span.y; d += 1.0) {
        const Transform3D at = t.transform_at(t.finish_offset() + d);
        // Level ground is taken as height 0 here, and a road sunk by more than RAISED_STEP is
        // refused as well.
        if (std::abs(at.origin.y) > RAISED_STEP) {
            r.add(d, "the plaza strip would float beside a raised road");
            break;
        }
        const Vec3 right = normalized(flat(at.basis[0]));
        bool crowded = false;
        for (double side : {5.42, 9.72}) {
            const Vec3 q = at.origin + right * side;
            for (size_t i = 0; i < l.p.size() && !crowded; ++i) {
                const double e = l.dist(i);
                // The strip's own road and 30 m to either side are left out; they lie next to the
                // strip and would otherwise count as crowding it.
                if (e > span.x - 30 && e < span.y + 30) continue;
                crowded = plan(l.p[i], q) < HW;
            }
        }
        if (crowded) {
            r.add(d, "the plaza strip reaches into another stretch of road");
            break;
        }
    }
}

// Rules of single worlds that are not a list of points.
void check_world(const std::string& base, const RaceTrack& t, const Line& l, Report& r) {
    // Lowest road height between two distances after the finish line, in 1 m steps.
    auto lowest = [&](double from, double to) {
        double y = 1e9;
        for (double d = from; d <= to; d += 1) y = std::min(y, l.at(d).y);
        return y;
    };
    if (base == "vulkan") {
        const auto& coast = volcano_coastline();
        // Both tests are needed: edge_distance alone would accept a point far out at sea.
        for (size_t i = 0; i < l.p.size(); i += 2)
            if (!inside(coast, l.p[i].x, l.p[i].z) || edge_distance(coast, l.p[i].x, l.p[i].z) < VOLCANO_COAST_MARGIN) {
                r.add(l.dist(i), "leaves the island (too near the fixed coastline)");
                break;
            }
        if (t.lava.size() < 1) r.add("needs its lava trenches");
        else {
            // The lava arm runs from the last trench to the north-east shore.
            Vec3 last = l.at(t.lava.back());
            if (std::hypot(last.x - 103, last.z - 161) > 70) r.add(t.lava.back(), "the last lava trench is far from the lava arm at (103, 161)");
        }
        if (!t.find_child("Ground", false)) r.add("has no \"Ground\" box");
    }
    if (base == "mond" && !t.find_child("Ground", false)) r.add("has no \"Ground\" box");
    if (base == "schnee") {
        const Curve3D& c = *t.path->get_curve();
        // Both roads cross at the origin in plan, so the search points differ only in height to
        // pick out the upper and the lower one. These offsets and points are in the curve's own
        // coordinates, unlike the samples in l.
        double upper = c.get_closest_offset(Vec3(0, 6, 0));
        double lower = c.get_closest_offset(Vec3(0, 0, 0));
        Vec3 u = c.sample_baked(upper), w = c.sample_baked(lower);
        if (u.y < CROSS_CLEAR || glm::length(u - Vec3(0, 6, 0)) > 3) r.add("the upper road does not pass near (0, 6, 0)");
        if (w.y > 0.5 || plan(w, Vec3(0.0)) > 2) r.add("the lower road does not pass the origin on the ground");
        Vec3 dir = c.sample_baked(lower + 2) - w;
        // A share of 0.9 along x allows the lower road to turn about 26 degrees away from that
        // axis.
        if (std::abs(dir.x) < 0.9 * glm::length(dir)) r.add("the lower road at the crossing does not run along x (cabins would stand on it)");
        for (const char* name : {"BridgePillarA", "BridgePillarB"}) {
            auto* p = t.find_child_as<MeshInstance3D>(name, false);
            if (!p) {
                r.add(std::string("has no ") + name);
                continue;
            }
            Vec3 at = p->get_position();
            // Only road below 1 m can hit a pillar; the upper road is meant to pass over it.
            for (size_t i = 0; i < l.p.size(); ++i)
                if (l.p[i].y < 1.0 && plan(l.p[i], at) < HW + 4.5) {
                    r.add(l.dist(i), std::string(name) + " stands in the lower road");
                    break;
                }
        }
    }
    if (base == "innenstadt") {
        bool under = false;
        // One sample in the zone is enough. The zone is 3 m deep in z and samples are at most 1 m
        // apart, so a road crossing it cannot slip through between two of them.
        for (const Vec3& p : l.p) under |= std::abs(p.z - 3.4) < 1.5 && p.x > -144 && p.x < 61 && p.y < 5;
        if (!under) r.add("does not pass under the viaduct (x -144..61, z 3.4)");
        check_inner_city_rail(t, l, r);
    }
    if (base == "hafen") {
        double d = 1e9;
        for (const Vec3& p : l.p) d = std::min(d, plan(p, Vec3(147, 0, -134)));
        if (d > 15) r.add(fmt("passes %.0f m from the shore point (147, -134)", d));
        if (!t.find_child("Sea", false)) r.add("has no \"Sea\"");
    }
    if (base == "lagerhalle") {
        double lo = 1e9, hi = -1e9;
        for (const Vec3& p : l.p) lo = std::min(lo, p.z), hi = std::max(hi, p.z);
        // Solved for the road, its smallest z must be at most 100.65 and its largest at least
        // 74.35.
        if (lo - 42 > 68 - 9.35 || hi + 42 < 107 + 9.35) r.add("the hall would not span both loading gates");
    }
    if (base == "regenbogen" && !t.find_child("RainbowCourse", false)) r.add("has no RainbowCourse node");
    if (base == "burg") {
        if (t.castle_rect.size() != 4) r.add("needs a castle rectangle of four numbers");
        else {
            double x0 = t.castle_rect[0], z0 = t.castle_rect[1];
            // the north gate: where the road crosses the rectangle's side of smallest z
            bool gate_ok = false;
            for (size_t i = 0; i < l.p.size(); ++i) {
                const Vec3& a = l.p[i];
                const Vec3& b = l.p[(i + 1) % l.p.size()];
                // A product above zero means both ends of the step lie on the same side of the
                // line z0; a sample exactly on the line counts as a crossing. The x test then
                // keeps crossings within the rectangle's width.
                if ((a.z - z0) * (b.z - z0) > 0 || a.x < x0 || a.x > x0 + t.castle_rect[2]) continue;
                for (const Vec2& s : t.bridges) gate_ok |= plan(l.at((s.x + s.y) / 2), a) <= 42;
            }
            if (!gate_ok) r.add("no bridge within 42 m of the north gate");
            bool through = false;
            for (const Vec3& p : l.p) through |= p.x > -30 && p.x < 14 && p.z > 30 && p.z < 42;
            if (!through) r.add("does not run through the palas passage");
        }
        if (l.length < 834) r.add("is shorter than the tourney horses need (834 m)");
    }
    if (base == "bauernhof") {
        if (t.bridges.empty()) r.add("needs its wooden bridge");
        if (t.off_track_limit < 25) r.add("off-track limit too small for the orchard lane");
    }
    if (base == "herbstwald") {
        if (t.bridges.empty()) r.add("needs its bridge over the creek");
        else {
            Vec3 m = l.at((t.bridges[0].x + t.bridges[0].y) / 2);
            // between creek bends 5 (-31, -146) and 7 (-14, -94)
            double ax = -31, az = -146, bx = -14, bz = -94;
            // Projects the bridge's middle onto the creek segment. The clamp makes a point beyond
            // a bend measure its distance to that bend rather than to the endless line.
            double u = std::clamp(((m.x - ax) * (bx - ax) + (m.z - az) * (bz - az)) / ((bx - ax) * (bx - ax) + (bz - az) * (bz - az)), 0.0, 1.0);
            if (std::hypot(m.x - ax - u * (bx - ax), m.z - az - u * (bz - az)) > 12) r.add("the bridge is not on the creek between its bends 5 and 7");
        }
    }
    if (base == "wueste") {
        // Headings over 4 m at both ends of the wash; their angle in plan must be at least 90
        // degrees. The clamp keeps rounding from pushing the cosine outside the range of acos.
        Vec3 a = l.at(280) - l.at(276), b = l.at(363) - l.at(359);
        double turn = std::acos(std::clamp((a.x * b.x + a.z * b.z) / (std::hypot(a.x, a.z) * std::hypot(b.x, b.z)), -1.0, 1.0));
        if (turn < M_PI / 2) r.add(280, "the wash (280-359 m) is no hairpin");
    }
    if (base == "suedsee") {
        if (lowest(132, 230) > -0.4) r.add(132, "the sandbar does not dip under the water line");
        for (size_t i = 0; i < l.p.size(); ++i) {
            double d = l.dist(i);
            // The 15 m on either side leave room for the ramps, which rise above 1 m before the
            // bridge itself begins.
            bool bridge = std::any_of(t.bridges.begin(), t.bridges.end(), [&](const Vec2& s) { return d >= s.x - 15 && d <= s.y + 15; });
            if (!bridge && l.p[i].y > 1.0) {
                r.add(d, "the lagoon road rises above 1 m away from a bridge");
                break;
            }
        }
        for (const Vec2& s : t.caves)
            if (s.x < 0 || s.y > l.length) r.add(s.x, "a cave wraps past the finish line");
    }
    if (base == "industrie") {
        bool high = false;
        for (const Vec3& p : l.p) high |= p.y >= 2.7;
        if (!high) r.add("has no elevated road");
    }
    if (base == "bergpass" && !t.tunnels.empty()) {
        // The ridge over the tunnel reaches about 60 m to either side: no other road beside it.
        const Vec2 tun = t.tunnels[0];
        for (double d = tun.x; d <= tun.y; d += 4)
            for (size_t i = 0; i < l.p.size(); i += 3) {
                double e = l.dist(i);
                // The tunnel's own road and its approaches lie under the ridge by design, so 90 m
                // on each side are skipped.
                if (e > tun.x - 90 && e < tun.y + 90) continue;
                if (plan(l.p[i], l.at(d)) < 62) {
                    r.add(e, "runs under the ridge over the tunnel");
                    // break leaves only the inner loop; moving d past the tunnel's end stops the
                    // outer one, so there is a single message.
                    d = tun.y + 1;
                    break;
                }
            }
    }
    if (base == "bergpass" && !t.tunnels.empty()) {
        // The hut on its terrace stands 25.5 m right of the road 37 m before the tunnel.
        const double porch = t.tunnels[0].x - 37;
        // porch counts from the finish line while transform_at takes a curve offset, hence the
        // added finish_offset.
        Transform3D f = t.transform_at(t.finish_offset() + porch);
        Vec3 hut = f.origin + f.basis[0] * 25.5;
        for (size_t i = 0; i < l.p.size(); ++i) {
            double e = l.dist(i);
            if (std::abs(e - porch) < 60) continue;
            if (plan(l.p[i], hut) < 30) {
                r.add(e, "runs over the alpine hut's terrace");
                break;
            }
        }
    }
    if (base == "bergpass") {
        // The ring of peaks round the pass: no stretch of the corridor runs under a peak's slope.
        Node3D holder("Gipfelprobe");
        // Builds the real peaks from the course's own constants into a temporary node, so the
        // check follows changes to them. holder must outlive pos, which refers into its mesh.
        SnowCourse::mountains(&holder, AlpineCourse::PEAKS_RADIUS, AlpineCourse::PEAKS_SPACING, AlpineCourse::PEAKS_SCALE,
                              AlpineCourse::PEAKS_WIDTH);
        const auto* peaks = holder.get_node_as<MeshInstance3D>("Alpengipfel");
        const auto& pos = peaks->get_mesh()->surface_get_arrays(0).positions;
        bool said = false;
        for (size_t i = 0; i < l.p.size() && !said; i += 2) {
            const Transform3D f = t.transform_at(i * l.step);
            // The centre line and both corridor edges are probed, since a slope can cover one edge
            // alone.
            for (double side : {-HW, 0.0, HW}) {
                const Vec3 p = f.origin + f.basis[0] * side;
                // Every three consecutive positions form one triangle; the mesh is read without an
                // index list.
                for (size_t k = 0; k + 2 < pos.size() && !said; k += 3) {
                    const Vec3 a(pos[k]), b(pos[k + 1]), c(pos[k + 2]);
                    // Twice the signed area of the triangle in plan. It vanishes for upright
                    // triangles, which cover no ground and would cause a division by zero.
                    const double den = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
                    if (std::abs(den) < 1e-9) continue;
                    const double u = ((b.z - c.z) * (p.x - c.x) + (c.x - b.x) * (p.z - c.z)) / den;
                    const double v = ((c.z - a.z) * (p.x - c.x) + (a.x - c.x) * (p.z - c.z)) / den;
                    if (u < 0 || v < 0 || u + v > 1) continue;
                    // u, v and the rest weight the corner heights into the slope's height at p.
                    // Corners at 0, 10 and 20 m with u = 0.5 and v = 0.25 give 7.5 m; a road at
                    // 7.9 m has less than the required 0.5 m above it and is reported.
                    if (u * a.y + v * b.y + (1 - u - v) * c.y > p.y - 0.5) {
                        r.add(l.dist(i), "runs under the slope of a peak round the pass");
                        said = true;
                    }
                }
            }
        }
    }
    if (base == "dschungel" && !t.bridges.empty()) {
        // The waterfall, its pool and grove stand 13 to 60 m right of the first bridge's middle.
        double mid = (t.bridges[0].x + t.bridges[0].y) / 2;
        Transform3D f = t.transform_at(t.finish_offset() + mid);
        Vec3 right = f.basis[0];
        Vec3 back = f.basis[2];
        for (size_t i = 0; i < l.p.size(); ++i) {
            double e = l.dist(i);
            if (std::abs(e - mid) < 40) continue;
            Vec3 q = l.p[i] - f.origin;
            // Sideways and lengthwise distance from the bridge's middle in its own axes. The zone
            // below is widened by HW because the samples are the centre line, while the whole
            // corridor must stay clear.
            double side = q.x * right.x + q.z * right.z;
            double along = q.x * back.x + q.z * back.z;
            if (side > 13 - HW && side < 62 + HW && std::abs(along) < 22 + HW) {
                r.add(e, "runs through the waterfall beside the bridge");
                break;
            }
        }
    }
}

}  // namespace

class TrackLayout : public ::testing::TestWithParam<const char*> {};

TEST_P(TrackLayout, LoadsAndKeepsItsLayout) {
    const std::string base = GetParam();
    Loaded s = load_track(base);
    // These assertions guard the pointers that sample() and the checks use without testing. A
    // failure ends the test for this track only; the others still run.
    ASSERT_TRUE(s.root) << base << ": " << s.error;
    ASSERT_TRUE(s.track) << base << ": the root is no track";
    ASSERT_TRUE(s.track->path && s.track->path->get_curve()) << base << ": no TrackPath";
    ASSERT_TRUE(s.track->finish_line) << base << ": no FinishLine";
    ASSERT_TRUE(s.track->find_child("Road", false)) << base << ": no Road";
    EXPECT_EQ(s.track->scene_name, base);

    Line l = sample(*s.track);
    Report r(base);
    check_shape(l, r);
    check_passes(l, r);
    // A track without an entry in the list simply gets no landmark check.
    for (const TrackLandmarks& m : track_landmarks())
        if (base == m.base) check_landmarks(l, m, r);
    check_world(base, *s.track, l, r);
    check_above_ground(*s.track, l, r);
    check_road(*s.track, l, r);
    // One failure per line, so all problems of a track appear together.
    for (const std::string& line : r.lines()) ADD_FAILURE() << line;
    std::printf("%-11s %5.0f m\n", base.c_str(), l.length);
}

INSTANTIATE_TEST_SUITE_P(AllTracks, TrackLayout, ::testing::ValuesIn(BASES),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// Arena scenes: valid JSON with the arena's root type and settings; loaded when that type is known.
TEST(ArenaScenes, AreValidAndLoadWhenTheirTypeIsKnown) {
    struct Arena {
        const char* id;
        const char* type;
    };
    for (const Arena& a : {Arena{"kolosseum", "BattleArena"}, Arena{"hafenbecken", "HarborArena"},
                           Arena{"vulkankrater", "CraterArena"}}) {
        std::string rel = std::string("scenes/arenas/") + a.id + ".json";
        std::string text = read_text(scene_file(rel));
        // With exceptions switched off, bad JSON returns a discarded value, which the next line
        // turns into a readable failure. That assertion ends the whole test, so later arenas are
        // then not looked at.
        auto doc = nlohmann::json::parse(text, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << rel << ": no valid JSON";
        EXPECT_EQ(doc.value("version", 0), TrackSceneLoader::VERSION) << rel;
        ASSERT_TRUE(doc.contains("root")) << rel;
        EXPECT_EQ(doc["root"].value("type", ""), a.type) << rel;
        EXPECT_TRUE(doc["root"].contains("settings")) << rel;
        std::string error;
        auto root = TrackSceneLoader::parse(text, rel, &error);
        if (!root) {
            // A failed load is accepted only if the message names the arena's type in quotes, such
            // as 'CraterArena'; an error that does not is a real failure.
            EXPECT_NE(error.find(std::string("'") + a.type + "'"), std::string::npos) << rel << ": " << error;
            std::printf("%s: %s not registered yet, structure checked only\n", rel.c_str(), a.type);
        }
    }
}
