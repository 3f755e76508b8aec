#pragma once
// Where a race puts its rows of item boxes: one row per 450 m of track (one to three), each near
// its share of the lap, moved by up to 60 m to the straightest place that keeps 35 m from the
// jumps, lava pits, crossings and the finish line. A race rule the online room server repeats,
// so it is plain arithmetic on the track's length and directions.
#include "engine/core/math.h"

#include <functional>
#include <vector>

class RaceTrack;

class ItemRowSpots {
public:
    static constexpr double METERS_PER_ROW = 450.0;
    static constexpr int MAX_ROWS = 3;
    static constexpr double IDEAL_SHARE = 0.55;
    static constexpr int CANDIDATES_EACH_SIDE = 6;
    static constexpr double CANDIDATE_STEP = 10.0;
    static constexpr double CLEARANCE = 35.0;
    static constexpr double BEND_REACH = 15.0;
    static constexpr double BEND_PER_STEP = 0.01;

    // Rows on a lap of `length` metres.
    static int count(double length);
    // Distances from the finish line (in the curve's own direction, in [0, length)) of every row.
    // `forward_at(d)` is the track's forward direction d metres past the line; `avoid` the
    // distances to keep clear of (the finish line itself is always added).
    static std::vector<double> spots(double length, const std::vector<double>& avoid,
                                     const std::function<Vec3(double)>& forward_at);
    // The same for a built track: its jumps, lava pits and crossings.
    static std::vector<double> spots(const RaceTrack& track);
};
