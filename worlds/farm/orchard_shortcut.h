#pragma once
// The farm track's drivable shortcut: a rutted dirt lane through a small orchard, leaving the road
// 295 m past the finish line and rejoining it 398 m past it, both times 3.5 m left of the centre
// line. The lane is plain solid ground (no ground group), so cars drive on it as on the road; red
// gate posts stand at both ends and apple trees with solid trunks line it. The track's furniture
// keeps its posts and tufts off it through `route_for` and `is_near_lane`.
#include "engine/core/math.h"

#include <memory>
#include <vector>

class Curve3D;
class Node3D;
class RaceTrack;
class StaticBody3D;
class SurfaceBuilder;

class OrchardShortcut {
public:
    static constexpr const char* BODY = "Obstgarten-Abkürzung";
    static constexpr double HALF_WIDTH = 3.6;
    static constexpr double MAIN_ROAD_HALF_WIDTH = 6.0;
    static constexpr double JOIN_FADE_WIDTH = 4.4;
    static constexpr double ENTRY = 295.0;
    static constexpr double EXIT = 398.0;
    static constexpr double SIDE = -3.5;
    // The three field points between the road ends, and their out-handles.
    static inline const Vec3 FIELD_POINTS[3] = {{50, 0.072, -77}, {69, 0.072, -58}, {88, 0.072, -40}};
    static inline const Vec3 FIELD_HANDLES[3] = {{5.6, 0, 5.6}, {7, 0, 6.5}, {5.3, 0, 4.0}};
    static constexpr double GATES[2] = {21.0, -19.0};  // along the lane; negative from its end
    static constexpr double TREE_FRACTIONS[6] = {0.28, 0.35, 0.41, 0.59, 0.65, 0.74};
    static constexpr int APPLES_PER_TREE = 8;

    // A new open curve on each call, equal for equal tracks; empty without a centre line.
    static std::shared_ptr<Curve3D> route_for(const RaceTrack* track);
    // Closer in space than HALF_WIDTH + 1.5 m to the route.
    static bool is_near_lane(const Curve3D& route, const Vec3& spot);
    // The lane, its gates and trees in a static body under `farm`; returns the corridor: the lane's
    // centre every eighth sample.
    static std::vector<Vec3> build(RaceTrack* track, Node3D* farm, const Curve3D& route);

    // The route's pose at `d` metres: origin on it, X level and to the right, -Z along it.
    static Transform3D pose_at(const Curve3D& route, double d);

    static std::vector<Vec3> _build_lane(StaticBody3D* shortcut, const Curve3D& route, double length,
                                         const Curve3D& main_road);
    struct Corner {
        Vec3 at;
        Color color;
        double clearance;  // beyond the road's edge; negative over the road
    };
    static void _add_lane_quad(SurfaceBuilder& surface, std::vector<Vec3>& faces, const Corner (&corners)[4]);
    static void _plant_rows(StaticBody3D* shortcut, const Curve3D& route, double length);
    static void _solid_trunk(StaticBody3D* body, const Vec3& point, double radius, double height);
};
