#pragma once
// The CPU particle simulation shared by CpuParticles3D and CpuParticles2D. A fixed pool of
// `amount` particles cycles through one lifetime: particle i is (re)born at the fraction
// i / amount × (1 − explosiveness) of each cycle, so explosiveness 1 releases all at once. A
// one-shot emitter runs a single cycle; `finished` fires once when emission has stopped and the
// last particle has died. Particles live in the emitter's space (local coordinates) or in world
// space. All randomness comes from the emitter's seeded generator, so a seed repeats a run.
//
// For drawing, each particle has a transform (basis = rotation by its angle about Z, times its
// scale; or its Y axis along its velocity when aligned) and a colour (ramps may exceed 1).
#include "engine/core/math.h"
#include "engine/core/rng.h"
#include "engine/core/signal.h"
#include "engine/render/curve.h"
#include "engine/render/gradient.h"

#include <memory>
#include <vector>

class CpuParticleSystem {
public:
    enum class EmissionShape { POINT, SPHERE, BOX, RECTANGLE };
    // Steps of the pre-process run ahead.
    static constexpr double PREPROCESS_STEP = 1.0 / 30.0;
    static constexpr int MAX_AMOUNT = 1 << 16;

    struct Particle {
        bool active = false;
        Transform3D transform;  // in the simulation space (local or world)
        Vec3 position{0.0};
        Vec3 velocity{0.0};
        Color color{1, 1, 1, 1};
        Color base_color{1, 1, 1, 1};
        double age = 0.0;
        double lifetime = 1.0;
        double angle = 0.0;  // radians
        double angular_velocity = 0.0;
        double base_scale = 1.0;
        double damping = 0.0;
    };

    CpuParticleSystem();
    virtual ~CpuParticleSystem() = default;

    Signal<> finished;

    // --- Emission
    // Switching a one-shot emitter on again starts a new shot.
    void set_emitting(bool on);
    bool is_emitting() const { return _emitting; }
    // The amount asked for; the pool holds get_effective_amount() particles.
    void set_amount(int amount);
    int get_amount() const { return _amount; }
    // Halves the amount (at least 1) when Features::mobile(). Off by default: callers that pick
    // their own mobile counts would otherwise be halved twice.
    void set_halve_on_mobile(bool on);
    bool is_halving_on_mobile() const { return _halve_on_mobile; }
    int get_effective_amount() const;
    void set_lifetime(double seconds);
    double get_lifetime() const { return _lifetime; }
    // 0..1: a particle lives lifetime × (1 − randomness × random).
    void set_lifetime_randomness(double r) { _lifetime_randomness = clampd(r, 0.0, 1.0); }
    double get_lifetime_randomness() const { return _lifetime_randomness; }
    void set_one_shot(bool on) { _one_shot = on; }
    bool get_one_shot() const { return _one_shot; }
    void set_explosiveness_ratio(double r) { _explosiveness = clampd(r, 0.0, 1.0); }
    double get_explosiveness_ratio() const { return _explosiveness; }
    // Seconds simulated ahead before the first frame shows (and after each restart).
    void set_pre_process_time(double seconds) { _preprocess = std::max(0.0, seconds); }
    double get_pre_process_time() const { return _preprocess; }
    void set_speed_scale(double s) { _speed_scale = std::max(0.0, s); }
    double get_speed_scale() const { return _speed_scale; }
    void set_use_local_coordinates(bool on) { _local = on; }
    bool get_use_local_coordinates() const { return _local; }
    // Fixes the random sequence; restart() begins it again.
    void set_seed(uint64_t seed);
    uint64_t get_seed() const { return _seed; }

