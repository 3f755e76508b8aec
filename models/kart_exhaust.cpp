/*
 * Moves a smoothed power towards the throttle target frame by frame, and drives the scale,
 * visibility and shader thrust of the flame nodes that were collected by their meta flags on
 * entering the tree.
 */
#include "models/kart_exhaust.h"

#include <algorithm>
#include <functional>

KartExhaust::KartExhaust(std::string name) : Node3D(std::move(name)) { set_process(true); }

std::unique_ptr<Node> KartExhaust::_copy_self() const {
    auto c = std::make_unique<KartExhaust>(get_name());
    Node3D::_copy_into(*c);
    return c;
}

void KartExhaust::set_throttle(double value) { target = std::clamp(value, 0.0, 1.0); }

void KartExhaust::_enter_tree() {
    // Cleared first, so that entering the tree again does not list a flame twice.
    flames.clear();
    meshes.clear();
    std::function<void(Node*)> walk = [&](Node* n) {
        for (Node* c : n->get_children()) {
            if (auto* f = dynamic_cast<Node3D*>(c); f && f->get_meta("kart_flame_root").as_bool(false)) flames.push_back(f);
            if (auto* m = dynamic_cast<MeshInstance3D*>(c); m && m->get_meta("kart_flame_mesh").as_bool(false)) meshes.push_back(m);
            walk(c);
        }
    };
    walk(this);
}

void KartExhaust::_process(double delta) {
    const double step = SWING_RATE * std::max(delta, 0.0);
    // With a delta of 0.05 s the step is 0.3, so power rises from 0 to at most 0.3 in that frame.
    power += std::clamp(target - power, -step, step);
    const double girth = 0.7 + 0.3 * power;
    for (Node3D* f : flames) {
        f->set_visible(power > SHOWN_ABOVE);
        f->set_scale(Vec3(girth, 0.1 + 0.9 * power, girth));
    }
    for (MeshInstance3D* m : meshes) m->set_instance_shader_parameter("thrust", ShaderParam(power));
}
