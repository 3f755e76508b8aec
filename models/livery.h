#pragma once
// Painted liveries on imported kit models (for vehicles without a procedural model).
#include "engine/scene/node_3d.h"

#include <string>

class Livery {
public:
    // False, with nothing changed, when the holder is empty, the vehicle has no livery or its
    // images cannot be made. No vehicle has a livery yet.
    static bool apply(Node3D* holder, const std::string& vehicle_id);
};
