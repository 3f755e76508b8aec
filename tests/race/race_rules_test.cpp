// The race rules over plain numbers: grid, start, line test and checkpoints, places, catch-up,
// off-track, wrong way and flame contact.
#include "race/race_controller.h"
#include "race/race_rules.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
// Lap length used by the line and lap tests. Distances since the line run from 0 up to but not
// including 1000, so a step from 990 to 0 is a forward crossing and one from 10 to 990 a backward
// crossing.
constexpr double L = 1000.0;
}

// Rows hold two cars and stand 9 m apart, starting 8 m behind the line. Index 6 of 7 is in row 6 /
// 2 = 3, so it stands 8 + 3 * 9 = 35 m back. Even indices take the negative lane, which is the
// left one.
TEST(RaceRulesGrid, SlotsRowsAndLanes) {
    struct Case {
        int index, total, row;
        double lane, behind;
    };
    const Case cases[] = {
        {0, 1, 0, 0.0, 8.0},    // a lone car stands on the centre line 8 m behind the line
        {0, 7, 0, -3.0, 8.0},   // pole: left lane
        {1, 7, 0, 3.0, 8.0},
        {2, 7, 1, -3.0, 17.0},
        {5, 7, 2, 3.0, 26.0},   // player 1 behind five AI drivers
        {6, 7, 3, -3.0, 35.0},  // player 2: the right box of row 4 stays empty
        {7, 8, 3, 3.0, 35.0},
    };
    for (const Case& c : cases) {
        const GridSlot s = RaceRules::grid_slot(c.index, c.total);
        EXPECT_EQ(s.row, c.row) << c.index << "/" << c.total;
        EXPECT_DOUBLE_EQ(s.lane, c.lane) << c.index << "/" << c.total;
        EXPECT_DOUBLE_EQ(s.behind, c.behind) << c.index << "/" << c.total;
    }
    // Rows are rounded up: 7 cars need 4 rows with one box empty, and 8 cars fill the same 4.
    EXPECT_EQ(RaceRules::grid_rows(1), 1);
    EXPECT_EQ(RaceRules::grid_rows(7), 4);
    EXPECT_EQ(RaceRules::grid_rows(8), 4);
    // A field of one gets lane 0.0, in line with the lone car's slot in the table. From two cars
    // on, the lanes lie 3 m to each side of the centre line.
    EXPECT_DOUBLE_EQ(RaceRules::grid_lane(1), 0.0);
    EXPECT_DOUBLE_EQ(RaceRules::grid_lane(2), 3.0);
}

TEST(RaceRulesStart, SuperstartAndStallWindows) {
    using S = RaceController::Start;
    // gas_since is how many seconds before the start the gas went down, so a larger number means
    // an earlier press. The value -1 stands for no press and must come out as a normal start, not
    // as a very late one.
    struct Case {
        double gas_since;
        S start;
    };
    const Case cases[] = {
        {-1.0, S::NORMAL},      // no gas at the start
        {0.5, S::SUPERSTART},   // pressed 0.5 s before the start
        {0.9, S::SUPERSTART},   // the window's edge still counts
        {0.91, S::NORMAL},
        {1.5, S::NORMAL},
        {2.0, S::NORMAL},       // stalls only beyond 2 s
        {2.01, S::STALL},
        {3.0, S::STALL},        // held from the first countdown frame
    };
    for (const Case& c : cases) EXPECT_EQ(RaceController::start_of(c.gas_since), c.start) << c.gas_since;
}

// watch_gas is fed frame by frame with the seconds left to the start, and its result goes back in
// as the next call's first argument. In the first case the value goes from -1 to 2.5, stays 2.5 at
// 1.8, falls back to -1 on the release at 1.2 and ends at 0.4.
TEST(RaceRulesStart, OnlyTheLastUnbrokenPressCounts) {
    struct Frame {
        double time_left, throttle;
    };
    struct Case {
        const char* what;
        std::vector<Frame> frames;
        double gas_since;
    };
    const std::vector<Case> cases = {
        {"pressed at 2.5, released at 1.2, pressed at 0.4",
         {{2.9, 0.0}, {2.5, 1.0}, {1.8, 1.0}, {1.2, 0.0}, {0.8, 0.0}, {0.4, 1.0}, {0.1, 1.0}},
         0.4},
        {"held from the first frame", {{2.98, 1.0}, {2.0, 1.0}, {0.02, 1.0}}, 2.98},
        {"gas and brake together are no gas", {{2.0, 0.0}, {1.0, 0.0}}, -1.0},
        {"a half press is no press", {{2.0, 0.5}, {0.5, 0.5}}, -1.0},
    };
    for (const Case& c : cases) {
        // Each case has to begin at -1, the value for no press, or the press of the case before
        // would carry over.
        double since = -1.0;
        for (const Frame& f : c.frames) since = RaceController::watch_gas(since, f.throttle, f.time_left);
        EXPECT_DOUBLE_EQ(since, c.gas_since) << c.what;
    }
}

