/*
 * Moves registered scenery by re-posing each node from one accumulated clock. The registration
 * calls store a node with its rest pose and, for several kinds, a random phase; advance() then
 * walks the lists and writes new transforms, so a long frame causes a jump but no lasting drift.
 * After the posing, a throttled check looks for a moving car near a hopping chimp or a gull and
 * announces a call through Sfx and the `called` signal. The lists hold plain node pointers that
 * are dereferenced on each advance, so a registered node has to stay alive as long as the animator
 * runs.
 */
#include "worlds/lagoon/lagoon_life.h"

#include "core/audio/sfx.h"
#include "engine/core/rng.h"
#include "engine/render/box_mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/scene_tree.h"
#include "vehicle/arcade_car.h"
#include "worlds/lagoon/lagoon.h"

#include <cmath>

namespace {

constexpr Vec3 UP(0.0, 1.0, 0.0);
// Bounds in seconds of the random wait after a call. The chimps share one timer and the gulls
// another, so two chimps never call within 12 s of each other.
constexpr double CHIMP_PAUSE[2] = {12.0, 20.0};
constexpr double GULL_PAUSE[2] = {9.0, 16.0};

}  // namespace

LagoonLife::LagoonLife(std::string name) : Node3D(std::move(name)) {}

void LagoonLife::_ready() { set_process(true); }

// A generator of its own, so that the calls, which come only where cars pass, leave the scene's
// other draws alone.
Rng& LagoonLife::_chance() {
    if (!_draws_seeded) {
        // Costs the scene's generator exactly one draw, at the first registration or call that
        // needs chance.
        _draws.set_seed(SceneTree::rng_of(this).randi());
        _draws_seeded = true;
    }
    return _draws;
}

double LagoonLife::_phase() { return _chance().randf_range(0.0, TAU); }

void LagoonLife::_process(double delta) { advance(delta); }

void LagoonLife::bob(Node3D* node, double strength) {
    if (!node) return;
    // Of the position just the height is kept, so other code may still move the node in x and z.
    _bobbing.push_back({node, node->get_position().y, node->get_rotation(), deg_to_rad(strength), _phase()});
}

void LagoonLife::circle(Node3D* node, const Vec3& center, double radius, double speed, double start,
                        const Vec2& wake_size) {
    if (!node) return;
    Node3D* wake = nullptr;
    if (wake_size != Vec2(0.0)) {
        // The wake hangs under the animator and not under the boat, so the boat's pitch and roll
        // don't tilt it out of the water.
        auto* w = create_child<MeshInstance3D>(WAKE);
        w->set_mesh(_boat_wake_mesh());
        w->set_cast_shadow(false);
        w->set_scale(Vec3(wake_size.x, 1.0, wake_size.y));
        wake = w;
    }
    // Speed along the circle becomes an angular rate: 6 m/s at radius 30 gives 0.2 rad/s, a lap in
    // about 31 s. A radius of zero gives rate 0 and leaves the node at the centre.
    _circling.push_back({node, center, radius, radius > 0.0 ? speed / radius : 0.0, start, start, wake});
    _place_boat(_circling.back());
}

void LagoonLife::scuttle(Node3D* node, double reach) {
    if (!node) return;
    // Column 0 of the basis is the crab's own X axis seen from its parent, so it runs sideways
    // whichever way it was turned at registration.
    crabs.push_back({node, node->get_position(), reach, _phase(), node->get_basis()[0]});
}

void LagoonLife::hop(Node3D* node, bool chimp) {
    if (!node) return;
    monkeys.push_back({node, node->get_position().y, node->get_rotation(), _chance().randf_range(0.0, HOP_PHASE),
                       chimp});
}

void LagoonLife::spin(Node3D* node, const Vec3& axis, double rate) {
    if (!node) return;
    const double l = glm::length(axis);
    // An axis of almost no length falls back to X, since dividing by it would put NaN into the
    // basis.
    _spinning.push_back({node, l > 1e-9 ? axis / l : Vec3(1, 0, 0), rate, node->get_basis()});
}

