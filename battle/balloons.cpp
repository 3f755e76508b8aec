/*
 * Floats a bunch of balloons above a car, each on a cord tied to one knot on the roof. create
 * hangs the cluster on the car and _build makes the nodes; then _update runs each frame, reading
 * the car's drawn pose and velocity, swinging the balloons as damped springs around the knot and
 * redrawing the cords. The cluster ignores its parent's transform and works in world coordinates.
 * pop takes balloons off one by one and stops the updates after the last.
 */
#include "battle/balloons.h"

#include "engine/core/rng.h"
#include "engine/physics/rigid_body_3d.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/physics_interpolation.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/scene_tree.h"
#include "toolkit/kit.h"
#include "toolkit/vehicle_geometry.h"
#include "vehicle/arcade_car.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {


// The distance _update holds between the knot and a balloon's tied end. rest aims slightly further
// out, but that outward pull is removed again with the rest of the radial motion.
constexpr double OFFSET_LENGTH = Balloons::STRING_LENGTH - 0.018;
// Just under two radii, so neighbours may touch lightly before they push each other apart.
constexpr double PUSH_REACH = 1.95 * Balloons::RADIUS;
constexpr double AIRFLOW_LIMIT = 1.95;
const Vec3 UP(0.0, 1.0, 0.0);

Vec3 limit(const Vec3& v, double length) {
    const double l = glm::length(v);
    return l > length ? v * (length / l) : v;
}

// The fallback stands in for vectors too short to have a direction, where dividing would give NaN
// or noise.
Vec3 unit(const Vec3& v, const Vec3& fallback) {
    const double l = glm::length(v);
    return l > 1e-9 ? v / l : fallback;
}

// Unit circle in the xz plane. Turned by basis_up, whose y axis follows the cord, it becomes a
// ring across the cord.
const std::array<Vec3, Balloons::CORD_SIDES>& cord_directions() {
    static const std::array<Vec3, Balloons::CORD_SIDES> dirs = [] {
        std::array<Vec3, Balloons::CORD_SIDES> d{};
        for (int k = 0; k < Balloons::CORD_SIDES; ++k) {
            const double a = 2.0 * PI * k / Balloons::CORD_SIDES;
            d[size_t(k)] = Vec3(std::cos(a), 0.0, std::sin(a));
        }
        return d;
    }();
    return dirs;
}

}  // namespace

// Gives null without a car and treats a negative count as 0. The car owns the cluster, and the
// returned pointer only refers to it. _build comes after add_child because it asks the scene tree
// for a random number through this node.
Balloons* Balloons::create(ArcadeCar* for_car, const Color& team_color, int count) {
    if (!for_car) return nullptr;
    auto cluster = std::make_unique<Balloons>();
    cluster->_car = for_car;
    cluster->_color = team_color;
    Balloons* raw = for_car->add_child(std::move(cluster));
    raw->_build(std::max(count, 0));
    return raw;
}

// One mesh, made on the first call and shared by the clusters. It turns a profile of (radius,
// height) points, listed from the tied end to the crown, around the y axis.
std::shared_ptr<Mesh> Balloons::balloon_mesh() {
    static std::shared_ptr<Mesh> mesh = [] {
        std::vector<Vec2> profile = {{0.0, TIE_Y},
                                     {0.052, TIE_Y + 0.004},
                                     {0.06, TIE_Y + 0.023},
                                     {0.031, TIE_Y + 0.045},
                                     {0.034, -HEIGHT * 0.5 - 0.075}};
        // Starts at 1 because the last neck point already has the height this formula gives for s
        // = 0. The radius is 0.95 RADIUS half way up and peaks a little higher, which makes the
        // body fuller at the top.
        for (int k = 1; k <= 26; ++k) {
            const double s = k / 26.0;
            const double th = s * PI;
            profile.emplace_back(std::sin(th) * RADIUS * (0.66 + 0.58 * s),
                                 -std::cos(th) * HEIGHT / 2.0 - (1.0 - s) * (1.0 - s) * 0.075);
        }
        SurfaceBuilder sb;
        sb.begin();
        constexpr int SEGMENTS = 24;
        auto at = [](const Vec2& p, double angle) { return Vec3(p.x * std::cos(angle), p.y, p.x * std::sin(angle)); };
        for (size_t i = 0; i + 1 < profile.size(); ++i) {
            const Vec2 a = profile[i], b = profile[i + 1];
            for (int s = 0; s < SEGMENTS; ++s) {
                const double p0 = 2.0 * PI * s / SEGMENTS, p1 = 2.0 * PI * (s + 1) / SEGMENTS;
                if (a.x > 0.0) VehicleGeometry::triangle(sb, at(a, p0), at(b, p1), at(a, p1));
                // Each quad is two triangles, and the one that would collapse to a line at a pole
                // is left out. At the crown sin(PI) comes out as a tiny number instead of 0, hence
                // the small threshold.
                if (b.x > 0.00001) VehicleGeometry::triangle(sb, at(a, p0), at(b, p0), at(b, p1));
            }
        }
        sb.index();
        sb.generate_normals();
        return sb.commit();
    }();
    return mesh;
}

