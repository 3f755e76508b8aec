/*
 * Computes the moon's terrain as a height function and builds the ground mesh, its collision shape
 * and the scattered rocks from it. The constructor picks the craters, and height() then blends
 * noise and craters to flat ground near the road, the sites and the outer border. build() samples
 * height() on a square grid, and the rocks use the same function, so they sit on the same relief.
 * Fixed random seeds make the result repeatable for the same road and sites.
 */
#include "worlds/moon/moon_surface.h"

#include "engine/core/rng.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/node_3d.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr int CRATER_TRIES = 65;
constexpr int ROCK_TRIES = 160;
// Vertices along one side: one more than the cells.
constexpr int SIDE = SurfaceRelief::CELLS + 1;

}  // namespace

SurfaceRelief::SurfaceRelief(std::vector<Vec3> road, std::vector<Vec3> sites)
    : _road(std::move(road)), _sites(std::move(sites)), _noise(1969, 0.012, 5) {
    _noise.set_smooth(true);
    Rng rng(683);
    for (int i = 0; i < CRATER_TRIES; ++i) {
        // Position and radius are drawn for every try, but the depth only for an accepted crater,
        // so a changed road or site also shifts the craters after it.
        const double x = rng.randf_range(-510.0, 510.0);
        const double z = rng.randf_range(-510.0, 510.0);
        const double r = rng.randf_range(16.0, 54.0);
        // A crater acts out to 1.38 r. With r at most 54 that is under 20.6 m beyond r, so the 21
        // m keep its rim off the road points.
        if (clearance(x, z) > r + 21.0 && _site_distance(x, z) > r + 20.0)
            _craters.push_back(Vec4(x, z, r, r * rng.randf_range(0.12, 0.19)));
    }
}

// Measures to the nearest road point, not to the line between points: 10 m beside the middle of a
// 4 m gap gives about 10.2. Squares are compared and the root is taken once. An empty road gives
// infinity.
double SurfaceRelief::clearance(double x, double z) const {
    double best = INF;
    for (const Vec3& p : _road) {
        const double dx = p.x - x, dz = p.z - z;
        best = std::min(best, dx * dx + dz * dz);
    }
    return std::sqrt(best);
}

double SurfaceRelief::_site_distance(double x, double z) const {
    double best = INF;
    // Here a site's y is its radius, not a height. A site with y = 30 seen from 50 m gives 20;
    // inside a site the result is negative.
    for (const Vec3& s : _sites) best = std::min(best, std::hypot(x - s.x, z - s.z) - s.y);
    return best;
}

// `r` is in crater radii. The floor is -1 up to 0.22, the rim peaks at 0.65 at 0.94, and the
// ground is level again from 1.36. For a depth of 6 that means 6 m down and 3.9 m up.
double SurfaceRelief::crater_profile(double r) {
    if (r >= 1.38) return 0.0;
    const double bowl = 1.0 - smoothstep(0.22, 0.89, r);
    const double lip = smoothstep(0.59, 0.94, r) * (1.0 - smoothstep(0.94, 1.36, r));
    return 0.65 * lip - bowl;
}

double SurfaceRelief::height(double x, double z, double road_distance) const {
    // A negative distance means "not known"; callers that already have it pass it in to spare a
    // second scan of the road.
    const double d = road_distance < 0.0 ? clearance(x, z) : road_distance;
    // The three factors multiply, so one of them at 0 is enough for flat ground. At 38 m from the
    // road, with the others at 1, the fade is 0.5 and the ground lies halfway between FLAT and the
    // full relief.
    const double fade = smoothstep(18.0, 58.0, d) * smoothstep(0.0, 28.0, _site_distance(x, z)) *
                        (1.0 - smoothstep(500.0, EXTENT, std::max(std::abs(x), std::abs(z))));
    if (fade < 0.001) return FLAT;
    const double large = _noise.get_noise_2d(x, z);
    const double small = _noise.get_noise_2d(3.8 * x + 126.0, 3.8 * z);
    double relief = 5.0 + 10.0 * large + 1.45 * small;
    for (const Vec4& c : _craters) {
        const double r = std::hypot(x - c.x, z - c.y) / c.z;
        if (r < 1.38) relief += c.w * crater_profile(r);
    }
    // The relief is held at 0.05 or more before blending, so deep craters get a level floor.
    return FLAT + (std::max(relief, 0.05) - FLAT) * fade;
}

