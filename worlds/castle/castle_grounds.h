#pragma once
// The castle of the castle track, from the track's castle rectangle: moat, curtain wall with
// corner towers and a gate wherever the road passes through it (the north gate as a drawbridge),
// the paved yard and drivable shoulders, the keep, the palas straddling the road with its
// gallery, siege engines and market stalls, the tourney field with its horse line, and the village.
// Static: no state. The paved shoulders are the only collider it adds (no group: they drive as road).
#include "engine/core/math.h"
#include "engine/core/rng.h"
#include "worlds/castle/castle_tourney.h"

#include <memory>
#include <string>
#include <vector>

class Material;
class Node3D;
class RaceTrack;

class CastleGrounds {
public:
    static constexpr const char* HOLDER = "Castle";
    static constexpr const char* CASTLE = "assets/castle-kit/models/%s.glb";
    static constexpr double WALL_LENGTH = 10.0, TOWER_WIDTH = 13.0, GATE_CLEAR = 15.0;
    static constexpr double MOAT_WIDTH = 14.0, MOAT_GAP = 3.0;
    static constexpr Color STONE = Color(0.86f, 0.82f, 0.74f);
    static inline const GroundRect PALAS{{-34.0, 10.0}, {52.0, 54.0}};
    static constexpr double PALAS_HEIGHT = 21.0, PALAS_ARCH = 11.0;
    static constexpr double PASSAGE_Z = 36.0, PASSAGE_HALF = 13.0;
    static inline const Vec2 KEEP{-16.0, -26.0};
    static inline const Vec3 GALLERY{18.0, 4.65, 18.75};
    static constexpr double MERLON_STEP = 3.6;
    static constexpr uint64_t SEED = 1241;

    // Replaces the holder child "Castle" of the track; returns the keep-out grid over the castle.
    static std::vector<Vec3> build(RaceTrack* track);

    // The castle rectangle of the track's setting (empty unless it holds four numbers).
    static GroundRect rect_of(const RaceTrack& track);
    // The keep-out grid: the rectangle grown by 23.5 m, a point every 10 m.
    static std::vector<Vec3> keep_out_grid(const GroundRect& rect);
    // How many evenly spaced points from `from` fit up to `to` (both ends included when they land).
    static int steps_within(double from, double to, double step);
    // How many of them lie strictly below `to`.
    static int steps_below(double from, double to, double step);

    // A run of wall positions too close to the road, which becomes a gate (or an open gap at a
    // side's end).
    struct GapRun {
        int side;
        Vec3 first, last;
        bool closed;  // false: it ran into the side's end and stays an open gap
    };
    // A side of the rectangle from its corner a along u (turn theta brings a model's x onto u),
    // with the wall positions along it. Side 0, at the smallest z, is the north side.
    struct Side {
        Vec3 a{0.0}, u{0.0};
        double theta = 0.0;
        std::vector<Vec3> positions;
    };
    static std::vector<Side> sides(const GroundRect& rect);
    // The gap runs of the four sides for these road samples.
    static std::vector<GapRun> gap_runs(const GroundRect& rect, const std::vector<Vec3>& road);

    static std::vector<Vec3> _road_samples(const RaceTrack& track);
    static double _road_distance(const std::vector<Vec3>& road, double x, double z);

    static void _build_moat(Node3D* holder, const GroundRect& rect);
    static void _build_walls(RaceTrack* track, Node3D* holder, const GroundRect& rect, const std::vector<Vec3>& road);
    static void _gate(RaceTrack* track, Node3D* holder, const Vec3& first, const Vec3& last, double turn, bool north);
    static double _tower(Node3D* holder, const Vec3& where, double width, int floors, const std::string& roof);
    static double _round_tower(Node3D* holder, const Vec3& where, double width, int floors, bool cone);
    static void _brazier(Node3D* holder, const Vec3& where);
    static void _torch(Node3D* holder, const Vec3& where);
    static void _build_yard_floor(Node3D* holder, const GroundRect& rect);
    static void _pave_shoulders(RaceTrack* track, Node3D* holder, const GroundRect& rect);
    static void _build_keep(Node3D* holder);
    static int _build_palas(Node3D* holder);
    static void _block(Node3D* holder, const Vec3& size, const Vec3& where, const std::shared_ptr<Material>& look);
    static void _gable(Node3D* holder, const GroundRect& area);
    static void _build_yard(Node3D* holder, const GroundRect& rect, const std::vector<Vec3>& road, Rng& generator);
    static void _build_tourney(RaceTrack* track, Node3D* holder, const std::vector<Vec3>& road, const GroundRect& rect,
                               Rng& generator, const GroundRect& stable);
    static void _tent(Node3D* holder, const Vec3& where, const Color& color, double turn);
    // Every mesh of the kit model gets the stone look.
    static void _stone(Node3D* model);
    static std::shared_ptr<Material> _look(const Color& color);
    // Places a kit model fitted to `length` (or scaled to `height`) at `where`, turned; marked
    // for batching.
    static Node3D* _kit(Node3D* holder, const std::string& path, double length, const Vec3& where, double turn);
    static Node3D* _kit_height(Node3D* holder, const std::string& path, double height, const Vec3& where, double turn);
    static Node3D* _placed(Node3D* holder, const std::string& path, std::unique_ptr<Node3D> model, const Vec3& where,
                           double turn);
    // Folds the repeated kit models placed directly under `holder` (same file, same look) into one
    // multi-instance mesh per model part.
    static void _batch_repeats(Node3D* holder);
    static constexpr const char* BATCH = "castle_kit_path";  // meta: the model's file (as the village's)
};