// Needs a unit vector. Side is taken across up and the -z axis, so it vanishes when up lies along
// z, and the x axis then replaces it. Straight up gives side (-1, 0, 0) and z (0, 0, -1), a half
// turn that a round balloon doesn't show.
Basis Balloons::basis_up(const Vec3& up) {
    Vec3 side = glm::cross(up, Vec3(0.0, 0.0, -1.0));
    if (glm::length(side) < 0.01) side = Vec3(1.0, 0.0, 0.0);
    side = glm::normalize(side);
    const Vec3 z = unit(glm::cross(side, up), Vec3(0.0, 0.0, 1.0));
    return Basis(side, up, z);
}

// Uses the interpolated pose of the car's mesh, so the knot stays on the car as drawn and not as
// last stepped by physics. Without a mesh the car's own transform serves, without a car the
// identity.
Transform3D Balloons::_model_pose() const {
    if (!_car || !_car->car_mesh) return _car ? _car->get_global_transform() : Transform3D();
    return PhysicsInterpolation::get_global_transform(_car->car_mesh);
}

Vec3 Balloons::_roof_point() const {
    if (!_car || !_car->body) return Vec3(0.0, 1.4, 0.0);
    const Aabb box = Kit::_bounds(_car->body, _car->body->get_transform());
    if (box.size == Vec3(0.0) && box.position == Vec3(0.0)) return Vec3(0.0, 1.4, 0.0);
    const Vec3 c = box.center();
    // 5 cm below the highest point of the body's box, so the knot sits in the roof instead of
    // hovering over it.
    return Vec3(c.x, box.end().y - 0.05, c.z);
}

void Balloons::_build(int count) {
    // Top level with an identity transform makes local coordinates equal world coordinates, which
    // the positions written in _update rely on. Interpolation is off because those positions
    // already follow an interpolated pose every frame.
    set_as_top_level(true);
    set_transform(Transform3D());
    PhysicsInterpolation::set_enabled(this, false);
    // A random start keeps the bunches of different cars from fluttering in step.
    _time = SceneTree::rng_of(this).randf_range(0.0, 10.0);
    _anchor = _roof_point();

    auto body = std::make_shared<StandardMaterial>();
    body->albedo_color = _color;
    body->roughness = 0.29;
    body->specular = 0.52;
    body->emission_enabled = true;
    body->emission = _color;
    body->emission_energy = 0.12;
    body->clearcoat_enabled = true;
    body->clearcoat = 0.3;
    body->clearcoat_roughness = 0.22;
    body->rim_enabled = true;
    body->rim = 0.35;
    body->rim_tint = 0.6;
    _balloon_material = body;
    auto cord = std::make_shared<StandardMaterial>();
    cord->albedo_color = Color::html("dad3be");
    cord->roughness = 0.85;
    cord->cull_mode = StandardMaterial::CullMode::DISABLED;
    _string_material = cord;

    for (int i = 0; i < count; ++i) {
        auto* node = create_child<MeshInstance3D>("Balloon" + std::to_string(i + 1));
        node->set_mesh(balloon_mesh());
        node->set_material_override(_balloon_material);
        node->set_cast_shadow(true);
        _balloons.push_back({node, rest(i, count, Vec3(0.0)), Vec3(0.0)});
    }
    _string_mesh = std::make_shared<Mesh>();
    _strings = create_child<MeshInstance3D>("Strings");
    _strings->set_mesh(_string_mesh);
    _strings->set_material_override(_string_material);
    _strings->set_cast_shadow(false);
    _fastener = create_child<MeshInstance3D>("Fastener");
    auto knot = std::make_shared<SphereMesh>(0.048, 0.072, 12, 6);
    _fastener->set_mesh(knot);
    _fastener->set_material_override(_string_material);

    _last_anchor = _model_pose().xform(_anchor);
    // With _first set, this call puts the balloons straight at their rest positions, so they are
    // in place before the first frame. It needs _anchor, the nodes and _string_mesh from above.
    _first = true;
    _update(0.0);
    set_process(!_balloons.empty());
}

