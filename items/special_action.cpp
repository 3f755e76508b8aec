/*
 * Runs one special action for a car, chosen by its key. start stores the cars, then sets up a drop
 * countdown or begins a lasting effect; _physics_process checks the owner and passes each tick to
 * _drop, _water, _ram, _crush or _tow. The action ends through _finish, which frees the node once.
 * Cars are held through handles that may turn null between ticks, so they are fetched anew each
 * time; the per-kind methods rely on the owner having been checked just before.
 */
#include "items/special_action.h"

#include "core/audio/sfx.h"
#include "core/roster/vehicles.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/curve.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "engine/scene/scene_tree.h"
#include "items/car_handles.h"
#include "items/special_cork.h"
#include "items/special_hazard.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/special_fx.h"
#include "toolkit/vehicle_geometry.h"
#include "vehicle/arcade_car.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Number of drops and seconds between them. start reads this with at(), which throws on a missing
// key, so every kind that is_drop accepts needs an entry. Ten drops 0.3 s apart have nine gaps,
// about 2.7 s in all.
const std::map<std::string, std::pair<int, double>> SpecialAction::REPEAT = {
    {"probierboxen", {1, 0.0}}, {"heuballen", {1, 0.0}},    {"oelspur", {10, 0.3}},
    {"qualm", {1, 0.0}},        {"sandfontaene", {1, 0.0}}, {"korken", {3, 0.18}},
};

namespace {

Sfx* sfx() { return Sfx::instance(); }

// Searches depth first and returns the first match. A node with the right name that is no Node3D
// ends its own branch with null, and the search goes on among its siblings.
Node3D* find_named(Node* n, const std::string& name) {
    if (!n) return nullptr;
    if (n->get_name() == name) return dynamic_cast<Node3D*>(n);
    for (int i = 0; i < n->get_child_count(); ++i)
        if (Node3D* hit = find_named(n->get_child(i), name)) return hit;
    return nullptr;
}

std::shared_ptr<StandardMaterial> metal(const Color& c, double metallic, double roughness) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo_color = c;
    m->metallic = metallic;
    m->roughness = roughness;
    return m;
}

// Models look along their negative Z axis. The caller must already know that c and its car_mesh
// are not null.
Vec3 model_forward(const ArcadeCar* c) { return -c->car_mesh->get_global_transform().basis[2]; }

}  // namespace

bool SpecialAction::runs(const std::string& kind) {
    return is_drop(kind) || kind == "wasserwerfer" || kind == "kuhfaenger" || kind == "plattmacher" ||
           kind == "haken";
}

double SpecialAction::_length() const {
    const ArcadeCar* c = car.get();
    const double l = c ? Vehicles::find(c->vehicle_id).length : 0.0;
    // A car that is gone or has no positive length in the roster counts as 4 long, so reaches and
    // the placing of visuals never start from zero.
    return l > 0.0 ? l : 4.0;
}

bool SpecialAction::_hittable(const ArcadeCar* c) const {
    // Includes the test for ball, so loops may read its position straight after this check.
    return c && c != car.get() && c->ball && c->is_visible() && !CarHandles::holds(friends, c);
}

void SpecialAction::start(const std::string& action, ArcadeCar* from, const std::vector<ArcadeCar*>& all_cars,
                          const std::vector<ArcadeCar*>& friend_cars, bool forward_only) {
    kind = action;
    car = from;
    cars = CarHandles::of(all_cars);
    friends = CarHandles::of(friend_cars);
    _rng.set_seed(SceneTree::rng_of(this).randi());
    // Nothing to run (an unknown key from a fault or the network) or nobody to run it on.
    if (!runs(kind) || !from || !from->ball || !from->car_mesh) {
        _finish();
        return;
    }
    const Vec3 at = from->ball->get_global_position();
    if (is_drop(kind)) {
        _drops_left = REPEAT.at(kind).first;
        _interval = REPEAT.at(kind).second;
        return;
    }
    // The visuals are children laid out in the car's own coordinates, so the node takes the
    // model's pose first.
    set_global_transform(from->car_mesh->get_global_transform());
    if (kind == "wasserwerfer") {
        _build_water();
        if (sfx()) sfx()->play_at("spray", at, -2.0);
    } else if (kind == "kuhfaenger") {
        _build_bar();
        if (sfx()) sfx()->play_at("shield_on", at);
    } else if (kind == "plattmacher") {
        from->start_crush(CRUSH_TIME);
        if (sfx()) sfx()->play_at("launch", at);
        if (Node* p = get_parent()) SpecialFx::ground_ring(p, at, Color(1, 0.55f, 0.15f, 0.5f), 7.0, 0.5);
    } else if (kind == "haken") {
        // The target is chosen once and never replaced. With none in reach the owner gets a boost
        // instead and the action ends before any rope is built.
        _target = _find_target(forward_only);
        if (!_target) {
            from->start_boost(TOW_FALLBACK, forward_only);
            _finish();
            return;
        }
        _build_rope();
        if (sfx()) sfx()->play_at("launch", at);
    }
}

