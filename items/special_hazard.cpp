/*
 * Lays a hazard on the ground behind a car and lets it act on the cars that reach it until its
 * life runs out. place() picks the numbers for the kind, finds the ground, aligns the node to it
 * and builds the look; the physics tick then ages the hazard and passes each eligible car to
 * _touch(). Crates and bales burst on the first car they catch, while oil, smoke and sand stay and
 * can affect many. Smoke and sand remember cars by pointer so that one stay does not trigger them
 * every tick. All endings meet in _end(), guarded by _done.
 */
#include "items/special_hazard.h"

#include "core/audio/sfx.h"
#include "core/roster/vehicles.h"
#include "engine/core/features.h"
#include "engine/physics/collision_object_3d.h"
#include "engine/physics/world_physics.h"
#include "engine/render/box_mesh.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/gradient.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/scene/scene_tree.h"
#include "items/car_handles.h"
#include "toolkit/asset_images.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/special_fx.h"
#include "toolkit/vehicle_geometry.h"
#include "vehicle/arcade_car.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The keys are also the list of kinds place() accepts. A new row needs its own branch there and,
// for its effect, in _touch(): the last else in place() builds the sand look for whatever is left
// over.
const std::map<std::string, SpecialHazard::Setup> SpecialHazard::SETUP = {
    {"probierboxen", {30.0, 2.1, 1.6}}, {"heuballen", {30.0, 2.0, 2.0}},   {"oelspur", {12.0, 2.5, 1.0}},
    {"qualm", {7.0, 6.5, 3.0}},         {"sandfontaene", {6.0, 5.5, 2.5}},
};

namespace {

Sfx* sfx() { return Sfx::instance(); }

std::shared_ptr<StandardMaterial> rough(const Color& c, double roughness) {
    return VehicleGeometry::material(c, roughness);
}

MeshInstance3D* put(Node* parent, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> look, const Vec3& at) {
    auto* m = parent->create_child<MeshInstance3D>("Teil");
    m->set_mesh(std::move(mesh));
    m->set_material_override(std::move(look));
    m->set_position(at);
    return m;
}

// With `stepped`, a stop's colour holds unchanged up to the next stop instead of blending into it.
std::shared_ptr<Gradient> ramp(std::initializer_list<std::pair<double, Color>> stops, bool stepped = false) {
    auto g = std::make_shared<Gradient>();
    for (const auto& [at, color] : stops) g->add_point(at, color);
    if (stepped) g->set_interpolation_mode(Gradient::Interpolation::CONSTANT);
    return g;
}

// Solid kinds are used up by a hit; the others work until they fade.
bool is_solid(const std::string& kind) { return kind == "probierboxen" || kind == "heuballen"; }

}  // namespace

// A NaN life would make the `_age >= _life` test false for good and the hazard would never end.
// Any non-finite value, infinity included, therefore becomes 0, which ends it on the next tick.
// place() overwrites both life and radius, so the setters only last when called after it.
void SpecialHazard::set_life(double seconds) {
    _life = std::isfinite(seconds) ? clampd(seconds, 0.0, MAX_LIFE) : 0.0;
}

// The radius divides in the sand test and sizes the oil, smoke and sand when they are built. A
// later change moves the touch area but not the look already made.
void SpecialHazard::set_radius(double metres) {
    _radius = std::isfinite(metres) ? clampd(metres, MIN_RADIUS, MAX_RADIUS) : MIN_RADIUS;
}

