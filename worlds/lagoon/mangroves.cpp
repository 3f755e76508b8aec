#include "worlds/lagoon/mangroves.h"

#include "engine/core/features.h"
#include "engine/core/rng.h"
#include "engine/physics/area_3d.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/rigid_body_3d.h"
#include "engine/render/draw_data.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/tween.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/race_track.h"
#include "track/wheat_field.h"
#include "vehicle/arcade_car.h"
#include "worlds/lagoon/lagoon.h"

#include <cmath>

namespace {

constexpr Vec3 UP(0.0, 1.0, 0.0);

Vec3 right_of(const Transform3D& pose) { return normalized(flat(pose.basis[0])); }
double heading(const Vec3& dir) { return std::atan2(dir.x, dir.z); }
Color hex(const char* text) { return Color::html(text); }

// A closed tube through `points` with a ring of ten vertices at each, the rings square to the
// path, facing outwards; both ends capped.
void tube(SurfaceBuilder& sb, const std::vector<Vec3>& points, const std::vector<double>& radii) {
    const size_t n = points.size();
    if (n < 2) return;
    std::vector<std::vector<Vec3>> rings(n);
    for (size_t i = 0; i < n; ++i) {
        const Vec3 dir = normalized(points[std::min(i + 1, n - 1)] - points[i > 0 ? i - 1 : 0]);
        Vec3 a = glm::cross(dir, Vec3(0, 0, -1));
        if (glm::length(a) < 1e-4) a = Vec3(1, 0, 0);
        a = normalized(a);
        const Vec3 b = normalized(glm::cross(dir, a));
        for (int k = 0; k < 10; ++k) {
            const double t = TAU * k / 10.0;
            rings[i].push_back(points[i] + (a * std::cos(t) + b * std::sin(t)) * radii[i]);
        }
    }
    auto tri = [&](const Vec3& p, Vec3 q, Vec3 r, const Vec3& outward) {
        if (glm::dot(glm::cross(r - p, q - p), outward) < 0.0) std::swap(q, r);
        sb.add_vertex(p);
        sb.add_vertex(q);
        sb.add_vertex(r);
    };
    for (size_t i = 0; i + 1 < n; ++i)
        for (int k = 0; k < 10; ++k) {
            const int j = (k + 1) % 10;
            const Vec3 mid = (points[i] + points[i + 1]) * 0.5;
            const Vec3 c = (rings[i][k] + rings[i + 1][j]) * 0.5;
            tri(rings[i][k], rings[i + 1][k], rings[i + 1][j], c - mid);
            tri(rings[i][k], rings[i + 1][j], rings[i][j], c - mid);
        }
    const Vec3 start_out = points[0] - points[1], end_out = points[n - 1] - points[n - 2];
    for (int k = 0; k < 10; ++k) {
        const int j = (k + 1) % 10;
        tri(points[0], rings[0][k], rings[0][j], start_out);
        tri(points[n - 1], rings[n - 1][k], rings[n - 1][j], end_out);
    }
}

// What the far lists need of a leaf beside its own corners: where the stand-in's base reaches.
struct FarLeaf {
    Vec3 point, half_base;
    Color light;
};

void leaves(SurfaceBuilder& sb, const Vec3& crown, Rng& rng, std::vector<FarLeaf>& far) {
    const Color dark = hex("41613d"), light = hex("839753");
    auto put = [&](const Vec3& p) { sb.add_vertex(p); };
    for (int i = 0; i < 224; ++i) {
        const double dx = rng.randf_range(-1, 1), dy = rng.randf_range(-1, 1), dz = rng.randf_range(-1, 1);
        const Vec3 direction = normalized(Vec3(dx, dy, dz));
        const Vec3 point = crown + direction * Vec3(2.05, 1.22, 1.75) * rng.randf_range(0.2, 1.06);
        const double azimuth = rng.randf_range(0, TAU);
        const double tilt = rng.randf_range(-0.75, 0.75);
        const Vec3 along = normalized(Vec3(std::cos(azimuth), tilt, std::sin(azimuth)));
        const Vec3 width = normalized(glm::cross(UP, along));
        const double length = rng.randf_range(0.24, 0.43);
        const double blade = length * rng.randf_range(0.28, 0.49);
        const Vec3 tip = point + along * length;
        const Vec3 left = point + along * (0.45 * length) - width * blade;
        const Vec3 right = point + along * (0.45 * length) + width * blade;
        const Vec3 fold = point + along * (0.52 * length) + UP * 0.065;
        // Vertex colours go to the GPU as they are: linear, as every other builder's.
        const Color tone = dark.lerp(light, rng.randf_range(0, 1));
        const Color lit = WheatField::linear(tone.lightened(0.12));
        sb.set_color(WheatField::linear(tone));
        put(point), put(left), put(tip), put(point), put(tip), put(fold);
        sb.set_color(lit);
        put(point), put(fold), put(tip), put(point), put(tip), put(right);
        far.push_back({point, width * blade, lit});
    }
}

// The crown's leaves from afar. First each kite becomes one triangle of its area (base across the
// stalk end, apex at the tip) beside its upright fold, which carries much of what a crown covers
// seen from the side; then every second kite grown to twice the kite and fold together. The crown
// keeps its area and light.
// The stand-ins' new corners sit in the vertex arrays outside the full list.
std::shared_ptr<Mesh> crown_mesh(SurfaceBuilder& sb, const std::vector<FarLeaf>& far) {
    // How far an outline moves: the fold's ridge and the kite's sides, then a leaf's spacing.
    constexpr float LEAF_ERROR = 0.2f, THIN_ERROR = 0.6f;
    sb.generate_normals();
    sb.index();
    SurfaceArrays a = sb.commit_to_arrays();
    // Four triangles a leaf, in the order leaves() puts them: kite half, fold, fold again, kite half.
    auto mesh = Mesh::create();
    // The far stand-ins serve drawing alone: a run that never draws keeps the crown as it is.
    if (Features::never_draws() || a.indices.size() != far.size() * 12 || a.colors.size() != a.positions.size()) {
        mesh->add_surface(std::move(a));
        return mesh;
    }
    std::vector<Mesh::Lod> lods(2);
    lods[0].error = LEAF_ERROR;
    lods[1].error = THIN_ERROR;
    auto add = [&a](const glm::vec3& p, const glm::vec3& n, const glm::vec4& c) {
        a.positions.push_back(p);
        a.normals.push_back(n);
        a.colors.push_back(c);
        return uint32_t(a.positions.size() - 1);
    };
    for (size_t i = 0; i < far.size(); ++i) {
        const FarLeaf& f = far[i];
        const uint32_t* t = &a.indices[12 * i];
        const uint32_t tip = t[2], fold[3] = {t[3], t[4], t[5]};
        const glm::vec3 leaf_normal = a.normals[tip];
        const glm::vec4 tone = a.colors[tip], light(f.light.r, f.light.g, f.light.b, f.light.a);
        const glm::vec3 point(f.point), half(f.half_base);
        // The two halves' tones go to alternate leaves: the crown keeps its mean and its flecks.
        const glm::vec4 colour = i % 2 ? light : tone;
        uint32_t kite[3] = {add(point - half, leaf_normal, colour), i % 2 ? add(a.positions[tip], leaf_normal, light) : tip,
                            add(point + half, leaf_normal, colour)};
        // Wound as the kite is, so it faces the same way.
        const glm::vec3 p0 = a.positions[t[0]], p1 = a.positions[t[1]], p2 = a.positions[t[2]];
        const glm::vec3 q0 = a.positions[kite[0]], q1 = a.positions[kite[1]], q2 = a.positions[kite[2]];
        if (glm::dot(glm::cross(q2 - q0, q1 - q0), glm::cross(p2 - p0, p1 - p0)) < 0.0f) std::swap(kite[1], kite[2]);
        lods[0].indices.insert(lods[0].indices.end(), kite, kite + 3);
        lods[0].indices.insert(lods[0].indices.end(), fold, fold + 3);
        if (i % 2) continue;
        // Grown alone (no fold: fewer corners to hold) to twice the leaf's kite and fold together.
        const glm::vec3 middle = (q0 + q1 + q2) / 3.0f;
        const glm::vec3 f0 = a.positions[fold[0]], f1 = a.positions[fold[1]], f2 = a.positions[fold[2]];
        const float kite_area = 0.5f * glm::length(glm::cross(q1 - q0, q2 - q0));
        const float fold_area = 0.5f * glm::length(glm::cross(f1 - f0, f2 - f0));
        const float grow = std::sqrt(2.0f * (kite_area + fold_area) / std::max(kite_area, 1e-9f));
        // Up close a leaf's darker tone covers half its kite and its fold, about three fifths of
        // it: so three in five of the kites kept alone take it.
        const size_t kept = i / 2;
        const glm::vec4 wide_colour = kept % 5 == 1 || kept % 5 == 3 ? light : tone;
        for (uint32_t v : kite) {
            lods[1].indices.push_back(uint32_t(a.positions.size()));
            add(middle + (a.positions[v] - middle) * grow, leaf_normal, wide_colour);
        }
    }
    // Exact sizes: the arrays live as long as the track (the whole race where nothing draws).
    a.positions.shrink_to_fit();
    a.normals.shrink_to_fit();
    a.colors.shrink_to_fit();
    for (Mesh::Lod& l : lods) l.indices.shrink_to_fit();
    mesh->add_surface(std::move(a));
    mesh->surface_set_lods(0, std::move(lods));
    return mesh;
}

Node3D* tree(Node3D* grove, const Vec3& base, const Mangroves::Seabed& seabed, Rng& rng,
             const std::shared_ptr<Material>& bark, const std::shared_ptr<Material>& canopy) {
    auto* t = grove->create_child<Node3D>("Mangrove mit Stelzwurzeln");
    t->set_position(base);
    SurfaceBuilder wood, leaf;
    std::vector<FarLeaf> far;
    wood.begin();
    leaf.begin();
    const double h = rng.randf_range(4.8, 6.9);
    const double lx = rng.randf_range(-1, 1), lz = rng.randf_range(-1, 1);
    const Vec3 lean(lx, 0, lz);
    const std::vector<Vec3> trunk = {Vec3(0, 0.38, 0), lean * 0.19 + UP * 1.8, lean * 0.52 + UP * (0.65 * h), lean + UP * h};
    tube(wood, trunk, {0.44, 0.38, 0.28, 0.12});
    const double twist = rng.randf_range(0, TAU);
    for (int r = 0; r < 8; ++r) {
        const double angle = TAU * r / 8.0 + twist + rng.randf_range(-0.24, 0.24);
        const Vec3 spread = Vec3(std::cos(angle), 0, std::sin(angle)) * rng.randf_range(2.1, 3.9);
        const Vec3 world = base + spread;
        const Vec3 foot(spread.x, (seabed ? seabed(world.x, world.z) : 0.0) - base.y - 0.15, spread.z);
        const Vec3 shoulder = spread * 0.4 + UP * rng.randf_range(0.68, 1.26);
        const Vec3 elbow = glm::mix(shoulder, foot, 0.59) + UP * rng.randf_range(0.17, 0.47);
        const Vec3 start = UP * rng.randf_range(1.05, 2.0);
        tube(wood, {start, shoulder, elbow, foot}, {0.16, 0.119, 0.088, 0.057});
    }
    for (int b = 0; b < 7; ++b) {
        const double turn = TAU * b / 7.0 + twist;
        const Vec3 shoot = Vec3(std::cos(turn), 0, std::sin(turn)) * rng.randf_range(1.93, 3.48);
        const Vec3 from = trunk[2] - UP * rng.randf_range(0.2, 1.18);
        const Vec3 crown = lean + shoot + UP * (h + rng.randf_range(-1.19, 0.82));
        const Vec3 fork = glm::mix(from, crown, 0.53) - UP * 0.34;
        tube(wood, {from, fork, crown}, {0.18, 0.092, 0.035});
        const Vec3 bough = glm::mix(fork, crown, 0.72) + rotated(shoot, UP, 0.9) * 0.34 + UP * 0.48;
        tube(wood, {fork, glm::mix(fork, bough, 0.58), bough}, {0.09, 0.06, 0.026});
        leaves(leaf, crown, rng, far);
    }
    leaves(leaf, trunk[3] + UP * 0.52, rng, far);
    wood.generate_normals();
    std::shared_ptr<Mesh> roots = wood.commit(), crown = crown_mesh(leaf, far);
    drop_draw_data_now(*roots);
    drop_draw_data_now(*crown);
    VehicleGeometry::mesh_instance(t, std::move(roots), bark, "Stelzwurzeln");
    VehicleGeometry::mesh_instance(t, std::move(crown), canopy, "Blattkronen");
    return t;
}

Node3D* bird(Node3D* grove, const std::shared_ptr<Material>& feathers, const std::shared_ptr<Material>& tips,
             const std::shared_ptr<Material>& beak) {
    auto* b = grove->create_child<Node3D>(Mangroves::BIRD);
    for (double side : {-1.0, 1.0}) {
        auto* wing = b->create_child<Node3D>("Flügel");
        wing->set_position(Vec3(side * 0.12, 0.14, -0.04));
        FleetParts::ellipsoid(wing, Vec3(side * 0.31, 0, -0.08), Vec3(0.34, 0.04, 0.22), feathers);
        FleetParts::ellipsoid(wing, Vec3(side * 0.57, 0, -0.16), Vec3(0.23, 0.036, 0.126), tips);
        VehicleGeometry::merge_solids(wing);
    }
    FleetParts::ellipsoid(b, Vec3(0, 0.12, -0.04), Vec3(0.18, 0.18, 0.44), feathers);
    FleetParts::ellipsoid(b, Vec3(0, 0.2, 0.28), Vec3(0.125, 0.125, 0.14), feathers);
    VehicleGeometry::bar(b, Vec3(0, 0.18, 0.35), Vec3(0, 0.16, 0.52), 0.075, beak);
    VehicleGeometry::merge_solids(b);
    return b;
}

void fold_wings(Node3D* b, double lift, double flap) {
    for (int w = 0; w < 2; ++w) {
        auto* wing = dynamic_cast<Node3D*>(b->get_child(w));
        if (!wing) continue;
        const double side = w == 0 ? -1.0 : 1.0;
        wing->set_rotation(Vec3(0.0, side * 0.98 * (1.0 - lift), side * (-0.34 * (1.0 - lift) + 0.75 * lift * flap)));
    }
}

}  // namespace

