#pragma once
// The first track's root: the common build order, then its paddock and the drift line.
#include "engine/core/math.h"
#include "track/race_track.h"

#include <vector>

class TestCourse : public RaceTrack {
public:
    explicit TestCourse(std::string name = "TestCourse") : RaceTrack(std::move(name)) {}

    static constexpr int CARTS = 3;
    static constexpr int DRIFT_MARKS = 13;
    static inline const Vec3 PAD_CENTER{3.0, 0.015, 75.0};
    static inline const Vec3 PAD_SIZE{81.0, 0.06, 11.0};
    static constexpr const char* FLAG_SHADER = "materials/paddock_flag";
    // Cart colours, then the fourth flag's.
    static const std::vector<Color>& TEAM_COLORS();
    // Ground points the scatterer keeps clear so that no tree grows through the paddock, which is
    // built only after the scatter.
    static const std::vector<Vec3>& paddock_keep_clear();

protected:
    void _start_up() override;
    std::unique_ptr<Node> _copy_self() const override;

private:
    // The paddock "Fahrerlager" beside the road.
    void _build_paddock();
    // The drift line "Driftlinie" painted after the start (only with markings on).
    void _build_drift_line();
};
