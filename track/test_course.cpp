#include "track/test_course.h"

void TestCourse::_start_up() {
    RaceTrack::_start_up();
    _build_paddock();
    _build_drift_line();
}

void TestCourse::_build_paddock() {}

void TestCourse::_build_drift_line() {}

std::unique_ptr<Node> TestCourse::_copy_self() const {
    auto c = std::make_unique<TestCourse>();
    _copy_into(*c);
    return c;
}
