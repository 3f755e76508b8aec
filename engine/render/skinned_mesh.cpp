#include "engine/render/skinned_mesh.h"

int SkinnedMesh::add_skinned_surface(SurfaceArrays arrays, Weights weights, std::shared_ptr<Material> material,
                                     PrimitiveType primitive) {
    size_t n = arrays.positions.size();
    int s = add_surface(std::move(arrays), std::move(material), primitive);
    if (s < 0) return s;
    if (weights.joints.size() != n || weights.weights.size() != n) weights = Weights();
    _weights.resize(size_t(get_surface_count()));
    _weights[size_t(s)] = std::move(weights);
    return s;
}

const SkinnedMesh::Weights& SkinnedMesh::surface_get_weights(int surface) const {
    static const Weights none;
    if (surface < 0 || surface >= int(_weights.size())) return none;
    return _weights[size_t(surface)];
}
