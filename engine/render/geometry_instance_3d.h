#pragma once
// Base of every drawn 3D node: material override, shadow casting, custom bounds, per-instance
// shader parameters (one material, a value per node) and render layers. It registers itself with
// its world's RenderWorld while inside the tree; subclasses that override _enter_tree/_exit_tree
// must call these.
#include "engine/render/material.h"
#include "engine/render/physics_interpolation.h"
#include "engine/render/shader_param.h"
#include "engine/scene/node_3d.h"

#include <map>
#include <memory>
#include <string>

class RenderWorld;

class GeometryInstance3D : public Node3D {
public:
    enum class ShadowCasting { OFF, ON, DOUBLE_SIDED, SHADOWS_ONLY };
    enum class Kind { MESH, MULTIMESH, LABEL, OTHER };

    explicit GeometryInstance3D(std::string name = "GeometryInstance3D") : Node3D(std::move(name)) {}
    ~GeometryInstance3D() override;
    virtual Kind get_kind() const { return Kind::OTHER; }

    // Draws every surface instead of the mesh's and the surfaces' own materials.
    void set_material_override(std::shared_ptr<Material> m) { _material_override = std::move(m); }
    const std::shared_ptr<Material>& get_material_override() const { return _material_override; }

    void set_cast_shadows_setting(ShadowCasting s) { _cast_shadow = s; }
    ShadowCasting get_cast_shadows_setting() const { return _cast_shadow; }
    // The short form game code uses: on or off.
    void set_cast_shadow(bool on) { _cast_shadow = on ? ShadowCasting::ON : ShadowCasting::OFF; }
    bool is_casting_shadow() const { return _cast_shadow != ShadowCasting::OFF; }

    // Overrides the computed bounds for culling and light selection (animated shaders).
    void set_custom_aabb(const Aabb& aabb) { _custom_aabb = aabb; _has_custom_aabb = aabb.has_volume(); }
    const Aabb& get_custom_aabb() const { return _custom_aabb; }
    // Local bounds: the custom one if set, else the content's.
    Aabb get_aabb() const { return _has_custom_aabb ? _custom_aabb : _content_aabb(); }

    // One value per node for a uniform of the node's shader material(s); NONE removes it.
    void set_instance_shader_parameter(const std::string& name, const ShaderParam& value);
    ShaderParam get_instance_shader_parameter(const std::string& name) const;
    const std::map<std::string, ShaderParam>& get_instance_shader_parameters() const { return _instance_params; }
    // Changes whenever a per-instance value changes (batching keys on it).
    uint64_t get_instance_parameters_version() const { return _instance_params_version; }

    void set_layer_mask(uint32_t mask) { _layers = mask; }
    uint32_t get_layer_mask() const { return _layers; }

    // Drawn with its whole surfaces at any distance, never with coarse lists (a showpiece: the
    // car on the turntable, the cars on the podium).
    void set_full_detail(bool on) { _full_detail = on; }
    bool is_full_detail() const { return _full_detail; }
    // Sets full detail on every drawable node from `root` down.
    static void keep_full_detail(Node* root);

    // Poses for drawing between physics steps (PhysicsInterpolation).
    InterpolationState& interpolation_state() const { return _interpolation; }

    // What the frame builder last saw of the node, to tell casters that stand still.
    struct Stillness {
        Transform3D pose;
        uint64_t content = 0;     // mesh, materials and settings as one hash
        uint64_t cached_in = 0;   // generation of the cached shadow map that holds it
        uint64_t first_seen = 0;  // the cache's frame count then
        bool seen = false;
        bool changed = false;     // ever moved or changed after it was first seen
        bool still_materials = false;
    };
    Stillness& stillness() const { return _stillness; }

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    virtual Aabb _content_aabb() const { return Aabb(); }
    // Copies the drawing settings onto a copy made by duplicate().
    void _copy_into(GeometryInstance3D& copy) const {
        Node3D::_copy_into(copy);
        copy._material_override = _material_override;
        copy._cast_shadow = _cast_shadow;
        copy._custom_aabb = _custom_aabb;
        copy._has_custom_aabb = _has_custom_aabb;
        copy._instance_params = _instance_params;
        copy._instance_params_version = _instance_params_version;
        copy._layers = _layers;
        copy._full_detail = _full_detail;
    }

private:
    std::shared_ptr<Material> _material_override;
    ShadowCasting _cast_shadow = ShadowCasting::ON;
    Aabb _custom_aabb;
    bool _has_custom_aabb = false;
    std::map<std::string, ShaderParam> _instance_params;
    uint64_t _instance_params_version = 0;
    uint32_t _layers = 1;
    bool _full_detail = false;
    RenderWorld* _render_world = nullptr;
    mutable InterpolationState _interpolation;
    mutable Stillness _stillness;
};