Mangroves* Mangroves::build(RaceTrack* track, Node3D* holder, double exit, const Seabed& seabed) {
    if (!track || !holder) return nullptr;
    auto* grove = holder->create_child<Mangroves>();
    const double base = track->finish_offset() + exit;
    auto pose_at = [&](double d) { return track->transform_at(base + d); };

    auto bark = WorldTextures::textured_material(WorldTextures::PLANKS, hex("746553"), 0.62, 0.42, 0.61);
    auto canopy = StandardMaterial::create(Color(1, 1, 1), 0.88);
    canopy->vertex_color_use_as_albedo = true;
    canopy->cull_mode = StandardMaterial::CullMode::DISABLED;
    Rng rng(SEED);
    static const Vec2 TREES[8] = {{56, 26.5}, {65, 29.0}, {74, 26.4}, {85, 30.0},
                                  {81, -26.0}, {92, -27.1}, {102, 24.8}, {112, -26.4}};
    for (const Vec2& t : TREES) {
        const Transform3D pose = pose_at(t.x);
        Vec3 p = pose.origin + right_of(pose) * t.y;
        p.y = std::max(seabed ? seabed(p.x, p.z) : 0.0, Lagoon::WATER_Y);
        tree(grove, p, seabed, rng, bark, canopy);
    }

    const Transform3D shore = pose_at(80.0);
    grove->_outward = right_of(shore);
    auto feathers = StandardMaterial::create(hex("eeebe2"), 0.85);
    auto tips = StandardMaterial::create(hex("4c575e"), 0.79);
    auto beak = StandardMaterial::create(hex("b89058"), 0.82);
    const Vec3 along_road = normalized(flat(shore.basis[2]));
    for (int i = 0; i < FLOCK; ++i) {
        Node3D* b = bird(grove, feathers, tips, beak);
        Vec3 perch = shore.origin + grove->_outward * (25.0 + 1.35 * (i % 3)) + along_road * (1.87 * (i - 2.5));
        // Just under the road's height on the water, but never below the ground: the beach there
        // can stand almost a metre above the sea, and a bird at the water's height sat inside it.
        const double ground = seabed ? seabed(perch.x, perch.z) : -INFINITY;
        perch.y = std::max(ground, shore.origin.y + Lagoon::WATER_Y + 0.1);
        grove->_flock.push_back(b);
        grove->_perches.push_back(perch);
        grove->_rest_yaw.push_back(heading(grove->_outward) + 0.3 * (i - 2.5));
    }
    grove->_rest();

    for (int k = 0; k < 2; ++k) {
        const Transform3D pose = pose_at(k == 0 ? 50.0 : 108.0);
        auto* area = grove->create_child<Area3D>(TRIGGER);
        area->set_transform(Transform3D(pose.basis, pose.origin + UP * 2.5));
        area->set_collision_layer(0);
        area->set_collision_mask(1);
        area->set_monitorable(false);
        area->create_child<CollisionShape3D>()->set_shape(Shape3D::box(Vec3(23.0, 5.0, 5.0)));
        const Vec3 travel = -normalized(flat(pose.basis[2]));
        const Vec3 approach = k == 0 ? travel : -travel;
        area->body_entered.connect(grove, [grove, approach](Node* body) { grove->_launch(body, approach); });
    }
    return grove;
}

