#pragma once
// Pieces the snapshot tool's demo and gallery scenes build from.
#include "engine/render/environment.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance_3d.h"

#include <memory>

// A mesh with its own material, placed at `pos` below `parent`.
MeshInstance3D* add_mesh(Node* parent, const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat,
                         const Vec3& pos);

// A procedural sky of four colours (top, horizon, ground at the horizon, ground below) that also
// lights the scene at `ambient_energy`, ACES tone mapping.
std::shared_ptr<Environment> sky_environment(const char* top, const char* horizon, const char* ground_horizon,
                                             const char* ground_bottom, double ambient_energy);
