/*
 * Creates a patrol node holding the tug, its wake and two buoys, and moves all four from a single
 * angle. Position, course and turning radius are pure functions of that angle, so each pose is
 * computed afresh and no motion state accumulates between frames. build makes the parts, poses
 * them once through _update and then hands the same function to a looping tween. The tween's
 * lambda keeps plain pointers to children of the patrol node, so those nodes must outlive the
 * tween.
 */
#include "worlds/harbor/harbor_tug.h"

#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/tween.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "worlds/harbor/harbor_tug_model.h"
#include "worlds/common/loop_clock.h"

#include <cmath>

// The angle starts at the +Z end of the ellipse and heads for +X: 0 gives (167, -180), a quarter
// turn gives (200, -210).
Vec2 HarborTug::position(double a) { return CENTER + RADII * Vec2(std::sin(a), std::cos(a)); }

double HarborTug::course(double a) {
    // t is the derivative of position. atan2 of x over z is the yaw that turns +Z onto it: at
    // angle 0, t is (33, 0) and the yaw is a quarter turn, towards +X.
    const Vec2 t = RADII * Vec2(std::cos(a), -std::sin(a));
    return std::atan2(t.x, t.y);
}

double HarborTug::turn_radius(double a) {
    // For an ellipse this is the length of the derivative cubed over the product of the half axes:
    // 33 cubed / 990 = 36.3 at angle 0, and 30 cubed / 990 = 27.3 a quarter turn on.
    const double t = glm::length(RADII * Vec2(std::cos(a), -std::sin(a)));
    return t * t * t / (RADII.x * RADII.y);
}

std::shared_ptr<StandardMaterial> HarborTug::_lamp(const Color& color, double intensity) {
    auto m = VehicleGeometry::material(color, 0.29);
    m->emission_enabled = true;
    m->emission = color;
    m->emission_energy = intensity;
    return m;
}

Node3D* HarborTug::_buoy(Node3D* parent, const Vec3& at, const Color& signal) {
    auto* buoy = parent->create_child<Node3D>("Fahrwassertonne");
    buoy->set_position(at);
    auto paint = VehicleGeometry::material(Color(signal.r * 0.76f, signal.g * 0.76f, signal.b * 0.76f), 0.72);
    auto dark = VehicleGeometry::material(Color::html("252b3e"), 0.65);
    FleetParts::ellipsoid(buoy, Vec3(0, 0.2, 0), Vec3(1.46, 0.66, 1.46), paint);
    FleetParts::cylinder(buoy, Vec3(0, 0.38, 0), Vec3(0, 1.78, 0), 0.48, paint);
    for (int k = 0; k < 4; ++k) {
        const Basis turn = basis_from_axis_angle(Vec3(0, 1, 0), PI * 0.5 * k);
        VehicleGeometry::bar(buoy, turn * Vec3(0.65, 0.66, 0), turn * Vec3(0.25, 2.18, 0), 0.105, dark);
    }
    FleetParts::cylinder(buoy, Vec3(0, 1.96, 0), Vec3(0, 2.54, 0), 0.28, _lamp(signal, 3.9));
    FleetParts::cylinder(buoy, Vec3(0, 2.48, 0), Vec3(0, 2.67, 0), 0.42, dark);
    VehicleGeometry::merge_solids(buoy);
    return buoy;
}

