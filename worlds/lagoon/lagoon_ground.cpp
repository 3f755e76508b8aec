// The lagoon's visible ground (sand and rock over one shared vertex grid), its collider, and the
// body that collects the palm trunks.
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/render_frame.h"
#include "engine/scene/node_3d.h"
#include "toolkit/world_textures.h"
#include "worlds/lagoon/lagoon.h"

#include <algorithm>

namespace {

// Turns the land grid into what is seen and what is driven on. _build_ground makes one set of
// vertices, sorts the cells into sand and rock index lists, and copies the solid cells' triangles
// into a concave collider, so drawn and solid ground share the same corners. _solid_body
// separately gives the holder a body for other solid things. Colours are made linear here before
// any blending.
glm::vec4 linear(const Color& c) { return glm::vec4(FrameBuilder::to_linear(c), 1.0f); }

}  // namespace

void Lagoon::_build_ground(Node3D* holder, const Land& land) {
    // A grid needs two vertices each way to form a single cell.
    if (!holder || land.width < 2 || land.depth < 2) return;
    SurfaceArrays arrays;
    const size_t count = land.heights.size();
    arrays.positions.reserve(count);
    arrays.normals.reserve(count);
    arrays.colors.reserve(count);
    const glm::vec4 rock = linear(MOUNTAIN_ROCK), road = linear(ROAD_SAND);
    const glm::vec4 wet = linear(WET_SAND), dry = linear(DRY_SAND);
    for (int j = 0; j < land.depth; ++j)
        for (int i = 0; i < land.width; ++i) {
            const double h = land.height(i, j);
            arrays.positions.push_back(glm::vec3(land.vertex(i, j)));
            // Neighbour indices are clamped at the border, so an edge vertex compares itself with
            // one neighbour and its slope comes out gentler.
            const double left = land.height(std::max(i - 1, 0), j), right = land.height(std::min(i + 1, land.width - 1), j);
            const double back = land.height(i, std::max(j - 1, 0)), front = land.height(i, std::min(j + 1, land.depth - 1));
            // Central differences over two grid steps; the 8 matches a step of 4 units and would
            // have to follow a change in spacing.
            arrays.normals.push_back(glm::normalize(glm::vec3(float(left - right), 8.0f, float(back - front))));
            if (land.rock[land.index(i, j)]) {
                arrays.colors.push_back(rock);
                continue;
            }
            const glm::vec4 sand = glm::mix(wet, dry, float(smoothstep(-0.3, 0.25, h)));
            // Up to 10 units the road's sand colour wins, from 22 on the beach colour does, and at
            // 16 they mix evenly.
            arrays.colors.push_back(glm::mix(road, sand, float(smoothstep(10.0, 22.0, land.near[land.index(i, j)]))));
        }

    std::vector<uint32_t> sand_cells, rock_cells;
    std::vector<Vec3> faces;
    for (int j = 0; j + 1 < land.depth; ++j)
        for (int i = 0; i + 1 < land.width; ++i) {
            const uint32_t a = uint32_t(land.index(i, j)), b = uint32_t(land.index(i + 1, j));
            const uint32_t c = uint32_t(land.index(i, j + 1)), e = uint32_t(land.index(i + 1, j + 1));
            const double top = std::max({land.heights[a], land.heights[b], land.heights[c], land.heights[e]});
            if (top <= DRAWN_BELOW) continue;
            // A cell with two rock corners already counts as rock, so ties go to the rock surface.
            const int rocks = land.rock[a] + land.rock[b] + land.rock[c] + land.rock[e];
            auto& list = rocks >= 2 ? rock_cells : sand_cells;
            list.insert(list.end(), {a, b, c, b, e, c});
            // The collider repeats the drawn diagonal from b to c; another split would let wheels
            // float or sink on uneven cells.
            if (top > SOLID_BELOW)
                for (uint32_t k : {a, b, c, b, e, c}) faces.push_back(Vec3(arrays.positions[k]));
        }

    auto surface = [&](std::vector<uint32_t> cells, std::shared_ptr<Material> look) {
        auto mesh = Mesh::create();
        // Both surfaces carry the full vertex grid and differ only in their indices, so normals
        // and colours agree along the border between sand and rock.
        SurfaceArrays copy = arrays;
        copy.indices = std::move(cells);
        if (!copy.indices.empty()) mesh->add_surface(std::move(copy), std::move(look));
        auto* node = holder->create_child<MeshInstance3D>();
        node->set_mesh(mesh);
    };
    surface(std::move(sand_cells),
            WorldTextures::textured_material(WorldTextures::SAND, Color(1, 1, 1), 0.12, 0.55, 0.5, true));
    surface(std::move(rock_cells),
            WorldTextures::textured_material(WorldTextures::ROCK, Color(1, 1, 1), 0.07, 0.9, 1.0, true));

    auto* body = holder->create_child<StaticBody3D>("Sand");
    body->add_to_group("sand");
    auto* shape = body->create_child<CollisionShape3D>();
    shape->set_shape(Shape3D::concave(std::move(faces)));
}

// Each call adds a new body owned by the holder. Without a holder the result is null, which the
// caller has to check.
StaticBody3D* Lagoon::_solid_body(Node3D* holder) { return holder ? holder->create_child<StaticBody3D>("Solid") : nullptr; }
