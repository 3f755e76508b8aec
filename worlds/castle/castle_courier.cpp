/*
 * Builds and animates a hand-over scene with two figures, a horse, three rein pieces and a letter.
 * build creates the nodes, collects them in a Cast of plain pointers, poses them once for START
 * and then loops _animate. _animate works from the time alone: it picks the hand targets, and
 * _pose_arm and _span stretch the arm pieces to meet them. Reins and letter follow from those same
 * hands, so they are placed last.
 */
#include "worlds/castle/castle_courier.h"

#include "engine/scene/tween.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "worlds/castle/castle_figures.h"
#include "worlds/castle/castle_horse.h"

#include <cmath>

namespace {

Vec3 in_frame(const Node3D* frame, const Vec3& parent_point) { return frame->get_transform().xform_inv(parent_point); }
Vec3 out_of_frame(const Node3D* frame, const Vec3& local) { return frame->get_transform().xform(local); }

}  // namespace

Node3D* Courier::_figure(Node3D* scene, const std::string& label, const Vec3& at, double turn, const Mat& coat,
                         const Mat& skin, const Mat& boots, const std::string& look) {
    return Figures::build(scene, label, at, turn, coat, skin, boots, look);
}

std::vector<Node3D*> Courier::_arm(Node3D* actor, const Mat& coat, const Mat& skin) {
    if (!actor) return {};
    // Upper arm, forearm and hand stay three nodes, each merged on its own, because _pose_arm
    // gives each its own transform. The two arm pieces are about one unit long on local y, which
    // _span relies on.
    auto* upper = actor->create_child<Node3D>("Oberarm");
    Meshes::tube(upper, {{0, -0.51, 0}, {0, -0.33, 0}, {0, 0.12, 0}, {0, 0.53, 0}},
                 {{0.075, 0.071}, {0.094, 0.083}, {0.072, 0.073}, {0.061, 0.061}}, coat, 12, 2);
    VehicleGeometry::merge_solids(upper);
    auto* fore = actor->create_child<Node3D>("Unterarm");
    Meshes::tube(fore, {{0, -0.54, 0}, {0, -0.29, 0}, {0, 0.27, 0}, {0, 0.49, 0}},
                 {{0.066, 0.064}, {0.071, 0.066}, {0.052, 0.055}, {0.051, 0.052}}, coat, 12, 2);
    FleetParts::cylinder(fore, Vec3(0, 0.4, 0), Vec3(0, 0.51, 0), 0.054,
                         Figures::cloth(Color(0.95f, 0.93f, 0.87f), 0.9));
    VehicleGeometry::merge_solids(fore);
    auto* hand = actor->create_child<Node3D>("Hand");
    FleetParts::ellipsoid(hand, Vec3(0), Vec3(0.044, 0.034, 0.063), skin);
    auto* thumb = FleetParts::ellipsoid(hand, Vec3(0.034, -0.008, 0.012), Vec3(0.025, 0.021, 0.037), skin);
    thumb->set_rotation(Vec3(0, 0.42, 0));
    VehicleGeometry::merge_solids(hand);
    for (Node* part : {upper, fore, hand}) {
        Figures::no_shadow(part);
        VehicleGeometry::fold_flat_colours(part);
    }
    return {upper, fore, hand};
}

void Courier::_loop(Node3D* node, std::function<void(double)> pose, double from, double span, double period) {
    if (!node || !node->is_inside_tree()) return;
    auto tween = node->create_tween();
    tween->set_loops(0);
    tween->tween_method<double>([pose](const double& t) { pose(t); }, from, from + span, period);
}

Basis Courier::_turn_onto(const Vec3& from, const Vec3& to) {
    const double d = glm::dot(from, to);
    const Vec3 axis = glm::cross(from, to);
    // A cross product near zero means parallel or opposite directions and gives no usable axis.
    // The same direction needs no turn; (0, 1, 0) onto (0, -1, 0) takes x as the helper and makes
    // half a turn about (0, 0, -1).
    if (glm::length(axis) < 1e-9) {
        if (d > 0.0) return Basis(1.0);
        // Half a turn about any axis square to `from`.
        const Vec3 any = std::abs(from.x) < 0.9 ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
        return basis_from_axis_angle(normalized(glm::cross(from, any)), PI);
    }
    // atan2 stays accurate near 0 and PI, where acos of the dot product would lose digits.
    return basis_from_axis_angle(normalized(axis), std::atan2(glm::length(axis), d));
}

