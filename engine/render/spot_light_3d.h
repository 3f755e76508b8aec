#pragma once
// A cone light along its -Z: range, cone half-angle in degrees, and how the edge fades.
#include "engine/render/light_3d.h"

class SpotLight3D : public Light3D {
public:
    explicit SpotLight3D(std::string name = "SpotLight3D") : Light3D(Type::SPOT, std::move(name)) {}
    double spot_range = 5.0;
    double spot_attenuation = 1.0;
    double spot_angle = 45.0;
    double spot_angle_attenuation = 1.0;
    Vec3 get_direction() const { return normalized(-get_global_transform().basis[2]); }
};
