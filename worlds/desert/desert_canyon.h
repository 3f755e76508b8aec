#pragma once
// The desert canyon track's scenery: banded sandstone mesas and needles on fixed map spots, shrunk
// or left out to keep clear of the road, rock walls along the dry wash, saguaros with dry tufts
// and loose stones along both sides of the road, and last the packed-sand wash. All formations
// and stones are one mesh, all cacti and tufts another; nothing collides but the wash, and nothing
// is handed to the scatterer.
#include "engine/core/math.h"

#include <vector>

class RaceTrack;
class Rng;
class SurfaceBuilder;

class DesertCanyon {
public:
    static constexpr const char* HOLDER = "DesertCanyon";
    // Map spots: x, z, radius, height.
    struct Spot {
        double x, z, radius, height;
    };
    static inline const Spot MESAS[15] = {
        {-172, 64, 35, 45}, {-181, -45, 38, 53}, {-127, -133, 37, 44}, {-44, -149, 37, 38}, {31, -153, 51, 44},
        {110, -128, 38, 41}, {171, -78, 34, 47}, {171, 26, 31, 43},    {141, 122, 39, 49},  {73, 151, 42, 38},
        {-17, 146, 44, 49},  {-101, 125, 35, 43}, {-75, 19, 24, 23},   {2, 12, 26, 30},     {70, 19, 22, 25}};
    static inline const Spot NEEDLES[12] = {{-160, 14, 13, 32}, {-135, -83, 12, 29}, {-75, -131, 12, 32},
                                            {9, -110, 13, 25},  {53, -75, 13, 27},   {140, -91, 14, 34},
                                            {148, 63, 12, 34},  {108, 106, 12, 26},  {-55, 105, 12, 26},
                                            {-120, 101, 12, 31}, {-46, 27, 12, 21},  {34, 25, 11, 21}};
    static inline const Spot WASH_WALLS[10] = {{151, -31, 18, 25}, {144, -56, 18, 27}, {125, -72, 21, 30},
                                               {102, -80, 18, 32}, {80, -72, 16, 27},  {61, -63, 14, 18},
                                               {109, -8, 17, 22},  {98, -24, 15, 28},  {77, -18, 15, 20},
                                               {62, -14, 12, 16}};
    // Each formation's profile from foot to top: (height fraction, radius fraction).
    static inline const Vec2 LEDGES[12] = {{0, 1},       {0.07, 0.89}, {0.16, 0.75}, {0.24, 0.71},
                                           {0.31, 0.6},  {0.48, 0.58}, {0.52, 0.53}, {0.63, 0.51},
                                           {0.66, 0.46}, {0.89, 0.45}, {0.95, 0.41}, {1, 0.37}};
    static constexpr const char* COLORS[12] = {"a4553a", "b8683f", "c77b48", "a9583c", "d08f57", "b5643f",
                                               "c98a52", "ad5d3d", "d39b63", "bf7447", "dcae78", "e8c89a"};
    static constexpr double SETBACK = 16.5;
    static constexpr double WALL_SETBACK = 13.0;
    static constexpr double MIN_RADIUS = 5.0;
    static constexpr double ROAD_STEP = 2.5;
    static constexpr double PLANT_ROAD_CLEAR = 15.3;
    static constexpr double PLANT_SPACING = 6.0;

    struct Occupied {
        Vec2 at;
        double radius;
    };

    // Replaces the holder child "DesertCanyon" of the track.
    static void build(RaceTrack* track);

    // Ground-plane centre-line samples every ROAD_STEP metres of the curve.
    static std::vector<Vec2> road_samples(const RaceTrack& track);
    // The radius a formation spot keeps with that setback, or 0 when it is left out.
    static double formation_radius(const std::vector<Vec2>& road, const Spot& spot, double setback);
    static double _clearance(const std::vector<Vec2>& road, const Vec2& point);
    static bool _plant_clear(const Vec2& point, const std::vector<Occupied>& rock, const std::vector<Vec2>& plants);

    static void _formation(SurfaceBuilder& tool, const Vec3& origin, const Vec3& size, Rng& rng, bool needle);
    static void _saguaro(SurfaceBuilder& tool, const Vec3& at, double yaw, double height, Rng& rng);
    static void _stem(SurfaceBuilder& tool, const Transform3D& frame, const std::vector<Vec2>& path,
                      const std::vector<double>& radii);
    static void _dry_tuft(SurfaceBuilder& tool, const Vec3& at, Rng& rng);
};
