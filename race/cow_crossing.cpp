/*
 * Moves a figure to and fro along the crossing's local x axis, rests it at both edges and spins
 * out cars that come within reach. After setup has built the model and chosen a random starting
 * edge, each physics tick either runs down _rest or advances _x, then updates the lamps and checks
 * the cars. A positive _rest means standing, zero or less means walking. The walk and idle clips
 * and the lamps follow from _x, _direction and _rest, the same triple that net_state sends and
 * net_apply corrects, so code that changes it must keep them in step.
 */
#include "race/cow_crossing.h"

#include "core/audio/sfx.h"
#include "engine/render/animation_player.h"
#include "engine/render/bone_attachment_3d.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/skeleton_3d.h"
#include "engine/render/surface_builder.h"
#include "engine/render/standard_material.h"
#include "engine/scene/scene_tree.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/kit.h"
#include "toolkit/vehicle_geometry.h"
#include "vehicle/arcade_car.h"
#include "worlds/moon/moon_outpost.h"
#include "worlds/warehouse/warehouse.h"

#include <algorithm>
#include <cmath>

namespace {

// Depth-first search that tests the node itself before its children, so the first match in tree
// order wins. Returns null when the subtree has none; the node passed in must not be null.
template <class T>
T* first_of(Node* node) {
    if (auto* p = dynamic_cast<T*>(node)) return p;
    for (Node* child : node->get_children())
        if (T* p = first_of<T>(child)) return p;
    return nullptr;
}
AnimationPlayer* first_player(Node* node) { return first_of<AnimationPlayer>(node); }

// The transform of `node` in the coordinates of its ancestor `top`.
Transform3D relative_to(const Node3D* node, const Node* top) {
    Transform3D t;
    for (const Node* n = node; n && n != top; n = n->get_parent())
        if (const auto* n3 = dynamic_cast<const Node3D*>(n)) t = n3->get_transform() * t;
    return t;
}

double snap(double v, double step) { return std::round(v / step) * step; }
}  // namespace

CowCrossing::CowCrossing(std::string name) : Node3D(std::move(name)) {
    // Until setup builds the model, an empty figure keeps cow_position answerable.
    _cow = create_child<Node3D>("Figur");
}

CowCrossing::~CowCrossing() = default;

void CowCrossing::setup(const Transform3D& spot, const std::vector<ArcadeCar*>& all_cars, const std::string& model) {
    set_global_transform(spot);
    cars = all_cars;
    if (!_seeded) seed(SceneTree::rng_of(this).randi());
    _direction = _rng.randf() < 0.5 ? 1.0 : -1.0;
    _turn_at = model == "rover" ? ROVER_SIDE : SIDE;
    // Starts at the edge it will walk away from: with direction 1 and a turning point of 8.3, x is
    // -8.3.
    _x = -_direction * _turn_at;
    _rest = _rng.randf_range(0.5, REST_MAX);
    // Covers the ram and the rover as well as the forklift; it brings the higher speed and the
    // horn in place of the moo.
    _forklift = model != "cow";
    std::unique_ptr<Node3D> built;
    if (model == "ram") {
        built = Kit::spawn_fitted(RAM, RAM_LENGTH);
    } else if (model == "forklift") {
        built = Warehouse::forklift(true);
    } else if (model == "rover") {
        // The holder keeps the rover's own name below "Figur".
        built = std::make_unique<Node3D>();
        built->add_child(Outpost::rover(true));
    } else {
        built = Kit::spawn_height(COW, COW_HEIGHT);
    }
    if (model == "forklift") {
        // The first rest can be as short as 0.5 s, too short for the lamps' lead of 1.35 s. Later
        // rests last at least 2 s.
        _rest = std::max(_rest, WARNING_LEAD);
        _build_warning_lights();
    }
    _speed = _forklift ? FORKLIFT_SPEED : WALK_SPEED;
    if (_cow) {
        remove_child(_cow);
        _cow = nullptr;
    }
    built->set_name("Figur");
    _cow = built.get();
    add_child(std::move(built));
    if (model == "cow") _build_collar();
    // The wheels hang off the model's root, a level or two below the holder.
    _wheels.clear();
    for (Node* child : _cow->find_children("wheel_*", true))
        if (auto* w = dynamic_cast<Node3D*>(child)) _wheels.push_back(w);
    _player = first_player(_cow);
    if (_player) {
        if (_player->has_animation(WALK)) _player->set_animation_loop(WALK, true);
        if (_player->has_animation(IDLE)) _player->set_animation_loop(IDLE, true);
    }
    _play(IDLE);
    _place_model();
    _update_warning(0.0);
}

