#pragma once
// The volcano island's shore: a black island floor cut to a fixed coastline in place of the look
// of the scene's "Ground" (which stays as the collider cars drive on), a rock edge dropping into
// the sea, a band of surf, fields of basalt columns on the north shore, and the arm of lava that
// runs from the last trench's side channel into the sea, where it steams. Looks only.
#include "engine/core/math.h"

#include <memory>
#include <vector>

class Material;
class Node3D;
class RaceTrack;

class Coast {
public:
    static constexpr double SEA_LEVEL = -1.2;
    static const std::vector<Vec2>& COASTLINE();
    struct Site {
        double x, z, radius, height;
    };
    static const std::vector<Site>& COLUMN_SITES();

    // The closed shore outline (x, z) with its wobble: every control point starts a segment.
    static std::vector<Vec2> outline();
    // The outline's seaward direction at point i.
    static Vec2 seaward(const std::vector<Vec2>& line, size_t i);

    // Adds "Basaltküste" under `parent`; returns the keep-out points along and off the shore.
    static std::vector<Vec3> build(RaceTrack* track, Node3D* parent, const Vec3& lava_source,
                                   std::shared_ptr<Material> lava, double flow_start);
};