void LagoonLife::launch(Node3D* node, Node3D* flame, double wait) {
    if (!node) return;
    if (flame) flame->set_visible(false);
    // The wait is stored as an absolute clock time, so a rocket registered late still gets its
    // full countdown; a negative time means seconds left on the pad.
    _rockets.push_back({node, flame, node->get_position().y, _clock + wait, -wait});
}

// The two hinges have to be created first, left then right, because advance() flaps children 0 and
// 1 by index. The bird gets no pose here; the next advance() places it.
Node3D* LagoonLife::gull(const Vec3& center, double radius, double height, double start, std::shared_ptr<Material> look) {
    auto* bird = create_child<Node3D>("Möwe");
    auto wing = BoxMesh::create(Vec3(1.0, 0.06, 0.34));
    // Left of a bird facing +Z is +X.
    for (double side : {1.0, -1.0}) {
        auto* hinge = bird->create_child<Node3D>(side > 0.0 ? "FlügelLinks" : "FlügelRechts");
        auto* w = hinge->create_child<MeshInstance3D>("Flügel");
        w->set_mesh(wing);
        w->set_material_override(look);
        // Half the wing's length of 1.0, so its inner edge lies on the hinge and the wing turns
        // about its root.
        w->set_position(Vec3(0.5 * side, 0.0, 0.0));
    }
    auto* body = bird->create_child<MeshInstance3D>("Rumpf");
    body->set_mesh(BoxMesh::create(Vec3(0.22, 0.2, 0.8)));
    body->set_material_override(std::move(look));
    const double rate = radius > 0.0 ? GULL_SPEED / radius : 0.0;
    _gulls.push_back({bird, center, radius, height, start, start, rate, _phase()});
    return bird;
}

void LagoonLife::_place_boat(Circling& c) {
    const Vec3 at = c.center + Vec3(std::cos(c.angle), 0.0, std::sin(c.angle)) * c.radius;
    c.node->set_position(at);
    const Vec3 r = c.node->get_rotation();
    // At angle 0 the node is on the +X side and moves towards +Z; a yaw of minus the angle keeps
    // its +Z side along the path from there on. Pitch is kept, and the roll sways by 0.03 rad at
    // most.
    c.node->set_rotation(Vec3(r.x, -c.angle, 0.03 * std::sin(0.7 * _clock + c.angle)));
    if (c.wake) {
        // Lifted a little off the sea plane, which lies exactly at WATER_Y, so the two surfaces
        // don't flicker through each other.
        c.wake->set_position(Vec3(at.x, Lagoon::WATER_Y + WAKE_LIFT, at.z));
        c.wake->set_rotation(Vec3(0.0, -c.angle, 0.0));
    }
}

