#pragma once
// Small corrections of imported models that the car needs (the motorbike's steering fork).
#include "engine/scene/node_3d.h"

#include <string>

class ModelFixes {
public:
    // "motorrad": the node "fork" turns with the front wheel. Other ids: nothing.
    static void apply(Node3D* holder, const std::string& vehicle_id);
};
