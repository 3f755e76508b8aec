#pragma once
// A rectangular field of ripe wheat: furrowed soil in strips of two colours and rows of plants as
// two multi-instance meshes, a plain plant inside and a detailed one (kernels and awns, denser)
// along the three outermost rows and columns. The two plant meshes are made once and shared by
// every field. Reached by the scenery library as `Props::Wheat`.
#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "engine/scene/node.h"

#include <cstdint>
#include <memory>

class WheatField {
public:
    static constexpr double H = 0.88;
    static constexpr double ROW_PITCH = 0.94;
    static constexpr double COLUMN_PITCH = 0.82;

    // Centred on the holder's origin in its X-Z plane: size.x across the rows (X), size.y along
    // them (Z). Adds "Goldene Feldreihen", "Weizenreihen" (holding "Breite Weizenreihen" and
    // "Ausgedünnte Weizenreihen", plain plants that thin out from afar) and "Ähren und Grannen";
    // no shadows.
    static void field(Node* holder, const Vec2& size, int64_t seed_value);

    // 0 the plain plant, 1 the detailed plant; 2 and 3 the plain plant whose far sliver turns three
    // times as wide, or into nothing, past where slivers are thinner than a third of a pixel.
    static std::shared_ptr<Mesh> plant_mesh(int variant);
    // sRGB to linear, per channel.
    static Color linear(const Color& srgb);
};