void LagoonLife::advance(double delta) {
    _clock += delta;
    const double now = _clock;
    for (Bobbing& b : _bobbing) {
        const double t = 0.9 * now + b.seed;
        Vec3 p = b.node->get_position();
        p.y = b.y + 0.12 * std::sin(t);
        b.node->set_position(p);
        // The two tilts run at 0.8 and 0.63 of the heave's pace, so the node wanders about its
        // rest pose instead of rocking along one line.
        b.node->set_rotation(b.turn + Vec3(std::sin(0.8 * t), 0.0, std::cos(0.63 * t)) * b.strength);
    }
    for (Circling& c : _circling) {
        c.angle = c.start + c.rate * now;
        _place_boat(c);
    }
    // Starts from the rest basis each time, so rounding errors don't pile up. The spin stands on
    // the right, which makes the axis count in the node's own frame.
    for (Spinning& s : _spinning) s.node->set_basis(s.rest * basis_from_axis_angle(s.axis, s.rate * now));
    for (Rocket& r : _rockets) {
        // Waiting until the first lift-off, then 11 s of flight and 26 s on the pad, over and over.
        const double since = now - r.wait;
        r.time = since <= 0.0 ? since : fposmod(since, ROCKET_FLIGHT + ROCKET_REST);
        // With a cycle of 37 s, 40 s after the first lift-off gives 3, so the rocket is in its
        // second flight at 7 * 9 = 63 above ground. 20 s gives 20 - 37 = -17: on the pad, 17 s to
        // go.
        if (r.time > ROCKET_FLIGHT) r.time -= ROCKET_FLIGHT + ROCKET_REST;
        const bool flying = r.time > 0.0;
        Vec3 p = r.node->get_position();
        p.y = r.ground + 7.0 * std::pow(std::max(r.time, 0.0), 2.0);
        r.node->set_position(p);
        if (r.flame) {
            r.flame->set_visible(flying);
            if (flying) r.flame->set_scale(Vec3(0.85 + 0.25 * std::sin(30.0 * now)));
        }
    }
    for (Crab& c : crabs) {
        const double t = 0.7 * now + c.seed;
        // smoothstep is flat beyond ±0.7, so the crab waits at each end for about a quarter of its
        // 9 s round and runs in between, from its rest place to `reach` along its side. The second
        // term is the quick patter of its steps.
        c.node->set_position(c.from + c.side * (c.reach * smoothstep(-0.7, 0.7, std::sin(t))) +
                             UP * (0.025 * std::abs(std::sin(17.0 * now + t))));
    }
    for (Monkey& m : monkeys) {
        const double t = _cycle(m);
        // Two hops in the first second, with peaks at t = 0.25 and 0.75, then six seconds on the
        // ground. The sine is zero at t = 0 and t = 1, so the height never jumps.
        const double jump = t < 1.0 ? 0.85 * std::abs(std::sin(TAU * t)) : 0.0;
        Vec3 p = m.node->get_position();
        p.y = m.y + jump;
        m.node->set_position(p);
        m.node->set_rotation(Vec3(m.turn.x, m.turn.y + 0.7 * std::sin(0.6 * now + m.seed), m.turn.z));
    }
    for (Gull& g : _gulls) {
        g.angle = g.start + g.rate * now;
        g.node->set_position(g.center + Vec3(std::cos(g.angle) * g.radius, g.height + 2.0 * std::sin(0.4 * now + g.seed),
                                             std::sin(g.angle) * g.radius));
        g.node->set_rotation(Vec3(0.0, -g.angle, 0.0));
        const double flap = 0.5 * std::sin(5.0 * now + g.seed);
        if (g.node->get_child_count() >= 2) {
            // The wings point opposite ways from the body, so opposite signs move both tips up or
            // down together.
            static_cast<Node3D*>(g.node->get_child(0))->set_rotation(Vec3(0.0, 0.0, -flap));
            static_cast<Node3D*>(g.node->get_child(1))->set_rotation(Vec3(0.0, 0.0, flap));
        }
    }
    if (now >= _sound_check_at) {
        const Sfx* sfx = Sfx::instance();
        // While muted, the check time stays where it is, so the first advance after unmuting
        // checks at once. Without any Sfx the checks still run and the signal still fires.
        if (!(sfx && sfx->world_muted)) {
            _sound_check_at = now + CALL_CHECK;
            _update_calls();
        }
    }
}

void LagoonLife::_call(const std::string& sound, const Vec3& where, double volume_db, double hearing_radius) {
    if (Sfx* sfx = Sfx::instance()) sfx->play_at(sound, where, volume_db, hearing_radius);
    called.emit(sound, where);
}

