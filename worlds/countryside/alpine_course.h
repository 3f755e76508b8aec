#pragma once
// The mountain pass: a ring of snowy peaks far out, a rock ridge with pines over the first tunnel,
// an alpine hut on a rock terrace with its meadow, the closed gravel driveway from the road up to
// the hut, the cable car, and pine woods in the valley.
#include "engine/core/math.h"
#include "engine/core/rng.h"

#include <array>
#include <memory>
#include <vector>

class Material;
class Mesh;
class Node3D;
class RaceTrack;
class SurfaceBuilder;

class AlpineCourse {
public:
    static constexpr const char* HOLDER = "AlpineCourse";
    // The ridge's cross profile from left to right of the centre line: lateral offset and height
    // above the road.
    static constexpr std::array<double, 9> PROFILE_X = {-59, -50, -39, -24, -8, 9, 23, 40, 54};
    static constexpr std::array<double, 9> PROFILE_Y = {-42, 9, 38, 42, 23, 16, 7, -17, -42};
    // The hut stands opposite the point this far before the first tunnel, this high above the road.
    static constexpr double CHALET_SETBACK = 37.0;
    static constexpr double CHALET_RISE = 2.6;
    static constexpr double CHALET_SIDE = 25.5;
    // The hut's front looks this way, whatever the road does.
    static constexpr Vec3 CHALET_FACING = Vec3(0.78, 0.0, 0.63);
    // The driveway leaves the road this far before the hut's road point, through a rail gap of
    // twice the half opening; the gate stands this far right of the centre line.
    static constexpr double DRIVEWAY_SETBACK = 28.0;
    static constexpr double DRIVEWAY_HALF_OPENING = 2.9;
    static constexpr double DRIVEWAY_SAMPLE = 0.45;
    static constexpr double DRIVEWAY_JOIN = 4.85;
    static constexpr double GATE_SIDE = 9.94;
    // The peaks round the pass: two rings from this radius, this far apart, scaled up and widened.
    static constexpr double PEAKS_RADIUS = 448.0, PEAKS_SPACING = 146.0, PEAKS_SCALE = 1.73, PEAKS_WIDTH = 1.58;
    static constexpr Color ROCK = Color(0.451f, 0.431f, 0.455f);   // #736e74
    static constexpr Color GRASS = Color(0.459f, 0.545f, 0.259f);  // #758b42

    // Replaces the holder child "AlpineCourse" of the track; returns the ground points the scatterer keeps clear.
    static std::vector<Vec3> build(RaceTrack* track);
    // The closed driveway junction beside the mountain road as absolute centre-line offsets
    // (start, end), not wrapped: a 5.8 m opening round finish + first tunnel start - 65 m. The zero
    // pair (no opening) on every other track and without tunnels.
    static Vec2 driveway_opening(const RaceTrack* track);
    // The same opening brought into the lap: `from` in [0, length), `to` = `from` + 5.8 (past the
    // length where it reaches over the seam). What the rail leaves open.
    static Vec2 rail_opening(const RaceTrack& track);

    // The hut's point (2.6 m above the road, 25.5 m to its right, 37 m before the first tunnel).
    static Vec3 hut_point(const RaceTrack& track);

private:
    struct Look;
    static std::vector<Vec3> _ridge(RaceTrack& track, Node3D* holder, const Look& look);
    static void _portal_bank(SurfaceBuilder& sb, const RaceTrack& track, double offset, const std::vector<Vec3>& section,
                             bool entry, Rng& rng);
    static void _facet(SurfaceBuilder& sb, const Vec3& a, const Vec3& b, const Vec3& c, Rng& rng);
    static void _ledge(Node3D* holder, const Vec3& hut, const Transform3D& porch, const Look& look);
    static void _chalet(Node3D* holder, const Vec3& hut);
    static void _flower_box(Node3D* hut, double x);
    static std::vector<Vec3> _driveway(RaceTrack& track, Node3D* holder, const Transform3D& junction, const Vec3& hut,
                                       const Transform3D& porch, const Look& look);
    static void _driveway_fence(Node3D* driveway, const std::vector<Vec3>& right_edge);
    static void _gate(Node3D* driveway, const Transform3D& junction);
    static void _valley_woods(RaceTrack& track, Node3D* holder, const std::vector<Vec3>& keep_out);
    static std::shared_ptr<Mesh> _distant_pine(int variant);
    static double _shoulder_level(const RaceTrack& track, const Vec3& at);
};
