#pragma once
// A coarse index list for a detailed surface seen from afar: vertices are clustered on a grid over
// the surface's box (apart by the main direction of their normals, so thin parts keep their sides
// instead of collapsing), every triangle is moved to its clusters' first vertices and the ones
// that fold flat are dropped. It reuses the surface's vertices, so only the indices are new.
#include "engine/render/mesh.h"

#include <cstdint>
#include <vector>

// `grid` cells along the box's longest side. Empty when the surface has no indices.
std::vector<uint32_t> clustered_indices(const SurfaceArrays& arrays, int grid);

// Up to `levels` coarse lists as the renderer derives them for a surface without its own: none
// below LOD_MIN_TRIANGLES triangles (low enough for small parts that groves repeat by the hundred,
// a palm's frond spines), else each on the finest grid that at least halves the list before, its
// error the cell size.
constexpr int LOD_MIN_TRIANGLES = 300;
std::vector<Mesh::Lod> coarse_levels(const SurfaceArrays& arrays, int levels);