// Needs the node in the world, since it casts a ray and sets a global pose. An unknown kind or a
// car without a model ends the hazard before anything is built.
void SpecialHazard::place(const std::string& what, ArcadeCar* from, const std::vector<ArcadeCar*>& all_cars,
                          const std::vector<ArcadeCar*>& friend_cars) {
    kind = what;
    owner_car = from;
    cars = CarHandles::of(all_cars);
    friends = CarHandles::of(friend_cars);
    auto it = SETUP.find(what);
    if (it == SETUP.end() || !from || !from->car_mesh) {
        _end();
        return;
    }
    _life = it->second.life;
    _radius = it->second.radius;
    const Transform3D model = from->car_mesh->get_global_transform();
    Vec3 forward = flat(-model.basis[2]);
    forward = glm::length(forward) > 1e-6 ? normalized(forward) : Vec3(0, 0, -1);
    double length = Vehicles::find(from->vehicle_id).length;
    if (!(length > 0.0)) length = 4.0;
    // Half the car's length plus the gap, measured back from the model's origin: with the 4 m
    // fallback and a gap of 1 m, the spot lies 3 m behind it.
    const Vec3 spot = model.origin - forward * (length / 2.0 + it->second.gap);
    Vec3 origin = spot, up(0, 1, 0);
    if (WorldPhysics* physics = WorldPhysics::of(get_world_3d())) {
        std::vector<const CollisionObject3D*> exclude;
        for (ArcadeCar* c : all_cars)
            if (c && c->ball) exclude.push_back(c->ball);
        // Looks for ground from 3 m above the spot to 8 m below it. The cars' balls are excluded,
        // or a car close behind could be taken for the ground. Without a hit the hazard stays at
        // the spot, upright.
        if (RayHit3D hit = physics->intersect_ray(spot + Vec3(0, 3, 0), spot - Vec3(0, 8, 0), 0xFFFFFFFFu, exclude)) {
            origin = hit.position;
            if (glm::length(hit.normal) > 1e-6) up = normalized(hit.normal);
        }
    }
    // Builds a right-angled basis on the slope: up is the ground normal, `along` is the heading
    // with its share along the normal removed, and local X points to the car's right. The
    // fallbacks cover a heading parallel to the normal.
    Vec3 x = glm::cross(forward, up);
    x = glm::length(x) > 1e-6 ? normalized(x) : Vec3(1, 0, 0);
    Vec3 along = forward - up * glm::dot(forward, up);
    along = glm::length(along) > 1e-6 ? normalized(along) : Vec3(0, 0, -1);
    set_global_transform(Transform3D(Basis(x, up, -along), origin));

    const Vec3 at = get_global_position();
    if (kind == "probierboxen") {
        _build_box();
        if (sfx()) sfx()->play_at("bump", at, -6.0);
    } else if (kind == "heuballen") {
        _build_bale();
        if (sfx()) sfx()->play_at("thud", at, -6.0);
    } else if (kind == "oelspur") {
        _build_oil();
    } else if (kind == "qualm") {
        _build_smoke();
        if (sfx()) sfx()->play_at("launch", at, -2.0);
    } else {
        _build_sand();
        if (sfx()) sfx()->play_at("launch", at, -4.0);
    }
}

void SpecialHazard::_physics_process(double delta) {
    if (_done) return;
    _age += delta;
    if (_age >= _life) {
        _end();
        return;
    }
    // A fading hazard no longer touches any car. Emission stops so the puffs in the air can thin
    // out, and the oil shrinks with the time left; the floor of 0.01 keeps its scale from reaching
    // zero.
    if (fading()) {
        if (_cloud) _cloud->set_emitting(false);
        if (_oil) _oil->set_scale(Vec3(clampd((_life - _age) / FADE_TIME, 0.01, 1.0)));
        return;
    }
    const ArcadeCar* owner = owner_car.get();
    for (const auto& r : cars) {
        ArcadeCar* c = r.get();
        if (!c || !c->ball || !c->is_visible() || CarHandles::holds(friends, c)) continue;
        // The hazard appears right behind its owner, who is spared for the first SAFE_TIME seconds
        // and can be caught like the rest afterwards.
        if (c == owner && _age < SAFE_TIME) continue;
        // True means the hazard has burst, so no further car may be hit in this tick.
        if (_touch(c)) return;
    }
}

