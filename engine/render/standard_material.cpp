/*
 * Makes a material from a colour and a roughness, leaving other fields at their defaults.
 */
#include "engine/render/standard_material.h"

std::shared_ptr<StandardMaterial> StandardMaterial::create(const Color& albedo, double roughness) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo_color = albedo;
    m->roughness = roughness;
    return m;
}
