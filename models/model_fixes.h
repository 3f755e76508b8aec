#pragma once
// Small corrections of imported kit models, applied before the model swap: the motorbike's fork
// turns with the front wheel, and the kart driver's knob is pressed flat onto the face.
#include "engine/core/math.h"
#include "engine/scene/node_3d.h"

#include <string>

class ModelFixes {
public:
    static constexpr Vec2 KNOB_CENTER{0.0, 0.54};
    static constexpr double KNOB_RADIUS = 0.11;
    static constexpr double FACE_Z = 0.302;

    static void apply(Node3D* model, const std::string& vehicle_id);
    // Forgets this thread's flattened copies (the server, when its last room has closed).
    static void clear_cache();
};
