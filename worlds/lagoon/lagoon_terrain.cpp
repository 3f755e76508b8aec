// The lagoon's height field: shores shaped from centre-line samples, then islets, dunes and the
// cave mountain; and the two height queries over it.
#include "engine/core/noise.h"
#include "track/race_track.h"
#include "worlds/lagoon/lagoon.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
// Below this the shore gives way to the steeper sea floor.
constexpr double SHELF_Y = -1.3;
// A road point this low runs through the water: its shore falls away right beside it.
constexpr double WET_ROAD_Y = -0.15;
// Used in place of the noise-driven width, so a road in the water has only this much gentle slope
// beside it.
constexpr double WET_BEACH = 1.0;
// Counted in grid cells, not metres. It also bounds the mountain: cells outside it keep an
// infinite cave distance and never become rock.
constexpr int CAVE_REACH = 24;

struct Sample {
    Vec3 position;
    // Distance past the finish line, the same measure the cave spans use.
    double d;
};

}  // namespace

// Rounds to the closest vertex and clamps, so a point outside the grid gets the border vertex. The
// inner max keeps the clamp range valid for an empty grid, but the index then points at nothing:
// callers must check for that first.
size_t Lagoon::Land::nearest(double x, double z) const {
    const int i = std::clamp(int(std::lround((x - low.x) / CELL)), 0, std::max(width - 1, 0));
    const int j = std::clamp(int(std::lround((z - low.y) / CELL)), 0, std::max(depth - 1, 0));
    return index(i, j);
}

Transform3D Lagoon::_station(const RaceTrack& track, double d) { return track.transform_at(track.finish_offset() + d); }

// Both ends count as inside; a positive margin lengthens the span at each end.
bool Lagoon::_in_cave(const RaceTrack& track, double d, double margin) {
    for (const Vec2& span : track.caves)
        if (span.x - margin <= d && d <= span.y + margin) return true;
    return false;
}

// Widening of the cave floor around its middle, as a share u of the span. For a span from 100 to
// 200, d = 130 gives nothing, d = 150 the full LAKE_WIDTH, and from d = 178 on it is nothing
// again.
double Lagoon::_lake_extra(const Vec2& span, double d) {
    const double length = span.y - span.x;
    if (!(length > 0.0)) return 0.0;
    const double u = (d - span.x) / length;
    return LAKE_WIDTH * smoothstep(0.3, 0.45, u) * (1.0 - smoothstep(0.62, 0.78, u));
}

