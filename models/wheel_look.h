#pragma once
// The wheel shader on a vehicle model: every mesh at or below a node whose lower-case name begins
// with "wheel" gets, per surface with a standard material, a new shader material that knows the
// wheel's axle, centre and radius, so the car's per-instance "blur" can smear it as it spins.
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/node_3d.h"

#include <vector>

class WheelLook {
public:
    static constexpr const char* DEFAULT_SHADER = "materials/wheel";

    // The wheel meshes below the model, in tree order (also those without a standard surface).
    static std::vector<MeshInstance3D*> apply(Node3D* model);
    // The axle of a wheel mesh's box: the index of its smallest side (x first on ties), and the
    // largest half side of the other two as the radius.
    static int axle_axis(const Aabb& box);
    static double wheel_radius(const Aabb& box);
};