void CowCrossing::_play(const char* animation) {
    if (_player && _player->has_animation(animation)) _player->play(animation, 0.3);
}

// _x runs along the crossing's own x axis; the quarter turn left or right points the figure's +Z
// the way it walks.
void CowCrossing::_place_model() {
    if (!_cow) return;
    _cow->set_position(Vec3(_x, 0.0, 0.0));
    _cow->set_rotation(Vec3(0.0, _direction * PI / 2.0, 0.0));
}

void CowCrossing::_horn(double volume_db, const Vec3& where) {
    if (Sfx* sfx = Sfx::instance()) sfx->play_at("horn", where, volume_db);
}

void CowCrossing::_physics_process(double dt) {
    _moo_wait = std::max(0.0, _moo_wait - dt);
    if (_rest > 0.0) {
        _rest -= dt;
        if (_rest <= 0.0) {
            _play(WALK);
            if (_forklift) _horn(-4.0, cow_position());
        }
    } else {
        const double before = _x;
        _x += _direction * _speed * dt;
        if (std::abs(_x) >= _turn_at) {
            // Pulls an overshoot back to the edge. The direction flips at once, so the figure
            // already faces the road while it rests.
            _x = _direction * _turn_at;
            _direction = -_direction;
            _rest = _rng.randf_range(REST_MIN, REST_MAX);
            _play(IDLE);
        }
        const double moved = std::abs(_x - before);
        for (Node3D* wheel : _wheels) {
            // The hub height of a wheel on the ground is its radius, and distance over radius is
            // the roll angle: 0.075 m with a hub at 0.3 m gives 0.25 rad.
            const double height = wheel->get_global_position().y - _cow->get_global_position().y;
            if (height > 1e-6) wheel->rotate_object_local(Vec3(1, 0, 0), moved / height);
        }
        _place_model();
    }
    _update_warning(dt);
    _check_cars();
}

bool CowCrossing::warning_lit() const {
    return _warning_lens && _warning_lens->emission_enabled;
}

void CowCrossing::_update_warning(double dt) {
    if (!_warning_lens) return;
    // Dark for the early part of a rest. Resetting the blink clock makes the warning begin with a
    // lit phase.
    if (_rest > WARNING_LEAD) {
        _warning_time = 0.0;
        _warning_lens->emission_enabled = false;
        return;
    }
    // Lit for the first 0.275 s of each 0.5 s beat. While the machine walks _rest is not positive,
    // so the blinking goes on until it reaches the edge.
    _warning_lens->emission_enabled = std::fmod(_warning_time, WARNING_BEAT) < 0.55 * WARNING_BEAT;
    _warning_time += dt;
}