void SpecialAction::_finish() {
    if (_done) return;
    _done = true;
    queue_free();
}

void SpecialAction::_physics_process(double delta) {
    if (_done) return;
    ArcadeCar* c = car.get();
    // What the per-kind methods read from the owner without asking is tested here on every tick,
    // since the car may leave or be hidden while the action runs.
    if (!c || !c->is_visible() || !c->ball || !c->car_mesh) {
        _finish();
        return;
    }
    age += delta;
    if (is_drop(kind)) {
        _next_drop -= delta;
        if (_next_drop > 1e-9) return;  // ticks that add up to the interval count as reaching it
        // Restarts at the full interval without carrying over the overshoot: 0.18 s at 60 ticks a
        // second is 10.8 ticks, so corks follow every 11.
        _next_drop = _interval;
        _drop();
        if (--_drops_left <= 0) _finish();
        return;
    }
    if (kind == "wasserwerfer") _water(delta);
    else if (kind == "kuhfaenger") _ram();
    else if (kind == "plattmacher") _crush();
    else if (kind == "haken") _tow(delta);
}

void SpecialAction::_drop() {
    Node* parent = get_parent();
    ArcadeCar* c = car.get();
    if (!parent || !c) return;
    // Handles of cars that have gone give null and are left out, so the new object is given live
    // cars only.
    std::vector<ArcadeCar*> all, mates;
    for (const auto& r : cars)
        if (ArcadeCar* x = r.get()) all.push_back(x);
    for (const auto& r : friends)
        if (ArcadeCar* x = r.get()) mates.push_back(x);
    if (kind == "korken") {
        const double spread = _rng.randf_range(-CORK_SPREAD, CORK_SPREAD) * std::numbers::pi / 180.0;
        // Added to the parent, not to this node, so that it outlives the action; it is in the tree
        // before launch is called.
        parent->add_child(std::make_unique<SpecialCork>())->launch(c, all, mates, spread);
    } else {
        parent->add_child(std::make_unique<SpecialHazard>())->place(kind, c, all, mates);
    }
}

void SpecialAction::_water(double delta) {
    ArcadeCar* c = car.get();
    set_global_transform(c->car_mesh->get_global_transform());
    if (Node3D* nozzle = find_named(c->body, "water_nozzle")) {
        // Jet and streams are children, so the nozzle's world position is brought into this node's
        // space; that needs the pose set just above. Without such a node they stay where
        // _build_water put them.
        const Vec3 local = get_global_transform().xform_inv(nozzle->get_global_position());
        if (_jet) _jet->set_position(local);
        for (Node3D* s : _streams) s->set_position(local);
    }
    const Vec3 forward = model_forward(c);
    const Vec3 here = c->ball->get_global_position();
    for (const auto& r : cars) {
        ArcadeCar* other = r.get();
        if (!_hittable(other)) continue;
        const Vec3 to = other->ball->get_global_position() - here;
        const double d = glm::length(to);
        if (d >= WATER_REACH || d < 1e-6 || glm::dot(to / d, forward) <= WATER_CONE) continue;
        // Flames are put out for every car in the jet, while the push and the splash need
        // slow_down to return true.
        other->put_out_flames();
        if (!other->slow_down(0.4)) continue;
        other->push_away(forward, WATER_PUSH * delta);
        // One timer serves all cars and runs only while one is being pushed; it keeps a burst from
        // being spawned on every tick.
        _splash -= delta;
        if (_splash <= 0.0) {
            _splash = 0.12;
            if (Node* p = get_parent())
                SpecialFx::burst(p, other->ball->get_global_position() + Vec3(0, 0.8, 0), "water_drop", 0.25,
                                 Color(0.8f, 0.95f, 1, 0.85f), Color(0.6f, 0.85f, 1, 0), 7, 0.4, 5.0, false, -9.0);
        }
    }
    if (age >= WATER_TIME) _finish();
}

