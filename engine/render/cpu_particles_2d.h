#pragma once
// A 2D particle emitter simulated on the CPU (see CpuParticleSystem), for menus and overlays.
// Vectors are 2D (pixels, +Y down as on screen); the particles' transforms keep z at 0. There is
// no 2D node layer in the engine yet, so the emitter carries its own position, rotation and scale
// (its "global" transform for world-space particles); whatever draws 2D reads the particles
// (position, angle and scale from the transform, colour) and draws the texture as a quad each.
#include "engine/render/cpu_particle_system.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"

#include <memory>

class CpuParticles2D : public Node, public CpuParticleSystem {
public:
    explicit CpuParticles2D(std::string name = "CpuParticles2D");

    void set_position(const Vec2& p) { _position = p; }
    Vec2 get_position() const { return _position; }
    void set_rotation(double radians) { _rotation = radians; }
    double get_rotation() const { return _rotation; }
    void set_scale(const Vec2& s) { _scale = s; }
    Vec2 get_scale() const { return _scale; }

    void set_direction(const Vec2& d) { CpuParticleSystem::set_direction(Vec3(d, 0.0)); }
    Vec2 get_direction() const { return Vec2(CpuParticleSystem::get_direction()); }
    void set_gravity(const Vec2& g) { CpuParticleSystem::set_gravity(Vec3(g, 0.0)); }
    Vec2 get_gravity() const { return Vec2(CpuParticleSystem::get_gravity()); }
    // Half extents of the rectangle shape.
    void set_emission_rect_extents(const Vec2& e) { set_emission_box_extents(Vec3(e, 0.0)); }
    Vec2 get_emission_rect_extents() const { return Vec2(get_emission_box_extents()); }

    // The quad drawn per particle (null: a plain square of `quad_size`).
    void set_texture(std::shared_ptr<Texture> t) { _texture = std::move(t); }
    const std::shared_ptr<Texture>& get_texture() const { return _texture; }
    void set_quad_size(const Vec2& s) { _quad_size = s; }
    Vec2 get_quad_size() const { return _quad_size; }

    // A live particle's place in the emitter's parent space: position, angle (radians), scale.
    Vec2 get_particle_position(int index) const;
    double get_particle_angle(int index) const;
    double get_particle_scale(int index) const;

protected:
    void _process(double delta) override;
    Transform3D _emitter_transform() const override;
    bool _planar() const override { return true; }

private:
    Vec2 _position{0.0};
    double _rotation = 0.0;
    Vec2 _scale{1.0};
    std::shared_ptr<Texture> _texture;
    Vec2 _quad_size{8.0};
};