void CowCrossing::_build_collar() {
    Skeleton3D* skeleton = first_of<Skeleton3D>(_cow);
    if (!skeleton || skeleton->find_bone("Neck") < 0) return;
    auto* neck = skeleton->create_child<BoneAttachment3D>("Halsbandbefestigung");
    neck->set_bone_name("Neck");
    skeleton->force_update();
    neck->pull_pose();
    // The holder's coordinates are metres in the cow's own frame at rest (feet at the origin,
    // +Z forward), whatever the neck does later: collar and bell then follow the neck.
    const double scale = std::max(basis_get_scale(_cow->get_transform().basis).x, 1e-6);
    // The figure's fitted scale still acts on everything below it, so the holder carries the
    // reciprocal: 2 for a scale of 0.5, which makes one unit one metre again.
    const Transform3D cow_metres(basis_from_scale(Vec3(1.0 / scale)), Vec3(0.0));
    auto* holder = neck->create_child<Node3D>("Halsband und Kuhglocke");
    holder->set_transform(relative_to(neck, _cow).affine_inverse() * cow_metres);

    // The collar: a band of 14 quads round the neck, tilted along it.
    const Vec3 centre(-0.009, 1.31, 0.76);
    const Vec3 axis = normalized(Vec3(0, 0.73, 0.68));
    const Vec3 across(1, 0, 0);
    const Vec3 round = normalized(glm::cross(axis, across));
    auto at = [&](int k, double side) {
        // An ellipse with half-axes 0.251 and 0.31 across the neck axis; sides -1 and 1 are the
        // band's edges, 0.096 apart. Step 14 meets step 0 and closes it.
        const double a = 2.0 * PI * k / 14.0;
        return centre + across * (0.251 * std::cos(a)) + round * (0.31 * std::sin(a)) + axis * (0.048 * side);
    };
    SurfaceBuilder sb;
    sb.begin();
    for (int k = 0; k < 14; ++k) VehicleGeometry::face(sb, at(k, -1), at(k + 1, -1), at(k + 1, 1), at(k, 1));
    sb.index();
    sb.generate_normals();
    auto band = VehicleGeometry::material(Color::html("a23931"), 0.74);
    band->cull_mode = StandardMaterial::CullMode::DISABLED;
    VehicleGeometry::mesh_instance(holder, sb.commit(), band, "Halsband");

    // The brass bell on its loop, with a rim and a clapper.
    auto brass = VehicleGeometry::material(Color::html("dba541"), 0.39);
    brass->metallic = 0.34;
    FleetParts::ring(holder, Vec3(0, 1.092, 1.0), Vec3(1, 0, 0), 0.027, 0.044, brass);
    const Vec3 bell(0, 0.994, 1.025);
    auto cone = std::make_shared<CylinderMesh>(0.044, 0.094, 0.126, 12, 1, true, true);
    VehicleGeometry::mesh_instance(holder, cone, brass, "Kuhglocke")->set_position(bell);
    FleetParts::ring(holder, bell - Vec3(0, 0.06, 0), Vec3(0, 1, 0), 0.074, 0.094, brass);
    FleetParts::ellipsoid(holder, bell - Vec3(0, 0.073, 0), Vec3(0.025), VehicleGeometry::material(Color::html("564632")),
                          "Kloeppel");
    // One mesh with a surface per material.
    VehicleGeometry::merge_solids(holder);
}

void CowCrossing::_build_warning_lights() {
    // The posts hang on the crossing, not on the figure, so they stay put while the machine moves.
    // All four lenses share _warning_lens, so one emission flag switches them together.
    Node3D* lights = create_child<Node3D>("Staplerwarnleuchten");
    auto dark = VehicleGeometry::material(Color::html("36475b"), 0.72);
    auto yellow = VehicleGeometry::material(Color::html("e7ad2b"), 0.62);
    _warning_lens = VehicleGeometry::material(Color::html("9b602b"), 0.4);
    _warning_lens->emission = Color::html("ffad32");
    _warning_lens->emission_energy = 3.0;
    for (double s : {1.0, -1.0}) {
        // The posts stand diagonally opposite at (10.3, 2.3) and (-10.3, -2.3), beyond the turning
        // points at 8.3.
        const double x = s * WARNING_OFFSET;
        const double z = s * 2.3;
        VehicleGeometry::solid(lights, Vec3(x, 1.59, z), Vec3(0.17, 3.18, 0.18), dark, 0.045);
        VehicleGeometry::solid(lights, Vec3(x, 0.31, z), Vec3(0.24, 0.62, 0.28), yellow, 0.05);
        VehicleGeometry::solid(lights, Vec3(x, 3.05, z), Vec3(0.72, 0.61, 0.42), dark, 0.095);
        for (double f : {1.0, -1.0}) {
            FleetParts::cylinder(lights, Vec3(x, 3.05, z + 0.2 * f), Vec3(x, 3.05, z + 0.27 * f), 0.221, _warning_lens);
            VehicleGeometry::solid(lights, Vec3(x, 3.31, z + 0.21 * f), Vec3(0.65, 0.12, 0.29), dark, 0.04);
        }
    }
    VehicleGeometry::merge_solids(lights);
}

