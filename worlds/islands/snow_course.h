#pragma once
// Mountains, the overpass, the frozen lake and the floodlights of the snow track, and the roof
// lamps the scenery hangs under covered grandstands in the snow.
#include "engine/core/math.h"

#include <vector>

class Node3D;
class RaceTrack;

class SnowCourse {
public:
    static constexpr const char* HOLDER = "SnowCourse";
    // Replaces the holder child "SnowCourse" of the track; returns the ground points the scatterer keeps clear.
    static std::vector<Vec3> build(RaceTrack* track);
    // Adds "Alpengipfel" to `parent`: two rings of 13 faceted snowy peaks round the world origin,
    // the same range on every call with the same arguments.
    static void mountains(Node3D* parent, double inner_radius = 194.0, double spacing = 88.0, double scale = 1.0,
                          double width_scale = 1.0);
    // The curve offset of the upper road at the crossing.
    static double overpass_offset(const RaceTrack& track);

    // Adds the rig "Tribünenlicht" beside the stand, under the stand's parent: two lamps under the
    // front edge of the roof and a warm point light below them. Lamp sizes are metres whatever the
    // stand's scale. Does nothing for a stand without a parent or without mesh parts.
    static void light_stand(Node3D* stand);
};
