#pragma once
// Whether the renderer draws both faces of a material's triangles; all others lose their back faces.
#include "engine/render/material.h"
#include "engine/render/shader_library.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"

inline bool two_sided(const Material* m) {
    if (auto* sm = dynamic_cast<const StandardMaterial*>(m)) return sm->cull_mode != StandardMaterial::CullMode::BACK;
    if (auto* sh = dynamic_cast<const ShaderMaterial*>(m))
        return ShaderLibrary::get().program(sh->get_program_name()).has_mode("cull_disabled") ||
               sh->has_meta(ShaderMaterial::DOUBLE_SIDED);
    return false;
}
