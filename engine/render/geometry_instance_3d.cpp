/*
 * Ties a drawable node to its world's RenderWorld from entering the tree until leaving it or being
 * destroyed, and keeps its per-instance shader values.
 */
#include "engine/render/geometry_instance_3d.h"

#include "engine/render/render_world.h"

GeometryInstance3D::~GeometryInstance3D() {
    // Covers a node destroyed while still registered; after _exit_tree() the pointer is null.
    if (_render_world) _render_world->remove_geometry(this);
}

void GeometryInstance3D::_enter_tree() {
    // Starts afresh, so no poses from an earlier stay in the tree carry over.
    _interpolation = InterpolationState();
    _render_world = RenderWorld::of(get_world_3d());
    if (_render_world) {
        _render_world->follow_tree(get_tree());
        _render_world->add_geometry(this);
    }
}

void GeometryInstance3D::_exit_tree() {
    if (_render_world) _render_world->remove_geometry(this);
    _render_world = nullptr;
}

void GeometryInstance3D::set_instance_shader_parameter(const std::string& name, const ShaderParam& value) {
    if (value.is_none())
        _instance_params.erase(name);
    else
        _instance_params[name] = value;
    // Counts up even when the value stays the same.
    ++_instance_params_version;
}

ShaderParam GeometryInstance3D::get_instance_shader_parameter(const std::string& name) const {
    auto it = _instance_params.find(name);
    return it == _instance_params.end() ? ShaderParam() : it->second;
}

void GeometryInstance3D::keep_full_detail(Node* root) {
    if (!root) return;
    // Other nodes are passed over, but their children are still visited.
    if (auto* g = dynamic_cast<GeometryInstance3D*>(root)) g->set_full_detail(true);
    for (Node* child : root->get_children()) keep_full_detail(child);
}
