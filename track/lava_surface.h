#pragma once
// One look for all molten lava: a flowing, glowing material, a flat sheet whose texture
// coordinate runs along the flow (V = metres / FLOW_TEXTURE_LENGTH, so every stream shares one
// texture scale), and the dressing of a track's lava pit (cooled lumps on its banks, or a steel
// casting frame with channel mouths on the industrial track, plus embers and heat haze). What a
// car does on lava is the pit body's group "lava", not this.
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/shader_material.h"

#include <memory>

class Node3D;

class LavaSurface {
public:
    static constexpr double FLOW_TEXTURE_LENGTH = 32.5;
    static constexpr double INDUSTRIAL_END_EXTENSION = 2.65;
    static constexpr const char* SHADER = "materials/eruption_flow";

    static std::shared_ptr<ShaderMaterial> flow_material(double emission_scale = 0.76, bool sink_at_ends = false);
    static double flow_progress(double distance) { return distance / FLOW_TEXTURE_LENGTH; }
    // A sheet of size (length along X, width along Z) facing up; with a sink length its ends
    // narrow to 82 % and sink by up to 0.18 m (UV2.x says how far a point is from a sunken end).
    static std::shared_ptr<Mesh> flow_sheet(const Vec2& size, double sink_length = 0.0);
    // The look of a pit under `body`, whose X runs along the flow and Z across it.
    static void decorate(Node3D* body, const Vec2& size, std::shared_ptr<Material> material, bool industrial,
                         bool sink);
};
