/*
 * Builds the waterfall in a local frame whose origin lies beside the road and whose +z runs back
 * toward the bridge, so the shapes can use plain fixed coordinates. One random generator with a
 * fixed seed passes through the rocks, then the foam, then the trees; the pool and the falling
 * sheets draw nothing from it. That order decides the scene, so an extra draw in an early step
 * moves everything random after it. The points returned are turned from the local frame into the
 * track's space, unlike the children, which inherit the holder's transform.
 */
#include "worlds/islands/jungle_course.h"

#include "engine/core/rng.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/node_3d.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/forest_trees.h"
#include "track/race_track.h"

#include <cmath>

namespace {

constexpr Vec3 UP(0, 1, 0);
// One height per row of cliff blocks from -x to +x, highest in the middle; the row loop in rocks()
// counts to the same 7.
const double CLIFF_HEIGHTS[7] = {10.0, 14.6, 17.8, 18.6, 16.8, 13.5, 9.4};

std::shared_ptr<StandardMaterial> foam_material() {
    auto m = VehicleGeometry::material(Color::html("bcead7"), 0.78);
    m->emission_enabled = true;
    m->emission = Color::html("76b8b5");
    m->emission_energy = 0.36;
    return m;
}

void rocks(Node3D* holder, Rng& rng) {
    auto* node = holder->create_child<Node3D>();
    auto rock = WorldTextures::textured_material(WorldTextures::ROCK, Color::html("71796e"), 0.19, 0.69, 0.78);
    auto moss = WorldTextures::textured_material(WorldTextures::ROCK, Color::html("64963d"), 0.36, 0.35, 0.54);
    for (int row = 0; row < 7; ++row) {
        // Rows stand 5.15 m apart while blocks are at least 6.7 m wide, so neighbours overlap and
        // leave no slit in the cliff.
        const double x = (row - 3) * 5.15, h = CLIFF_HEIGHTS[row];
        // Each declarator is evaluated in turn, so the order of draws is fixed. Inside one call's
        // arguments it would be up to the compiler.
        const double offset = rng.randf_range(-1.4, 0.3), width = rng.randf_range(6.7, 8.8);
        const double depth = rng.randf_range(7.8, 9.8), tilt = rng.randf_range(-0.095, 0.095);
        // Made at the origin and then moved, because the tilt has to come in with the transform. A
        // centre at 0.47 h sinks the foot by 0.03 h, 0.3 m for the 10 m block, which hides the gap
        // the tilt opens.
        VehicleGeometry::solid(node, Vec3(0.0), Vec3(width, h, depth), rock, 1.2)
            ->set_transform(Transform3D(basis_from_axis_angle(Vec3(0, 0, 1), tilt), Vec3(x, 0.47 * h, -4.1 + offset)));
        FleetParts::ellipsoid(node, Vec3(x, 0.94 * h, -2.7), Vec3(3.85, 1.0, 4.1), moss);
        // Boulder centres stay at 1.3 m whatever the height, so a 2.6 m one just reaches the
        // ground and a 5.9 m one sinks 1.65 m into it.
        const double bh = rng.randf_range(2.6, 5.9), bz = 3.7 + rng.randf_range(-1.2, 1.8), turn = rng.randf_range(0.0, TAU);
        VehicleGeometry::solid(node, Vec3(0.0), Vec3(4.4, bh, 3.15), rock, 0.65)
            ->set_transform(Transform3D(basis_from_axis_angle(UP, turn), Vec3(x + 1.15, 1.3, bz)));
    }
    for (double s : {-1.0, 1.0})
        for (int i = 0; i < 8; ++i) {
            const double z = 8.0 + 3.65 * i;
            // The rows of bank stones close in as the pool narrows: x is about 16.3 at z = 8 and
            // 9.2 at z = 33.6, near the half widths that OUTLINE gives there.
            const double x = s * (16.3 - 1.02 * i + rng.randf_range(-0.6, 1.1));
            const double w = rng.randf_range(0.85, 2.1);
            FleetParts::ellipsoid(node, Vec3(x, 0.36, z), Vec3(w, 0.68 * w, 1.2 * w), rock);
            // The moss cap is shifted outward, away from the water, on both banks.
            FleetParts::ellipsoid(node, Vec3(x + 0.6 * s, 0.63 * w, z - 0.27), Vec3(0.76 * w, 0.24 * w, 0.8 * w), moss);
        }
    VehicleGeometry::merge_solids(node);
}

void pool(Node3D* holder) {
    const auto& o = JungleCourse::OUTLINE();
    SurfaceBuilder sb;
    sb.begin();
    sb.set_normal(UP);
    auto V = [&](double x, double z, double hw) {
        // Maps the left bank to 0 and the right bank to 1 at any width; a row of zero width takes
        // the middle instead of dividing by zero. The 72 is the z of the last OUTLINE row and has
        // to change with it.
        sb.set_uv(Vec2(hw > 0 ? (x + hw) / (2 * hw) : 0.5, z / 72.0));
        sb.add_vertex(Vec3(x, 0.09, z));
    };
    for (size_t i = 0; i + 1 < o.size(); ++i) {
        // In an OUTLINE entry x is the distance along z and y the half width, not a ground
        // position.
        const double z0 = o[i].x, h0 = o[i].y, z1 = o[i + 1].x, h1 = o[i + 1].y;
        // Rows run toward +z, across from -x to +x: clockwise from above is (-x,z0), (+x,z0), (+x,z1).
        V(-h0, z0, h0), V(h0, z0, h0), V(h1, z1, h1);
        V(-h0, z0, h0), V(h1, z1, h1), V(-h1, z1, h1);
    }
    auto water = ShaderMaterial::create("materials/water");
    water->set_shader_parameter("deep", Color::html("147e79"));
    water->set_shader_parameter("shallow", Color::html("62bbae"));
    water->set_shader_parameter("wave_speed", 0.72);
    water->set_shader_parameter("wave_relief", 1.32);
    water->set_shader_parameter("surface_roughness", 0.27);
    water->set_shader_parameter("shore_strength", 0.87);
    VehicleGeometry::mesh_instance(holder, sb.commit(), water, "Wasserfallbecken")->set_cast_shadow(false);
}

void sheets(Node3D* holder) {
    auto falling = ShaderMaterial::create("materials/jungle_cascade");
    const auto& all = JungleCourse::SHEETS();
    for (size_t k = 0; k < all.size(); ++k) {
        const auto& s = all[k];
        constexpr int ROWS = 10, COLS = 7;
        // A pure function of row and column, so cells that share a corner get the identical point
        // and the sheet has no cracks. The index k shifts the waves, so the sheets differ.
        auto point = [&](int r, int c) {
            const double u = double(c) / (COLS - 1), v = double(r) / (ROWS - 1);
            // The sheet widens as it falls, from 0.97 to 1.18 of its width: the 8.2 m one goes
            // from 7.95 to 9.68 m.
            const double spread = 0.97 + 0.21 * v * v;
            // Squaring v lets the water drop almost straight at first and swing out 2.3 m by the
            // foot.
            const double z = s.foot + 2.3 * v * v + 0.29 * std::sin(17 * u + 2.2 * v + double(k));
            const double lip = s.lip - 0.7 * std::abs(u - 0.5) + 0.15 * std::sin(13 * u + double(k));
            // Row 0 follows the uneven lip; the last row is level at 0.32, just above the pool's
            // 0.09.
            return Vec3(s.x + (u - 0.5) * s.width * spread, lerp(lip, 0.32, v), z);
        };
        SurfaceBuilder sb;
        sb.begin();
        for (int r = 0; r + 1 < ROWS; ++r)
            for (int c = 0; c + 1 < COLS; ++c) {
                auto V = [&](int rr, int cc) {
                    sb.set_uv(Vec2(double(cc) / (COLS - 1), double(rr) / (ROWS - 1)));
                    sb.add_vertex(point(rr, cc));
                };
                // Facing the road (+z), clockwise as seen from there.
                V(r, c), V(r, c + 1), V(r + 1, c + 1);
                V(r, c), V(r + 1, c + 1), V(r + 1, c);
            }
        sb.generate_normals();
        VehicleGeometry::mesh_instance(holder, sb.commit(), falling, "Wasserschleier" + std::to_string(k + 1))
            ->set_cast_shadow(false);
    }
}

}  // namespace

