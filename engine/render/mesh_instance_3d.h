#pragma once
// A node that draws one mesh. Material priority per surface: the node's override, then the
// node's replacement for that surface, then the mesh surface's own material.
#include "engine/render/geometry_instance_3d.h"
#include "engine/render/mesh.h"

#include <memory>
#include <vector>

class MeshInstance3D : public GeometryInstance3D {
public:
    explicit MeshInstance3D(std::string name = "MeshInstance3D") : GeometryInstance3D(std::move(name)) {}
    Kind get_kind() const override { return Kind::MESH; }

    void set_mesh(std::shared_ptr<Mesh> mesh) { _mesh = std::move(mesh); }
    const std::shared_ptr<Mesh>& get_mesh() const { return _mesh; }

    void set_surface_override_material(int surface, std::shared_ptr<Material> material);
    std::shared_ptr<Material> get_surface_override_material(int surface) const;
    int get_surface_override_material_count() const { return int(_surface_overrides.size()); }
    // The material that draws a surface (may be null: the plain default material).
    std::shared_ptr<Material> get_active_material(int surface) const;
    // The same without touching reference counts (the frame build, which holds the node meanwhile).
    Material* get_active_material_ptr(int surface) const;

protected:
    Aabb _content_aabb() const override { return _mesh ? _mesh->get_aabb() : Aabb(); }
    // Copies share the mesh and materials, as templates expect.
    std::unique_ptr<Node> _copy_self() const override {
        auto c = std::make_unique<MeshInstance3D>(get_name());
        GeometryInstance3D::_copy_into(*c);
        c->_mesh = _mesh;
        c->_surface_overrides = _surface_overrides;
        return c;
    }

private:
    std::shared_ptr<Mesh> _mesh;
    std::vector<std::shared_ptr<Material>> _surface_overrides;
};

// Marks the meshes under `root` that only their one node holds (made for that place: no
// template, cache or other node shares them; a field's mesh through its multi-mesh) as GPU-only;
// returns how many. For a finished
// scene whose meshes nothing reads again.
size_t mark_unshared_meshes_gpu_only(Node* root);