void LagoonLife::_update_calls() {
    SceneTree* tree = get_tree();
    if (!tree) return;
    const std::vector<Node*>& cars = tree->group_view("cars");
    if (cars.empty()) return;
    // A timer is set anew only when a call is made. With no car in range it stays expired, and the
    // search repeats at each check.
    if (_clock >= _chimp_call_at) {
        _candidates.clear();
        for (const Monkey& m : monkeys)
            if (m.chimp && _cycle(m) < CHIMP_CALL_WINDOW) _candidates.push_back(m.node);
        if (Node3D* chimp = _closest_to_racer(_candidates, cars, CHIMP_RADIUS)) {
            _call("chimp_call", chimp->get_global_position() + UP, -9.0, 50.0);
            _chimp_call_at = _clock + _chance().randf_range(CHIMP_PAUSE[0], CHIMP_PAUSE[1]);
        }
    }
    if (_clock >= _gull_call_at) {
        _candidates.clear();
        for (const Gull& g : _gulls) _candidates.push_back(g.node);
        if (Node3D* bird = _closest_to_racer(_candidates, cars, GULL_RADIUS)) {
            _call("gull_call", bird->get_global_position(), -12.0, 70.0);
            _gull_call_at = _clock + _chance().randf_range(GULL_PAUSE[0], GULL_PAUSE[1]);
        }
    }
}

Node3D* LagoonLife::_closest_to_racer(const std::vector<Node3D*>& sources, const std::vector<Node*>& racers,
                                      double radius) {
    Node3D* best = nullptr;
    // Starting from the squared radius makes the range test and the search for the nearest one
    // comparison; on a tie the first one found stays.
    double best_d2 = radius * radius;
    for (Node* n : racers) {
        const auto* car = dynamic_cast<const ArcadeCar*>(n);
        // The absolute speed lets a reversing car count as well.
        if (!car || !car->ball || !car->is_visible() || car->frozen || std::abs(car->forward_speed) < CALL_SPEED) continue;
        const Vec3 at = car->ball->get_global_position();
        for (Node3D* s : sources) {
            const Vec3 d = s->get_global_position() - at;
            const double d2 = glm::dot(d, d);
            if (d2 < best_d2) {
                best_d2 = d2;
                best = s;
            }
        }
    }
    return best;
}

std::shared_ptr<Mesh> LagoonLife::_boat_wake_mesh() {
    // Built on first use and then kept for the life of the thread.
    thread_local std::shared_ptr<Mesh> mesh;
    if (mesh) return mesh;
    auto look = StandardMaterial::create(Color(1, 1, 1), 1.0);
    look->transparency = StandardMaterial::Transparency::ALPHA;
    look->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    // Mirroring the band to the other side reverses its triangles' winding, so with culling on one
    // of the two would vanish from above.
    look->cull_mode = StandardMaterial::CullMode::DISABLED;
    look->vertex_color_use_as_albedo = true;
    SurfaceBuilder sb;
    sb.begin();
    sb.set_normal(UP);
    constexpr int SEGMENTS = 10;
    auto vertex = [&](double side, double t, double v) {
        // t runs from the bow end to the tail and v from the band's inner edge (-1) to its outer
        // edge (1). The band's middle goes from 0.24 out to 0.92 while it widens, and its alpha
        // falls from 0.67 to 0. circle() scales this unit shape to the wake's size.
        const double spread = 0.24 + 0.68 * t + v * (0.055 + 0.066 * t);
        sb.set_color(Color(0.89f, 0.98f, 1.0f, float(0.67 * (1.0 - smoothstep(0.1, 1.0, t)))));
        sb.add_vertex(Vec3(side * spread, 0.0, -0.28 - 0.72 * t));
    };
    for (double side : {-1.0, 1.0})
        for (int k = 0; k < SEGMENTS; ++k) {
            const double t0 = k / double(SEGMENTS), t1 = (k + 1) / double(SEGMENTS);
            vertex(side, t0, -1.0), vertex(side, t1, -1.0), vertex(side, t1, 1.0);
            vertex(side, t0, -1.0), vertex(side, t1, 1.0), vertex(side, t0, 1.0);
        }
    sb.set_material(look);
    mesh = sb.commit();
    return mesh;
}