// Tests the centre of the car's ball, not its body. Returns true only when the hazard was used up.
bool SpecialHazard::_touch(ArcadeCar* c) {
    const Vec3 body = c->ball->get_global_position();
    if (kind == "sandfontaene") {
        const Vec3 local = get_global_transform().xform_inv(body);
        // An ellipse in the hazard's own axes, _radius across and SAND_DEPTH along. A car at half
        // of both gives 0.25 + 0.25 = 0.5 and is inside; at 0.8 of both it gives 1.28 and is
        // outside.
        const double e = (local.x / _radius) * (local.x / _radius) + (local.z / SAND_DEPTH) * (local.z / SAND_DEPTH);
        if (local.y < -1.0 || local.y > 3.0 || e > 1.0) {
            // Forgetting a car once it is out lets the sand catch it again when it comes back.
            _inside.erase(c);
            return false;
        }
        _sand_touch(c);
        return false;
    }
    const Vec3 centre = get_global_position() + Vec3(0, 1, 0);
    if (std::abs(body.y - centre.y) > CLEARANCE || glm::length(flat(body - centre)) > _radius) return false;
    if (is_solid(kind)) {
        // A car already spinning passes through and leaves the hazard whole for the next one.
        if (c->is_spinning()) return false;
        ArcadeCar* owner = owner_car.get();
        // The owner's name goes with the hit, but null is passed when the owner ran into its own
        // hazard or no longer exists.
        c->take_hit(c == owner ? nullptr : owner);
        _burst();
        return true;
    }
    if (kind == "oelspur") c->slip(OIL_SLIP);
    else if (kind == "qualm") _smoke_touch(c);
    return false;
}

// Blinds a car again only after SMOKE_BLIND seconds, so a car that stays inside gets a new tint as
// the last one ends. A shielded car returns before its time is noted and is caught on the first
// tick without the shield. Only cars on autopilot are slowed as well.
void SpecialHazard::_smoke_touch(ArcadeCar* c) {
    auto it = _next_blind.find(c);
    if ((it != _next_blind.end() && _age < it->second) || c->has_shield()) return;
    _next_blind[c] = _age + SMOKE_BLIND;
    c->screen_tint.emit(Color(0.72f, 0.72f, 0.72f, 0.96f), SMOKE_BLIND);
    if (c->autopilot) c->slow_down(SMOKE_SLOW);
}

// Acts once per entry. The car is noted before the shield is checked, so one that enters shielded
// is spared until it leaves and returns, even if the shield runs out inside.
void SpecialHazard::_sand_touch(ArcadeCar* c) {
    if (_inside.contains(c)) return;
    _inside.insert(c);
    if (c->has_shield()) return;
    c->slip(SAND_SLIP);
    c->screen_tint.emit(Color(0.86f, 0.68f, 0.38f, 0.7f), SAND_TINT);
}

void SpecialHazard::_end() {
    if (_done) return;
    _done = true;
    queue_free();
}

void SpecialHazard::_burst() {
    if (_done) return;
    const Vec3 at = get_global_position();
    if (sfx()) {
        sfx()->play_at("pop", at, 6.0);
        sfx()->play_at("bump", at, 0.0);
    }
    if (Node* parent = get_parent()) {
        const bool bale = kind == "heuballen";
        // Flat pieces, each coloured from a stepped ramp at a random point.
        auto tones = bale ? ramp({{0.0, Color::html("#e8c35a")}, {0.6, Color::html("#f4dc8a")}, {1.0, Color::html("#b98a32")}}, true)
                          : ramp({{0.0, Color(1, 1, 1)}, {0.6, Color::html("#f6d41d")}, {1.0, Color::html("#f0862a")}}, true);
        auto p = SpecialFx::particles("smoke_04", 1.0, Color(1, 1, 1), Color(1, 1, 1), 40, 1.0);
        p->set_name("Splitter");
        p->set_mesh(BoxMesh::create(Vec3(0.28, 0.04, 0.28)));
        p->set_material_override(rough(Color(1, 1, 1), 0.8));
        // Without a ramp over its lifetime, a piece keeps the tone it drew at the start. A draw of
        // 0.3 gives the first tone, 0.7 the second.
        p->set_color_ramp(nullptr);
        p->set_color_initial_ramp(tones);
        p->set_one_shot(true);
        p->set_explosiveness_ratio(1.0);
        p->set_direction(Vec3(0, 1, 0));
        p->set_spread(70.0);
        p->set_initial_velocity_min(5.0);
        p->set_initial_velocity_max(12.0);
        p->set_gravity(Vec3(0, -14, 0));
        p->set_angular_velocity_min(-360.0);
        p->set_angular_velocity_max(360.0);
        p->set_scale_amount_min(0.5);
        p->set_scale_amount_max(1.4);
        // The pieces belong to the parent, so they outlive the hazard that _end() frees, and they
        // remove themselves when finished.
        auto* node = parent->add_child(std::move(p));
        node->set_global_position(at + Vec3(0, 0.8, 0));
        node->finished.connect(node, [node] { node->queue_free(); });
    }
    _end();
}

