#pragma once
// Ground strips drawn with the fading surface program and tinted per vertex (the orchard lane, the
// desert wash): a copy of the shared cached material, so the cache itself stays untouched.
#include "engine/render/shader_material.h"

#include <memory>
#include <string>

class FadeSurface {
public:
    // A vertex-coloured copy of `fade_material` for that texture, balanced by the colour map's
    // mean brightness and showing the texture with `strength`.
    static std::shared_ptr<ShaderMaterial> vertex_colored(const std::string& texture, double scale, double relief,
                                                          double strength);
};
