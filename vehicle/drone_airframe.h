#pragma once
// The quad-rotor body shared by the rescue drone and the drone item: a hull of three scaled
// spheres, a light bar, four arms with guard rings and spinning rotors. Built from mesh
// primitives only; build() puts it under this node.
#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "engine/scene/node_3d.h"

#include <memory>
#include <string>
#include <vector>

class DroneAirframe : public Node3D {
public:
    explicit DroneAirframe(std::string name = "DroneAirframe") : Node3D(std::move(name)) {}

    // Builds the body under this node (call once).
    void build(const Color& shell_color, const Color& guard_color, const Color& light_color);
    // Turns the rotors by delta x speed radians about their vertical axes: rotors 1 and 3 one way,
    // 2 and 4 the other.
    void spin(double delta, double speed);

    // Left-front, left-rear, right-front, right-rear.
    const std::vector<Node3D*>& get_rotors() const { return _rotors; }

    // --- Helpers both drones build with
    // A plain lit material (roughness 0.38).
    static std::shared_ptr<StandardMaterial> paint(const Color& color, double metallic);
    // An unshaded material that also emits its colour with the given energy.
    static std::shared_ptr<StandardMaterial> glow(const Color& color, double energy);
    // Equal top and bottom radius, no intermediate rings.
    static std::shared_ptr<Mesh> cylinder(double radius, double height, int segments);
    // A new mesh node under parent showing mesh with look as its material.
    static MeshInstance3D* part(Node* parent, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> look,
                                const Vec3& at = Vec3(0.0));
    // part() with a new box mesh of that size.
    static MeshInstance3D* box(Node* parent, const Vec3& size, std::shared_ptr<Material> look,
                               const Vec3& at = Vec3(0.0));

private:
    std::vector<Node3D*> _rotors;
    std::vector<double> _angles;
};