void SpecialHazard::_build_box() {
    const double half = BOX_SIZE / 2.0;
    auto white = rough(Color(0.97f, 0.97f, 0.97f), 0.75);
    // Raised by half its size so the box stands on the ground point.
    put(this, BoxMesh::create(Vec3(BOX_SIZE)), white, Vec3(0, half, 0));
    auto logo = AssetImages::texture(LOGO, "SpecialHazard");
    // Without a usable logo the box stays plain white; the width check also guards the division
    // below.
    if (!logo || logo->get_width() <= 0) return;
    auto label = std::make_shared<StandardMaterial>();
    label->albedo_texture = logo;
    label->transparency = StandardMaterial::Transparency::ALPHA_SCISSOR;
    label->alpha_scissor_threshold = 0.5;
    label->roughness = 0.75;
    const double w = 0.88 * BOX_SIZE;
    const auto quad = QuadMesh::create(Vec2(w, w * logo->get_height() / logo->get_width()));
    for (int k = 0; k < 4; ++k) {
        const double a = k * std::numbers::pi / 2.0;
        // The angles 0, 90, 180 and 270 degrees put a label on +Z, +X, -Z and -X, each turned to
        // face outward. The distance of 0.855 is fixed and does not follow BOX_SIZE.
        auto* q = put(this, quad, label, Vec3(0.855 * std::sin(a), half, 0.855 * std::cos(a)));
        q->rotate_y(a);
        q->set_cast_shadow(false);
    }
    // Lifted 5 mm off the lid so the two surfaces do not flicker, and tipped back to face up.
    auto* top = put(this, quad, label, Vec3(0, BOX_SIZE + 0.005, 0));
    top->rotate_x(-std::numbers::pi / 2.0);
    top->set_cast_shadow(false);
}

void SpecialHazard::_build_bale() {
    auto straw = rough(Color(0.88f, 0.7f, 0.3f), 0.95);
    auto end = rough(Color(0.74f, 0.55f, 0.22f), 0.95);
    auto twine = rough(Color(0.85f, 0.25f, 0.2f), 0.8);
    auto* roll = put(this, CylinderMesh::create(0.9, 0.9, 1.5, 18), straw, Vec3(0, 0.9, 0));
    // Lays the roll on its side along X; its centre is one radius up, so it touches the ground.
    // The ends lie at 0.75, and the discs at 0.76 stand out slightly.
    roll->rotate_z(std::numbers::pi / 2.0);
    for (double s : {-1.0, 1.0}) {
        auto* disc = put(this, CylinderMesh::create(0.78, 0.78, 0.03, 18), end, Vec3(0.76 * s, 0.9, 0));
        disc->rotate_z(std::numbers::pi / 2.0);
        FleetParts::ring(this, Vec3(0.35 * s, 0.9, 0), Vec3(1, 0, 0), 0.9, 0.95, twine);
    }
}

void SpecialHazard::_build_oil() {
    // The patch has a holder of its own because fading sets the holder's scale, which would
    // otherwise wipe out the random stretch given to the patch below.
    _oil = create_child<Node3D>("Oelfleck");
    auto look = ShaderMaterial::create("materials/oil_puddle");
    // Even at the smallest stretch the side is 2.35 * 0.85, about 2 radii, so the patch still
    // spans the touch circle.
    const double side = 2.35 * _radius;
    auto* patch = put(_oil, PlaneMesh::create(Vec2(side)), look, Vec3(0, 0.035, 0));
    patch->set_cast_shadow(false);
    Rng& rng = SceneTree::rng_of(this);
    patch->rotate_y(rng.randf_range(0.0, 2.0 * std::numbers::pi));
    const double scale_x = rng.randf_range(0.85, 1.1);
    const double scale_z = rng.randf_range(0.85, 1.1);
    patch->set_scale(Vec3(scale_x, 1.0, scale_z));
}