void Courier::_span(Node3D* segment, const Vec3& from, const Vec3& to) {
    if (!segment) return;
    const Vec3 d = to - from;
    const double len = glm::length(d);
    const Basis turn = len > 1e-9 ? _turn_onto(Vec3(0, 1, 0), d / len) : Basis(1.0);
    // The scale acts first, along the piece's own y, then the turn. The extra 0.026 pushes each
    // end about 13 mm past its point, so neighbouring pieces overlap, and keeps the scale above
    // zero when both points coincide.
    segment->set_transform(Transform3D(turn * basis_from_scale(Vec3(1.0, len + 0.026, 1.0)), (from + to) * 0.5));
}

void Courier::_pose_arm(const std::vector<Node3D*>& parts, double side, const Vec3& hand) {
    if (parts.size() < 3) return;
    const Vec3 shoulder = Figures::shoulder(side);
    // The elbow sits 51 % of the way to the hand, then 8 cm outward, 10 cm down and 3.5 cm back.
    // Nothing limits the reach: a distant hand simply gives longer arm pieces.
    const Vec3 elbow = shoulder + (hand - shoulder) * 0.51 + Vec3(0.08 * side, -0.1, -0.035);
    _span(parts[0], shoulder, elbow);
    _span(parts[1], elbow, hand);
    const Vec3 dir = hand - elbow;
    const Basis turn = glm::length(dir) > 1e-9 ? _turn_onto(Vec3(0, 0, 1), normalized(dir)) : Basis(1.0);
    parts[2]->set_transform(Transform3D(turn, hand));
}

Courier::Cast Courier::build(Node3D* gate) {
    Cast c;
    if (!gate) return c;
    c.scene = gate->create_child<Node3D>(SCENE);
    c.scene->set_position(AT);
    auto paper = Figures::cloth(Color::html("efe6cf"), 0.9);
    auto wax = Figures::cloth(Color::html("8e1b1b"), 0.5);
    auto skin = Figures::cloth(Color::html("e7b996"), 0.8);
    auto boots = Figures::cloth(Color::html("2b1d14"), 0.7);
    auto burgundy = Figures::cloth(Color::html("6e1f2c"), 0.86);
    auto navy = Figures::cloth(Color::html("243457"), 0.86);

    c.courier = _figure(c.scene, "Bote nach Hermann", Vec3(-0.8, 0, -0.16), 1.87, burgundy, skin, boots, "hermann");
    c.guard = _figure(c.scene, "Torwache nach Daniel", Vec3(0.86, 0, 0.3), -2.01, navy, skin, boots, "daniel");
    Node3D* horse = Horse::build(c.scene, Vec3(-2.77, 0, 1.15), 1.94, false);
    c.neck = horse ? dynamic_cast<Node3D*>(horse->get_node_or_null(Horse::NECK)) : nullptr;
    c.bit = c.neck ? dynamic_cast<Node3D*>(c.neck->get_node_or_null(Horse::BIT)) : nullptr;

    c.passing = _arm(c.courier, burgundy, skin);
    c.receiving = _arm(c.guard, navy, skin);
    c.lead_arm = _arm(c.courier, burgundy, skin);
    const auto hanging = _arm(c.guard, navy, skin);
    _pose_arm(hanging, -1.0, Vec3(-0.37, 0.98, 0.05));

    for (auto& r : c.reins) {
        r = c.scene->create_child<Node3D>("Zügelleder");
        FleetParts::cylinder(r, Vec3(0, -0.5, 0), Vec3(0, 0.5, 0), 0.018, boots);
    }
    c.letter = c.scene->create_child<Node3D>("Versiegelter Brief");
    VehicleGeometry::solid(c.letter, Vec3(0), Vec3(0.31, 0.205, 0.026), paper, 0.004);
    VehicleGeometry::bar(c.letter, Vec3(-0.1, 0.07, 0.016), Vec3(0, 0, 0.016), 0.008, wax);
    VehicleGeometry::bar(c.letter, Vec3(0.1, 0.07, 0.016), Vec3(0, 0, 0.016), 0.008, wax);
    FleetParts::cylinder(c.letter, Vec3(0, 0, 0.013), Vec3(0, 0, 0.024), 0.033, wax);
    VehicleGeometry::merge_solids(c.letter);
    Figures::no_shadow(c.letter);
    for (Node3D* r : c.reins) Figures::no_shadow(r);
    c.letter->set_rotation(Vec3(-0.43, -0.15, 0.16));

    // Outside the tree _loop does nothing and this pose stays: the courier's arm fully out, the
    // guard's about nine tenths of the way.
    _animate(START, c);
    // The lambda copies plain pointers, so none of these nodes may be freed while the loop runs.
    // Time goes from 2.6 to 13.6, which fposmod brings back to 2.6, so the restart shows no jump.
    _loop(c.scene, [c](double t) { _animate(t, c); }, START, CYCLE, CYCLE);
    return c;
}