void SpecialAction::_ram() {
    ArcadeCar* c = car.get();
    set_global_transform(c->car_mesh->get_global_transform());
    const double reach = _length() / 2.0 + RAM_REACH;
    const Vec3 forward = model_forward(c);
    const Vec3 here = c->ball->get_global_position();
    for (const auto& r : cars) {
        ArcadeCar* other = r.get();
        // A spinning car is passed over, or staying in reach would hit it again each tick.
        if (!_hittable(other) || other->is_spinning()) continue;
        const Vec3 to = other->ball->get_global_position() - here;
        const double d = glm::length(to);
        if (d >= reach || d < 1e-6 || glm::dot(to / d, forward) <= RAM_CONE) continue;
        other->take_hit(c);
        const Vec3 at = other->ball->get_global_position();
        if (sfx()) sfx()->play_at("crash", at, 2.0);
        if (Node* p = get_parent()) SpecialFx::glow(p, at + Vec3(0, 1, 0), "star_06", 2.2, Color(1, 0.85f, 0.5f), 0.35);
    }
    // From 4.5 s on the bar blinks in a 0.3 s rhythm, hidden for 0.12 s and shown for 0.18 s: at
    // 4.6 s the remainder is 0.1 and it is hidden, at 4.7 s it is 0.2 and the bar shows.
    if (_bar) _bar->set_visible(age < 4.5 || std::fmod(age, 0.3) > 0.12);
    if (age >= RAM_TIME) {
        if (sfx()) sfx()->play_at("power_off", here);
        _finish();
    }
}

void SpecialAction::_crush() {
    ArcadeCar* c = car.get();
    // Measured from the centre of the car in all directions; unlike _ram there is no test for what
    // lies in front.
    const double reach = _length() / 2.0 + CRUSH_REACH;
    const Vec3 here = c->ball->get_global_position();
    for (const auto& r : cars) {
        ArcadeCar* other = r.get();
        if (!_hittable(other) || other->is_spinning()) continue;
        const Vec3 at = other->ball->get_global_position();
        if (glm::length(at - here) >= reach) continue;
        other->take_hit(c);
        other->squash();
        if (sfx()) sfx()->play_at("thud", at, 4.0);
        if (Node* p = get_parent()) SpecialFx::ground_ring(p, at, Color(1, 0.6f, 0.2f, 0.45f), 4.0, 0.35);
    }
    if (age >= CRUSH_TIME) {
        if (sfx()) sfx()->play_at("power_off", here);
        _finish();
    }
}

ArcadeCar* SpecialAction::_find_target(bool forward_only) const {
    const ArcadeCar* c = car.get();
    const Vec3 here = c->ball->get_global_position();
    const Vec3 forward = model_forward(c);
    ArcadeCar* best = nullptr;
    // Starts as the largest reach and shrinks with each find, so the loop ends with the nearest
    // car; on equal distances the earlier one stays.
    double best_d = TOW_REACH;
    for (const auto& r : cars) {
        ArcadeCar* other = r.get();
        if (!_hittable(other)) continue;
        const Vec3 to = other->ball->get_global_position() - here;
        const double d = glm::length(to);
        if (d >= best_d || d < 1e-6) continue;
        // A cosine of 0.5 is 60 degrees to either side.
        if (forward_only && glm::dot(to / d, forward) <= 0.5) continue;
        best = other;
        best_d = d;
    }
    return best;
}