// Where balloon i wants to hang, as an offset from the knot. Balloons line up across the car:
// three of them get sides of -1, 0 and 1 times SPREAD. Wind is added before the length is reset,
// so it tilts the cord and never stretches it. After a pop the total shrinks and the others drift
// to new places.
Vec3 Balloons::rest(int i, int total, const Vec3& wind) const {
    const Basis b = _model_pose().basis;
    const Vec3 right = unit(Vec3(b[0].x, 0.0, b[0].z), Vec3(1.0, 0.0, 0.0));
    const double side = (i - (total - 1) / 2.0) * SPREAD;
    const Vec3 flutter =
        Vec3(std::sin(_time * 1.7 + 2.1 * i), 0.0, std::cos(_time * 1.3 + 1.4 * i)) * 0.085;
    const Vec3 stagger = glm::cross(right, UP) * (0.19 - std::abs(side) * 0.4);
    const Vec3 sum = UP * STRING_LENGTH + right * side + stagger + flutter + wind;
    return unit(sum, UP) * STRING_LENGTH;
}

// The cap keeps a long frame from throwing the springs into growing swings.
void Balloons::_process(double delta) { _update(std::min(delta, MAX_STEP)); }

void Balloons::_update(double dt) {
    _time += dt;
    const Vec3 roof = _model_pose().xform(_anchor);
    _knot = roof + UP * 0.026;
    if (_fastener) {
        _fastener->set_transform(Transform3D(Basis(1.0), roof));
        _fastener->set_visible(!_balloons.empty());
    }
    Vec3 speed(0.0);
    if (_car) speed = _car->puppet ? _car->net_velocity : (_car->ball ? _car->ball->get_linear_velocity() : Vec3(0.0));
    speed.y *= 0.22;

    // A jump too large for the speed is taken as a teleport, and the balloons are set down anew
    // instead of being dragged along. At 40 m/s and a step of 0.05 s, up to 4.5 m still counts as
    // driving.
    const bool reset =
        _first || glm::length(roof - _last_anchor) > std::max(2.5, glm::length(speed) * dt * 2.0 + 0.5);
    _first = false;
    _last_anchor = roof;
    if (reset) {
        _fast = speed;
        _slow = speed;
    } else {
        // Two smoothed copies of the speed, one quick and one slow; the exponential form makes
        // them behave alike at different frame rates.
        _fast += (speed - _fast) * (1.0 - std::exp(-16.0 * dt));
        _slow += (speed - _slow) * (1.0 - std::exp(-3.5 * dt));
    }
    // Steady driving leans the balloons back, and the gap between the two speeds adds the swing.
    // In hard braking with slow at 15 and fast at 0, the sum is -0.69 + 1.725 = 1.035, so they
    // swing forward.
    _airflow = limit(-_slow * 0.046 - (_fast - _slow) * 0.115, AIRFLOW_LIMIT);

    const int n = count();
    if (reset)
        for (int i = 0; i < n; ++i) {
            _balloons[size_t(i)].offset = rest(i, n, _airflow);
            _balloons[size_t(i)].velocity = Vec3(0.0);
        }

    std::vector<Vec3>& force = _force;
    force.assign(size_t(n), Vec3(0.0));
    // Forces are worked out for the whole bunch before a balloon moves, so the result doesn't
    // depend on their order and two neighbours push each other equally.
    for (int i = 0; i < n; ++i) {
        const Balloon& b = _balloons[size_t(i)];
        Vec3 f = (rest(i, n, _airflow) - b.offset) * SPRING - b.velocity * DAMPING;
        for (int j = 0; j < n; ++j) {
            if (j == i) continue;
            const Vec3 d = b.offset - _balloons[size_t(j)].offset;
            const double dist = glm::length(d);
            if (dist < PUSH_REACH && dist > 0.001) f += d / dist * (PUSH_REACH - dist) * 54.0;
        }
        force[size_t(i)] = f;
    }
    for (int i = 0; i < n; ++i) {
        Balloon& b = _balloons[size_t(i)];
        b.velocity += force[size_t(i)] * dt;
        // The step is taken with the new velocity and then pulled back to the cord's length.
        // Removing the velocity along the cord leaves pure swinging; otherwise the outward part
        // would build up.
        const Vec3 up = unit(b.offset + b.velocity * dt, UP);
        b.offset = up * OFFSET_LENGTH;
        b.velocity -= up * glm::dot(b.velocity, up);
        b.node->set_transform(Transform3D(basis_up(up), _knot + b.offset - up * TIE_Y));
    }
    _draw_strings();
}