TEST(RaceRulesStart, AiSuperstartChancesByDifficulty) {
    const double chance[3] = {0.1, 0.3, 0.6};
    // The constant seed makes the draws repeatable. With 10000 draws the standard deviation is at
    // most about 0.005, so the 0.02 tolerance is wide enough for chance and still tells 0.1, 0.3
    // and 0.6 well apart.
    Rng rng(11);
    for (int d = 0; d < 3; ++d) {
        int hits = 0;
        for (int i = 0; i < 10000; ++i) hits += RaceController::ai_superstart(rng, d) ? 1 : 0;
        EXPECT_NEAR(hits / 10000.0, chance[d], 0.02) << d;
    }
}

// The distance is (offset - finish) * direction, wrapped into one lap. For offset 20 and finish
// 980 that is -960 + 1000 = 40; backwards from 960 to 20 it is -940 + 1000 = 60. A car exactly on
// the line gets 0, not 1000.
TEST(RaceRulesLine, DistanceSinceTheLineInBothDirections) {
    struct Case {
        double offset, finish, direction, since;
    };
    const Case cases[] = {
        {150.0, 100.0, 1.0, 50.0},
        {50.0, 100.0, 1.0, 950.0},   // just behind the line
        {50.0, 100.0, -1.0, 50.0},   // backwards: ahead is towards smaller offsets
        {150.0, 100.0, -1.0, 950.0},
        {20.0, 980.0, 1.0, 40.0},    // across the curve's own wrap
        {960.0, 20.0, -1.0, 60.0},
        {100.0, 100.0, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        const double d = RaceRules::since_line(c.offset, c.finish, c.direction, L);
        EXPECT_NEAR(d, c.since, 1e-9) << c.offset << " " << c.direction;
        // curve_offset must undo since_line, wrap included: 980 + 40 = 1020 comes back as offset
        // 20.
        EXPECT_NEAR(RaceRules::curve_offset(d, c.finish, c.direction, L), c.offset, 1e-9);
    }
}

namespace {
// Drives a lap state through distances since the line; returns the crossings that counted.
std::vector<LineCrossing> drive(LapState& lap, const std::vector<double>& distances) {
    // The lap state is changed in place, so a later call with the same lap carries on from where
    // the last one stopped. NONE is left out to keep the expected lists down to real events.
    std::vector<LineCrossing> out;
    for (double d : distances) {
        const LineCrossing c = RaceRules::advance(lap, d, L);
        if (c != LineCrossing::NONE) out.push_back(c);
    }
    return out;
}

// The end value is left out, so ramp(960, 1000) stops at 990 and can be followed by ramp(0, ...)
// without ever giving 1000, which is not a valid distance. A falling ramp needs a negative step;
// with a positive one it comes out empty. The step must not be 0.
std::vector<double> ramp(double from, double to, double step = 10.0) {
    std::vector<double> out;
    for (double d = from; step > 0 ? d < to : d > to; d += step) out.push_back(d);
    return out;
}

// The parts are put end to end without smoothing. The jump between two parts is what makes a
// crossing, a shortcut or a respawn, as in 990 to 0 or 480 to 710.
std::vector<double> join(std::initializer_list<std::vector<double>> parts) {
    std::vector<double> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
}  // namespace

// A forward crossing gives START the first time, LAP when the checkpoints were taken in order, and
// MISSED otherwise. LAP sets next_checkpoint back to 1, while MISSED leaves it alone: after the
// jump from 480 to 710 it is still 2 beyond the line, so the checkpoint left out is still owed.
TEST(RaceRulesLine, CrossingsCheckpointsAndLaps) {
    struct Case {
        const char* what;
        std::vector<double> distances;
        std::vector<LineCrossing> crossings;
        int laps_done;
        int next_checkpoint;
    };
    using C = LineCrossing;
    const std::vector<Case> cases = {
        {"grid to the line: the first crossing only starts", join({ramp(960, 1000), ramp(0, 100)}), {C::START}, 0, 1},
        {"one full lap", join({ramp(960, 1000), ramp(0, 1000), ramp(0, 50)}), {C::START, C::LAP}, 1, 1},
        {"three laps end at the fourth crossing",
         join({ramp(960, 1000), ramp(0, 1000), ramp(0, 1000), ramp(0, 1000), ramp(0, 20)}),
         {C::START, C::LAP, C::LAP, C::LAP},
         3,
         1},
        {"reversing back over the line and on again is no lap",
         join({ramp(960, 1000), ramp(0, 50), ramp(50, 0, -10), ramp(990, 900, -10), ramp(900, 1000), ramp(0, 60)}),
         {C::START, C::MISSED},
         0,
         1},
        {"a shortcut past the second checkpoint window does not count",
         join({ramp(960, 1000), ramp(0, 480), ramp(710, 1000), ramp(0, 30)}),
         {C::START, C::MISSED},
         0,
         2},
        {"a shortcut past the last checkpoint window does not count",
         join({ramp(960, 1000), ramp(0, 740), ramp(960, 1000), ramp(0, 30)}),
         {C::START, C::MISSED},
         0,
         3},
        {"respawned 15 m behind the line just after a lap: that lap is not scored again",
         join({ramp(960, 1000), ramp(0, 1000), ramp(0, 10), {995.0}, ramp(996, 1000, 2), ramp(0, 30)}),
         {C::START, C::LAP, C::MISSED},
         1,
         1},
        {"checkpoints are taken in order only", join({ramp(960, 1000), ramp(0, 20), {520.0, 530.0}}), {C::START}, 0, 1},
        {"a crossing backwards is no crossing", join({ramp(30, 0, -10), ramp(990, 900, -10)}), {}, 0, 1},
    };
    for (const Case& c : cases) {
        LapState lap;
        // The previous distance starts at the first sample, so the first advance sees no movement
        // and cannot take the car's starting position for a crossing.
        lap.prev_offset = c.distances.front();
        EXPECT_EQ(drive(lap, c.distances), c.crossings) << c.what;
        EXPECT_EQ(lap.laps_done, c.laps_done) << c.what;
        EXPECT_EQ(lap.next_checkpoint, c.next_checkpoint) << c.what;
    }
}

TEST(RaceRulesLine, ProgressBehindAndPastTheLine) {
    LapState lap;
    lap.prev_offset = 980.0;
    // Before the first crossing progress is negative: 980 - 1000 = -20. A car on the grid
    // therefore ranks behind any car that has crossed the line.
    RaceRules::advance(lap, 980.0, L);
    EXPECT_DOUBLE_EQ(lap.progress, -20.0);  // on the grid
    // The ramp ends at 90, as its end value is left out, so progress is 90 and not 100.
    drive(lap, join({ramp(990, 1000), ramp(0, 100)}));
    EXPECT_DOUBLE_EQ(lap.progress, 90.0);
    // Reversed back over the line just after the start: behind it again.
    drive(lap, join({ramp(80, 0, -10), {995.0}}));
    EXPECT_DOUBLE_EQ(lap.progress, -5.0);
}

TEST(RaceRulesPlaces, ProgressOrderFinishedAndTies) {
    struct Case {
        const char* what;
        std::vector<double> progress;
        std::vector<bool> finished;
        std::vector<int> given;  // places of finished racers
        std::vector<int> places;
    };
    const std::vector<Case> cases = {
        {"by progress", {10, 30, 20}, {false, false, false}, {0, 0, 0}, {3, 1, 2}},
        {"equal progress keeps the racer order", {5, 5, 5, 7}, {false, false, false, false}, {0, 0, 0, 0}, {2, 3, 4, 1}},
        {"finished racers keep their places", {3000, 100, 3000, 200}, {true, false, true, false}, {2, 0, 1, 0},
         {2, 4, 1, 3}},
    };
    for (const Case& c : cases) {
        const int n = int(c.progress.size());
        // The place array is both input and output: update_places reads the places of finished
        // racers from it and fills in the others. In the last case places 2 and 1 are kept, and
        // the two cars still driving get 3 for progress 200 and 4 for 100.
        std::vector<int> place = c.given;
        // std::vector<bool> packs its values into bits and has no array of bool to point at, so
        // the flags are copied into a real one.
        std::unique_ptr<bool[]> fin(new bool[size_t(n)]);
        for (int i = 0; i < n; ++i) fin[size_t(i)] = c.finished[size_t(i)];
        RaceRules::update_places(c.progress.data(), fin.get(), place.data(), n);
        EXPECT_EQ(place, c.places) << c.what;
    }
}

// Behind the best player the factor rises above 1, ahead of them it falls below 1. On difficulty 1
// a tenth of a lap behind gives 1.03, but half a lap gives only 1.06, because the help is capped.
// The slow-down is capped in the same way at 0.92.
TEST(RaceRulesCatchUp, FactorByDistanceToTheBestPlayer) {
    struct Case {
        double ahead_laps;
        int difficulty;
        bool lava;
        double factor;
    };
    const Case cases[] = {
        {0.0, 1, false, 1.0},
        {-0.1, 1, false, 1.03},
        {-0.5, 0, false, 1.04},   // full speed-up on "Leicht"
        {-0.5, 1, false, 1.06},
        {-0.5, 2, false, 1.05},
        {0.1, 1, false, 0.97},
        {1.0, 1, false, 0.92},    // full slow-down on "Mittel" only
        {1.0, 0, false, 1.0},
        {1.0, 2, false, 1.0},
        {1.0, 1, true, 1.0},      // never slowed while running at a lava pit
        {-0.5, 1, true, 1.06},
        {0.0, 7, false, 1.0},     // an odd difficulty is clamped
    };
    // The best player's progress is fixed at 500 and the AI car is placed around it: -0.1 laps
    // gives 400 against 500. The factor depends on the gap in laps, so the lap length is passed in
    // too.
    for (const Case& c : cases)
        EXPECT_NEAR(RaceRules::rubber_factor(500.0 + c.ahead_laps * L, 500.0, L, c.difficulty, c.lava), c.factor, 1e-9)
            << c.ahead_laps << " d" << c.difficulty;
}

// A car can be off by its drop below the line, by its distance to the side or by the lagoon's
// water. The drop has to exceed 4 m, and height above the line does not count. In the last two
// rows the car is only 0.5 m below the line, so the lagoon flag alone decides.
TEST(RaceRulesOffTrack, WhereACarCountsAsOff) {
    struct Case {
        const char* what;
        Vec3 car, nearest;
        double limit;
        bool lagoon, off;
    };
    const Case cases[] = {
        {"on the road", {2, 1, 0}, {0, 0, 0}, 13.0, false, false},
        {"fallen 4.5 m below the line", {0, -4.5, 0}, {0, 0, 0}, 13.0, false, true},
        {"4 m below is still on", {0, -4.0, 0}, {0, 0, 0}, 13.0, false, false},
        {"high above the line (a jump)", {0, 9.0, 0}, {0, 0, 0}, 13.0, false, false},
        {"13.5 m beside the line", {13.5, 1, 0}, {0, 0, 0}, 13.0, false, true},
        {"a wider limit keeps it on", {13.5, 1, 0}, {0, 0, 0}, 30.0, false, false},
        {"in the lagoon's sea", {3, -1.5, 0}, {0, -1.0, 0}, 13.0, true, true},
        {"the same depth elsewhere", {3, -1.5, 0}, {0, -1.0, 0}, 13.0, false, false},
    };
    for (const Case& c : cases) EXPECT_EQ(RaceRules::is_off_track(c.car, c.nearest, c.limit, c.lagoon), c.off) << c.what;
}

TEST(RaceRulesOffTrack, OnlyLongerThanTheDelayRespawns) {
    struct Step {
        double dt;
        bool off;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int respawns;
    };
    const std::vector<Case> cases = {
        {"1.2 s off exactly", {{0.6, true}, {0.6, true}}, 0},
        {"just over 1.2 s", {{0.6, true}, {0.6, true}, {0.05, true}}, 1},
        {"briefly back on resets the time", {{0.6, true}, {0.5, true}, {0.1, false}, {0.6, true}, {0.5, true}}, 0},
        {"a second respawn needs another 1.2 s", {{1.3, true}, {0.6, true}, {0.5, true}, {0.2, true}}, 2},
    };
    for (const Case& c : cases) {
        // run_timer keeps its time in the caller's variable: it adds dt while the car is off,
        // clears it when the car is back on, and starts again after firing. In the last case 1.3
        // fires, then 0.6 + 0.5 + 0.2 = 1.3 fires again.
        double timer = 0.0;
        int respawns = 0;
        for (const Step& s : c.steps)
            if (RaceRules::run_timer(timer, s.off, s.dt, RaceRules::OFF_TRACK_DELAY)) ++respawns;
        EXPECT_EQ(respawns, c.respawns) << c.what;
    }
}

TEST(RaceRulesWrongWay, MotionAndFacingAgainstTheRace) {
    // The race runs towards negative z here, so a positive z velocity means driving against it. A
    // car with its nose forwards may roll back at 2.5 m/s without a warning, but a car turned
    // round is already wrong at 2 m/s. Falling speed is left out of the comparison.
    const Vec3 ahead(0, 0, -1);
    struct Case {
        const char* what;
        Vec3 velocity, facing;
        bool wrong;
    };
    const Case cases[] = {
        {"driving the race's way", {0, 0, -20}, {0, 0, -1}, false},
        {"standing still turned round", {0, 0, 0}, {0, 0, 1}, false},
        {"creeping at 1 m/s turned round", {0, 0, 0.9}, {0, 0, 1}, false},
        {"rolling backwards at 4 m/s, nose forwards", {0, 0, 4}, {0, 0, -1}, true},
        {"rolling backwards at 2.5 m/s, nose forwards", {0, 0, 2.5}, {0, 0, -1}, false},
        {"driving turned round at 2 m/s", {0, 0, 2}, {0, 0, 1}, true},
        {"sideways across the road", {10, 0, 0}, {1, 0, 0}, false},
        {"falling fast does not count", {0, -30, 0.5}, {0, 0, -1}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(RaceRules::going_wrong(c.velocity, c.facing, ahead), c.wrong) << c.what;
    // The warning waits a second of going wrong.
    double t = 0.0;
    // 59 frames make 0.983 s and the two added below make 1.017 s. The sum is not tested at
    // exactly 60 frames, where rounding in the repeated 1/60 could put it on either side of one
    // second.
    for (int i = 0; i < 59; ++i) t += 1.0 / 60.0;
    EXPECT_FALSE(t > RaceRules::WRONG_WAY_DELAY);
    t += 2.0 / 60.0;
    EXPECT_TRUE(t > RaceRules::WRONG_WAY_DELAY);
}

TEST(RaceRulesFlames, WhoCatchesFire) {
    // The values after the position are, in order, visible, burning, shielded and spinning. They
    // are filled in by position, so a change to the order of FlameCar's fields changes the meaning
    // of each row below without an error from the compiler.
    const FlameCar burning{{0, 0, 0}, true, true, false, false};
    struct Case {
        const char* what;
        FlameCar burner, other;
        bool hit;
    };
    const Case cases[] = {
        {"a car 3 m away", burning, {{3, 0, 0}, true, false, false, false}, true},
        {"a car 3.7 m away", burning, {{3.7, 0, 0}, true, false, false, false}, false},
        {"two burning cars", burning, {{1, 0, 0}, true, true, false, false}, false},
        {"a shielded car", burning, {{1, 0, 0}, true, false, true, false}, false},
        {"a spinning car", burning, {{1, 0, 0}, true, false, false, true}, false},
        {"a hidden burning car", {{0, 0, 0}, false, true, false, false}, {{1, 0, 0}, true, false, false, false}, false},
        {"a car without flames", {{0, 0, 0}, true, false, false, false}, {{1, 0, 0}, true, false, false, false}, false},
    };
    // The check runs one way, from burner to other. A victim must be in reach, which ends between
    // 3 and 3.7 m, and must not be burning, shielded or spinning itself.
    for (const Case& c : cases) EXPECT_EQ(RaceRules::flame_reaches(c.burner, c.other), c.hit) << c.what;
}
