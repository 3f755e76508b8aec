#pragma once
// The first track's root: the common build order, then its paddock and the drift line.
#include "track/race_track.h"

class TestCourse : public RaceTrack {
public:
    explicit TestCourse(std::string name = "TestCourse") : RaceTrack(std::move(name)) {}

protected:
    void _start_up() override;
    std::unique_ptr<Node> _copy_self() const override;

private:
    // The paddock "Fahrerlager" beside the road; comes with the first track's scenery.
    void _build_paddock();
    // The drift line "Driftlinie" painted after the start (only with markings on).
    void _build_drift_line();
};