void CowCrossing::_check_cars() {
    if (cars.empty()) return;
    const Vec3 m = cow_position();
    Sfx* sfx = Sfx::instance();
    for (ArcadeCar* car : cars) {
        // A car that is already spinning is passed over, so one touch does not hit it again tick
        // after tick.
        if (!car || !car->ball || !car->is_visible() || car->is_spinning()) continue;
        const Vec3 p = car->ball->get_global_position();
        if (!_forklift && _moo_wait <= 0.0 && sfx && !sfx->world_muted && !car->frozen &&
            std::abs(car->forward_speed) > 4.0 && glm::length(p - m) <= MOO_RADIUS) {
            // One wait serves all cars. It is drawn from the generator that also sets the rests,
            // so each moo shifts the rests that follow.
            _moo_wait = _rng.randf_range(10.0, 15.0);
            sfx->play_at("moo", m + Vec3(0, 1, 0), -7.0, 43.0);
        }
        // Height is tested apart from ground distance, so a car on a road well above or below the
        // crossing passes untouched.
        const double flat = std::hypot(p.x - m.x, p.z - m.z);
        if (std::abs(p.y - m.y) < HIT_HEIGHT && flat < HIT_RADIUS) {
            car->take_hit();
            // The sounds depend on the car really spinning after take_hit, not on the contact
            // alone.
            if (car->is_spinning()) {
                if (_forklift) _horn(2.0, m);
                if (sfx) sfx->play_at("thud", p, 0.0);
            }
        }
    }
}

VariantArray CowCrossing::net_state() const {
    return {Variant(snap(_x, 0.01)), Variant(_direction >= 0.0 ? 1.0 : -1.0), Variant(snap(_rest, 0.01))};
}

void CowCrossing::net_apply(const VariantArray& state, double age) {
    if (state.size() < 3) return;
    for (size_t i = 0; i < 3; ++i)
        if (!state[i].is_number() || !std::isfinite(state[i].as_real())) return;
    if (!std::isfinite(age)) return;
    double x = state[0].as_real();
    const double direction = state[1].as_real() >= 0.0 ? 1.0 : -1.0;
    double rest = std::clamp(state[2].as_real(), -REST_MAX, REST_MAX);
    double walking = age;
    if (rest > 0.0) {
        // Projects the state forward by its age: a rest of 1 s that is 1.5 s old has ended and
        // left 0.5 s of walking, 1.2 m at 2.4 m/s.
        walking = std::max(age - rest, 0.0);
        rest = std::max(rest - age, 0.0);
    }
    x = std::clamp(x + direction * _speed * walking, -_turn_at, _turn_at);
    const bool was_standing = _rest > 0.0;
    const bool standing = rest > 0.0;
    // Differences of up to 0.25 s here and 0.4 m below are left alone, so small timing errors do
    // not make the figure jump. A switch between standing and walking is taken over regardless.
    if (was_standing != standing || std::abs(rest - _rest) > 0.25) _rest = rest;
    if (direction != _direction || std::abs(x - _x) > 0.4) {
        _x = x;
        _direction = direction;
    }
    const bool now_standing = _rest > 0.0;
    // The physics tick reacts only to transitions it makes itself, so the clip and the horn have
    // to be switched here.
    if (was_standing && !now_standing) {
        _play(WALK);
        if (_forklift) _horn(-4.0, cow_position());
    } else if (!was_standing && now_standing) {
        _play(IDLE);
    }
    _place_model();
}