Lagoon::Land Lagoon::_heights(const RaceTrack& track) {
    Land land;
    const double L = track.length();
    // A track without length yields an empty field, which the height queries answer with FLOOR_Y.
    if (!(L > 0.0)) return land;
    const double start = track.finish_offset();
    std::vector<Sample> samples;
    for (double d = 0.0; d < L; d += SAMPLE_STEP) samples.push_back({track.transform_at(start + d).origin, d});

    // The y of these two vectors, and of land.low, holds world z.
    Vec2 lo(INF), hi(-INF);
    for (const Sample& s : samples) {
        lo = glm::min(lo, Vec2(s.position.x, s.position.z));
        hi = glm::max(hi, Vec2(s.position.x, s.position.z));
    }
    lo -= Vec2(REACH);
    hi += Vec2(REACH);
    land.low = lo;
    // Truncation drops a part cell and vertices outnumber cells by one, hence the 2: an extent of
    // 10.5 cells gets 12 vertices, the last at 11.
    land.width = int((hi.x - lo.x) / CELL) + 2;
    land.depth = int((hi.y - lo.y) / CELL) + 2;
    const size_t count = size_t(land.width) * size_t(land.depth);
    // Shores are merged with max, so the floor is also the lower limit of every slope. The
    // infinite distances mark cells that no sample has reached.
    land.heights.assign(count, float(FLOOR_Y));
    land.rock.assign(count, 0);
    land.near.assign(count, float(INF));
    std::vector<float> cave_distance(count, float(INF));

    // Beach width changes slowly along the track.
    const Noise beach_noise(12, 0.012, 2);
    for (const Sample& s : samples) {
        // Noise beyond a third either way saturates: 0.2 gives 0.8, while 0.4 already gives the
        // full BEACH_MAX.
        const double c = clampd(1.5 * beach_noise.get_noise_1d(s.d) + 0.5, 0.0, 1.0);
        const double y = s.position.y;
        const double beach = y < WET_ROAD_Y ? WET_BEACH : BEACH_MIN + (BEACH_MAX - BEACH_MIN) * c;
        if (y > SHAPING_TOP) continue;
        const Vec2* cave = nullptr;
        for (const Vec2& span : track.caves)
            if (span.x <= s.d && s.d <= span.y) {
                cave = &span;
                break;
            }
        const double extra = cave ? _lake_extra(*cave, s.d) : 0.0;
        const int reach = cave ? CAVE_REACH : int((ROAD_EDGE + beach + SHORE_REACH) / CELL) + 1;
        const int ci = int((s.position.x - lo.x) / CELL), cj = int((s.position.z - lo.y) / CELL);
        for (int j = std::max(cj - reach, 0); j <= std::min(cj + reach, land.depth - 1); ++j)
            for (int i = std::max(ci - reach, 0); i <= std::min(ci + reach, land.width - 1); ++i) {
                const double r = std::hypot(lo.x + CELL * i - s.position.x, lo.y + CELL * j - s.position.z);
                const double p = std::max(r - ROAD_EDGE, 0.0);
                // Level with the road, less 0.03, out to ROAD_EDGE, then the beach slope, then the
                // shore slope.
                double h = y - 0.03 - BEACH_SLOPE * std::min(p, beach) - SHORE_SLOPE * std::max(p - beach, 0.0);
                // Stretches only the part below the shelf, so the profile stays continuous there
                // and drops with both slopes added together beyond the beach.
                if (h < SHELF_Y) h = SHELF_Y - (SHELF_Y - h) * (1.0 + SEA_SLOPE / SHORE_SLOPE);
                const size_t k = land.index(i, j);
                land.heights[k] = std::max(land.heights[k], float(h));
                // The lake's extra width is taken off the distance, which makes cells count as
                // closer to the road and pushes the mountain's foot outwards. The value can be
                // negative.
                land.near[k] = std::min(land.near[k], float(r - extra));
                if (cave) cave_distance[k] = std::min(cave_distance[k], float(r));
            }
    }

    // Where the road climbs or falls, the shore of a higher sample nearby would rise through the
    // road between two samples: beside the road the ground stays below the road itself.
    for (int j = 0; j < land.depth; ++j)
        for (int i = 0; i < land.width; ++i) {
            const size_t k = land.index(i, j);
            // Cheap filter ahead of the closest-point search. It lets lake cells through that are
            // really far from the road, so the true distance is tested again below.
            if (!(land.near[k] < ROAD_EDGE + CELL)) continue;
            const Vec3 at = land.vertex(i, j);
            const Vec3 road = track.transform_at(track.closest_offset(at)).origin;
            const double r = std::hypot(at.x - road.x, at.z - road.z);
            if (r >= ROAD_EDGE + CELL || road.y > SHAPING_TOP) continue;
            // The same beach profile, measured from the closest point of the road instead of a
            // sample. It can only lower the ground.
            const double cap = road.y - 0.03 - BEACH_SLOPE * std::max(r - ROAD_EDGE, 0.0);
            land.heights[k] = std::min(land.heights[k], float(cap));
        }

    const Noise dunes(5, 0.035, 2);
    const Noise crags(8, 0.05, 3);
    for (int j = 0; j < land.depth; ++j)
        for (int i = 0; i < land.width; ++i) {
            const size_t k = land.index(i, j);
            const double x = lo.x + CELL * i, z = lo.y + CELL * j;
            double h = land.heights[k];
            for (const Vec3& islet : track.lagoon_islets) {
                // An islet's z is its radius. With radius 20 the top is flat at 3.25 out to 11 m;
                // at 21 m t is -0.25 and the height 0.55; at 31 m the gentler line takes over at
                // -1.15.
                const double t = 0.65 - 0.09 * std::max(std::hypot(x - islet.x, z - islet.y) - 0.55 * islet.z, 0.0);
                h = std::max(h, std::max(t, 3.0 * t + 1.3));
            }
            // Runs after the islets so they get dunes too, while ground under water stays smooth.
            // The dunes fade in with distance from the road: none at 14, half at 20, full from 26.
            if (h > WATER_Y + 0.1) {
                const double a = clampd((double(land.near[k]) - 14.0) / 12.0, 0.0, 1.0);
                h += (0.5 * dunes.get_noise_2d(x, z) + 0.5) * 1.3 * a;
            }
            if (std::isfinite(cave_distance[k])) {
                // The inner slope uses the distance shortened by the lake, the outer one the true
                // distance, so a lake moves the foot of the mountain but not its rim.
                const double rise = smoothstep(HILL_START, HILL_START + 11.0, land.near[k]);
                const double fall = 1.0 - smoothstep(32.0, 88.0, cave_distance[k]);
                // The last term sinks the outer rim by up to 9, so the mountain dives under the
                // surrounding ground instead of ending in a flat skirt.
                const double hill = rise * fall * (HILL_HEIGHT + 10.0 * crags.get_noise_2d(x, z)) - 9.0 * (1.0 - fall);
                if (hill > h + 0.5) {
                    h = hill;
                    land.rock[k] = 1;
                }
            }
            land.heights[k] = float(h);
        }
    return land;
}

// Steps from vertex to vertex; use the interpolating query where a smooth surface matters.
double Lagoon::_height_at(const Land& land, double x, double z) {
    if (land.heights.empty()) return FLOOR_Y;
    return land.heights[land.nearest(x, z)];
}

double Lagoon::_ground_height_at(const Land& land, double x, double z) {
    if (land.width < 2 || land.depth < 2) return _height_at(land, x, z);
    const double u = clampd((x - land.low.x) / CELL, 0.0, land.width - 1.0);
    const double v = clampd((z - land.low.y) / CELL, 0.0, land.depth - 1.0);
    // Stopping one short of the last vertex keeps i + 1 and j + 1 inside the grid; on the far
    // border p or q is then 1.
    const int i = std::min(int(u), land.width - 2), j = std::min(int(v), land.depth - 2);
    const double p = u - i, q = v - j;
    const double h00 = land.height(i, j), h10 = land.height(i + 1, j);
    const double h01 = land.height(i, j + 1), h11 = land.height(i + 1, j + 1);
    // Each cell is two flat triangles, split from (i + 1, j) to (i, j + 1). At p = q = 0.25 the
    // weights are 0.5, 0.25 and 0.25. A surface meant to match these heights must split its cells
    // along the same diagonal.
    if (p + q <= 1.0) return h00 * (1.0 - p - q) + h10 * p + h01 * q;
    return h11 * (p + q - 1.0) + h10 * (1.0 - q) + h01 * (1.0 - p);
}

// The returned function holds a reference, so the land must outlive it and stay in place.
Lagoon::Seabed Lagoon::_seabed(const Land& land) {
    return [&land](double x, double z) { return _ground_height_at(land, x, z); };
}
