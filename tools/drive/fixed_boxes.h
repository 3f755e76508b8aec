#pragma once
// Item boxes at fixed world positions, for autopilot trials without an item row: trap boxes in
// `red`, ordinary ones in `green`.
#include "vehicle/ai_driver.h"

#include <vector>

class FixedBoxes : public ItemBoxQueries {
public:
    std::vector<Vec3> red, green;
    const std::vector<Vec3>& bomb_positions() const override { return red; }
    const std::vector<Vec3>& green_positions() const override { return green; }
};
