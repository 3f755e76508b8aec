#pragma once
// A coarse index list for a detailed surface seen from afar: vertices are clustered on a grid over
// the surface's box (apart by the main direction of their normals, so thin parts keep their sides
// instead of collapsing), every triangle is moved to its clusters' first vertices and the ones
// that fold flat are dropped. It reuses the surface's vertices, so only the indices are new.
#include "engine/render/mesh.h"

#include <cstdint>
#include <optional>
#include <vector>

// `grid` cells along the box's longest side. Empty when the surface has no indices. `moved`, when
// given, is set to the farthest any vertex lies from the one it is moved to.
std::vector<uint32_t> clustered_indices(const SurfaceArrays& arrays, int grid, float* moved = nullptr);

// Up to `levels` coarse lists as the renderer derives them for a surface without its own: none
// below LOD_MIN_TRIANGLES triangles (a bevelled box has 60, and nothing coarser keeps its outline
// or closes its shadow), else each on the finest grid that at least halves the list before, its
// error the cell size. Small parts (fewer than LOD_FULL_TRIANGLES: lamp posts, wheel rims, the
// kit trees of a castle, repeated by the dozen) have few features, each a corner that shows when
// it moves: their error is twice the farthest a vertex moves, and their first list is the surface
// itself with the error of the next (the shadow map takes one list coarser than the view, which
// would lose a near lamp's head from its shadow).
// Without `small_parts` those get no lists at all (lists that are joined level by level with
// other parts' must not lead with the surface itself).
constexpr int LOD_MIN_TRIANGLES = 64;
// The renderer takes up to LOD_OWN_LEVELS of a mesh's own lists and derives LOD_DERIVED_LEVELS.
constexpr int LOD_OWN_LEVELS = 4;
constexpr int LOD_DERIVED_LEVELS = 3;
constexpr int LOD_FULL_TRIANGLES = 300;
std::vector<Mesh::Lod> coarse_levels(const SurfaceArrays& arrays, int levels, bool small_parts = true);

// The vertices (positions and normals) and triangles that the `count` indices at `part` use, as a
// surface of their own; `back` is set to each new vertex's number in `arrays`.
SurfaceArrays part_arrays(const SurfaceArrays& arrays, const uint32_t* part, size_t count, std::vector<uint32_t>& back);
// A part of a joined surface (`part`: indices into `arrays`) clustered alone, in its own box, on
// the coarsest grid whose cells are no larger than `cell`, in `arrays`' numbers. None when that
// grid would be finer than LOD_FINEST_PART_GRID (the part's own lists serve there) or the part is
// flat to a point. A part smaller than a cell shrinks to a few triangles or goes (an empty list):
// seen from where a list of that error is drawn, it is a few pixels at most.
constexpr int LOD_FINEST_PART_GRID = 32;
std::optional<std::vector<uint32_t>> part_clustered(const SurfaceArrays& arrays, const std::vector<uint32_t>& part,
                                                    float cell);
