#pragma once
// The rainbow track's own builder node, a direct child of that track's root in its scene (no
// code creates it). After entering the tree it builds, in a deferred call at the end of that
// frame, the glowing deck over the (then hidden) road, the ringed planet, the blue moon, floating
// crystals, the asteroid belt and the prism arch from its parent track's centre line. The scene's
// "Road" stays in the tree with its collision: the cars still drive on it. Nothing built here
// collides or casts shadows.
#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "engine/scene/node_3d.h"

#include <memory>
#include <vector>

class RaceTrack;

class RainbowCourse : public Node3D {
public:
    static constexpr const char* ROAD = "materials/rainbow_deck";
    static constexpr const char* PLANET = "materials/rainbow_planet";
    static constexpr const char* CRYSTAL = "materials/rainbow_crystal";
    static constexpr double SEGMENT = 0.65;
    static constexpr double DECK_HALF_WIDTH = 10.32;
    static constexpr double DECK_LIFT = 0.023;
    static constexpr int CRYSTAL_SEED = 12687;
    static constexpr int ASTEROID_SEED = 1492;
    static constexpr int CRYSTAL_SLOTS = 42;
    static constexpr int ASTEROIDS = 62;

    explicit RainbowCourse(std::string name = "RainbowCourse") : Node3D(std::move(name)) {}

    // True once the deferred build has run.
    bool is_built() const { return _built; }

    // The deck's segment count on a lap of that length.
    static int segments(double lap) { return int(std::ceil(lap / SEGMENT)); }
    // The floating crystals' poses on that track, in order (before any palette colour).
    static std::vector<Transform3D> crystal_poses(const RaceTrack& track);
    // The asteroids' poses (about the node's origin).
    static std::vector<Transform3D> asteroid_poses();
    // The crystal shared with the prism arch: flat triangles carrying their grey shade as colour.
    static std::shared_ptr<Mesh> crystal_mesh();

protected:
    void _ready() override;
    std::unique_ptr<Node> _copy_self() const override;

private:
    void _build();
    void _road(RaceTrack& track);
    void _planet(const char* name, const Vec3& centre, double radius, double tilt, const Color& tint, bool rings);
    void _crystals(RaceTrack& track);
    void _asteroids();
    bool _built = false;
};
