#pragma once
// Weak handles to the cars a projectile knows: a car that leaves the world (online) reads as null
// instead of dangling.
#include "engine/scene/node_ref.h"
#include "vehicle/arcade_car.h"

#include <vector>

class CarHandles {
public:
    using List = std::vector<NodeRef<ArcadeCar>>;
    static List of(const std::vector<ArcadeCar*>& cars) {
        List out;
        out.reserve(cars.size());
        for (ArcadeCar* c : cars) out.emplace_back(c);
        return out;
    }
    static bool holds(const List& list, const ArcadeCar* car) {
        for (const auto& ref : list)
            if (ref.get() == car) return true;
        return false;
    }
};
