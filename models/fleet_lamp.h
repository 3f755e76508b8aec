#pragma once
// A modelled lamp with depth: casing, reflector bowl, bezel, one or two light modules and a domed
// lens, inside a node "Scheinwerfer" (or "Ruecklicht", turned to face backwards). Every glowing
// mesh carries "vehicle_lamp", so the model chain lights it through "lamp_power".
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/scene/node_3d.h"

#include <memory>
#include <utility>
#include <vector>

class FleetLamp {
public:
    static constexpr const char* OPTIC_SHADER = "materials/fleet_lamp_optic";
    static constexpr const char* LENS_SHADER = "materials/fleet_lens";

    // `size` is the lens's full width and height, `depth` the pod's depth behind the lens plane.
    static void build(Node3D* parent, const Vec3& at, const Vec2& size, double depth, bool rear = false,
                      bool round_lens = false);
    // For a finished model: the unlit shell parts (casing, reflector, bezel) of every lamp below
    // `root` become surfaces of their parent's "BodyAndDetails" mesh, each a surface of its own,
    // so that they fold with the body's colours; the lamps keep their glowing parts. Lamps whose
    // parent has no such mesh (or one shown with override materials) stay whole.
    static void join_shells(Node3D* root);
    // For a finished model: the glowing parts of the lamps beside each other (all lamps of one
    // parent) draw as one call: modules, guides and lenses join the first lens's node as one
    // surface of the lens program, placed where they showed, each part's "tint" in its vertex
    // colours under a white tint and UV2.x 1 for the parts that wore the optic program. Parts that
    // cast shadows keep casting them from their own nodes (shadows only); the others stay with
    // empty meshes. Lamps that move apart (on a steered fork) have another parent and join on
    // their own.
    static void join_glow(Node3D* root);

private:
    // A shell through rings of (z share of depth, size share of the lens) with a superellipse outline.
    static void _surface(Node3D* lamp, const std::vector<std::pair<double, double>>& rings, const Vec2& size,
                         double depth, bool round_lens, std::shared_ptr<Material> material, bool back_cap);
};
