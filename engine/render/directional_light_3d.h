#pragma once
// The sun: shines along its -Z, with one shadow map fitted around the camera up to a distance.
#include "engine/render/light_3d.h"

class DirectionalLight3D : public Light3D {
public:
    explicit DirectionalLight3D(std::string name = "DirectionalLight3D") : Light3D(Type::DIRECTIONAL, std::move(name)) {}
    // How far from the camera shadows reach (metres).
    double shadow_max_distance = 120.0;
    double shadow_bias = 0.03;
    // Whether the sky draws its sun disc here.
    bool sky_sun = true;
    Vec3 get_direction() const { return normalized(-get_global_transform().basis[2]); }
};