void SpecialHazard::_build_smoke() {
    // Fewer on phones, before the toolkit's own halving there.
    auto p = SpecialFx::particles("smoke_01", 7.0, Color(0.88f, 0.88f, 0.88f, 0.92f), Color(0.7f, 0.7f, 0.72f, 0.0f),
                                  Features::mobile() ? 36 : 70, 2.2);
    p->set_name("Qualm");
    // Starts and ends at zero alpha, so puffs neither pop in nor vanish abruptly.
    p->set_color_ramp(ramp({{0.0, Color(0.9f, 0.9f, 0.9f, 0)}, {0.18, Color(0.88f, 0.88f, 0.88f, 0.92f)},
                            {0.7, Color(0.8f, 0.8f, 0.82f, 0.8f)}, {1.0, Color(0.7f, 0.7f, 0.72f, 0)}}));
    p->set_use_local_coordinates(true);
    p->set_position(Vec3(0, 1.8, 0));
    p->set_emission_shape(CpuParticleSystem::EmissionShape::BOX);
    p->set_emission_box_extents(Vec3(_radius, 1.0, 1.2));
    p->set_direction(Vec3(0, 1, 0));
    p->set_spread(40.0);
    p->set_gravity(Vec3(0, 0.4, 0));
    p->set_initial_velocity_min(0.3);
    p->set_initial_velocity_max(1.2);
    p->set_scale_amount_min(0.7);
    p->set_scale_amount_max(1.3);
    // Runs the cloud 0.6 s ahead so it does not start out empty.
    p->set_pre_process_time(0.6);
    _cloud = add_child(std::move(p));
}

void SpecialHazard::_build_sand() {
    auto p = SpecialFx::particles("smoke_07", 3.6, Color(0.93f, 0.78f, 0.5f, 0.9f), Color(0.78f, 0.6f, 0.34f, 0.0f),
                                  52, 1.8);
    p->set_name("Sand");
    p->set_color_ramp(ramp({{0.0, Color(0.95f, 0.8f, 0.52f, 0)}, {0.15, Color(0.93f, 0.78f, 0.5f, 0.9f)},
                            {0.65, Color(0.85f, 0.68f, 0.42f, 0.7f)}, {1.0, Color(0.78f, 0.6f, 0.34f, 0)}}));
    p->set_use_local_coordinates(true);
    p->set_position(Vec3(0, 0.28, 0));
    p->set_emission_shape(CpuParticleSystem::EmissionShape::BOX);
    p->set_emission_box_extents(Vec3(0.67 * _radius, 0.18, 0.84));
    p->set_direction(Vec3(0, 1, 0));
    p->set_spread(55.0);
    p->set_gravity(Vec3(0, -1.4, 0));
    p->set_initial_velocity_min(1.0);
    p->set_initial_velocity_max(2.8);
    p->set_scale_amount_min(0.65);
    p->set_scale_amount_max(1.2);
    p->set_pre_process_time(0.5);
    _cloud = add_child(std::move(p));
    // Two short jets, one on each side and leaning outward by about 26 degrees, mark the eruption.
    // They free themselves when finished, while _cloud keeps emitting until the hazard fades.
    for (double s : {-1.0, 1.0}) {
        auto jet = SpecialFx::particles("dirt_02", 0.56, Color::html("#ffe3a5"), Color(0.73f, 0.43f, 0.19f, 0.0f), 34,
                                        1.12);
        jet->set_name("Sandstrahl");
        jet->set_one_shot(true);
        jet->set_explosiveness_ratio(0.85);
        jet->set_position(Vec3(0.23 * s * _radius, 0.2, 0));
        jet->set_direction(normalized(Vec3(0.48 * s, 1, 0.06)));
        jet->set_spread(26.0);
        jet->set_gravity(Vec3(0, -10.5, 0));
        jet->set_initial_velocity_min(3.2);
        jet->set_initial_velocity_max(7.2);
        jet->set_scale_amount_min(0.38);
        jet->set_scale_amount_max(1.1);
        auto* node = add_child(std::move(jet));
        node->finished.connect(node, [node] { node->queue_free(); });
    }
}
