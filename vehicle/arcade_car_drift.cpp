// ArcadeCar: drift, hops, tricks and boosts.
#include "core/sfx.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/gradient.h"
#include "engine/render/curve.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/quad_mesh.h"
#include "engine/scene/scene_tree.h"
#include "toolkit/special_fx.h"
#include "vehicle/arcade_car.h"

#include <algorithm>
#include <cmath>

const Color ArcadeCar::DRIFT_COLORS[3] = {Color(0.35f, 0.7f, 1.0f), Color(1.0f, 0.55f, 0.12f),
                                          Color(0.85f, 0.35f, 1.0f)};

// --- Hop

void ArcadeCar::_hop() {
    if (!_on_ground || frozen || is_spinning() || _hop_wait > 0.0) return;
    Vec3 v = ball->get_linear_velocity();
    const bool on_ramp = v.y > 2.0;
    double speed = HOP_SPEED * (_has_trait("riesenraeder") ? 1.6 : 1.0);
    if (_gravity_factor < 1.0) speed *= std::pow(std::max(_gravity_factor, 0.0), HOP_LOW_G_POWER);
    v.y = std::max(v.y, 0.0) + speed;
    ball->set_linear_velocity(v);
    _hop_time = HOP_TIME;
    _hop_wait = HOP_GROUND_TIME;
    if (on_ramp) {
        _jump_boosted = true;
        _trick_ready = true;
        _trick_spin = TRICK_SPIN;
    }
    _rumble(0.3, 0.0, 0.06);
    _play("thud", -14.0);
}

// --- Drift

void ArcadeCar::_drift(double delta) {
    if (!_drifting || frozen || is_spinning() || is_benched() || forward_speed < 0.7 * DRIFT_MIN_SPEED) {
        if (_drift_dir != 0) {
            const bool released = !_drifting && !frozen && !is_spinning() && forward_speed >= 0.7 * DRIFT_MIN_SPEED;
            _end_drift(released);
        }
        return;
    }
    if (_drift_dir == 0) {
        if (_on_ground && std::abs(_steer) > 0.35 && forward_speed > DRIFT_MIN_SPEED) {
            _drift_dir = _steer > 0.0 ? 1 : -1;
            _drift_charge = 0.0;
            _drift_level = 0;
        }
        return;
    }
    const bool charges = _on_ground && ((!off_road && !_mud) || _has_trait("duenenfloh"));
    if (charges) {
        const double along = clampd(_steer * _drift_dir, -1.0, 1.0);
        double rate = lerp(0.7, 1.3, (along + 1.0) / 2.0);
        if (_has_trait("drift_ass")) rate *= 1.5;
        _drift_charge += delta * rate;
    }
    int level = 0;
    for (double threshold : DRIFT_LEVELS)
        if (_drift_charge >= threshold) ++level;
    if (level > _drift_level) {
        _drift_level = level;
        _rumble(0.25 + 0.15 * level, 0.1 * level, 0.1);
        _play("tick", -10.0 + 2.0 * level);
    }
    _update_sparks();
}

void ArcadeCar::_end_drift(bool reward) {
    if (reward && _drift_level >= 1 && ball) {
        const int l = std::min(_drift_level, 3);
        const double strength = _has_trait("drift_profi") ? 1.3 : 1.0;
        _turbo = std::max(_turbo, DRIFT_TURBO[l - 1] * strength * _turbo_stretch());
        ball->set_linear_velocity(ball->get_linear_velocity() + _forward() * (DRIFT_KICK[l - 1] * strength));
        _rumble(0.4 + 0.15 * l, 0.2 + 0.15 * l, 0.15 + 0.1 * l);
        _play("launch", -8.0 + 2.0 * l);
    }
    _drift_dir = 0;
    _drift_charge = 0.0;
    _drift_level = 0;
    for (CpuParticles3D* sparks : _drift_sparks)
        if (sparks) sparks->set_emitting(false);
}

