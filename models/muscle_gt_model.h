#pragma once
// The two-door muscle GT: an imported sculpted shell in its own paint, completed in code with a
// fastback greenhouse, door mirrors, a slatted grille with badge, bonnet vents, a rear wing on two
// pedestals, twin exhausts, a diffuser, inner wheel arches and four wheels.
// Model metres, front +Z, left side +X (s = +1), ground y = 0.
#include "engine/render/material.h"
#include "engine/scene/node_3d.h"

#include <memory>
#include <string>

class MuscleGTModel {
public:
    static constexpr double FRONT = 1.38;
    static constexpr double REAR = -1.36;
    static constexpr double RADIUS = 0.39;
    static constexpr double HEADLIGHT_HEIGHT = 0.768;
    static constexpr const char* SHELL = "assets/vehicles/gt/muscle_gt_shell.glb";
    static constexpr const char* BADGE = "assets/vehicles/gt/gt_badge.svg";

    static void populate(Node3D* root);
    // The mesh nodes of the shell file (at any depth), each by its own local transform; how many.
    static int _shell(Node3D* root, const std::string& path, std::shared_ptr<Material> paint);
};
