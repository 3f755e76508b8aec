#pragma once
// The gate of the rainbow track: two groups of large crystals beside the road a fixed distance
// after the finish line, and three glowing ribbons arcing over the road between the tallest two.
// Nothing of it collides.
#include "engine/core/math.h"
#include "engine/render/mesh.h"

#include <memory>
#include <vector>

class Node3D;
class RaceTrack;

class PrismArch {
public:
    // Metres after the finish line, along the direction of travel.
    static constexpr double DISTANCE = 142.0;
    static constexpr const char* RIBBON = "materials/rainbow_prism_ribbon";
    static constexpr int RIBBON_SEGMENTS = 48;

    struct Ribbon {
        double rise, bow, width, phase;
    };
    static const Ribbon RIBBONS[3];

    // Adds "Prismenbogen" under `parent`, placed on the track however the parent stands.
    static void build(RaceTrack* track, Node3D* parent, std::shared_ptr<Mesh> crystal);
    // Pose of arch crystal i (0..7) in the arch's frame.
    static Transform3D prism_pose(int i);
    // The point of a crystal the ribbons start from, in the arch's frame.
    static Vec3 tip(int i);
    // The ribbon's triangle corners (six per segment) and their UVs, in the arch's frame.
    static void ribbon_points(const Vec3& from, const Vec3& to, const Ribbon& r, std::vector<Vec3>& points,
                              std::vector<Vec2>& uvs);
};