void SurfaceRelief::build(Node3D* holder, std::shared_ptr<Material> material) const {
    if (!holder) return;
    SurfaceArrays arrays;
    arrays.positions.reserve(size_t(SIDE) * SIDE);
    for (int row = 0; row < SIDE; ++row)
        for (int col = 0; col < SIDE; ++col) {
            const double x = -EXTENT + STEP * col, z = -EXTENT + STEP * row;
            arrays.positions.push_back(glm::vec3(float(x), float(height(x, z)), float(z)));
        }
    arrays.indices.reserve(size_t(CELLS) * CELLS * 6);
    for (int row = 0; row < CELLS; ++row)
        for (int col = 0; col < CELLS; ++col) {
            const uint32_t a = uint32_t(row * SIDE + col);
            // Both triangles share the diagonal from a + 1 to a + SIDE, and their corners run the
            // same way round.
            arrays.indices.insert(arrays.indices.end(), {a, a + 1, a + SIDE, a + 1, a + SIDE + 1, a + SIDE});
        }
    // Smooth normals: the sum of the faces' normals at every vertex.
    arrays.normals.assign(arrays.positions.size(), glm::vec3(0.0f));
    std::vector<Vec3> faces;
    faces.reserve(arrays.indices.size());
    for (size_t k = 0; k + 2 < arrays.indices.size(); k += 3) {
        const uint32_t i0 = arrays.indices[k], i1 = arrays.indices[k + 1], i2 = arrays.indices[k + 2];
        const glm::vec3 &p0 = arrays.positions[i0], &p1 = arrays.positions[i1], &p2 = arrays.positions[i2];
        // The second edge comes first in the product so that the normal points up. Its length
        // grows with the face's area, so larger faces weigh more in the sum.
        const glm::vec3 n = glm::cross(p2 - p0, p1 - p0);
        for (uint32_t i : {i0, i1, i2}) arrays.normals[i] += n;
        faces.insert(faces.end(), {Vec3(p0), Vec3(p1), Vec3(p2)});
    }
    for (glm::vec3& n : arrays.normals) n = glm::length(n) > 0.0f ? glm::normalize(n) : glm::vec3(0, 1, 0);

    auto mesh = Mesh::create();
    mesh->add_surface(std::move(arrays));
    auto* node = VehicleGeometry::mesh_instance(holder, mesh, std::move(material), MESH);
    node->set_cast_shadow(false);
    auto* body = node->create_child<StaticBody3D>("Boden");
    body->add_to_group(GROUP);
    body->create_child<CollisionShape3D>()->set_shape(Shape3D::concave(std::move(faces)));
    _scatter_rocks(holder);
}

std::array<std::vector<SurfaceRelief::RockSpot>, 4> SurfaceRelief::_rock_spots() const {
    std::array<std::vector<RockSpot>, 4> out;
    Rng rng(74219);
    for (int v = 0; v < 4; ++v)
        for (int i = 0; i < ROCK_TRIES; ++i) {
            const double x = rng.randf_range(-530.0, 530.0);
            const double z = rng.randf_range(-530.0, 530.0);
            // The distance is reused for the size choice and for height(). Within 23 m of the road
            // rocks stay at most 4.1 m wide; beyond it they reach 10 m.
            const double d = clearance(x, z);
            if (d < 13.5 || _site_distance(x, z) < 3.0) continue;
            const double w = d < 23.0 ? rng.randf_range(1.1, 4.1) : rng.randf_range(1.3, 10.0);
            const double h = w * rng.randf_range(0.28, 0.73);
            const Vec3 size(w, h, w * rng.randf_range(0.65, 1.15));
            const double yaw = rng.randf() * TAU;
            // Scale acts before the turn, so the stretch follows the rock's own axes.
            const Basis turn = basis_from_axis_angle(Vec3(0, 1, 0), yaw) * basis_from_scale(size);
            // Sinks the rock by 16 % of its height, so a 5 m rock goes 0.8 m into the ground and
            // its open underside stays hidden.
            const Vec3 at(x, std::max(0.0, height(x, z, d)) - 0.16 * h, z);
            out[size_t(v)].push_back({Transform3D(turn, at), size, d});
        }
    return out;
}

void SurfaceRelief::_scatter_rocks(Node3D* holder) const {
    const auto spots = _rock_spots();
    for (int v = 0; v < 4; ++v) {
        const auto& list = spots[size_t(v)];
        if (list.empty()) continue;
        // One multi-mesh for each rock shape draws all its copies; they get no collision shape.
        auto mm = MultiMesh::create();
        mm->set_mesh(_rock_mesh(v));
        mm->set_instance_count(int(list.size()));
        for (int i = 0; i < int(list.size()); ++i) mm->set_instance_transform(i, list[size_t(i)].pose);
        auto* node = holder->create_child<MultiMeshInstance3D>("Mondfindlinge" + std::to_string(v + 1));
        node->set_multimesh(mm);
        node->set_material_override(WorldTextures::textured_material(
            WorldTextures::MOON_ROCK, Color::html(ROCK_COLORS[v]), 0.16, 0.75, 0.8));
    }
}

std::shared_ptr<Mesh> SurfaceRelief::_rock_mesh(int variant) {
    const double phase = 1.73 * variant;
    std::vector<std::vector<Vec3>> rings;
    for (const Vec2& p : ROCK_PROFILE) {
        const double h = p.x, rho = p.y;
        std::vector<Vec3> ring;
        for (int i = 0; i <= 24; ++i) {
            // Point 24 repeats point 0 through the modulo, so the seam closes exactly.
            const double t = TAU * (i % 24) / 24.0;
            // The waves change the radius by at most 9 %, and the phase gives each variant its own
            // outline.
            const double k = 1.0 + 0.055 * std::sin(3.0 * t + phase) + 0.035 * std::cos(5.0 * t - 0.7 * phase);
            ring.push_back(Vec3(0.5 * rho * k * std::cos(t) + 0.045 * h,
                                h + 0.03 * std::sin(2.0 * t + phase) * std::sin(PI * h),
                                0.5 * rho * k * std::sin(t) - 0.035 * h));
        }
        rings.push_back(std::move(ring));
    }
    SurfaceBuilder sb;
    sb.begin();
    for (size_t j = 0; j + 1 < rings.size(); ++j)
        for (int i = 0; i < 24; ++i)
            VehicleGeometry::face(sb, rings[j][size_t(i)], rings[j + 1][size_t(i)], rings[j + 1][size_t(i + 1)],
                                  rings[j][size_t(i + 1)]);
    // Matches the sideways drift of the rings at h = 1, so the tip sits over the leaning body.
    const Vec3 top(0.045, 1.0, -0.035);
    const auto& last = rings.back();
    for (int i = 0; i < 24; ++i) VehicleGeometry::triangle(sb, top, last[size_t(i + 1)], last[size_t(i)]);
    sb.generate_normals();
    sb.index();
    return sb.commit();
}
