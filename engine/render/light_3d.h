#pragma once
// Base of the lights: colour, energy, shadow switch, cull mask. Registered with the world's
// RenderWorld while inside the tree.
#include "engine/core/math.h"
#include "engine/render/physics_interpolation.h"
#include "engine/scene/node_3d.h"

class RenderWorld;

class Light3D : public Node3D {
public:
    enum class Type { DIRECTIONAL, OMNI, SPOT };

    Light3D(Type type, std::string name) : Node3D(std::move(name)), _type(type) {}
    ~Light3D() override;
    Type get_type() const { return _type; }

    Color light_color{1, 1, 1, 1};
    double light_energy = 1.0;
    double light_specular = 0.5;
    bool shadow_enabled = false;
    uint32_t light_cull_mask = 0xFFFFFFFFu;

    void set_color(const Color& c) { light_color = c; }
    Color get_color() const { return light_color; }
    void set_param_energy(double e) { light_energy = e; }
    double get_param_energy() const { return light_energy; }
    void set_shadow(bool on) { shadow_enabled = on; }
    bool has_shadow() const { return shadow_enabled; }

    // Poses for drawing between physics steps (PhysicsInterpolation).
    InterpolationState& interpolation_state() const { return _interpolation; }

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    // The settings a light adds to Node3D's, for the copies of a template.
    void _copy_into(Light3D& copy) const {
        Node3D::_copy_into(copy);
        copy.light_color = light_color;
        copy.light_energy = light_energy;
        copy.light_specular = light_specular;
        copy.shadow_enabled = shadow_enabled;
        copy.light_cull_mask = light_cull_mask;
    }

private:
    Type _type;
    RenderWorld* _render_world = nullptr;
    mutable InterpolationState _interpolation;
};
