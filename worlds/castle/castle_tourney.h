#pragma once
// The horse line beside the tourney field: a tie rail with a chestnut and a grey, two grooms (one
// soothes, one curries), hay and a water trough, 814 m past the finish on the left of the road.
// Loops every 8.8 s; every pose is a pure function of the phase.
#include "engine/core/math.h"
#include "engine/scene/node_3d.h"

#include <array>
#include <memory>
#include <vector>

class Material;
class RaceTrack;

// An axis-aligned rectangle in the ground plane (x, z); empty when its size is zero.
struct GroundRect {
    Vec2 position{0.0};
    Vec2 size{0.0};
    bool has_area() const { return size.x > 0.0 && size.y > 0.0; }
    bool has_point(double x, double z) const {
        return x >= position.x && x <= position.x + size.x && z >= position.y && z <= position.y + size.y;
    }
    GroundRect grown(double by) const { return {position - Vec2(by), size + Vec2(2.0 * by)}; }
    bool overlaps(const GroundRect& o) const {
        return position.x < o.position.x + o.size.x && o.position.x < position.x + size.x &&
               position.y < o.position.y + o.size.y && o.position.y < position.y + size.y;
    }
};

class TourneyHorses {
public:
    static constexpr const char* NODE = "Pferde am Turnierplatz";
    static constexpr double DISTANCE = 814.0;
    static constexpr double SIDE = -15.8;
    static constexpr double PERIOD = 8.8;
    static constexpr double START = 0.8;

    struct Line {
        Node3D* turnout = nullptr;
        std::array<Node3D*, 2> necks{};     // chestnut, grey
        std::array<Node3D*, 2> grooms{};    // at the chestnut, at the grey
        std::array<std::vector<Node3D*>, 2> arms;
        Node3D* comb = nullptr;
        std::array<std::vector<Node3D*>, 2> ropes;
    };
    // The scene's ground rectangle, or the empty one when the track is too short for it.
    static GroundRect build(RaceTrack* track, Node3D* castle, Line* out = nullptr);
    static void _animate(double phase, const Line& line);
    // Spans four rope segments from `tie` to the neck's bit marker, sagging in the middle.
    static void _bind_rein(Node3D* turnout, Node3D* neck, const std::vector<Node3D*>& segments, const Vec3& tie);
};
