#pragma once
// The countryside round the castle: half-timbered houses along the road assembled from the town
// kit's tiles (one multi-instance mesh per tile part), a water mill west of the castle, up to three
// windmills, lanterns along the road and a scattered wood. No colliders, no keep-out points.
#include "engine/core/math.h"
#include "engine/core/rng.h"
#include "engine/scene/node_3d.h"
#include "worlds/castle/castle_tourney.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Material;
class LagoonLife;
class RaceTrack;

class CastleVillage {
public:
    static constexpr const char* TOWN = "assets/fantasy-town-kit/models/%s.glb";
    static constexpr double CELL = 4.2;
    static constexpr double ROOF_RISE = 0.63;
    static constexpr Color PLASTER = Color(0.88f, 0.82f, 0.68f);
    // The meta the castle's batching looks for on kit models placed under its holder.
    static constexpr const char* BATCH = "castle_kit_path";
    static inline const Vec2 WINDMILLS[3] = {{300, -250}, {-250, -180}, {320, 150}};

    using Parts = std::vector<std::pair<std::string, std::vector<Transform3D>>>;

    // What the village placed, for the checks.
    struct Layout {
        std::vector<GroundRect> houses;  // the road-side houses' ground squares
        std::vector<int> cells;          // their cell counts
        int windmills = 0;
        int lanterns = 0;
        int trees = 0;
    };

    static Layout build(RaceTrack* track, Node3D* holder, const std::vector<Vec3>& road, const GroundRect& rect,
                        Rng& generator, const GroundRect& stable = {});

    static void _house(Node3D* holder, Parts& parts, const Vec3& where, double turn, int cells, Rng& generator);
    static void _tile(Parts& parts, const std::string& file, const Transform3D& frame, const Vec3& where,
                      double angle);
    static void _gables(Node3D* holder, const Transform3D& frame, double half);
    static void _batch(Node3D* holder, const std::string& path, const std::vector<Transform3D>& spots);
    static bool _crowded(const std::vector<GroundRect>& taken, const GroundRect& area);
    static bool _clear(const std::vector<Vec3>& road, const Vec2& center, double radius);
    static int _build_windmills(Node3D* holder, LagoonLife* life, const std::vector<Vec3>& road);
    static int _build_lanterns(RaceTrack* track, Node3D* holder, Rng& generator);
    static int _build_trees(Node3D* holder, const std::vector<Vec3>& road, const GroundRect& keep_out,
                            const std::vector<GroundRect>& taken, Rng& generator);
    // One kit model scaled to `height`, drawn at every pose as multi-instance meshes.
    static void _scatter(Node3D* holder, const std::string& path, double height,
                         const std::vector<Transform3D>& plants);
    static std::shared_ptr<Material> _look(const Color& color);
};