void SpecialAction::_tow(double delta) {
    ArcadeCar* c = car.get();
    ArcadeCar* t = _target.get();
    if (!t || !t->is_visible() || !t->ball || !t->car_mesh || age >= TOW_TIME) {
        _finish();
        return;
    }
    const Vec3 here = c->ball->get_global_position();
    const Vec3 there = t->ball->get_global_position();
    if (glm::length(there - here) < TOW_RELEASE) {
        if (sfx()) sfx()->play_at("bump", here);
        _finish();
        return;
    }
    Vec3 dir = flat(there - here);
    if (glm::length(dir) > 1e-6) {
        dir = normalized(dir);
        const Vec3 v = c->ball->get_linear_velocity();
        const Vec3 want = dir * (c->max_speed + TOW_EXTRA_SPEED);
        // At 60 ticks a second this is 0.1, so a tenth of the gap to the wanted velocity closes
        // per tick; the clamp stops long ticks from overshooting.
        const double w = clampd(6.0 * delta, 0.0, 1.0);
        const Vec3 horizontal = flat(v) + (want - flat(v)) * w;
        // The vertical speed is kept, so the tow does not interfere with falling or climbing.
        c->ball->set_linear_velocity(Vec3(horizontal.x, v.y, horizontal.z));
        const Vec3 f = flat(model_forward(c));
        if (glm::length(f) > 1e-6) {
            const Vec3 fn = normalized(f);
            const double angle = std::atan2(fn.z * dir.x - fn.x * dir.z, glm::dot(fn, dir));
            c->car_mesh->rotate_y(-angle * clampd(5.0 * delta, 0.0, 1.0));
        }
    }
    const Vec3 a = c->car_mesh->get_global_position() + Vec3(0, 0.8, 0);
    const Vec3 b = t->car_mesh->get_global_position() + Vec3(0, 0.8, 0);
    const double d = glm::length(b - a);
    // The node sits midway between the cars with its negative Z towards the target. The rope is
    // one unit long, so scaling Z by d makes it reach both ends, and the hook at -d / 2 lies at
    // the target's end; for d = 8 that is -4.
    set_global_position((a + b) * 0.5);
    if (d > 0.1) look_at(b, std::abs(glm::dot((b - a) / d, Vec3(0, 1, 0))) > 0.99 ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
    if (_rope) _rope->set_scale(Vec3(1, 1, std::max(d, 0.01)));
    if (_hook) _hook->set_position(Vec3(0, 0, -d / 2.0));
}

void SpecialAction::_build_water() {
    const double length = _length();
    Vec3 nozzle(0, 1.6, -0.4 * length);
    _jet = create_child<Node3D>("WaterJet");
    _jet->set_position(nozzle);
    // The core: a bending tube that thins out towards its end.
    std::vector<std::vector<Vec3>> rings;
    for (int i = 0; i <= 20; ++i) {
        const double t = 0.6 * i / 20.0;
        // t runs to 0.6, which puts the end of the tube 18 ahead of the nozzle and 2.34 below it.
        const Vec3 c(0, -1.8 * t - 3.5 * t * t, -30 * t);
        const double r = 0.045 + 0.11 * t;
        std::vector<Vec3> ring;
        for (int k = 0; k <= 8; ++k) {
            // Nine points from pi to -pi: the last falls on the first and closes the tube.
            const double a = std::numbers::pi * (1.0 - 2.0 * k / 8.0);
            ring.push_back(c + Vec3(-std::cos(a) * r, std::sin(a) * r, 0));
        }
        rings.push_back(ring);
    }
    auto look = std::make_shared<StandardMaterial>();
    look->albedo_color = Color(0.62f, 0.85f, 0.94f, 0.63f);
    look->transparency = StandardMaterial::Transparency::ALPHA;
    look->vertex_color_use_as_albedo = true;
    look->roughness = 0.22;
    look->emission_enabled = true;
    look->emission = Color(0.22f, 0.36f, 0.4f);
    look->emission_energy = 0.15;
    MeshInstance3D* core = FleetParts::loft(_jet, rings, look);
    core->set_cast_shadow(false);
    // The jet breaks up over its last stretch: full alpha up to t = 0.45, none at its end.
    if (auto mesh = core->get_mesh(); mesh && mesh->get_surface_count() > 0) {
        SurfaceArrays arrays = mesh->surface_get_arrays(0);
        arrays.colors.resize(arrays.positions.size());
        for (size_t v = 0; v < arrays.positions.size(); ++v) {
            // Recovers t from the depth, as the rings were placed at z = -30 t.
            const double t = std::clamp(-arrays.positions[v].z / 30.0, 0.0, 0.6);
            arrays.colors[v] = glm::vec4(1.0f, 1.0f, 1.0f, float(1.0 - smoothstep(0.45, 0.6, t)));
        }
        mesh->surface_update(0, std::move(arrays));
    }
    auto stream = [&](const char* name, const std::string& image, double size, Color a, Color b, int n,
                      double spread, bool growing) {
        auto p = SpecialFx::particles(image, size, a, b, n, 0.62);
        p->set_name(name);
        p->set_position(nozzle);
        p->set_direction(normalized(Vec3(0, -0.06, -1)));
        p->set_spread(spread);
        p->set_initial_velocity_min(27.0);
        p->set_initial_velocity_max(31.0);
        p->set_gravity(Vec3(0, -7, 0));
        p->set_scale_amount_min(0.5);
        p->set_scale_amount_max(1.4);
        // The stream widens as it flies: 0.35 of its size at the nozzle, full at the end of its life.
        if (growing) p->set_scale_amount_curve(Curve::create_line(0.35, 1.0));
        _streams.push_back(add_child(std::move(p)));
    };
    stream("Strahl", "smoke_07", 0.32, Color(0.72f, 0.9f, 1, 0.68f), Color(0.75f, 0.92f, 1, 0), 44, 1.4, true);
    stream("Spruehnebel", "water_drop", 0.17, Color(0.9f, 0.97f, 1, 0.85f), Color(0.7f, 0.9f, 1, 0), 48, 5.0,
           false);
}

void SpecialAction::_build_bar() {
    _bar = create_child<Node3D>("Rammbuegel");
    // With a length of 4 the bar stands 2.35 ahead of the model's origin.
    _bar->set_position(Vec3(0, 0.15, -_length() / 2.0 - 0.35));
    _bar->set_scale(Vec3(0.72, 1, 1));
    auto chrome = metal(Color(0.82f, 0.84f, 0.88f), 0.9, 0.2);
    auto yellow = VehicleGeometry::material(Color(1.0f, 0.78f, 0.1f));
    VehicleGeometry::solid(_bar, Vec3(0, 1.45, 0), Vec3(2.9, 0.2, 0.2), chrome, 0.075);
    VehicleGeometry::solid(_bar, Vec3(0, 0.85, -0.05), Vec3(3.0, 0.32, 0.32), yellow, 0.075);
    VehicleGeometry::solid(_bar, Vec3(0, 0.3, 0), Vec3(2.9, 0.2, 0.2), chrome, 0.075);
    for (double x : {-1.35, -0.45, 0.45, 1.35}) VehicleGeometry::solid(_bar, Vec3(x, 0.85, 0), Vec3(0.2, 1.4, 0.2), chrome, 0.075);
    VehicleGeometry::merge_solids(_bar);
}

void SpecialAction::_build_rope() {
    auto rope_look = std::make_shared<StandardMaterial>();
    rope_look->albedo_color = Color(1, 0.78f, 0.1f);
    rope_look->emission_enabled = true;
    rope_look->emission = Color(1, 0.6f, 0.05f);
    rope_look->emission_energy = 0.08;
    _rope = create_child<Node3D>("Seil");
    FleetParts::cylinder(_rope, Vec3(0, 0, -0.5), Vec3(0, 0, 0.5), 0.035, rope_look);
    _hook = create_child<Node3D>("TowHook");
    auto steel = VehicleGeometry::material(Color::html("#bacad0"), 0.32);
    std::vector<Vec3> arc;
    for (int i = 0; i < 10; ++i) {
        // Ten points from -18 to 279 degrees form an open ring; the straight shank joins it at the
        // first point.
        const double a = -0.1 * std::numbers::pi + (i / 9.0) * 1.65 * std::numbers::pi;
        arc.push_back(Vec3(0.17 * std::cos(a), 0.17 * std::sin(a), 0));
    }
    FleetParts::cylinder(_hook, Vec3(0.15, 0.35, 0), arc[0], 0.04, steel);
    for (size_t i = 1; i < arc.size(); ++i) FleetParts::cylinder(_hook, arc[i - 1], arc[i], 0.04, steel);
    VehicleGeometry::merge_solids(_hook);  // one mesh, one draw
    // start sets the target before it builds the rope; in the other order this flash would be
    // missing.
    if (ArcadeCar* t = _target.get(); t && get_parent())
        SpecialFx::glow(get_parent(), t->ball->get_global_position() + Vec3(0, 1, 0), "star_06", 1.6,
                        Color(1, 0.85f, 0.3f), 0.4);
}
