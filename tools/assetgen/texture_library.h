#pragma once
// The tiling texture library and the effect images, all procedural and seamless.
#include "tools/assetgen/procedural_image.h"

#include <string>

struct TextureMaps {
    ProceduralImage color{1, 3};
    std::vector<float> height;
    float relief = 40.0f;  // normal map strength
    ProceduralImage emission{1, 3};
    ProceduralImage opacity{1, 3};
    bool has_emission = false, has_opacity = false;
};

// False for a texture name the library does not know.
bool make_texture(const std::string& name, int size, TextureMaps& out);
// Effect image with alpha (white shapes tinted by the particles' colour); false when unknown.
bool make_effect_image(const std::string& name, int size, ProceduralImage& out);
// SVG text of a vector image (vehicle lenses, panels, painted words, the water drop); empty when unknown.
std::string make_svg(const std::string& name);
// The warehouse kit's textures (warehouse_kit.cpp); false for a name it does not make.
bool make_warehouse_texture(const std::string& name, int size, TextureMaps& out);
