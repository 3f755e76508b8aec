// The lagoon's dry-land dressing along the route: road-edge poles, palm groves (the roadside
// trunks are solid), flowers in the dunes and a camp of stilt huts with canoes.
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/sphere_mesh.h"
#include "engine/scene/node_3d.h"
#include "toolkit/asset_paths/asset_entry.h"
#include "toolkit/vehicle_geometry.h"
#include "track/props.h"
#include "track/race_track.h"
#include "worlds/lagoon/lagoon.h"
#include "worlds/lagoon/palms.h"

#include <cmath>

namespace {

constexpr Vec3 UP(0.0, 1.0, 0.0);


// Each span holds its start in x and its end in y, as distances along the route; the margin widens
// it at both ends, limits included.
bool near_span(const std::vector<Vec2>& spans, double d, double margin) {
    for (const Vec2& s : spans)
        if (s.x - margin <= d && d <= s.y + margin) return true;
    return false;
}

// Scales first, then turns about the vertical, then moves. `turn` is in radians.
Transform3D turned(double turn, double scale, const Vec3& at) {
    return Transform3D(basis_from_axis_angle(UP, turn) * basis_from_scale(Vec3(scale)), at);
}

}  // namespace

const std::vector<Lagoon::Flower>& Lagoon::FLOWERS() {
    static const std::vector<Flower> table = {{"flower_redA", 0.9},     {"flower_purpleA", 0.9}, {"flower_yellowA", 0.9},
                                              {"plant_bushLarge", 2.1}, {"plant_bush", 1.5},     {"grass_large", 0.9}};
    return table;
}

void Lagoon::_build_markers(const RaceTrack& track, Node3D* holder) {
    const double L = track.length();
    std::vector<Transform3D> red, white, knobs;
    int n = 0;
    // n counts skipped stations too, so the colour depends on distance alone: red at 0, white at
    // 16, red at 32, with the same colour on both sides of the road.
    for (double d = 0.0; d < L; d += 16.0, ++n) {
        if (near_span(track.bridges, d, 2.0) || _in_cave(track, d, 3.0)) continue;
        const Transform3D pose = _station(track, d);
        for (double side : {-1.0, 1.0}) {
            const Vec3 foot = pose.origin + Lagoon::_right_of(pose) * (11.3 * side);
            (n % 2 == 0 ? red : white).push_back(Transform3D(Basis(1.0), foot + UP * 0.9));
            knobs.push_back(Transform3D(Basis(1.0), foot + UP * 1.95));
        }
    }
    auto pole = std::make_shared<CylinderMesh>(0.1, 0.13, 1.9, 8, 1);
    _group(holder, pole, _look(Color(0.98f, 0.3f, 0.26f)), red);
    _group(holder, pole, _look(Color(0.99f, 0.97f, 0.92f)), white);
    _group(holder, std::make_shared<SphereMesh>(0.22, -1.0, 8, 4), _look(Color(1.0f, 0.8f, 0.1f)), knobs);
}

// Draws from the caller's generator, and a rejected spot uses fewer draws than a planted one.
// Changing a test, a step or the order of the draws therefore rearranges all palms after it, and
// whatever the caller draws from the same generator later.
void Lagoon::_build_plants(const RaceTrack& track, Node3D* holder, StaticBody3D* solid, const Land& land, Rng& rng) {
    const double L = track.length();
    std::vector<Transform3D> poses[Palms::VARIANTS];
    auto trunk = Shape3D::cylinder(TRUNK_RADIUS, TRUNK_HEIGHT);
    for (double d = 0.0; d < L; d += 11.0) {
        const Transform3D pose = _station(track, d);
        if (pose.origin.y >= SHAPING_TOP || _in_cave(track, d, 8.0)) continue;
        for (double side : {-1.0, 1.0}) {
            if (!(rng.randf() < 0.95)) continue;
            const double lateral = rng.randf_range(15.5, 30.0);
            const double along = rng.randf_range(-5.0, 5.0);
            const Vec3 p = pose.origin + Lagoon::_right_of(pose) * (lateral * side) + Lagoon::_back_of(pose) * along;
            const double h = _height_at(land, p.x, p.z);
            // Wants ground clear of the water but still low. The test is written as the negation
            // of what is wanted, so a height that is not a number is rejected too.
            if (!(h > WATER_Y + 0.25 && h < 2.5 && _near_at(land, p.x, p.z) > 14.0 && !_rock_at(land, p.x, p.z))) continue;
            const double size = rng.randf_range(0.8, 1.25);
            const double turn = rng.randf_range(0.0, TAU);
            const int variant = int(rng.randi_range(0, Palms::VARIANTS - 1));
            // Sunk by 0.1 so the trunk's foot doesn't hover on sloping ground.
            const Vec3 base(p.x, h - 0.1, p.z);
            poses[variant].push_back(turned(turn, size, base));
            // Without a body the palms are still drawn, just not solid. All trunks share one
            // shape, whose size doesn't follow the palm's random scale.
            if (solid) {
                auto* shape = solid->create_child<CollisionShape3D>("Stamm");
                shape->set_shape(trunk);
                // The cylinder is centred on its origin, so half its height brings its lower end
                // to the base.
                shape->set_position(base + UP * (TRUNK_HEIGHT / 2.0));
            }
        }
    }
    for (const Vec3& islet : track.lagoon_islets)
        for (int i = 0; i < 9; ++i) {
            const double a = rng.randf_range(0.0, TAU);
            const double f = rng.randf(), g = rng.randf();
            // An islet's x and y are its centre on the ground, y being world z, and its z is its
            // size. The separate factors f and g spread palms over the area rather than along
            // rays, at most 0.4 of the size from the centre on each axis.
            const double x = islet.x + std::cos(a) * 0.4 * islet.z * f, z = islet.y + std::sin(a) * 0.4 * islet.z * g;
            const double h = _height_at(land, x, z) - 0.1;
            // h is already lowered by 0.1, so the ground itself must be more than 0.23 above the
            // water. The variants take turns, and these palms get no collision shape.
            if (h > WATER_Y + 0.13) poses[i % Palms::VARIANTS].push_back(turned(a, 1.0, Vec3(x, h, z)));
        }
    auto* groves = holder->create_child<Node3D>("Palmenhaine");
    // A variant that nobody drew is never built.
    for (int v = 0; v < Palms::VARIANTS; ++v)
        if (!poses[v].empty()) _scatter_model(groves, Palms::build(v), poses[v]);
}