void Courier::_animate(double elapsed, const Cast& c) {
    if (!c.scene || !c.courier || !c.guard) return;
    const double t = fposmod(elapsed, CYCLE);
    // Each product rises, holds at 1 and falls. The courier's hand holds from 2.6 to 3.65 and the
    // guard's from 2.87 to 4.35; the letter must change hands while both hold, and does so from
    // 3.04 to 3.34.
    const double reach = smoothstep(0.8, 2.6, t) * (1.0 - smoothstep(3.65, 5.0, t));
    const double receive = smoothstep(1.48, 2.87, t) * (1.0 - smoothstep(4.35, 6.3, t));
    const Vec3 meet_courier = in_frame(c.courier, MEETING) - Vec3(0.13, 0, 0);
    const Vec3 meet_guard = in_frame(c.guard, MEETING) + Vec3(0.12, 0, 0);
    const Vec3 courier_hand = glm::mix(Vec3(-0.3, 1.07, 0.2), meet_courier, reach);
    const Vec3 guard_hand = glm::mix(Vec3(0.3, 1.1, 0.2), meet_guard, receive);
    _pose_arm(c.passing, -1.0, courier_hand);
    _pose_arm(c.receiving, 1.0, guard_hand);
    // One full turn per cycle. The sines below use whole multiples of it, so hand and neck end
    // where they began.
    const double cycle = TAU * t / CYCLE;
    const Vec3 rein_hand(0.36, 1.13 + 0.04 * std::sin(cycle), 0.1);
    _pose_arm(c.lead_arm, 1.0, rein_hand);

    const double nod = std::sin(5.1 * (t - 3.05)) * smoothstep(3.05, 3.31, t) * (1.0 - smoothstep(3.74, 4.36, t));
    if (auto* head = dynamic_cast<Node3D*>(c.guard->get_node_or_null(Figures::HEAD)))
        head->set_rotation(Vec3(0.15 * nod, 0, 0));
    if (c.neck)
        c.neck->set_rotation(Vec3(0.1 - 0.15 * std::sin(cycle) + 0.037 * std::sin(2.0 * cycle),
                                  0.065 * std::sin(cycle), 0));

    if (c.bit) {
        const Vec3 grip = out_of_frame(c.courier, rein_hand);
        // The neck has to be turned before this line, as the bit is its child and moves with it.
        const Vec3 jaw = c.scene->get_global_transform().xform_inv(c.bit->get_global_position());
        Vec3 from = grip;
        for (int k = 1; k <= 3; ++k) {
            Vec3 to = glm::mix(grip, jaw, k / 3.0);
            // The sag is 0.24 * sin(60 degrees) = 0.21 at both inner joints and zero at k = 3, so
            // the last piece ends at the bit.
            to.y -= 0.24 * std::sin(PI * k / 3.0);
            _span(c.reins[size_t(k - 1)], from, to);
            from = to;
        }
    }
    if (c.letter) {
        const Vec3 a = out_of_frame(c.courier, courier_hand) + Vec3(0.13, 0.019, -0.038);
        const Vec3 b = out_of_frame(c.guard, guard_hand) + Vec3(-0.12, 0.019, -0.038);
        c.letter->set_position(glm::mix(a, b, smoothstep(3.04, 3.34, t)));
        // Hidden while the time wraps from 11 to 0, when the blend jumps from the guard back to
        // the courier.
        c.letter->set_visible(t >= 0.62 && t < 7.3);
    }
}