// Every frame: the cords are written into kept arrays, and into the mesh's own arrays in place
// while the number of balloons stays.
void Balloons::_draw_strings() {
    if (_balloons.empty()) {
        _string_mesh->clear_surfaces();
        return;
    }
    const auto& dirs = cord_directions();
    SurfaceArrays& arrays = _cords;
    arrays.positions.clear();
    arrays.normals.clear();
    std::array<Vec3, CORD_SIDES> prev_pos{}, prev_nrm{}, pos{}, nrm{};
    for (const Balloon& b : _balloons) {
        // Reads the transform set in _update, so the cords must be drawn after the balloons have
        // moved.
        const Transform3D pose = b.node->get_transform();
        const Vec3 tie = pose.xform(Vec3(0.0, TIE_Y, 0.0));
        const Vec3 span = tie - _knot;
        const Vec3 axis = unit(span, UP);
        Vec3 bend = _airflow * 0.4 + Vec3(0.0, -0.16, 0.0) - b.velocity * 0.25;
        // Only the part across the cord bends it. The factor t * (1 - t) is 0 at both ends and
        // 0.25 in the middle, so the cord still meets knot and balloon and bows out by at most
        // 0.14.
        bend -= axis * glm::dot(bend, axis);
        bend = limit(bend, 0.56);
        for (int step = 0; step <= CORD_STEPS; ++step) {
            const double t = double(step) / CORD_STEPS;
            const Vec3 centre = _knot + span * t + bend * (t * (1.0 - t));
            const Vec3 dir = step == 0 ? span + bend : span + bend * (1.0 - 2.0 * t);
            const Basis ring = basis_up(unit(dir, UP));
            for (int k = 0; k < CORD_SIDES; ++k) {
                nrm[size_t(k)] = ring * dirs[size_t(k)];
                pos[size_t(k)] = centre + nrm[size_t(k)] * CORD_RADIUS;
            }
            if (step > 0)
                for (int k = 0; k < CORD_SIDES; ++k) {
                    const size_t k1 = size_t((k + 1) % CORD_SIDES), k0 = size_t(k);
                    const Vec3 p[6] = {prev_pos[k0], pos[k0], pos[k1], prev_pos[k0], pos[k1], prev_pos[k1]};
                    const Vec3 q[6] = {prev_nrm[k0], nrm[k0], nrm[k1], prev_nrm[k0], nrm[k1], prev_nrm[k1]};
                    for (int v = 0; v < 6; ++v) {
                        arrays.positions.emplace_back(p[v]);
                        arrays.normals.emplace_back(q[v]);
                    }
                }
            prev_pos = pos;
            prev_nrm = nrm;
        }
    }
    SurfaceArrays* kept = _string_mesh->get_surface_count() == 1 ? _string_mesh->surface_arrays_to_edit(0) : nullptr;
    // The vertex count depends only on the number of balloons, so equal sizes mean the old arrays
    // can be overwritten. The first draw and the one after a pop take the slower path below.
    if (kept && kept->positions.size() == arrays.positions.size() && kept->normals.size() == arrays.normals.size() &&
        kept->indices.empty()) {
        std::copy(arrays.positions.begin(), arrays.positions.end(), kept->positions.begin());
        std::copy(arrays.normals.begin(), arrays.normals.end(), kept->normals.begin());
        _string_mesh->surface_edited(0);
        return;
    }
    _string_mesh->clear_surfaces();
    _string_mesh->add_surface(arrays);
}

size_t Balloons::string_triangles() const {
    if (!_string_mesh || _string_mesh->get_surface_count() == 0) return 0;
    // The cords have no index list, so three positions make one triangle.
    return _string_mesh->surface_get_arrays(0).positions.size() / 3;
}

// Removes the newest balloon and returns where it was. The entry is copied before pop_back, which
// would leave a reference dangling, and the position is read before the node is queued for
// deletion.
Vec3 Balloons::pop() {
    if (_balloons.empty()) return get_global_position();
    Balloon last = _balloons.back();
    _balloons.pop_back();
    const Vec3 where = last.node->get_global_position();
    last.node->hide();
    last.node->queue_free();
    // With processing stopped, _update won't run again to hide the knot or empty the cord mesh, so
    // both happen here.
    if (_balloons.empty()) {
        if (_fastener) _fastener->hide();
        _string_mesh->clear_surfaces();
        set_process(false);
    }
    return where;
}
