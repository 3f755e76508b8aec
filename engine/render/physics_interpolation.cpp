/*
 * Decides which pose a node is drawn with between two physics steps. Each followed node has an
 * InterpolationState: record() takes the pose at the start of a step, and displayed() takes the
 * pose after it at the first draw and blends the two. On/off settings are stored as node metadata
 * and looked up through the ancestors; a generation counter tells the states when their cached
 * answer is out of date.
 */
#include "engine/render/physics_interpolation.h"

#include "engine/render/camera_3d.h"
#include "engine/render/geometry_instance_3d.h"
#include "engine/render/light_3d.h"
#include "engine/render/render_world.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/scene_tree.h"

#include <atomic>
#include <string>

namespace {

const std::string SETTING_META = "_physics_interpolation";  // made once, not per lookup
bool globally_on = true;
std::atomic<uint64_t> generation{1};  // bumped by tracks built on a loading thread too

// Drawn nodes, cameras and lights carry their own state. For others this gives null, and callers
// turn to the RenderWorld's tracked states.
InterpolationState* state_of(const Node3D* node) {
    if (auto* g = dynamic_cast<const GeometryInstance3D*>(node)) return &g->interpolation_state();
    if (auto* c = dynamic_cast<const Camera3D*>(node)) return &c->interpolation_state();
    if (auto* l = dynamic_cast<const Light3D*>(node)) return &l->interpolation_state();
    return nullptr;
}

void reset_subtree(Node* node) {
    if (Node3D* n3 = node->as_node_3d()) {
        if (InterpolationState* s = state_of(n3)) s->reset = true;
        else if (RenderWorld* rw = RenderWorld::of(n3->get_world_3d()))
            if (InterpolationState* t = rw->find_tracked(n3)) t->reset = true;
    }
    for (int i = 0; i < node->get_child_count(); ++i) reset_subtree(node->get_child(i));
}

}  // namespace

void PhysicsInterpolation::set_enabled(Node* node, bool on) {
    if (!node) return;
    node->set_meta(SETTING_META, Variant(on));
    ++generation;
}

void PhysicsInterpolation::clear_setting(Node* node) {
    if (!node || !node->has_meta(SETTING_META)) return;
    node->remove_meta(SETTING_META);
    ++generation;
}

bool PhysicsInterpolation::is_enabled(const Node* node) {
    if (!globally_on) return false;
    for (const Node* n = node; n; n = n->get_parent()) {
        if (!n->has_meta(SETTING_META)) continue;
        Variant v = n->get_meta(SETTING_META);
        // The nearest setting wins over those further up, and a value that is not a bool counts as
        // on.
        return v.is_bool() ? v.as_bool() : true;
    }
    return true;
}

void PhysicsInterpolation::reset(Node* node) {
    if (node) reset_subtree(node);
}

void PhysicsInterpolation::set_globally_enabled(bool on) {
    globally_on = on;
    ++generation;
}

bool PhysicsInterpolation::is_globally_enabled() { return globally_on; }

uint64_t PhysicsInterpolation::settings_generation() { return generation; }

Transform3D PhysicsInterpolation::get_global_transform(const Node3D* node) {
    if (!node) return Transform3D();
    RenderWorld* rw = node->is_inside_tree() ? RenderWorld::of(node->get_world_3d()) : nullptr;
    if (!rw) return node->get_global_transform();
    double fraction = node->get_tree()->get_physics_interpolation_fraction();
    InterpolationState* s = state_of(node);
    // Following starts here. A state not yet recorded at a step has no matching before_step, so
    // the first query returns the current pose.
    if (!s) s = &rw->track(node);
    return s->displayed(*node, rw->get_physics_steps(), fraction);
}

bool InterpolationState::is_enabled_for(const Node3D& node) {
    uint64_t gen = PhysicsInterpolation::settings_generation();
    // The walk through the ancestors is repeated only after a setting changed. The counter starts
    // at 1 and settings_gen at the largest value, so the first call looks it up.
    if (settings_gen != gen) {
        settings_gen = gen;
        enabled = PhysicsInterpolation::is_enabled(&node);
    }
    return enabled;
}

void InterpolationState::record(const Node3D& node, uint64_t step) {
    // Cleared even when interpolation is off for the node, so a reset lasts until the next step at
    // most.
    reset = false;
    if (!is_enabled_for(node)) return;
    before = node.get_global_transform();
    before_step = step;
}

Transform3D InterpolationState::displayed(const Node3D& node, uint64_t step, double fraction) {
    const Transform3D& now = node.get_global_transform();
    // A `before` from another step is stale, for example when interpolation was off at the last
    // record(), and blending from it would show a false slide.
    if (reset || before_step != step || !is_enabled_for(node)) return now;
    if (after_step != step) {
        // Taken once per step; later draws compare against it to notice movement outside the step.
        after = now;
        after_step = step;
    }
    // Moved since the step (by per-frame code), or not moved by it: drawn where it is.
    if (now != after || before == after) return now;
    if (fraction >= 1.0) return now;
    // At fraction 0.25 the node is drawn a quarter of the way from `before` to `after`, so the
    // picture trails the simulation by up to one step.
    return before.interpolate_with(after, fraction < 0.0 ? 0.0 : fraction);
}
