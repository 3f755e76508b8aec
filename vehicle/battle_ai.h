#pragma once
// The arena autopilot: no course to follow; it fetches items when it needs them and otherwise
// hunts the nearest enemy, keeps off the arena's edge and hazards, backs out when blocked and uses
// its items. It reuses the race autopilot's tables, trap-box dodge and item use.
#include "vehicle/ai_driver.h"


class BattleAi : public AiDriver {
public:
    explicit BattleAi(Rng& rng) : AiDriver(rng) {}

    // Above this forward speed a hazard straight ahead makes the car brake as it turns away.
    static constexpr double HAZARD_BRAKE_SPEED = 14.0;

    const ArenaQueries* arena = nullptr;
    CarRefs enemies;

    void drive(ArcadeCar& car, double delta) override;

    Vec3 _goal{0.0};
    NodeRef<ArcadeCar> _chasing;
    double _retarget = 0.0;
    double _blocked_time = 0.0;
    double _reverse_time = 0.0;

private:
    void _choose_goal(const ArcadeCar& car);
};