void Lagoon::_build_flowers(const RaceTrack& track, Node3D* holder, const Land& land, Rng& rng) {
    const double L = track.length();
    const auto& kinds = FLOWERS();
    std::vector<std::vector<Transform3D>> poses(kinds.size());
    for (double d = 0.0; d < L; d += 2.6) {
        const Transform3D pose = _station(track, d);
        if (pose.origin.y > 0.5 || pose.origin.y < WATER_Y + 0.25 || _in_cave(track, d, 10.0)) continue;
        // One side per station, so at most one plant every 2.6 along the route. As with the palms,
        // the draws that follow depend on which spots pass the tests.
        const double side = rng.randf() < 0.5 ? -1.0 : 1.0;
        const Vec3 p = pose.origin + Lagoon::_right_of(pose) * (rng.randf_range(16.0, 30.0) * side);
        const double h = _height_at(land, p.x, p.z);
        if (!(h > WATER_Y + 0.7 && h < 3.0)) continue;
        const size_t kind = size_t(rng.randi() % kinds.size());
        const double turn = rng.randf_range(0.0, TAU);
        poses[kind].push_back(turned(turn, 1.0, Vec3(p.x, h - 0.05, p.z)));
    }
    // One scatter per kind, at that kind's own height from the table.
    for (size_t k = 0; k < kinds.size(); ++k)
        if (!poses[k].empty()) Props::scatter(holder, kinds[k].model, kinds[k].height, poses[k]);
}

Node3D* Lagoon::_hut(Node3D* holder, const Vec3& where, double turn, std::shared_ptr<Material> wood,
                     std::shared_ptr<Material> straw) {
    auto* hut = holder->create_child<Node3D>();
    hut->set_transform(Transform3D(basis_from_axis_angle(UP, turn), where));
    for (double x : {-2.2, 2.2})
        for (double z : {-2.2, 2.2}) _box(hut, Vec3(0.22, 3.4, 0.22), Vec3(x, 1.7, z), wood);
    // The floor lies between 1.1 and 1.3, well up the posts, which reach from 0 to 3.4.
    _box(hut, Vec3(5.2, 0.2, 5.2), Vec3(0.0, 1.2, 0.0), wood);
    auto* roof = hut->create_child<MeshInstance3D>("Dach");
    roof->set_mesh(std::make_shared<CylinderMesh>(0.05, 4.4, 2.6, 8, 1));
    roof->set_material_override(std::move(straw));
    // A cone 2.6 high centred at 4.6 starts at 3.3, so it sits 0.1 over the post tops and leaves
    // no gap.
    roof->set_position(Vec3(0.0, 4.6, 0.0));
    // Has to come last, when all the hut's parts are in place to be merged.
    VehicleGeometry::merge_solids(hut);
    return hut;
}

void Lagoon::_build_camp(const RaceTrack& track, Node3D* holder, const Land& land, Rng& rng) {
    const double L = track.length();
    auto wood = _look(Color(0.5f, 0.34f, 0.2f));
    auto straw = _look(Color(0.82f, 0.68f, 0.36f));
    const std::string canoe = asset_path(NATURE, "canoe");
    for (double d = 40.0; d < L;) {
        const double here = d;
        // Moves on before any test, so that a skipped station can't hold the loop in place; `here`
        // keeps the station being dressed.
        d += rng.randf_range(70.0, 120.0);
        const Transform3D pose = _station(track, here);
        if (pose.origin.y > 0.5 || _in_cave(track, here, 16.0)) continue;
        const double side = rng.randf() < 0.5 ? -1.0 : 1.0;
        const Vec3 hut = pose.origin + Lagoon::_right_of(pose) * (21.0 * side);
        const double hut_h = _height_at(land, hut.x, hut.z);
        if (hut_h > WATER_Y + 0.2) _hut(holder, Vec3(hut.x, hut_h, hut.z), rng.randf_range(0.0, TAU), wood, straw);
        // The minus sign puts the canoe across the road from the hut. The two are tested
        // separately, so a station may get both, one or neither.
        const Vec3 boat = pose.origin - Lagoon::_right_of(pose) * (24.0 * side);
        const double boat_h = _height_at(land, boat.x, boat.z);
        // A band of ground heights around the shore, which keeps canoes off deep ground and high
        // dunes. _prop takes degrees, hence the conversion.
        if (boat_h > -0.4 && boat_h < 0.6)
            _prop(holder, canoe, 5.5, Vec3(boat.x, boat_h + 0.05, boat.z), rad_to_deg(rng.randf_range(0.0, TAU)));
    }
}
