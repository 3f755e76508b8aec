#pragma once
// The north gate dressed as a drawbridge gate: a masonry arch with voussoirs in front of the gate,
// two iron chains with shackles from the wall down to the outer end of the track's own bridge over
// the moat, a fire basket on each side, and the letter hand-over scene. Adds no collider.
#include "engine/core/math.h"
#include "engine/scene/node_3d.h"

#include <memory>

class Material;
class RaceTrack;

class Drawbridge {
public:
    static constexpr const char* NODE = "Zugbrücke am Nordtor";
    static constexpr double SPRING = 4.16, RISE = 6.85, RIM = 0.87;
    static constexpr double REACH = 42.0;  // farthest bridge middle from the gate that still counts
    static constexpr double LINK_PITCH = 0.43;

    // Builds the works at the gate's middle (x, z) on the wall line when a bridge of the track has
    // its middle within 42 m; false (nothing added) otherwise.
    static bool build(RaceTrack* track, Node3D* castle, const Vec2& gate, double opening);
    // Index of the bridge whose middle is nearest to the gate (the first of equals), -1 when none
    // lies within reach.
    static int nearest_bridge(const RaceTrack& track, const Vec2& gate);
    static int link_count(const Vec3& from, const Vec3& to);
    // Where a chain meets the deck edge (world frame) at the bridge's outer end: side -1 on the
    // -x side of the gate, +1 on the +x side, whichever way the centre line runs there.
    static Vec3 deck_point(const Transform3D& outer_end, double side);

    static void _build_arch(Node3D* works, double width);
    static void _chain(Node3D* holder, const Vec3& from, const Vec3& to, const std::shared_ptr<Material>& iron);
    static void _link(Node3D* holder, const Vec3& at, const Vec3& tangent, const Vec3& width_axis,
                      const std::shared_ptr<Material>& iron);
    static void _shackle(Node3D* holder, const Vec3& at, const std::shared_ptr<Material>& iron,
                         const std::shared_ptr<Material>& joint);
    static void _wall_fire(Node3D* works, const Vec3& at, const std::shared_ptr<Material>& iron);
};