const std::vector<JungleCourse::Sheet>& JungleCourse::SHEETS() {
    // The foot values keep the water in front of the cliff, whose blocks reach z = -3.8 + 4.9 =
    // 1.1 at most, while the rearmost ripple is at 2.3 - 0.29 = 2.01.
    static const std::vector<Sheet> s = {{-7.7, 5.7, 13.7, 2.3}, {-0.9, 8.2, 17.2, 2.9}, {6.4, 4.9, 15.4, 2.45}, {11.2, 2.6, 12.1, 2.5}};
    return s;
}

const std::vector<Vec2>& JungleCourse::OUTLINE() {
    static const std::vector<Vec2> o = {{0, 8.0},   {5, 15.0},  {10, 17.2}, {17, 15.6}, {25, 12.0}, {34, 8.5},
                                        {43, 6.3},  {52, 8.3},  {61, 9.6},  {68, 6.0},  {72, 0.65}};
    return o;
}

Transform3D JungleCourse::frame(const RaceTrack& track) {
    // Callers cannot tell this result from a real frame, so build() tests for bridges itself
    // before using it.
    if (track.bridges.empty()) return Transform3D();
    const Vec2 span = track.bridges[0];
    // The span holds start and end of the bridge relative to the finish offset, so their mean is
    // its middle.
    const Transform3D P = track.transform_at(track.finish_offset() + (span.x + span.y) / 2.0);
    const Vec3 R = normalized(flat(P.basis[0]));
    // Crossing UP with z keeps the basis right-handed. With the origin 43 m along R, local (0, 0,
    // 43) falls on the bridge's middle, where OUTLINE has a narrow 6.3 m half width.
    const Vec3 z = -R, x = glm::cross(UP, z);
    return Transform3D(Basis(x, UP, z), Vec3(P.origin.x, 0.0, P.origin.z) + R * 43.0);
}

