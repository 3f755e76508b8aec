#pragma once
// Fallen leaves, the wet-leaf carpet and the waterside of the autumn forest track.
// Until the scenery lands this builds only its empty holder and keeps nothing clear.
#include "engine/core/math.h"

#include <memory>
#include <vector>

class Mesh;
class RaceTrack;

class AutumnCourse {
public:
    static constexpr const char* HOLDER = "AutumnCourse";
    // Replaces the holder child "AutumnCourse" of the track; returns the ground points the scatterer keeps clear.
    static std::vector<Vec3> build(RaceTrack* track);
    // The wet-leaf cover 0..1 at a ground point (no carpet yet: none anywhere).
    static double wet_leaf_cover_at(const Vec3& ground, const RaceTrack& track, double finish_offset);
    // The small leaf the cars' wheels throw up (none yet: the car keeps its own).
    static std::shared_ptr<Mesh> wheel_leaf_mesh();
};
