/*
 * Simulates a fixed pool of particle slots, each reborn at its own instant of a repeating cycle.
 * advance first runs a pending pre-process, then one _step, which ages the living particles with
 * _move, spawns those that are due and settles transform and colour with _finish_look. These share
 * the clock _time and the flags _emitting and _finish_pending. A subclass supplies the emitter's
 * transform and hears of new results through _particles_changed.
 */
#include "engine/render/cpu_particle_system.h"

#include "engine/core/features.h"

#include <cmath>

CpuParticleSystem::CpuParticleSystem() {
    _seed = Rng::chance().randi();
    _rng.set_seed(_seed);
    _resize();
}

void CpuParticleSystem::set_emitting(bool on) {
    if (on && !_emitting && _one_shot) {
        // A new shot; the particles of the last one fly on.
        _time = 0.0;
    }
    if (on) _finish_pending = true;
    _emitting = on;
}

void CpuParticleSystem::set_amount(int amount) {
    amount = std::max(1, std::min(amount, MAX_AMOUNT));
    if (amount == _amount) return;
    _amount = amount;
    // A changed amount replaces the whole pool, so living particles vanish at once.
    _resize();
}

void CpuParticleSystem::set_halve_on_mobile(bool on) {
    if (on == _halve_on_mobile) return;
    _halve_on_mobile = on;
    _resize();
}

int CpuParticleSystem::get_effective_amount() const {
    return _halve_on_mobile && Features::mobile() ? std::max(1, _amount / 2) : _amount;
}

void CpuParticleSystem::set_lifetime(double seconds) {
    // The negated test also turns away NaN. _step divides by the lifetime, so it has to stay above
    // zero.
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
    _lifetime = seconds;
}

void CpuParticleSystem::set_seed(uint64_t seed) {
    _seed = seed;
    _rng.set_seed(seed);
}

void CpuParticleSystem::set_direction(const Vec3& d) {
    double len = glm::length(d);
    // A zero or non-finite vector leaves the former direction in place, so _direction keeps unit
    // length.
    if (len > 1e-12 && std::isfinite(len)) _direction = d / len;
}

void CpuParticleSystem::_resize() {
    _particles.assign(size_t(get_effective_amount()), Particle());
}

int CpuParticleSystem::get_active_count() const {
    int n = 0;
    for (const Particle& p : _particles) n += p.active;
    return n;
}

void CpuParticleSystem::restart() {
    _rng.set_seed(_seed);
    _resize();
    _time = 0.0;
    _emitting = true;
    _finish_pending = true;
    // Lets the pre-process run again at the next advance, not here.
    _started = false;
    _particles_changed();
}

void CpuParticleSystem::_ensure_started() {
    if (_started) return;
    _started = true;
    // The last step is cut to land on the exact time: 0.05 s runs as 1/30 and then about 0.0167.
    // The speed scale plays no part here.
    for (double t = 0.0; t < _preprocess; t += PREPROCESS_STEP) _step(std::min(PREPROCESS_STEP, _preprocess - t));
}

void CpuParticleSystem::advance(double delta) {
    if (!std::isfinite(delta) || delta < 0.0) return;
    _ensure_started();
    _step(delta * _speed_scale);
    _particles_changed();
}

void CpuParticleSystem::_step(double dt) {
    if (dt <= 0.0) return;
    const double L = _lifetime;
    const int n = int(_particles.size());
    const double prev = _time, now = _time + dt;
    for (int i = 0; i < n; ++i) {
        Particle& p = _particles[size_t(i)];
        if (p.active) {
            // Living particles move before the births below, because _spawn already moves a
            // newborn by its own age and a second move would carry it too far.
            _move(p, dt);
            if (p.active) _finish_look(p);
        }
        if (!_emitting) continue;
        // The birth instants of this slot are (k + phase) × L; take the last one in [prev, now).
        double phase = double(i) / double(n) * (1.0 - _explosiveness) * L;
        // With L 1, four slots and no explosiveness, slot 1 has phase 0.25. A step from 0.2 to 0.3
        // gives k_last 0 and a birth at 0.25, so the particle starts 0.05 s old. Ceil minus one
        // leaves a birth exactly at `now` to the next step.
        double k_last = std::ceil((now - phase) / L) - 1.0;
        if (k_last < 0.0) continue;
        double instant = k_last * L + phase;
        if (instant < prev || instant >= now) continue;
        // A long step may reach into a second cycle, from which a one-shot emitter takes no
        // births.
        if (_one_shot && instant >= L) continue;
        _spawn(p, now - instant);
    }
    _time = now;
    if (_one_shot) {
        if (_emitting && _time >= L) {
            _emitting = false;
            _time = L;
        }
    } else if (_time >= L) {
        // Wrapping comes after the births, so those just past the cycle's end are not lost: from
        // 0.95 to 1.05 with L 1, slot 0 is born at 1.0 and the clock becomes 0.05.
        _time = std::fmod(_time, L);
    }
    if (!_emitting && _finish_pending && get_active_count() == 0) {
        // Cleared before the signal, so that a handler which starts a new shot can set it again
        // and have it stay set.
        _finish_pending = false;
        finished.emit();
    }
}

