/*
 * Turns a racer's curve offset and motion into race decisions and holds no state itself: what
 * lasts between frames sits in the LapState, timers and arrays that callers pass in. since_line
 * makes an offset a directed distance, advance takes that through the line test, the checkpoints
 * and the progress, and update_places ranks by progress. The quarter-lap tests in advance rely on
 * distances in [0, length).
 */
#include "race/race_rules.h"

#include "core/game/ai_driver_levels.h"
#include "track/race_track.h"
#include "vehicle/arcade_car.h"
#include "worlds/lagoon/lagoon.h"

#include <algorithm>
#include <cmath>

// Even indices stand left, odd ones right, two to a row: index 3 of 4 gets row 1, lane +3 and 8 +
// 1 * 9 = 17 m behind the line. A lone car stands in the middle.
GridSlot RaceRules::grid_slot(int index, int total) {
    GridSlot s;
    index = std::max(index, 0);
    s.row = index / 2;
    s.lane = total <= 1 ? 0.0 : (index % 2 == 0 ? -GRID_SPACING : GRID_SPACING);
    s.behind = GRID_BEHIND_LINE + s.row * GRID_ROW_SPACING;
    return s;
}

Transform3D RaceRules::grid_pose(const RaceTrack& track, int index, int total, double direction) {
    return grid_pose(track, index, total, direction, GRID_LIFT);
}

Transform3D RaceRules::grid_pose(const RaceTrack& track, int index, int total, double direction, double lift) {
    const GridSlot s = grid_slot(index, total);
    const double dir = direction < 0.0 ? -1.0 : 1.0;
    Transform3D pose = track.transform_at(track.finish_offset() - dir * s.behind, dir, s.lane);
    pose.origin.y += lift;
    return pose;
}

void RaceRules::fit_car(ArcadeCar& car, const RaceTrack& track) {
    car.grip_factor = track.grip_factor;
    car.max_speed_offroad = track.offroad_max_speed;
    car.dust_color = track.dust_color;
    if (track.lagoon) car.water_level = Lagoon::WATER_Y;
    if (track.gravity_factor != 1.0) car.set_gravity_factor(track.gravity_factor);
}

double RaceRules::since_line(double offset, double finish, double direction, double length) {
    if (!(length > 0.0) || !std::isfinite(offset)) return 0.0;
    const double s = direction < 0.0 ? -1.0 : 1.0;
    double d = fposmod(s * (offset - finish), length);
    // A tiny negative remainder can round up to length itself; returning 0 keeps the range half
    // open.
    return d >= length ? 0.0 : d;
}

double RaceRules::curve_offset(double since, double finish, double direction, double length) {
    if (!(length > 0.0)) return 0.0;
    const double s = direction < 0.0 ? -1.0 : 1.0;
    return fposmod(finish + s * since, length);
}

LineCrossing RaceRules::advance(LapState& lap, double d, double L) {
    LineCrossing crossing = LineCrossing::NONE;
    // Forward means a jump from the last quarter into the first: on a 1000 m lap 990 to 5 counts,
    // 5 to 990 does not.
    if (lap.prev_offset > 0.75 * L && d < 0.25 * L) crossing = cross_line(lap);
    lap.prev_offset = d;
    if (lap.started && lap.next_checkpoint <= CHECKPOINTS) {
        const double c = L * lap.next_checkpoint / (CHECKPOINTS + 1);
        // On 1000 m the checkpoints lie at 250, 500 and 750, each open for 200 m. A car that lands
        // beyond the window has missed it, and the later ones stay shut.
        if (c <= d && d < c + CHECKPOINT_WINDOW * L) ++lap.next_checkpoint;
    }
    // A car on the grid at 980 of 1000 m is 20 m short of the line, so its progress is -20, not
    // 980. Rolling back over the line after a crossing is treated alike.
    if (!lap.started || (lap.next_checkpoint == 1 && d > 0.75 * L))
        lap.progress = lap.laps_done * L + d - L;
    else
        lap.progress = lap.laps_done * L + d;
    return crossing;
}

LineCrossing RaceRules::cross_line(LapState& lap) {
    if (!lap.started) {
        lap.started = true;
        lap.next_checkpoint = 1;
        return LineCrossing::START;
    }
    if (lap.next_checkpoint <= CHECKPOINTS) return LineCrossing::MISSED;
    lap.next_checkpoint = 1;
    ++lap.laps_done;
    return LineCrossing::LAP;
}

void RaceRules::update_places(const double* progress, const bool* finished, int* place, int n) {
    int done = 0;
    for (int i = 0; i < n; ++i)
        if (finished[i]) ++done;
    for (int i = 0; i < n; ++i) {
        if (finished[i]) continue;
        int ahead = 0;
        for (int j = 0; j < n; ++j) {
            if (j == i || finished[j]) continue;
            if (progress[j] > progress[i] || (progress[j] == progress[i] && j < i)) ++ahead;
        }
        place[i] = done + ahead + 1;
    }
}

double RaceRules::rubber_factor(double progress, double leader, double length, int difficulty, bool jumping_lava) {
    const int d = std::clamp(difficulty, 0, 2);
    const double ahead = length > 0.0 ? (progress - leader) / length : 0.0;
    // Half a lap ahead gives 1 - 0.3 * 0.5 = 0.85 before the clamp; being behind gives more than
    // 1.
    double f = std::clamp(1.0 - RUBBER_SLOPE * ahead, 1.0 - AiDriverLevels::RUBBER_DOWN[d],
                          1.0 + AiDriverLevels::RUBBER_UP[d]);
    if (jumping_lava) f = std::max(f, 1.0);
    return f;
}

bool RaceRules::is_off_track(const Vec3& p, const Vec3& n, double limit, bool lagoon) {
    if (n.y - p.y > OFF_TRACK_DROP) return true;
    // Height is left out here, so a jump alone does not count as too far away.
    const double dx = p.x - n.x, dz = p.z - n.z;
    if (std::sqrt(dx * dx + dz * dz) > limit) return true;
    return lagoon && p.y < Lagoon::DROWN_Y;
}

bool RaceRules::run_timer(double& timer, bool on, double delta, double delay) {
    if (!on) {
        timer = 0.0;
        return false;
    }
    timer += delta;
    if (timer > delay) {
        // Starting again from 0 makes a lasting condition fire once per delay, not on each frame.
        timer = 0.0;
        return true;
    }
    return false;
}

bool RaceRules::going_wrong(const Vec3& velocity, const Vec3& facing, const Vec3& forward) {
    const Vec3 v(velocity.x, 0.0, velocity.z);
    const double speed = glm::length(v);
    const Vec3 f = normalized(Vec3(forward.x, 0.0, forward.z));
    // The speed test has to come first, as it keeps the division away from 0. A cosine of -0.3 is
    // about 107 degrees off the race direction.
    if (speed > 3.0 && glm::dot(v / speed, f) < -0.3) return true;
    const Vec3 nose = normalized(Vec3(facing.x, 0.0, facing.z));
    return speed > 1.0 && glm::dot(nose, f) < -0.5;
}

bool RaceRules::flame_reaches(const FlameCar& burning, const FlameCar& other) {
    if (!burning.flames || !burning.visible) return false;
    if (other.spinning || other.shield || other.flames) return false;
    return glm::length(other.position - burning.position) < FLAME_REACH;
}
