#pragma once
// A mesh whose vertices follow skeleton bones: next to each surface's arrays, four joint indices
// and four weights per vertex. Drawn as is it shows the bind pose; a Skeleton3D deforms a copy.
#include "engine/render/mesh.h"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

class SkinnedMesh : public Mesh {
public:
    struct Weights {
        std::vector<glm::uvec4> joints;  // indices into the skin's binds
        std::vector<glm::vec4> weights;  // sum to 1 (normalised on import)
    };

    static std::shared_ptr<SkinnedMesh> create() { return std::make_shared<SkinnedMesh>(); }

    // A copy whose plain opaque surfaces (one colour, lit, no texture, emission, coat or rim) carry
    // their material's colour in their vertex colours and share one such material of `roughness`,
    // so that a deformed copy joins them into one surface: one draw instead of one per part, for
    // figures seen small, where the parts' own roughness does not show. Parts whose roughness is
    // below `keep_below` (a glint in the eyes) keep their material, as do other surfaces. While it
    // lives, the same copy for the same arguments (figures of one kind keep sharing their poses).
    static std::shared_ptr<SkinnedMesh> in_one_material(const std::shared_ptr<SkinnedMesh>& source, double roughness,
                                                        double keep_below = 0.0);

    // Adds a surface with its joints and weights (as long as the positions, else the surface gets
    // no skinning and stays in the bind pose). Returns the surface index or -1.
    int add_skinned_surface(SurfaceArrays arrays, Weights weights, std::shared_ptr<Material> material,
                            PrimitiveType primitive = PrimitiveType::TRIANGLES);
    // Empty weights for a surface without skinning.
    const Weights& surface_get_weights(int surface) const;

private:
    std::vector<Weights> _weights;  // one per surface
};
