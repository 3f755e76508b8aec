#pragma once
// A node that draws a MultiMesh (fields of grass, crowds, lamp rows) in one instanced call per surface.
#include "engine/render/geometry_instance_3d.h"
#include "engine/render/multi_mesh.h"

class MultiMeshInstance3D : public GeometryInstance3D {
public:
    explicit MultiMeshInstance3D(std::string name = "MultiMeshInstance3D") : GeometryInstance3D(std::move(name)) {}
    Kind get_kind() const override { return Kind::MULTIMESH; }
    void set_multimesh(std::shared_ptr<MultiMesh> mm) { _multimesh = std::move(mm); }
    const std::shared_ptr<MultiMesh>& get_multimesh() const { return _multimesh; }

protected:
    Aabb _content_aabb() const override { return _multimesh ? _multimesh->get_aabb() : Aabb(); }

private:
    std::shared_ptr<MultiMesh> _multimesh;
};