MeshInstance3D* HarborTug::_wake(Node3D* parent) {
    SurfaceBuilder sb;
    sb.begin();
    sb.set_normal(Vec3(0, 1, 0));
    // s picks the side, t runs aft from z = -6.4 to -32.4 and v crosses the band. The band's
    // centre moves out from 2.7 to 10.4 while its width grows from 1.45 to 3, so the outer edge
    // ends at 11.9.
    auto point = [](double s, double t, double v) {
        const double c = 2.7 + (10.4 - 2.7) * t, b = 1.45 + (3.0 - 1.45) * t;
        return Vec3(s * (c + (v - 0.5) * b), 0.0, -6.4 - 26.0 * t);
    };
    for (double s : {-1.0, 1.0})
        for (int row = 0; row < 16; ++row) {
            const double t0 = row / 16.0, t1 = (row + 1) / 16.0;
            // Corners (t, v); both triangles face up whichever side the band lies on.
            Vec2 q[4] = {{t0, 0}, {t0, 1}, {t1, 1}, {t1, 0}};
            const int order_pos[6] = {0, 1, 2, 0, 2, 3}, order_neg[6] = {0, 2, 1, 0, 3, 2};
            const int* order = s > 0 ? order_neg : order_pos;
            for (int k = 0; k < 6; ++k) {
                const Vec2& c = q[order[k]];
                // Corners are stored as (t, v) but the UV is (v, t): U crosses the band and V runs
                // aft.
                sb.set_uv(Vec2(c.y, c.x));
                sb.add_vertex(point(s, c.x, c.y));
            }
        }
    auto material = ShaderMaterial::create(WAKE_SHADER);
    auto* wake = VehicleGeometry::mesh_instance(parent, sb.commit(), material, "Kielwasser");
    wake->set_cast_shadow(false);
    // The flat mesh reaches only 11.9 to either side, but this box runs from x = -14 to 38. The
    // extra room is on +X, the side where the ellipse's centre lies throughout the lap.
    wake->set_custom_aabb(Aabb(Vec3(-14, -0.1, -36), Vec3(52, 0.2, 36)));
    return wake;
}

void HarborTug::_update(double a, double water_y, Node3D* boat, MeshInstance3D* wake, Node3D* port,
                        Node3D* starboard) {
    const Vec2 p = position(a);
    const double yaw = course(a);
    const Vec3 at(p.x, water_y + 0.036, p.y);
    if (wake) {
        wake->set_transform(Transform3D(basis_from_axis_angle(Vec3(0, 1, 0), yaw), at));
        if (auto* m = dynamic_cast<ShaderMaterial*>(wake->get_material_override().get()))
            m->set_shader_parameter("turn_radius", turn_radius(a));
    }
    if (boat) {
        // The angle's multipliers are whole numbers, here and for the buoys, so each swing is back
        // in phase after a full lap. 17 waves in 56 seconds make the tug heave about every 3.3
        // seconds.
        boat->set_position(at + Vec3(0, -1.13 + 0.15 * std::sin(17 * a), 0));
        boat->set_rotation(Vec3(0.014 * std::sin(13 * a), yaw, 0.026 * std::sin(11 * a)));
    }
    if (port) {
        const Vec3 q = port->get_position();
        // Only y is replaced, and it is measured from water_y, so repeated updates cannot make the
        // buoy drift. The tilt takes the cosine of the same phase: greatest at mid height, zero at
        // crest and trough.
        port->set_position(Vec3(q.x, water_y + 0.18 * std::sin(13 * a + 1.4), q.z));
        port->set_rotation(Vec3(0, 0, 0.08 * std::cos(13 * a + 1.4)));
    }
    if (starboard) {
        const Vec3 q = starboard->get_position();
        starboard->set_position(Vec3(q.x, water_y + 0.14 * std::sin(15 * a), q.z));
        starboard->set_rotation(Vec3(0, 0, 0.07 * std::cos(15 * a)));
    }
}

Node3D* HarborTug::build(Node3D* harbor, double water_y) {
    if (!harbor) return nullptr;
    auto* patrol = harbor->create_child<Node3D>(PATROL);
    auto* boat = patrol->create_child<Node3D>("Hafenschlepper");
    TugModel::build(boat);
    MeshInstance3D* wake = _wake(patrol);
    Node3D* port = _buoy(patrol, Vec3(128, water_y, -174), Color::html("d83332"));
    Node3D* starboard = _buoy(patrol, Vec3(204, water_y, -173.5), Color::html("22c88b"));
    _update(START, water_y, boat, wake, port, starboard);
    // In the scene editor the tug, its wake and the buoys stand still at the start.
    if (patrol->is_inside_tree() && !LoopClock::in_editor()) {
        // Reached only if the harbour is already in the tree when build is called; otherwise the
        // patrol keeps the pose set above.
        auto tween = patrol->create_tween();
        tween->set_loops(0);
        // START + TAU gives the same pose as START, so the join between laps does not show.
        tween->tween_method<double>(
            [=](const double& a) { _update(a, water_y, boat, wake, port, starboard); }, START, START + TAU, PERIOD);
    }
    return patrol;
}
