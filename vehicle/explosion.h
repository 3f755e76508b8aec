#pragma once
// Explosions of the item weapons. at_vehicle: the vehicle-fire blast where a car is hit by a bomb
// or a rocket's blast — fireball, smoke and debris, gone once their particles have finished.
#include "engine/core/math.h"
#include "engine/scene/node.h"

class Explosion {
public:
    // Adds the effect under `world` at a world position; removes itself when done.
    static void at_vehicle(Node* world, const Vec3& position);
};