void ArcadeCar::_update_sparks() {
    const bool show = _drift_dir != 0 && _drift_level >= 1 && _on_ground;
    if (show && !_drift_sparks[0] && car_mesh) {
        // A thin cone per streak, pointing along its motion, shrinking to nothing.
        auto cone = std::make_shared<CylinderMesh>();
        cone->set_top_radius(0.0);
        cone->set_bottom_radius(0.035);
        cone->set_height(0.45);
        cone->set_radial_segments(4);
        cone->set_rings(1);
        cone->set_cap_bottom(false);
        cone->set_cap_top(false);
        auto look = std::make_shared<StandardMaterial>();
        look->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
        look->transparency = StandardMaterial::Transparency::ALPHA;
        look->blend_mode = StandardMaterial::BlendMode::ADD;
        look->vertex_color_use_as_albedo = true;
        cone->set_material(look);
        auto shrink = std::make_shared<Curve>();
        shrink->add_point(0.0, 1.0);
        shrink->add_point(1.0, 0.0);
        for (int side = 0; side < 2; ++side) {
            auto sparks = std::make_unique<CpuParticles3D>(side == 0 ? "DriftSparksLeft" : "DriftSparksRight");
            sparks->set_mesh(cone);
            sparks->set_amount(40);
            sparks->set_lifetime(0.3);
            sparks->set_use_local_coordinates(false);
            sparks->set_direction(Vec3(0.0, 0.6, 1.0));
            sparks->set_spread(35.0);
            sparks->set_initial_velocity_min(3.0);
            sparks->set_initial_velocity_max(6.0);
            sparks->set_gravity(Vec3(0.0, -12.0, 0.0));
            sparks->set_particle_flag_align_y(true);
            sparks->set_scale_amount_curve(shrink);
            sparks->set_cast_shadow(false);
            sparks->set_emitting(false);
            sparks->set_position(Vec3(side == 0 ? -0.8 : 0.8, 0.15, 1.3));
            _drift_sparks[side] = car_mesh->add_child(std::move(sparks));
        }
    }
    if (!_drift_sparks[0]) return;
    const int l = std::clamp(_drift_level, 1, 3);
    const Color c = DRIFT_COLORS[l - 1];
    for (CpuParticles3D* sparks : _drift_sparks) {
        sparks->set_color(Color(c.r * 1.6f, c.g * 1.6f, c.b * 1.6f, 1.0f));
        if (sparks->is_emitting() != show) sparks->set_emitting(show);
    }
}

// --- Landing and tricks

void ArcadeCar::_landing(double delta) {
    if (!_on_ground) {
        _air_time += delta;
        return;
    }
    if (_air_time > LANDING_AIR_TIME) {
        const double air = std::min(_air_time, LANDING_MAX);
        landed.emit(air);
        _rumble(0.3, clampd(air / 1.2, 0.25, 1.0), 0.12 + std::min(air, 1.0) * 0.18);
        _play("thud", 20.0 * std::log10(clampd(air / 0.8, 0.4, 1.0)));
        if (_trick_ready && _air_time > 0.5) {
            const bool big = _has_trait("riesenraeder");
            _turbo = TRICK_TIME * _turbo_stretch() * (big ? 1.5 : 1.0);
            ball->set_linear_velocity(ball->get_linear_velocity() + _forward() * (big ? 7.5 : 5.0));
            _rumble(0.6, 0.4, 0.3);
            _play("launch", -2.0);
        }
    }
    if (_hop_time <= 0.0) _trick_ready = false;
    _air_time = 0.0;
}

// --- Boosts

void ArcadeCar::pad_boost() {
    if (_pad <= 0.0) {
        _rumble(0.35, 0.15, 0.12);
        _play("launch", -12.0);
    }
    _pad = PAD_TIME;
}

