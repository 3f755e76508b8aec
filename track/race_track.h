#pragma once
// Root of every track scene and the one source of track geometry. The scene supplies the closed
// centre line ("TrackPath"), the finish marker ("FinishLine") and the road ("Road"); when the
// track first becomes ready it runs its build order once (finish stripe, jumps, side walls,
// markings, horizon, hazards, tunnels, bridges, edges, world builders, scenery, tufts, road-gap
// patches, texturing). The root stands at the world origin unrotated, so every query answers in
// world coordinates.
#include "engine/core/math.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/path_3d.h"
#include "track/track_worlds.h"
#include "vehicle/autopilot_queries.h"

#include <memory>
#include <string>
#include <vector>

// The exported settings of a track scene, with their defaults. RaceTrack inherits them, so they
// read as the track's own fields (track->jumps).
struct RaceTrackSettings {
    double grip_factor = 1.0;
    double offroad_max_speed = 20.0;
    // "Aussehen"
    Color curb_color_a = Color(0.85f, 0.12f, 0.1f);
    Color curb_color_b = Color(0.95f, 0.95f, 0.93f);
    Color hill_color = Color(0.33f, 0.5f, 0.28f);
    double hill_height = 35.0;
    Color dust_color = Color(0.45f, 0.38f, 0.25f, 0.5f);
    std::string weather;
    bool night = false;
    std::string horizon = "hills";
    double hill_radius = 180.0;
    double horizon_cut_z = -10000.0;
    bool markings = true;
    std::string edge_style = "standard";
    bool barriers = true;
    std::vector<Vec2> barrier_spans;
    bool road_tufts = false;
    double off_track_limit = 13.0;
    double barrier_height = 4.0;
    // "Gefahren"
    std::vector<double> lava;
    double lava_length = 8.0;
    std::vector<Vec2> mud;
    Vec2 wet_leaf_span{0.0, 0.0};
    std::vector<Vec2> street_sections;
    std::string street_style = "city";
    bool city_walls = false;
    std::vector<double> cow_crossings;
    std::string crossing_model = "cow";
    // "Tunnel und Brücken"
    std::vector<Vec2> tunnels;
    std::string tunnel_style = "rock";
    Color tunnel_color = Color(0.42f, 0.4f, 0.38f);
    double tunnel_graffiti = 0.55;
    std::vector<Vec2> bridges;
    bool lagoon = false;
    std::vector<Vec3> lagoon_islets;
    std::vector<Vec2> caves;
    double cave_lake_side = 1.0;
    std::vector<double> castle_rect;
    bool moonbase = false;
    std::vector<Vec2> tubes;
    double gravity_factor = 1.0;
    std::string patch_texture;
    Color patch_tint = Color(1, 1, 1, 1);
    double river_width = 18.0;
    double river_length = 160.0;
    // "Sprunghügel"
    std::vector<double> jumps;
    double jump_height = 1.3;
    double jump_length = 12.0;

};

class RaceTrack : public Node3D, public RaceTrackSettings, public CourseQueries {
public:
    static constexpr double HALF_WIDTH = 10.0;
    static constexpr double RESPAWN_BACK = 15.0;
    static constexpr double RESPAWN_RUNUP = 12.0;
    static constexpr int PATCH_FADE = 9;
    static constexpr Color TUFT_COLOR = Color(0.36f, 0.58f, 0.18f);
    // Where the side walls stand: a little outside the driving corridor.
    static constexpr double BARRIER_OFFSET = HALF_WIDTH + 0.3;
    // Inner edge of the curbs; the paved road is about 12 m wide.
    static constexpr double CURB_INNER = 5.72;

    explicit RaceTrack(std::string name = "RaceTrack");

    // --- Scene nodes, bound when the track enters the tree
    Path3D* path = nullptr;
    Node3D* finish_line = nullptr;

    // The scene's file base name ("teststrecke"); the world builders select by it.
    std::string scene_name;
    // What the furniture asks of the world that dresses this track (set when the build starts).
    TrackWorldHooks world;

    // --- Centre-line queries (no allocation)
    double length() const override;
    // Offset of the baked centre-line point closest to the finish marker. Per-step users keep the
    // value they read at start.
    double finish_offset() const;
    // The pose at `offset` facing along `direction` (+1 the curve's own, -1 reverse): -Z points
    // 2 m ahead, X is horizontal to the driver's right, Y leans with the gradient; `side` moves
    // the origin along X.
    Transform3D transform_at(double offset, double direction = 1.0, double side = 0.0) const override;
    // Offset of the baked centre-line point closest to a world position (0 without a line).
    double closest_offset(const Vec3& world) const override;
    // Where a car that left the track at `offset` driving in `direction` is put back.
    double safe_offset(double offset, double direction = 1.0) const;
    // Whether a lava pit's centre lies less than `before` metres ahead or `after` behind.
    bool near_lava(double offset, double direction, double before, double after) const override;
    // `offset` wrapped into the lap.
    double wrap(double offset) const;
    // Half the paved width of the scene's "Road" at a curve offset: how far from the centre line a
    // car still has road under it (the corridor of HALF_WIDTH may reach beyond a raised road).
    double road_half_width(double offset) const override;

    // The paved width the scene's "Road" was built with: one width, or (curve offset, width) pairs
    // joined by straight lines and across the seam. Filled in by the scene loader.
    double road_width = 12.0;
    std::vector<Vec2> road_width_profile;
    // A (curve offset, value) profile at `offset` on a lap of `lap` metres; `fallback` when empty.
    static double profile_at(const std::vector<Vec2>& profile, double fallback, double offset, double lap);

    // Paints the numbered start boxes into a new "GridBoxes" node.
    void add_grid_boxes(double direction, int rows, double first, double row_spacing, double lane);

    // Detaches the direct child of that name at once and frees it at the end of the frame (at
    // once when the track is outside a tree); nothing when there is none.
    void _remove(const std::string& node_name);

    // Stops the skeletal animation of the track's figures (spectators, animals): pure looks, and
    // most of the cost of a headless race.
    void freeze_figures() { freeze_figures_under(this); }
    // The same for any subtree (an arena's crowd).
    static void freeze_figures_under(Node* root);

    // Binds `path` and `finish_line` (also done on entering the tree).
    void bind_nodes();
    // True once the build order has run.
    bool is_built() const { return _built; }

protected:
    void _enter_tree() override;
    void _ready() override;
    std::unique_ptr<Node> _copy_self() const override;
    void _copy_into(RaceTrack& copy) const;
    // The start-up: the whole build order. The first track's root adds its paddock after it.
    virtual void _start_up();

    // Steps of the build order that the track does itself.
    void _build_finish_line();
    void _build_jumps();
    void _build_barriers();
    void _build_markings();
    void _build_horizon();

private:
    void _build_hills();
    void _build_skyline();
    const Curve3D* _curve() const;
    // The finish offset, searched again only when the marker or the curve changed.
    double _finish_cached() const;

    bool _built = false;
    std::vector<std::unique_ptr<Node>> _trash;  // removed holders, freed at the end of the frame
    mutable uint64_t _finish_version = ~uint64_t(0);
    mutable Vec3 _finish_pos{0.0};
    mutable double _finish_value = 0.0;
};
