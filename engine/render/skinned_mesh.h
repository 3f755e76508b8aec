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

    // Adds a surface with its joints and weights (as long as the positions, else the surface gets
    // no skinning and stays in the bind pose). Returns the surface index or -1.
    int add_skinned_surface(SurfaceArrays arrays, Weights weights, std::shared_ptr<Material> material,
                            PrimitiveType primitive = PrimitiveType::TRIANGLES);
    // Empty weights for a surface without skinning.
    const Weights& surface_get_weights(int surface) const;

private:
    std::vector<Weights> _weights;  // one per surface
};
