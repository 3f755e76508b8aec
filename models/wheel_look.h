#pragma once
// The wheels of a vehicle model: every mesh below a node whose lower-case name begins with
// "wheel". The car sets their per-instance "blur".
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/node_3d.h"

#include <vector>

class WheelLook {
public:
    // The wheel meshes below the holder, in tree order. The wheel shader material comes with the
    // wheel shader; until then the meshes keep their own materials.
    static std::vector<MeshInstance3D*> apply(Node3D* holder);
};
