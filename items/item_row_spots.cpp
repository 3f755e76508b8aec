/*
 * Chooses where on a lap the item rows go. spots takes the number of rows from count, gives each
 * an ideal distance, then tries steps to both sides and keeps the clear candidate with the least
 * bend; the RaceTrack overload only supplies the places to avoid and the directions. Distances are
 * metres past the finish line and are compared round the loop.
 */
#include "items/item_row_spots.h"

#include "track/race_track.h"

#include <cmath>

namespace {

double wrap(double d, double length) {
    double r = std::fmod(d, length);
    return r < 0.0 ? r + length : r;
}

// Signed distance along the loop, in [-length/2, length/2).
double loop_distance(double a, double b, double length) {
    // With a = 890, b = 10 and length 900 the result is -20: the short way over the finish line.
    return wrap(a - b + length * 0.5, length) - length * 0.5;
}

double angle_between(const Vec3& a, const Vec3& b) {
    const double la = glm::length(a), lb = glm::length(b);
    if (la < 1e-9 || lb < 1e-9) return 0.0;
    return std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0, 1.0));
}

}  // namespace

int ItemRowSpots::count(double length) {
    // Written this way round so that NaN also gives one row.
    if (!(length > 0.0)) return 1;
    // Halves round upwards.
    const double rows = std::floor(length / METERS_PER_ROW + 0.5);
    return int(std::clamp(rows, 1.0, double(MAX_ROWS)));
}

std::vector<double> ItemRowSpots::spots(double length, const std::vector<double>& avoid,
                                        const std::function<Vec3(double)>& forward_at) {
    std::vector<double> out;
    if (!(length > 0.0) || !std::isfinite(length)) return out;
    std::vector<double> blocked;
    for (double a : avoid)
        if (std::isfinite(a)) blocked.push_back(a);
    blocked.push_back(0.0);
    const int rows = count(length);
    for (int k = 0; k < rows; ++k) {
        const double ideal = length * (double(k) + IDEAL_SHARE) / double(rows);
        // The ideal place stays if no candidate is clear.
        double best = ideal, best_bend = INFINITY;
        for (int j = -CANDIDATES_EACH_SIDE; j <= CANDIDATES_EACH_SIDE; ++j) {
            const double d = wrap(ideal + CANDIDATE_STEP * j, length);
            bool clear = true;
            for (double b : blocked)
                if (std::abs(loop_distance(d, b, length)) < CLEARANCE) {
                    clear = false;
                    break;
                }
            if (!clear) continue;
            // A small charge per step, so on a straight the candidate nearest the ideal wins; the
            // strict comparison gives a tie to the earlier one.
            double bend = BEND_PER_STEP * std::abs(j);
            if (forward_at) bend += angle_between(forward_at(d - BEND_REACH), forward_at(d + BEND_REACH));
            if (bend < best_bend) {
                best_bend = bend;
                best = d;
            }
        }
        out.push_back(wrap(best, length));
    }
    return out;
}

std::vector<double> ItemRowSpots::spots(const RaceTrack& track) {
    std::vector<double> avoid = track.jumps;
    avoid.insert(avoid.end(), track.lava.begin(), track.lava.end());
    avoid.insert(avoid.end(), track.cow_crossings.begin(), track.cow_crossings.end());
    const double F = track.finish_offset();
    return spots(track.length(), avoid, [&](double d) { return -track.transform_at(F + d).basis[2]; });
}
