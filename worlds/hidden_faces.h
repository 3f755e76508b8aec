#pragma once
// Faces of a built piece that no camera sees: wholly inside another piece (a rail's ends in its
// posts, a barrier's stripe inside the block it wraps) or flat on the ground under it.
#include "engine/core/math.h"
#include "engine/render/mesh.h"

#include <vector>

namespace HiddenFaces {

// Leaves out the triangles of the mesh's one unindexed surface whose corners all lie in one of
// the boxes (the mesh's own frame); the others keep their normals as the whole piece gave them.
// False, changing nothing, for any other mesh.
bool drop_within(Mesh& mesh, const std::vector<Aabb>& boxes);

}  // namespace HiddenFaces
