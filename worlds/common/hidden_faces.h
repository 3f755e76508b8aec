#pragma once
// Faces of a built piece that no camera sees: wholly inside another piece (a rail's ends in its
// posts, a barrier's stripe inside the block it wraps), flat on the ground under it, or without
// any area (the bevels of a box built with none).
#include "engine/core/math.h"
#include "engine/render/mesh.h"

#include <vector>

namespace HiddenFaces {

// Leaves out the triangles of the mesh's one unindexed surface whose corners all lie in one of
// the boxes (the mesh's own frame); the others keep their normals as the whole piece gave them.
// False, changing nothing, for any other mesh.
bool drop_within(Mesh& mesh, const std::vector<Aabb>& boxes);

// The same for triangles whose corners lie on one line: they cover no pixel.
bool drop_flat(Mesh& mesh);

}  // namespace HiddenFaces
