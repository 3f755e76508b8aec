#pragma once
// The look of an item box: a tinted soap bubble with an inner glow and a camera-facing sign, "?"
// on an item box and "!" on a trap box. Each variant is built once for the whole run and kept as
// a template; every box gets a copy that shares its meshes, materials and label font.
#include "engine/scene/node_3d.h"

#include <memory>

class ItemCapsule {
public:
    static constexpr const char* FONT = "assets/fonts/LilitaOne-Regular.ttf";
    static constexpr const char* BUBBLE_SHADER = "materials/item_bubble";
    static constexpr const char* HALO_SHADER = "materials/item_bubble_halo";

    // A new copy of the green ("?") or the red ("!") bubble; the caller owns it.
    static std::unique_ptr<Node3D> create(bool trap);
    // The template of a variant (built on first use); tests compare copies against it.
    static const Node3D& prototype(bool trap);

private:
    static std::unique_ptr<Node3D> _build(bool trap);
};
