#pragma once
// The course as one AI driver sees it: the track's poses and lava, and the centre-line offset of
// its car searched near the offset it had a moment ago, so a road crossing over or under itself
// never makes the driver steer for the other level.
#include "race/course_line.h"
#include "vehicle/autopilot_queries.h"

class RaceTrack;

class FollowedCourse : public CourseQueries {
public:
    FollowedCourse(const RaceTrack& track, const CourseLine& line, double start_offset)
        : _track(track), _line(line), _last(start_offset) {}

    double length() const override;
    Transform3D transform_at(double offset, double direction = 1.0, double side = 0.0) const override;
    // The driver asks for its own car's position only: each answer is the start of the next search.
    double closest_offset(const Vec3& world) const override;
    bool near_lava(double offset, double direction, double before, double after) const override;
    double road_half_width(double offset) const override;
    // After a respawn: the car's new offset.
    void reset(double offset) { _last = offset; }

private:
    const RaceTrack& _track;
    const CourseLine& _line;
    mutable double _last;
};