Vec3 CpuParticleSystem::_random_position() {
    switch (_shape) {
        case EmissionShape::POINT: return Vec3(0.0);
        case EmissionShape::SPHERE: {
            if (_planar()) {
                // The square root fills the disc evenly, since area grows with the square of the
                // radius.
                double a = _rng.randf() * TAU, r = _sphere_radius * std::sqrt(_rng.randf());
                return Vec3(std::cos(a) * r, std::sin(a) * r, 0.0);
            }
            // Uniform in the ball: a direction, and a radius by the cube root.
            double z = _rng.randf() * 2.0 - 1.0, a = _rng.randf() * TAU;
            double s = std::sqrt(std::max(0.0, 1.0 - z * z));
            double r = _sphere_radius * std::cbrt(_rng.randf());
            return Vec3(s * std::cos(a), s * std::sin(a), z) * r;
        }
        case EmissionShape::BOX:
        case EmissionShape::RECTANGLE: {
            double x = _rand_range(-_box_extents.x, _box_extents.x);
            double y = _rand_range(-_box_extents.y, _box_extents.y);
            double z = _planar() || _shape == EmissionShape::RECTANGLE ? 0.0 : _rand_range(-_box_extents.z, _box_extents.z);
            return Vec3(x, y, z);
        }
    }
    return Vec3(0.0);
}

Vec3 CpuParticleSystem::_random_direction() {
    double spread = deg_to_rad(_spread);
    if (_planar()) {
        double base = std::atan2(_direction.y, _direction.x);
        double a = base + _rand_range(-spread, spread);
        return Vec3(std::cos(a), std::sin(a), 0.0);
    }
    // Uniform over the cap of directions within `spread` of the axis.
    double cos_max = std::cos(spread);
    // Equal steps along the axis cut equal areas from a sphere, so an even draw is enough; a
    // spread of 60 degrees takes c from 0.5 to 1.
    double c = _rand_range(cos_max, 1.0);
    double s = std::sqrt(std::max(0.0, 1.0 - c * c));
    double a = _rng.randf() * TAU;
    Vec3 axis = _direction;
    // The helper must not lie along the axis, or the cross product would vanish and could not be
    // normalized.
    Vec3 helper = std::abs(axis.y) < 0.99 ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    Vec3 u = glm::normalize(glm::cross(helper, axis));
    Vec3 v = glm::cross(axis, u);
    return axis * c + (u * std::cos(a) + v * std::sin(a)) * s;
}

void CpuParticleSystem::_spawn(Particle& p, double age) {
    // Clears what the slot's last particle left behind. The order of the random draws below is
    // part of what a seed repeats, so moving or adding one changes the run.
    p = Particle();
    p.active = true;
    p.lifetime = _lifetime * (1.0 - _lifetime_randomness * _rng.randf());
    // Full randomness can bring the lifetime down to zero, and _finish_look divides by it.
    if (p.lifetime <= 1e-6) p.lifetime = 1e-6;
    Vec3 pos = _random_position();
    Vec3 dir = _random_direction();
    double speed = _rand_range(_velocity_min, _velocity_max);
    p.angle = deg_to_rad(_rand_range(_angle_min, _angle_max));
    p.angular_velocity = deg_to_rad(_rand_range(_angvel_min, _angvel_max));
    p.base_scale = _rand_range(_scale_min, _scale_max);
    p.damping = _rand_range(_damping_min, _damping_max);
    double ramp_point = _rng.randf();
    p.base_color = _color_initial_ramp ? _color * _color_initial_ramp->sample(ramp_point) : _color;
    Vec3 vel = dir * speed;
    if (!_local) {
        Transform3D t = _emitter_transform();
        pos = t.xform(pos);
        // The emitter's scale stretches the position but not the velocity, which is only turned.
        vel = basis_orthonormalized(t.basis) * vel;
    }
    p.position = pos;
    p.velocity = vel;
    // A newborn older than its own lifetime dies here at once, hence the second test of active.
    if (age > 0.0) _move(p, age);
    if (p.active) _finish_look(p);
}

void CpuParticleSystem::_move(Particle& p, double dt) const {
    p.age += dt;
    // A particle lives through the instant its lifetime ends; its slot's next birth is at that
    // same instant, so a steady stream always shows the full amount.
    if (p.age > p.lifetime) {
        p.active = false;
        return;
    }
    p.velocity += _gravity * dt;
    if (p.damping > 0.0) {
        double speed = glm::length(p.velocity);
        // Damping slows without reversing: speed 3 with damping 2 over 0.5 s is multiplied by 2/3,
        // and the factor stops at 0.
        if (speed > 0.0) p.velocity *= std::max(0.0, speed - p.damping * dt) / speed;
    }
    p.position += p.velocity * dt;
    p.angle += p.angular_velocity * dt;
}

void CpuParticleSystem::_finish_look(Particle& p) const {
    double life = clampd(p.age / p.lifetime, 0.0, 1.0);
    double scale = p.base_scale * (_scale_curve ? std::max(0.0, _scale_curve->sample(life)) : 1.0);
    p.color = _color_ramp ? p.base_color * _color_ramp->sample(life) : p.base_color;
    Basis b(1.0);
    double speed = glm::length(p.velocity);
    // A particle almost at rest has no direction to align to, so it is turned by its angle
    // instead.
    if (_align_y && speed > 1e-9) {
        Vec3 y = p.velocity / speed;
        Vec3 helper = std::abs(y.z) < 0.99 ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
        Vec3 x = glm::normalize(glm::cross(y, helper));
        Vec3 z = glm::cross(x, y);
        b = Basis(x, y, z);
    } else {
        b = basis_from_axis_angle(Vec3(0, 0, 1), p.angle);
    }
    p.transform = Transform3D(b * basis_from_scale(Vec3(scale)), p.position);
}