void ArcadeCar::start_boost(double seconds, bool ram) {
    _mirror("start_boost", {Variant(seconds), Variant(ram)});
    _boost = seconds * _turbo_stretch();
    _ram_active = ram && !_net_echo && !puppet;
    _rammed.clear();
    if (ball) ball->set_linear_velocity(ball->get_linear_velocity() + _forward() * 6.0);
    if (!_exhaust) _build_exhaust();
    _rumble(0.6, 0.4, 0.3);
    _play("launch", 0.0);
}

void ArcadeCar::_turbo_ram() {
    if (!is_inside_tree() || !ball) return;
    const double reach = _car_length / 2.0 + TURBO_RAM_REACH;
    const Vec3 here = ball->get_global_position();
    const Vec3 mine = ball->get_linear_velocity();
    for (Node* n : get_tree()->get_nodes_in_group("cars")) {
        auto* other = cast<ArcadeCar>(n);
        if (!other || other == this || !other->ball || !other->is_visible() || other->is_spinning()) continue;
        if (_rammed.count(other) || other->get_world_3d() != get_world_3d()) continue;
        Vec3 offset = flat(other->ball->get_global_position() - here);
        const double d = length(offset);
        if (d > reach || d < 0.01) continue;
        const Vec3 theirs = other->puppet ? other->net_velocity : other->ball->get_linear_velocity();
        if (glm::dot(mine - theirs, offset / d) < TURBO_RAM_CLOSING) continue;
        _rammed.insert(other);
        const Vec3 at = other->ball->get_global_position();
        other->take_hit(this);
        if (!quiet) {
            ++_one_shots;
            _last_one_shot = "crash";
            if (Sfx* sfx = Sfx::instance()) sfx->play_at("crash", at, 2.0);
        }
        if (get_parent()) SpecialFx::glow(get_parent(), at + Vec3(0.0, 1.0, 0.0), "star_06", 2.2, Color(1.0f, 0.7f, 0.3f), 0.35);
    }
}

void ArcadeCar::_build_exhaust() {
    if (!car_mesh) return;
    auto holder = std::make_unique<Node3D>("Auspuff");
    holder->set_position(Vec3(0.0, 0.0, _car_length / 2.0));
    const Color tint = _antigrav ? Color(0.65f, 0.9f, 1.0f, 0.75f) : Color(1.0f, 0.73f, 0.39f, 0.75f);
    auto look = SpecialFx::material("muzzle_02", true);
    look->albedo_color = tint;
    auto quad = std::make_shared<QuadMesh>();
    quad->set_size(Vec2(0.35, 1.15));
    for (int side = -1; side <= 1; side += 2) {
        for (int cross = 0; cross < 2; ++cross) {
            auto* flame = holder->create_child<MeshInstance3D>("Flamme");
            flame->set_mesh(quad);
            flame->set_material_override(look);
            flame->set_cast_shadow(false);
            // Lying along +Z (backwards), the second quad turned a quarter about that axis.
            Basis b = basis_from_axis_angle(Vec3(1, 0, 0), PI / 2.0);
            if (cross == 1) b = basis_from_axis_angle(Vec3(0, 0, 1), PI / 2.0) * b;
            flame->set_transform(Transform3D(b, Vec3(side * 0.5, 0.38, 1.15 / 2.0)));
        }
    }
    auto* light = holder->create_child<OmniLight3D>("Licht");
    light->set_color(Color(1.0f, 0.72f, 0.4f));
    light->set_param_energy(0.8);
    light->omni_range = 4.0;
    light->set_position(Vec3(0.0, 0.4, 0.3));
    holder->set_visible(false);
    _exhaust = car_mesh->add_child(std::move(holder));
}

void ArcadeCar::_update_exhaust() {
    if (!_exhaust) return;
    const bool on = _boost > 0.0;
    _exhaust->set_visible(on);
    if (!on) return;
    const double across = _rng.randf_range(0.85, 1.15);
    _exhaust->set_scale(Vec3(across, _rng.randf_range(0.85, 1.15), _rng.randf_range(0.8, 1.25)));
}