bool Mangroves::flying() const { return _flight && _flight->is_valid(); }

void Mangroves::_launch(Node* body, const Vec3& approach) {
    auto* ball = dynamic_cast<RigidBody3D*>(body);
    if (!ball || ball->get_name() != "Ball" || !dynamic_cast<ArcadeCar*>(ball->get_parent())) return;
    if (glm::dot(ball->get_linear_velocity(), approach) < MIN_APPROACH || flying()) return;
    if (!is_inside_tree()) return;
    _flight = create_tween();
    _flight->tween_method<double>([this](const double& t) { _pose_flight(t); }, 0.0, FLIGHT, FLIGHT);
    _flight->tween_interval(AWAY);
    _flight->tween_callback(this, [this] { _rest(); });
}

void Mangroves::_pose_flight(double t) {
    const Vec3 along = rotated(_outward, UP, PI * 0.5);
    for (size_t i = 0; i < _flock.size(); ++i) {
        Node3D* b = _flock[i];
        const double c = t - 0.12 * double(i);
        if (c <= 0.0) continue;
        const double distance = 2.8 * c + 0.69 * c * c;
        const Vec3 direction = normalized(_outward + along * (0.084 * (double(i) - 2.5)));
        const double lift = smoothstep(0.0, 0.95, c);
        b->set_position(_perches[i] + direction * distance + UP * (1.7 * lift + c * (1.3 + 0.1 * double(i))));
        b->set_rotation(Vec3(-0.23 * (1.0 - smoothstep(0.3, 3.6, c)), heading(direction), 0.0));
        fold_wings(b, lift, std::sin(15.7 * c + double(i)));
    }
}

void Mangroves::_rest() {
    for (size_t i = 0; i < _flock.size(); ++i) {
        _flock[i]->set_position(_perches[i]);
        _flock[i]->set_rotation(Vec3(0.0, _rest_yaw[i], 0.0));
        fold_wings(_flock[i], 0.0, 0.0);
    }
}
