#pragma once
// Display interpolation between physics steps. The world steps 60 times a second; a frame falls
// somewhere between two steps, so a node that the step moves is drawn between its pose at the
// start of the last step and its pose after it, by the loop's fraction. On by default for every
// drawn node (meshes, labels, multi-meshes), light and camera. A node moved outside the physics
// step (per frame, by code) is drawn where it is, unsmoothed.
//
// Per node: switch it off (descendants inherit the setting unless they have their own) for nodes
// that are placed explicitly every frame, and reset it after a jump, so the jump is not drawn as
// a slide (the reset covers the whole subtree until the next step).
#include "engine/core/math.h"

#include <cstdint>

class Node;
class Node3D;
class RenderWorld;

class PhysicsInterpolation {
public:
    // The node's own setting; descendants without one inherit it.
    static void set_enabled(Node* node, bool on);
    // Drops the node's own setting (it inherits again).
    static void clear_setting(Node* node);
    // The setting in force for the node (its own, the nearest ancestor's, else the global one).
    static bool is_enabled(const Node* node);
    // Until the next physics step, the subtree is drawn where it is.
    static void reset(Node* node);
    // Off for the whole program (tests of exact placement, tools).
    static void set_globally_enabled(bool on);
    static bool is_globally_enabled();

    // The node's global transform as drawn in this frame (with the tree's interpolation
    // fraction). A node that is not drawn itself is followed from its first query on.
    static Transform3D get_global_transform(const Node3D* node);

    // Bumped whenever a setting changes (cached effective settings compare against it).
    static uint64_t settings_generation();
};

// The history of one drawn node, kept in the node and fed by its world's RenderWorld.
struct InterpolationState {
    Transform3D before;             // global pose at the start of the last physics step
    Transform3D after;              // global pose at the first draw after that step
    uint64_t before_step = ~0ull;   // the world's step count when `before` was taken
    uint64_t after_step = ~0ull;
    uint64_t settings_gen = ~0ull;  // PhysicsInterpolation::settings_generation of `enabled`
    bool enabled = true;
    bool reset = false;

    // Called at the start of each physics step.
    void record(const Node3D& node, uint64_t step);
    // The pose to draw, given the node's world step count and the fraction since the last step.
    Transform3D displayed(const Node3D& node, uint64_t step, double fraction);
    bool is_enabled_for(const Node3D& node);
};
