/*
 * Builds the chamber's node tree once and leaves later motion to the RainCycle node it returns.
 * That node gets its track and middle first, because the pool's rows are sampled around the
 * middle; paving, pool, light, growth, niches and two rain emitters follow. The pool's mesh, its
 * material and the second emitter are stored in the node, whose cycle moves and switches them, so
 * start_rain comes last. Parts are placed in the track's coordinates under a chamber node whose
 * own transform is left alone here.
 */
#include "worlds/islands/rain_chamber.h"

#include "engine/core/features.h"
#include "engine/core/rng.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/shader_material.h"
#include "engine/render/spot_light_3d.h"
#include "engine/render/surface_builder.h"
#include "toolkit/asset_images.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/race_track.h"
#include "track/tunnels.h"
#include "track/wheat_field.h"
#include "worlds/islands/rain_cycle.h"

#include <cmath>

namespace {

constexpr Vec3 UP(0, 1, 0);
constexpr int ROWS = 57;

Color hex(const char* t) { return Color::html(t); }

// A pose's sideways axis, level.
Vec3 right_of(const Transform3D& f) { return normalized(flat(f.basis[0])); }

MeshInstance3D* turned_solid(Node* parent, const Vec3& at, const Vec3& size, const Vec3& turn,
                             const std::shared_ptr<Material>& m, double bevel) {
    auto* s = VehicleGeometry::solid(parent, Vec3(0.0), size, m, bevel);
    s->set_transform(Transform3D(basis_from_euler(turn), at));
    return s;
}

struct Row {
    Transform3D pose;
    double inset = 0.0;
    double l = 0.0;
};

// Samples from -13.6 to +13.6 m around `center`, both ends included, so 57 rows make 56 strips of
// about 0.49 m. The water surface and its collider are both cut from these rows, which keeps their
// outlines in step.
std::vector<Row> pool_rows(const RaceTrack& track, double center) {
    std::vector<Row> rows;
    for (int k = 0; k < ROWS; ++k) {
        Row r;
        r.l = -RainCycle::POOL_HALF_LENGTH + 2.0 * RainCycle::POOL_HALF_LENGTH * k / (ROWS - 1);
        r.pose = track.transform_at(center + r.l);
        r.inset = RainCycle::pool_inset(r.l);
        rows.push_back(r);
    }
    return rows;
}

Vec3 pool_point(const Row& r, double stop, double height) {
    const double s = lerp(0.66, 1.0, r.inset);
    return r.pose.origin + right_of(r.pose) * (-2.0 + (stop + 2.0) * s) + UP * height;
}

void stone_floor(Node* chamber, const RaceTrack& track, double from, double to) {
    // Rounding up keeps each flat piece at or under 0.65 m, so the paving follows bends and
    // slopes: 10 m gives 16 pieces of 0.625 m.
    const int n = std::max(1, int(std::ceil((to - from) / 0.65)));
    // Wall to wall: a floor only as wide as the road left the ground's grass showing at its sides.
    const double w = std::abs(Tunnels::INNER.front().x);
    SurfaceBuilder sb;
    sb.begin();
    sb.set_normal(UP);
    for (int i = 0; i < n; ++i) {
        const double d0 = from + (to - from) * i / n, d1 = from + (to - from) * (i + 1) / n;
        const Transform3D a = track.transform_at(d0), b = track.transform_at(d1);
        auto P = [](const Transform3D& f, double x) { return f.origin + right_of(f) * x + UP * 0.056; };
        auto V = [&](const Transform3D& f, double x, double along) {
            sb.set_uv(Vec2(x, along));
            sb.add_vertex(P(f, x));
        };
        const double u0 = d0 - from, u1 = d1 - from;
        V(a, -w, u0), V(b, w, u1), V(a, w, u0);
        V(a, -w, u0), V(b, -w, u1), V(b, w, u1);
    }
    auto stone = ShaderMaterial::create("materials/temple_stone_floor");
    if (auto tex = AssetImages::texture(WorldTextures::map_path(WorldTextures::ROCK, "Color"), "RainChamber"))
        stone->set_shader_parameter("stone_texture", tex);
    VehicleGeometry::mesh_instance(chamber, sb.commit(), stone, "Durchgehender Tempelsteinboden")->set_cast_shadow(false);
}

void pool(RainCycle* chamber, const std::vector<Row>& rows, const Transform3D& a) {
    const std::vector<double>& X = RainChamber::POOL_STOPS();
    SurfaceBuilder sb;
    sb.begin();
    sb.set_normal(UP);
    for (size_t k = 0; k + 1 < rows.size(); ++k)
        for (size_t j = 0; j + 1 < X.size(); ++j) {
            auto V = [&](const Row& r, size_t stop) {
                // The vertex alpha is 0 along the wall-side stop and equals the inset elsewhere,
                // so it runs out to 0 at the left edge and at both ends.
                sb.set_color(Color(1, 1, 1, stop == 0 ? 0.0f : float(r.inset)));
                const double s = lerp(0.66, 1.0, r.inset);
                // Repeats pool_point's squeeze, so U is the vertex's real distance from the centre
                // line in metres, not the unsqueezed stop.
                sb.set_uv(Vec2(-2.0 + (X[stop] + 2.0) * s, r.inset));
                sb.add_vertex(pool_point(r, X[stop], 0.128));
            };
            const Row &r0 = rows[k], &r1 = rows[k + 1];
            V(r0, j), V(r1, j + 1), V(r0, j + 1);
            V(r0, j), V(r1, j), V(r1, j + 1);
        }
    auto m = ShaderMaterial::create("materials/temple_rain_pool");
    m->set_shader_parameter("rain_center", Vec2(a.origin.x, a.origin.z));
    m->set_shader_parameter("water_edge", RainCycle::CALM_EDGE);
    m->set_shader_parameter("rain_strength", 0.0);
    chamber->water = VehicleGeometry::mesh_instance(chamber, sb.commit(), m, "Flaches Regenbecken");
    chamber->water->set_cast_shadow(false);
    chamber->water_material = m;

    // The drivable floor, only where the pool is deep enough at both rows.
    std::vector<Vec3> faces;
    for (size_t k = 0; k + 1 < rows.size(); ++k) {
        const Row &r0 = rows[k], &r1 = rows[k + 1];
        // Row 4 lies 1.94 m from the pool's end with inset 0.37, row 5 lies 2.43 m from it with
        // 0.53, so the floor runs from row 5 to row 51 and the tips have none.
        if (r0.inset < 0.4 || r1.inset < 0.4) continue;
        // Stops 1 and 4 keep the floor inside the water's outline: -5.28 to 2.51 m where the inset
        // is 1, against -5.85 to 2.65 for the surface.
        const Vec3 a0 = pool_point(r0, X[1], 0.038), b0 = pool_point(r0, X[4], 0.038);
        const Vec3 a1 = pool_point(r1, X[1], 0.038), b1 = pool_point(r1, X[4], 0.038);
        faces.insert(faces.end(), {a0, b0, b1, a0, b1, a1});
    }
    auto* body = chamber->create_child<StaticBody3D>("Boden im flachen Wasser");
    body->add_to_group("shallow_water");
    body->create_child<CollisionShape3D>("Form")->set_shape(Shape3D::concave(std::move(faces)));
    // The cycle is asked at call time because the covered part keeps changing. The captured
    // chamber is the body's parent, so it is there as long as the body hangs under it. A call
    // without arguments tests the world origin.
    body->set_meta("water_coverage", Variant(Callable([chamber](const VariantArray& args) {
        return Variant(chamber->water_covers(args.empty() ? Vec3(0.0) : args[0].as_vec3()));
    })));
}

void light(Node* chamber, const Transform3D& a) {
    auto* spot = chamber->create_child<SpotLight3D>("Tageslicht im Gewölbe");
    spot->set_transform(Transform3D(VehicleGeometry::basis_from_up(Vec3(0, 0, 1)), a.origin + UP * 8.0));
    spot->set_color(hex("d2f4dd"));
    spot->set_param_energy(5.0);
    spot->spot_range = 12.6;
    spot->spot_angle = 39.0;
    auto shaft = ShaderMaterial::create("materials/light_shaft");
    shaft->set_shader_parameter("color", hex("c2f0db"));
    shaft->set_shader_parameter("strength", 0.125);
    shaft->set_shader_parameter("quad", true);
    const Basis level(right_of(a), UP, glm::cross(right_of(a), UP));
    // Two crossed quads, so the shaft is not lost when one is seen edge-on. Centred at 6.86 and
    // 12.9 high, they reach from about 0.4 to 13.3 m.
    for (double turn : {-0.36, PI / 2}) {
        auto* q = VehicleGeometry::mesh_instance(chamber, QuadMesh::create(Vec2(3.76, 12.9)), shaft, "Lichtschacht");
        q->set_transform(Transform3D(level * basis_from_axis_angle(UP, turn), a.origin + UP * 6.86));
        q->set_cast_shadow(false);
    }
}

void roof_growth(Node* chamber, const Transform3D& a) {
    auto* node = chamber->create_child<Node3D>("Bruchsteine, Wurzeln und Farne");
    node->set_transform(Transform3D(Basis(right_of(a), UP, glm::cross(right_of(a), UP)), a.origin));
    auto stone = WorldTextures::textured_material(WorldTextures::ROCK, hex("77765d"), 0.48, 0.48);
    auto bark = WorldTextures::textured_material(WorldTextures::PLANKS, hex("574934"), 0.55, 0.31);
    std::shared_ptr<Material> moss[2] = {VehicleGeometry::material(hex("637141"), 0.91),
                                         VehicleGeometry::material(hex("495b36"), 0.94)};
    SurfaceBuilder fronds;
    fronds.begin();
    // The fixed seed gives the same growth on each build. The draws share one sequence, so adding,
    // removing or reordering one changes what comes after it.
    Rng rng(7192);
    auto U = [&](double lo, double hi) { return rng.randf_range(lo, hi); };
    // Three draws in their written order (x, y, z).
    auto U3 = [&](const Vec2& x, const Vec2& y, const Vec2& z) {
        // C++ leaves the evaluation order of function arguments open, so drawing directly inside
        // Vec3(...) could give different growth with different compilers.
        const double dx = U(x.x, x.y);
        const double dy = U(y.x, y.y);
        const double dz = U(z.x, z.y);
        return Vec3(dx, dy, dz);
    };
    for (int side : {-1, 1})
        for (int index = 0; index < 7; ++index) {
            const double along = 1.32 * (index - 3) + U(-0.32, 0.34);
            const double x = side * U(1.74, 2.19);
            const Vec3 lip(x, 8.16, along);
            const Vec3 size = U3({0.49, 0.95}, {0.4, 0.73}, {0.7, 1.24});
            const Vec3 turn = U3({-0.17, 0.16}, {-0.36, 0.39}, {-0.26, 0.27});
            turned_solid(node, lip, size, turn, stone, 0.15);
            const Vec3 top(side * 2.12, side < 0 ? 13.0 : 13.54, along);
            if (index % 3 != 0) {
                const Vec3 chip = U3({0.44, 1.08}, {0.28, 0.49}, {0.51, 0.98});
                const double turn_y = U(-0.41, 0.37);
                const double turn_z = U(-0.32, 0.29);
                const Vec3 t(0.16 * side, turn_y, turn_z);
                turned_solid(node, top + Vec3(-side * 0.16, -0.03, 0.06), chip, t, stone, 0.16);
            }
            const int patches = int(rng.randi_range(1, 4));
            for (int p = 0; p < patches; ++p) {
                const double spread = U(0.31, 0.64);
                // Multiplying by `side` mirrors the sideways draw, so the moss spreads away from
                // the opening on both sides.
                const Vec3 c = top + U3({0.04, 0.77}, {-0.04, 0.1}, {-0.47, 0.57}) * Vec3(side, 1, 1);
                FleetParts::ellipsoid(node, c, Vec3(spread, 0.21 * spread, 0.8 * spread), moss[(index + p) % 2]);
            }
            if (index % 3 == 1) continue;
            // The root grows out of the stone above the lip and hangs down past it.
            const Vec3 start = lip + Vec3(0, 0.32, 0);
            const Vec3 lower = lip + U3({-0.42, 0.4}, {0.85, 2.12}, {-0.38, 0.38}) * Vec3(1, -1, 1);
            Vec3 prev = start;
            // Each segment starts where the last one ended, so the root has no gaps. `index`
            // shifts the phase of the sideways bend so neighbours differ, and the radius tapers:
            // 0.099 at t = 0.25, 0.035 at the tip.
            for (double t : {0.25, 0.5, 0.75, 1.0}) {
                const Vec3 p = lip + (lower - lip) * t + Vec3(0.11 * std::sin(TAU * t + index), 0, 0.15 * std::sin(3.2 * t));
                FleetParts::cylinder(node, prev, p, lerp(0.12, 0.035, t), bark);
                prev = p;
            }
            for (int stem = 0; stem < 3; ++stem) {
                const Vec3 base = lip + (lower - lip) * (0.23 * (stem + 1));
                const double reach = U(0.26, 0.65);
                const double sway = U(-0.4, 0.43);
                const Vec3 tip = base + Vec3(-side * reach, -0.34, sway);
                const Vec3 mid = base + (tip - base) * 0.51 + UP * 0.11;
                Vec3 across = glm::cross(tip - base, UP);
                // The cross product vanishes for a vertical leaf, and normalising that would give
                // NaN. With `reach` at least 0.26 the leaf is never vertical, so the fallback
                // matters only if that range changes.
                across = length(across) > 1e-6 ? normalized(across) * 0.12 : Vec3(0.12, 0, 0);
                fronds.set_color(WheatField::linear(hex(stem == 1 ? "88a05a" : "607d45")));
                VehicleGeometry::triangle(fronds, base, mid + across, tip);
                VehicleGeometry::triangle(fronds, base, tip, mid - across);
            }
        }
    // Merged before the foliage mesh is added, so the foliage stays a node of its own with its
    // two-sided, vertex-coloured material.
    VehicleGeometry::merge_solids(node);
    fronds.generate_normals();
    auto leaf = VehicleGeometry::material(Color(1, 1, 1), 0.88);
    leaf->vertex_color_use_as_albedo = true;
    leaf->cull_mode = StandardMaterial::CullMode::DISABLED;
    VehicleGeometry::mesh_instance(node, fronds.commit(), leaf, "Rankenlaub im Lichtschacht");
}

void niches(Node* chamber, const RaceTrack& track, double center) {
    auto stone = WorldTextures::wall_material(hex("8c8969"), 0.0, true);
    auto dark = VehicleGeometry::material(hex("2a2620"), 0.95);
    auto amber = VehicleGeometry::material(hex("ffb14c"), 0.5);
    amber->emission_enabled = true;
    amber->emission = hex("ff9b41");
    amber->emission_energy = 2.8;
    for (double d : {-20.0, -9.4, 9.4, 20.0})
        for (int side : {-1, 1}) {
            const Transform3D f = track.transform_at(center + d);
            const Vec3 in = right_of(f) * double(side);  // into the wall
            auto* n = chamber->create_child<Node3D>("Steinnische mit Bernsteinlicht");
            // Local +Z points into the wall on both sides, so smaller z lies nearer the road: the
            // dark back plate is centred at 0.27, the amber lamp at -0.19 and the light at -0.77.
            n->set_transform(Transform3D(Basis(glm::cross(UP, in), UP, in), f.origin + in * 9.9 + UP * 2.75));
            auto box = [&](const Vec3& c, const Vec3& s, const std::shared_ptr<Material>& m) {
                VehicleGeometry::solid(n, c, s, m, 0.04);
            };
            box(Vec3(0, 0.08, 0.27), Vec3(2.37, 2.55, 0.26), dark);
            for (double sx : {-1.0, 1.0}) {
                box(Vec3(sx * 1.01, -0.07, -0.03), Vec3(0.49, 2.11, 0.69), stone);
                VehicleGeometry::bar(n, Vec3(sx * 1.05, 0.92, -0.12), Vec3(sx * 0.56, 1.43, -0.12), 0.46, stone);
            }
            box(Vec3(0, 1.41, -0.08), Vec3(1.43, 0.45, 0.72), stone);
            box(Vec3(0, -1.08, -0.11), Vec3(2.5, 0.38, 0.79), stone);
            box(Vec3(0, -0.69, -0.17), Vec3(1.04, 0.32, 0.62), stone);
            FleetParts::ellipsoid(n, Vec3(0, -0.43, -0.19), Vec3(0.43, 0.22, 0.23), amber);
            VehicleGeometry::merge_solids(n);
            // Half of the eight niches get a real light: the left ones before the middle and the
            // right ones after it. The others show only their emissive lamp, which saves four
            // lights.
            if ((d < 0) == (side < 0)) {
                auto* l = n->create_child<OmniLight3D>("Nischenlicht");
                l->set_position(Vec3(0, -0.21, -0.77));
                l->set_color(hex("ffc680"));
                l->set_param_energy(2.7);
                l->omni_range = 17.0;
            }
        }
}

CpuParticles3D* rainfall(Node* chamber, const Transform3D& a, const char* name, int amount, bool emitting) {
    auto* p = chamber->create_child<CpuParticles3D>(name);
    p->set_transform(Transform3D(a.basis, a.origin + UP * 13.08));
    p->set_amount(amount);
    p->set_emission_shape(CpuParticleSystem::EmissionShape::BOX);
    p->set_emission_box_extents(Vec3(1.34, 0.05, 3.91));
    p->set_direction(Vec3(0, -1, 0));
    p->set_spread(1.4);
    p->set_initial_velocity_min(9.9);
    p->set_initial_velocity_max(11.6);
    p->set_gravity(Vec3(0, -9.0, 0));
    // Long enough for the slowest drop to reach the floor from 13.08 m: 9.9 * 0.96 + 4.5 * 0.96² =
    // 13.65 m. A shorter lifetime or a higher emitter would end drops in mid-air.
    p->set_lifetime(0.96);
    // One full lifetime is simulated in advance, so the shaft is filled with drops from the start
    // instead of filling from the top.
    p->set_pre_process_time(0.96);
    p->set_scale_amount_min(0.43);
    p->set_scale_amount_max(1.18);
    p->set_cast_shadow(false);
    auto drop = StandardMaterial::create(Color(0.7f, 0.89f, 0.83f, 0.55f), 1.0);
    drop->transparency = StandardMaterial::Transparency::ALPHA;
    drop->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    drop->billboard_mode = StandardMaterial::BillboardMode::FIXED_Y;
    drop->billboard_keep_scale = true;
    p->set_mesh(QuadMesh::create(Vec2(0.038, 0.66)));
    p->set_material_override(drop);
    p->set_emitting(emitting);
    return p;
}

}  // namespace

