#pragma once
// The race rules: the grid, the line test with its checkpoints, progress, places, the AI
// catch-up, the off-track test, the wrong-way test and flame contact. Plain functions over the
// numbers of a track and of a car, with no scene and no drawing, so the race scene and the online
// room server apply exactly the same rules (the server counting time in 1/60 s ticks).
#include "engine/core/math.h"

#include <array>

class ArcadeCar;
class RaceTrack;

// Where grid index g stands: its row, its lane (m, negative = left of the race direction) and
// how far behind the finish line.
struct GridSlot {
    int row = 0;
    double lane = 0.0;
    double behind = 0.0;
};

// What the line test reads and writes of one racer.
struct LapState {
    bool started = false;      // has crossed the line once, just after the start
    int next_checkpoint = 1;   // 1..3, 4 once all three are passed
    int laps_done = 0;
    double prev_offset = 0.0;  // distance since the line in the previous frame
    double progress = 0.0;     // race distance for the ranking
};

// What a forward crossing of the finish line meant.
enum class LineCrossing { NONE, START, MISSED, LAP };

// The parts of a car that flame contact asks about.
struct FlameCar {
    Vec3 position{0.0};
    bool visible = true;
    bool flames = false;
    bool shield = false;
    bool spinning = false;
};

class RaceRules {
public:
    static constexpr double GRID_BEHIND_LINE = 8.0;
    static constexpr double GRID_ROW_SPACING = 9.0;
    static constexpr double GRID_SPACING = 3.0;
    static constexpr double GRID_LIFT = 1.1;
    static constexpr int CHECKPOINTS = 3;
    static constexpr double CHECKPOINT_WINDOW = 0.2;  // share of the lap after each checkpoint
    static constexpr double OFF_TRACK_DELAY = 1.2;
    static constexpr double OFF_TRACK_DROP = 4.0;     // m below the line counts as fallen off
    static constexpr double WRONG_WAY_DELAY = 1.0;
    static constexpr double FLAME_REACH = 3.6;
    static constexpr double RUBBER_SLOPE = 0.3;        // top-speed share per lap ahead
    static constexpr double RESPAWN_LIFT = 0.1;

    // --- Grid
    static GridSlot grid_slot(int index, int total);
    static int grid_rows(int total) { return (total + 1) / 2; }
    static double grid_lane(int total) { return total <= 1 ? 0.0 : GRID_SPACING; }
    // The car's pose at a grid slot: on the line's pose behind the finish, raised, facing the race.
    static Transform3D grid_pose(const RaceTrack& track, int index, int total, double direction);
    // The same at a chosen height above the line's pose.
    static Transform3D grid_pose(const RaceTrack& track, int index, int total, double direction, double lift);
    // What a car takes from the track it races on: grip, off-road top speed, dust, water, gravity.
    static void fit_car(ArcadeCar& car, const RaceTrack& track);

    // --- Distance since the line
    // Distance from the finish line in the race direction of a curve offset, in [0, length).
    static double since_line(double offset, double finish, double direction, double length);
    // The curve offset of a distance since the line.
    static double curve_offset(double since, double finish, double direction, double length);

    // One frame of the line test, the checkpoints and the progress for `since` (the distance
    // since the line now). Returns what a forward crossing meant, after applying it (a lap is
    // counted into laps_done; the caller times it and decides the finish).
    static LineCrossing advance(LapState& lap, double since, double length);
    // The crossing itself (part of advance).
    static LineCrossing cross_line(LapState& lap);

    // --- Places
    // Places 1..n for `n` racers: finished racers keep theirs (`place` as given); the others
    // follow the finished ones by progress, highest first, equal progress in racer order.
    // Allocates nothing.
    static void update_places(const double* progress, const bool* finished, int* place, int n);

    // --- Catch-up
    // The factor on an AI car's own top speed: 1 - 0.3 per lap ahead of the best player,
    // clamped by difficulty; at least 1 while it runs up to or over a lava pit.
    static double rubber_factor(double progress, double leader, double length, int difficulty, bool jumping_lava);

    // --- Off the track, wrong way
    // Fallen below the road, too far from the line, or drowned on a lagoon track.
    static bool is_off_track(const Vec3& position, const Vec3& nearest, double limit, bool lagoon);
    // Adds `delta` to `timer` while `on`, resets it otherwise; true (and the timer reset) once it
    // passes `delay`.
    static bool run_timer(double& timer, bool on, double delta, double delay);
    // Rolling the wrong way faster than 3 m/s, or facing it while moving faster than 1 m/s.
    // `forward` is the race direction at the car, `facing` the car's nose, `velocity` its motion.
    static bool going_wrong(const Vec3& velocity, const Vec3& facing, const Vec3& forward);

    // --- Flames
    // Whether `burning` sets `other` alight: it burns and shows; the other is not spinning, has
    // no shield, no flames of its own and is within reach.
    static bool flame_reaches(const FlameCar& burning, const FlameCar& other);
};