std::vector<Vec3> JungleCourse::build(RaceTrack* track) {
    if (!track) return {};
    // Comes before the bridge test, so a track that no longer has a bridge also loses its earlier
    // waterfall.
    track->_remove(HOLDER);
    if (track->bridges.empty()) return {};
    auto* holder = track->create_child<Node3D>(HOLDER);
    const Transform3D W = frame(*track);
    holder->set_transform(W);
    Rng rng(SEED);

    rocks(holder, rng);
    pool(holder);
    sheets(holder);

    // Shared by the foam blobs and the spray, so both look alike.
    auto foam = foam_material();
    auto* blobs = holder->create_child<Node3D>("Gischt");
    for (int i = 0; i < 29; ++i) {
        const double s = rng.randf_range(0.45, 1.4);
        // The z range starts about where the sheets land, near foot + 2.3.
        const double x = rng.randf_range(-11.5, 12.7), y = rng.randf_range(0.16, 0.62), z = rng.randf_range(4.4, 9.8);
        FleetParts::ellipsoid(blobs, Vec3(x, y, z), Vec3(1.4 * s, 0.27 * s, 0.91 * s), foam);
    }
    VehicleGeometry::merge_solids(blobs);

    auto* spray = holder->create_child<CpuParticles3D>("Spritzwasser");
    spray->set_position(Vec3(0.8, 0.32, 6.4));
    spray->set_amount(54);
    spray->set_lifetime(1.1);
    // As long as one lifetime, so the spray is at full density when first seen.
    spray->set_pre_process_time(1.1);
    spray->set_emission_shape(CpuParticleSystem::EmissionShape::BOX);
    spray->set_emission_box_extents(Vec3(9.8, 0.09, 1.45));
    spray->set_direction(Vec3(0, 1, 0.37));
    spray->set_spread(52.0);
    spray->set_initial_velocity_min(1.3);
    spray->set_initial_velocity_max(3.7);
    spray->set_gravity(Vec3(0, -4.2, 0));
    spray->set_scale_amount_min(0.28);
    spray->set_scale_amount_max(0.9);
    spray->set_mesh(SphereMesh::create(0.21, 8, 4));
    spray->set_material_override(foam);
    spray->set_cast_shadow(false);
    spray->set_emitting(true);

    for (int i = 0; i < 20; ++i) {
        // Even numbers go left and odd ones right; every third tree is a palm, which makes 7 palms
        // among 20 and puts both kinds on each side.
        const double side = i % 2 == 0 ? -1.0 : 1.0;
        const double x = side * rng.randf_range(17.0, 31.0), z = rng.randf_range(-15.0, 19.0);
        const bool palm = i % 3 == 0;
        const double size = rng.randf_range(8.6, 13.2);
        auto tree = ForestTrees::create(palm ? "palm" : "jungle", size, rng);
        // Drawn before the null test, so a tree that could not be made still uses up its turn.
        const double turn = rng.randf_range(0.0, TAU);
        if (!tree) continue;
        tree->set_position(Vec3(x, 0, z));
        tree->rotate_y(turn);
        holder->add_child(std::move(tree));
    }

    std::vector<Vec3> keep;
    // A grid of 42 points covers cliff and pool; the six after it follow the stream's middle under
    // the bridge.
    for (double x : {-18.0, -11.0, -4.0, 3.0, 10.0, 17.0})
        for (double z : {-12.0, -5.0, 2.0, 9.0, 16.0, 23.0, 30.0}) keep.push_back(W.xform(Vec3(x, 0, z)));
    for (double z : {32.0, 37.0, 42.0, 47.0, 52.0, 57.0}) keep.push_back(W.xform(Vec3(0, 0, z)));
    return keep;
}
