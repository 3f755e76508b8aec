/*
 * Passes an AI driver's course queries on to the shared track, except the closest offset, which it
 * searches on the centre line.
 */
#include "race/followed_course.h"

#include "track/race_track.h"

double FollowedCourse::length() const { return _track.length(); }

Transform3D FollowedCourse::transform_at(double offset, double direction, double side) const {
    return _track.transform_at(offset, direction, side);
}

double FollowedCourse::closest_offset(const Vec3& world) const {
    // _last is mutable because this const query has to remember its answer.
    _last = _line.follow(world, _last);
    return _last;
}

bool FollowedCourse::near_lava(double offset, double direction, double before, double after) const {
    return _track.near_lava(offset, direction, before, after);
}

double FollowedCourse::road_half_width(double offset) const { return _track.road_half_width(offset); }
