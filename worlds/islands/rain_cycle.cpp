/*
 * Runs the chamber's cycle as pure functions of `elapsed`, from which evaluate derives the water
 * edge, shader values, rain burst and sound level. The physics step advances and wraps the time,
 * then evaluates; water_covers reads the resulting edge, so its answer is as recent as the last
 * step. Physics stays off until start_rain.
 */
#include "worlds/islands/rain_cycle.h"

#include "core/audio/sfx.h"
#include "engine/audio/audio_stream_player_3d.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "track/race_track.h"

#include <cmath>

RainCycle::RainCycle(std::string name) : Node3D(std::move(name)) { set_physics_process(false); }

double RainCycle::pool_inset(double relative) { return smoothstep(0.0, 4.7, POOL_HALF_LENGTH - std::abs(relative)); }

double RainCycle::rain_at(double e) { return smoothstep(4.8, 7.4, e) * (1.0 - smoothstep(12.7, 15.5, e)); }

// Trails the rain: it starts at 7.1 s, is full from 11 to 13 s and has drained by 19 s.
double RainCycle::flood_at(double e) { return smoothstep(7.1, 11.0, e) * (1.0 - smoothstep(13.0, 19.0, e)); }

double RainCycle::sound_db(double rain, bool muted) { return muted ? -75.0 : lerp(-25.0, -8.0, rain); }

bool RainCycle::water_covers(const Vec3& point) const {
    if (!track) return true;
    const double lap = track->length();
    const double o = track->closest_offset(point);
    const Transform3D pose = track->transform_at(o);
    // Signed distance along the track from the middle, the same on either side of the seam.
    double r = o - center;
    // With a lap of 1000 and the middle at 10, offset 998 gives 988, which wraps to -12.
    if (lap > 0.0) r = fposmod(r + lap * 0.5, lap) - lap * 0.5;
    // The same squeeze as the pool mesh. Where the inset is 1, cover ends at 1.28 m when calm and
    // 2.25 m when flooded, after the 0.4 m margin.
    const double edge = lerp(-2.0, water_edge, lerp(0.66, 1.0, pool_inset(r)));
    const Vec3 right = normalized(pose.basis[0]);
    return glm::dot(point - pose.origin, right) <= edge - 0.4;
}

void RainCycle::start_rain(const Vec3& at) {
    if (!shower) {
        auto player = std::make_unique<AudioStreamPlayer3D>("Prasseln am Regenbecken");
        player->set_bus(Sfx::BUS_EFFECTS);
        if (Sfx* sfx = Sfx::instance()) player->set_stream(sfx->loop_stream("temple_rain"));
        player->set_unit_size(13.0);
        player->set_max_distance(65.0);
        player->set_position(get_global_transform().xform_inv(at + Vec3(0, 0.7, 0)));
        shower = add_child(std::move(player));
    }
    evaluate();
    shower->play();
    set_physics_process(true);
}

void RainCycle::evaluate() {
    const double rain = rain_at(elapsed), flood = flood_at(elapsed);
    water_edge = lerp(CALM_EDGE, FLOODED_EDGE, flood);
    if (water_material) {
        water_material->set_shader_parameter("water_edge", water_edge);
        water_material->set_shader_parameter("rain_strength", rain);
    }
    if (water) water->set_position(Vec3(0.0, flood * 0.034, 0.0));
    if (extra_rain) {
        // True from about 5.6 to 14.6 s of each cycle.
        const bool on = rain > 0.23;
        if (extra_rain->is_emitting() != on) extra_rain->set_emitting(on);
    }
    if (shower) {
        const Sfx* sfx = Sfx::instance();
        shower->set_volume_db(sound_db(rain, sfx && sfx->world_muted));
    }
}

void RainCycle::_physics_process(double delta) {
    elapsed = fposmod(elapsed + delta, PERIOD);
    evaluate();
}
