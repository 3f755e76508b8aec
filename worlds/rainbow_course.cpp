/*
 * Queues the build from _ready and tests the flag again inside the deferred call, so two queued
 * calls still run it once.
 */
#include "worlds/rainbow_course.h"

#include "track/race_track.h"

void RainbowCourse::_ready() {
    if (_built) return;
    call_deferred([this] { _build(); });
}

void RainbowCourse::_build() {
    if (_built) return;
    _built = true;
    if (!cast<RaceTrack>(get_parent())) return;
}

std::unique_ptr<Node> RainbowCourse::_copy_self() const {
    auto c = std::make_unique<RainbowCourse>();
    Node3D::_copy_into(*c);
    return c;
}
