#pragma once
// The race autopilot: follows the track's centre line in its lane with a gentle weave, plans its
// speed for the bends ahead, drifts some bends, keeps full throttle over lava pits, steers round
// cars, trap boxes and crossing figures, uses its items and asks for a respawn when stuck or
// turned round. A plain object in the car's `autopilot` field; the car calls `drive` once per
// rendered frame. The tables by difficulty live here (with those of AiDriverLevels).
#include "core/game/ai_driver_levels.h"
#include "engine/core/math.h"
#include "engine/core/rng.h"
#include "vehicle/autopilot.h"
#include "vehicle/autopilot_queries.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ArcadeCar;

// What the autopilots ask of an item row: the world positions of its shown trap boxes and of its
// shown ordinary boxes. The row keeps both lists current, so reading them allocates nothing.
class ItemBoxQueries {
public:
    virtual ~ItemBoxQueries() = default;
    virtual const std::vector<Vec3>& bomb_positions() const = 0;
    virtual const std::vector<Vec3>& green_positions() const = 0;
};

class AiDriver : public Autopilot, public AiDriverLevels {
public:
    static constexpr std::array<double, 3> SKILL = {0.75, 0.86, 1.0};
    static constexpr std::array<double, 3> CORNER_MARGIN = {0.5, 0.68, 0.92};
    static constexpr std::array<double, 3> WOBBLE = {3.0, 1.6, 0.4};
    static constexpr std::array<double, 3> AIM_TIME = {2.5, 1.2, 0.4};
    static constexpr std::array<double, 3> FIRE_COOLDOWN = {8.0, 5.0, 4.0};
    static constexpr std::array<double, 3> SHIELD_DELAY = {8.0, 5.0, 3.0};
    static constexpr std::array<double, 3> DODGE = {0.3, 0.7, 0.95};
    static constexpr std::array<double, 3> DRIFT_CHANCE = {0.0, 0.5, 1.0};
    static constexpr double LAVA_RUNUP = 80.0;
    static constexpr double LAVA_CLEAR = 22.0;
    static constexpr double DRIFT_START_TURN = 0.55;
    static constexpr double DRIFT_KEEP_TURN = 0.2;
    // The line's sideways reach: at most MAX_SIDE, and EDGE_KEEP inside the road's edge.
    static constexpr double MAX_SIDE = 4.5;
    static constexpr double EDGE_KEEP = 2.0;

    // Seed and weave phase come from the caller's generator (the scene's), so a seeded race
    // repeats its drivers.
    explicit AiDriver(Rng& rng);

    // --- Settings
    const CourseQueries* track = nullptr;  // must be set before the first drive
    double direction = 1.0;
    int difficulty = 1;
    double lane = 0.0;
    CarRefs others;
    std::vector<const ItemBoxQueries*> rows;
    std::vector<const CrossingQueries*> cows;
    double base_max_speed = 0.0;
    // Output of every drive: a lava pit's centre lies within the run-up ahead or just behind.
    bool jumping_lava = false;

    void drive(ArcadeCar& car, double delta) override;

    // Whether this driver steers round a trap box at that world position (the same answer every lap).
    bool dodges_box(const Vec3& box) const;
    // The corner speed the driver plans for at a track offset (see drive).
    double corner_speed(const ArcadeCar& car, double offset) const;
    // Sideways offset that steers round the first trap box this driver dodges (0 when none).
    double _box_dodge(const ArcadeCar& car) const;

    // Working state (read by the online code and by tests).
    double _time = 0.0;
    double _phase = 0.0;
    uint32_t _seed = 0;
    double _stuck_time = 0.0;
    double _wrong_time = 0.0;
    // A car wedged against something can shake faster than the stuck speed without getting
    // anywhere: it also counts as stuck when it stays near one spot for too long.
    static constexpr double WEDGED_RADIUS = 3.0;
    static constexpr double WEDGED_TIME = 5.0;
    Vec3 _wedged_at{0.0};
    double _wedged_time = 0.0;
    double _aim_time = 0.0;
    double _fire_cooldown = 3.0;
    double _hold_time = 0.0;
    bool _drifting = false;
    bool _curve_rolled = false;

protected:
    int _level() const;
    // The car's flat heading (-Z of its body frame) and right axis.
    static Vec3 _heading(const ArcadeCar& car);
    static Vec3 _right(const ArcadeCar& car);
    // The item use shared with the arena autopilot.
    void _use_items(ArcadeCar& car, const CarRefs& targets, double reach, double cone,
                    double delta);
    // Selects a held item and uses it; `backwards` only matters for the bomb.
    static void _use(ArcadeCar& car, const std::string& key, bool backwards);

private:
    double _travel_offset(const ArcadeCar& car, Vec3* travel) const;
    Vec3 _travel_at(double offset) const;
    double _car_avoid(const ArcadeCar& car) const;
    double _cow_dodge(const ArcadeCar& car) const;
    double _drift_rule(const ArcadeCar& car, double offset, double speed, double steering);

    Rng _rng;  // the driver's own draws (drift chances), seeded once from _seed
};
