#pragma once
// Medals (best single-race place on a track) and cups (best grand-prix place per world and
// difficulty) as small 3D models built in code, with the names and colours of the ranks, the
// accent colour of each world and the cup size per difficulty. No state; every call builds new
// meshes and materials.
#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "engine/render/standard_material.h"
#include "engine/scene/node_3d.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Awards {
public:
    // Index = place; 0 means none.
    static const std::array<std::string, 4> RANK_NAMES;
    static const std::array<Color, 4> RANK_COLORS;
    static const std::array<Color, 4> WORLD_COLORS;
    static const std::array<double, 3> TROPHY_SIZE;

    // Facing +Z around the origin; rank clamped to 1..3.
    static std::unique_ptr<Node3D> medal(int rank);
    // Standing on the origin; world's accent clamped to 0..3, rank to 1..3 for the metal.
    static std::unique_ptr<Node3D> trophy(int world, int rank = 1);

    // The pieces, for tests and the ceremony.
    static std::shared_ptr<StandardMaterial> metal(const Color& color, double roughness = 0.22);
    static std::shared_ptr<StandardMaterial> gem(const Color& color);
    static std::shared_ptr<StandardMaterial> ribbon(const Color& color);
    // A low ten-pointed pyramid in the plane z = 0 with its apex at (0, 0, depth), facing +Z.
    static std::shared_ptr<Mesh> star_mesh(double outer, double inner, double depth);
    // A profile of (radius, height) points turned about +Y in `sectors` steps, smooth normals.
    static std::shared_ptr<Mesh> revolution_mesh(const std::vector<std::pair<double, double>>& profile, int sectors);
    static constexpr double EMBLEM_HEIGHT = 0.92;
    // Radius of the cup's outer wall at a height of the bowl (0 outside it).
    static double bowl_radius(double height);
    // The cup body's profile.
    static const std::vector<std::pair<double, double>> CUP_PROFILE;
};
