#pragma once
// The standard lit material: albedo, roughness/metallic, emission, clear coat, rim light, normal
// map, transparency modes, blending, culling, depth test, billboards and texture filtering.
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

#include <memory>

class StandardMaterial : public Material {
public:
    enum class ShadingMode { UNSHADED, PER_PIXEL };
    enum class Transparency { DISABLED, ALPHA, ALPHA_SCISSOR, ALPHA_DEPTH_PRE_PASS };
    enum class BlendMode { MIX, ADD };
    enum class CullMode { BACK, FRONT, DISABLED };
    enum class BillboardMode { DISABLED, ENABLED, FIXED_Y };
    enum class TextureFilter { NEAREST, LINEAR, NEAREST_MIPMAP, LINEAR_MIPMAP, LINEAR_MIPMAP_ANISOTROPIC };

    StandardMaterial() = default;
    // A lit material of one colour.
    static std::shared_ptr<StandardMaterial> create(const Color& albedo, double roughness = 1.0);
    Kind kind() const override { return Kind::STANDARD; }

    Color albedo_color{1, 1, 1, 1};
    std::shared_ptr<Texture> albedo_texture;
    bool vertex_color_use_as_albedo = false;
    double roughness = 1.0;
    double metallic = 0.0;
    double specular = 0.5;
    bool emission_enabled = false;
    Color emission{0, 0, 0, 1};
    double emission_energy = 1.0;
    std::shared_ptr<Texture> emission_texture;
    // A clear glossy layer over the surface: its strength (0..1) and how rough it is.
    bool clearcoat_enabled = false;
    double clearcoat = 1.0;
    double clearcoat_roughness = 0.5;
    // Light wrapping round the outline: its strength (0..1) and its tint, from the light's
    // colour (0) to the albedo (1).
    bool rim_enabled = false;
    double rim = 1.0;
    double rim_tint = 0.5;
    bool normal_enabled = false;
    std::shared_ptr<Texture> normal_texture;
    double normal_scale = 1.0;
    ShadingMode shading_mode = ShadingMode::PER_PIXEL;
    Transparency transparency = Transparency::DISABLED;
    double alpha_scissor_threshold = 0.5;
    BlendMode blend_mode = BlendMode::MIX;
    CullMode cull_mode = CullMode::BACK;
    bool no_depth_test = false;
    BillboardMode billboard_mode = BillboardMode::DISABLED;
    bool billboard_keep_scale = false;
    // Keeps the same size on screen whatever the distance (labels over far objects).
    bool fixed_size = false;
    bool receive_shadows = true;
    TextureFilter texture_filter = TextureFilter::LINEAR_MIPMAP;
    bool texture_repeat = true;
    Vec3 uv1_scale{1.0};
    Vec3 uv1_offset{0.0};

    bool is_transparent() const {
        return transparency == Transparency::ALPHA || transparency == Transparency::ALPHA_DEPTH_PRE_PASS ||
               blend_mode == BlendMode::ADD;
    }
};