    // --- Shape and motion (3D vectors; the 2D node keeps z at 0)
    void set_emission_shape(EmissionShape s) { _shape = s; }
    EmissionShape get_emission_shape() const { return _shape; }
    void set_emission_sphere_radius(double r) { _sphere_radius = std::max(0.0, r); }
    double get_emission_sphere_radius() const { return _sphere_radius; }
    // Half extents of the box (or rectangle).
    void set_emission_box_extents(const Vec3& e) { _box_extents = glm::abs(e); }
    Vec3 get_emission_box_extents() const { return _box_extents; }
    void set_direction(const Vec3& d);
    Vec3 get_direction() const { return _direction; }
    // Degrees off the direction; 180 means every direction.
    void set_spread(double degrees) { _spread = clampd(degrees, 0.0, 180.0); }
    double get_spread() const { return _spread; }
    void set_gravity(const Vec3& g) { _gravity = g; }
    Vec3 get_gravity() const { return _gravity; }
    void set_initial_velocity_min(double v) { _velocity_min = v; }
    void set_initial_velocity_max(double v) { _velocity_max = v; }
    double get_initial_velocity_min() const { return _velocity_min; }
    double get_initial_velocity_max() const { return _velocity_max; }
    // Speed lost per second (m/s²).
    void set_damping_min(double d) { _damping_min = std::max(0.0, d); }
    void set_damping_max(double d) { _damping_max = std::max(0.0, d); }
    double get_damping_min() const { return _damping_min; }
    double get_damping_max() const { return _damping_max; }
    // Degrees and degrees per second.
    void set_angle_min(double deg) { _angle_min = deg; }
    void set_angle_max(double deg) { _angle_max = deg; }
    double get_angle_min() const { return _angle_min; }
    double get_angle_max() const { return _angle_max; }
    void set_angular_velocity_min(double deg) { _angvel_min = deg; }
    void set_angular_velocity_max(double deg) { _angvel_max = deg; }
    double get_angular_velocity_min() const { return _angvel_min; }
    double get_angular_velocity_max() const { return _angvel_max; }
    void set_scale_amount_min(double s) { _scale_min = std::max(0.0, s); }
    void set_scale_amount_max(double s) { _scale_max = std::max(0.0, s); }
    double get_scale_amount_min() const { return _scale_min; }
    double get_scale_amount_max() const { return _scale_max; }
    // Multiplies the scale over the particle's life (0 at birth, 1 at death).
    void set_scale_amount_curve(std::shared_ptr<Curve> c) { _scale_curve = std::move(c); }
    const std::shared_ptr<Curve>& get_scale_amount_curve() const { return _scale_curve; }
    void set_particle_flag_align_y(bool on) { _align_y = on; }
    bool get_particle_flag_align_y() const { return _align_y; }

    // --- Colour: color × (a random point of the initial ramp) × (the ramp over life)
    void set_color(const Color& c) { _color = c; }
    Color get_color() const { return _color; }
    void set_color_ramp(std::shared_ptr<Gradient> g) { _color_ramp = std::move(g); }
    const std::shared_ptr<Gradient>& get_color_ramp() const { return _color_ramp; }
    void set_color_initial_ramp(std::shared_ptr<Gradient> g) { _color_initial_ramp = std::move(g); }
    const std::shared_ptr<Gradient>& get_color_initial_ramp() const { return _color_initial_ramp; }

    // --- Simulation
    // Kills every particle and starts emitting from the beginning of a cycle.
    void restart();
    // Moves the simulation on (the nodes call it every frame).
    void advance(double delta);
    const std::vector<Particle>& get_particles() const { return _particles; }
    int get_active_count() const;

protected:
    // The emitter's global transform, for world-space particles.
    virtual Transform3D _emitter_transform() const = 0;
    // 2D: directions spread within the XY plane and angles turn about Z.
    virtual bool _planar() const { return false; }
    // After every step; nodes copy the particles to what they draw.
    virtual void _particles_changed() {}
    // Runs the pending pre-process (once after a start or restart).
    void _ensure_started();

private:
    void _resize();
    void _step(double delta);
    void _spawn(Particle& p, double age);
    void _move(Particle& p, double dt) const;
    void _finish_look(Particle& p) const;
    Vec3 _random_direction();
    Vec3 _random_position();
    double _rand_range(double a, double b) { return a + (b - a) * _rng.randf(); }

    std::vector<Particle> _particles;
    Rng _rng;
    uint64_t _seed = 0;
    int _amount = 8;
    bool _halve_on_mobile = false;
    double _lifetime = 1.0;
    double _lifetime_randomness = 0.0;
    bool _one_shot = false;
    double _explosiveness = 0.0;
    double _preprocess = 0.0;
    double _speed_scale = 1.0;
    bool _local = false;
    EmissionShape _shape = EmissionShape::POINT;
    double _sphere_radius = 1.0;
    Vec3 _box_extents{1.0};
    Vec3 _direction{1, 0, 0};
    double _spread = 45.0;
    Vec3 _gravity{0, -9.8, 0};
    double _velocity_min = 0.0, _velocity_max = 0.0;
    double _damping_min = 0.0, _damping_max = 0.0;
    double _angle_min = 0.0, _angle_max = 0.0;
    double _angvel_min = 0.0, _angvel_max = 0.0;
    double _scale_min = 1.0, _scale_max = 1.0;
    std::shared_ptr<Curve> _scale_curve;
    bool _align_y = false;
    Color _color{1, 1, 1, 1};
    std::shared_ptr<Gradient> _color_ramp;
    std::shared_ptr<Gradient> _color_initial_ramp;

    bool _emitting = true;
    double _time = 0.0;  // within the cycle (one-shot: since the shot began)
    bool _started = false;
    bool _finish_pending = true;  // emission ran since the last finished signal
};