// The stops must ascend, and their positions matter: pool() gives stop 0 zero alpha and spans the
// collider between stops 1 and 4. The last one is the flooded edge, so the mesh reaches as far as
// the water edge ever goes.
const std::vector<double>& RainChamber::POOL_STOPS() {
    static const std::vector<double> stops = {-5.85, -5.28, -3.75, -1.4, RainCycle::FLOODED_EDGE - 0.14,
                                              RainCycle::FLOODED_EDGE};
    return stops;
}

RainCycle* RainChamber::build(RaceTrack* track, Node* parent, double from, double to) {
    // Written as !(to > from) so that NaN offsets are refused along with empty and reversed spans,
    // before any node is created.
    if (!track || !parent || !(to > from)) return nullptr;
    auto* chamber = parent->create_child<RainCycle>("Regenkammer");
    chamber->track = track;
    chamber->center = (from + to) * 0.5;
    const Transform3D a = track->transform_at(chamber->center, 1.0, SKYLIGHT_LEFT / 2.0);
    stone_floor(chamber, *track, from, to);
    pool(chamber, pool_rows(*track, chamber->center), a);
    light(chamber, a);
    roof_growth(chamber, a);
    niches(chamber, *track, chamber->center);
    const int steady = Features::mobile() ? 58 : 96;
    rainfall(chamber, a, "Regen durch das offene Dach", steady, true);
    // Off at first; the cycle switches it with the rain's strength. The count is truncated: 96
    // gives 134 and 58 gives 81.
    chamber->extra_rain = rainfall(chamber, a, "Regenschub", int(1.4 * steady), false);
    chamber->start_rain(a.origin);
    return chamber;
}
