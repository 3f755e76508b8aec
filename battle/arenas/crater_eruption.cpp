// The crater's eruptions: the timer, the seeded draws, the fountain, the warned rocks and their
// impacts. Everything an eruption does follows from its seed and the arena's settings, so a client
// that replays the server's seed sees the same stream, source and landing spots.
#include "battle/arenas/crater_arena.h"

#include "core/audio/sfx.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/scene/node_ref.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "vehicle/arcade_car.h"
#include "vehicle/explosion.h"

#include <cmath>

namespace {

// Does nothing when there is no Sfx instance, so an eruption runs the same without sound.
void play_at(const std::string& sound, const Vec3& where, double db) {
    if (Sfx* sfx = Sfx::instance()) sfx->play_at(sound, where, db);
}

}  // namespace

void CraterArena::_enter_tree() { BattleArena::_enter_tree(); }

// The countdown stands still while net_passive is set, because the return comes before the
// subtraction; it resumes from the old value afterwards.
void CraterArena::_process(double delta) {
    if (net_passive) return;
    _next_eruption -= delta;
    if (_next_eruption > 0.0) return;
    // The pause is set before it is known whether an eruption starts. One refused because rocks
    // are still flying is therefore skipped for a whole new pause, not retried on the next frame.
    _next_eruption = _rng.randf_range(eruption_pause.x, eruption_pause.y);
    // With no listener nobody needs a seed, so the draws simply continue from the generator's
    // running state.
    if (erupted.get_connection_count() == 0) {
        if (!is_warning()) _erupt();
        return;
    }
    // Drawing this from _rng would make each seed follow from the one before, since _rng is
    // re-seeded with it.
    erupt_seeded(int64_t(_eruption_seeds.randi()));
}

bool CraterArena::erupt_seeded(int64_t eruption_seed) {
    // Checked before the generator is touched, so a refused seed leaves its state unchanged.
    if (eruption_seed < 0 || eruption_seed > MAX_SEED || is_warning()) return false;
    _rng.set_seed(uint64_t(eruption_seed));
    // Listeners run before the draw: last_eruption() still returns the previous eruption here.
    erupted.emit(eruption_seed);
    _erupt();
    return true;
}

bool CraterArena::erupt_seeded(const Variant& eruption_seed) {
    if (eruption_seed.is_int()) return erupt_seeded(eruption_seed.as_int());
    if (!eruption_seed.is_number()) return false;
    const double value = eruption_seed.as_real();
    // The range test has to come before the cast, as converting an out-of-range double to an
    // integer is undefined. 7.0 passes as seed 7; 7.5, -1.0 and NaN are refused.
    if (!std::isfinite(value) || value != std::floor(value) || value < 0.0 || value > double(MAX_SEED)) return false;
    return erupt_seeded(int64_t(value));
}

// The order of the draws is part of the replay: stream, source distance, then bearing and distance
// for each attempt. Rejected attempts use up draws too, so a different lava width, radius or draw
// order shifts everything after it.
CraterArena::Eruption CraterArena::_draw_eruption(Rng& rng) const {
    Eruption e;
    e.stream = int(rng.randi() % 4u);
    // With the default island the streams begin at 14 + 10 = 24, so the source lies at least 28
    // from the centre.
    e.source = _stream(e.stream) * rng.randf_range(_lava_start() + 4.0, radius - 10.0);
    for (int rock = 0; rock < eruption_rocks; ++rock) {
        Vec3 spot(0.0);
        // After twelve failures the last spot is kept even if it is near lava, which bounds the
        // loop and keeps one spot per rock.
        for (int attempt = 0; attempt < 12; ++attempt) {
            const double bearing = TAU * rng.randf();
            const double distance = rng.randf_range(island_radius + 4.0, radius - 6.0);
            spot = Vec3(std::cos(bearing) * distance, 0.0, std::sin(bearing) * distance);
            if (!_near_lava(spot, 2.0)) break;
        }
        e.spots.push_back(spot);
    }
    return e;
}

void CraterArena::_erupt() {
    _last = _draw_eruption(_rng);
    const Vec3 source = _last.source;

    // The fountain: glowing blobs thrown up once, then a flash that fades.
    auto fountain = std::make_unique<CpuParticles3D>("Lavafontäne");
    auto blob = StandardMaterial::create(Color(1.0f, 0.45f, 0.08f), 0.6);
    blob->emission_enabled = true;
    blob->emission = Color(1.0f, 0.4f, 0.05f);
    blob->emission_energy = 5.0;
    auto blob_mesh = std::make_shared<SphereMesh>(0.35, 0.7, 8, 4);
    blob_mesh->set_material(blob);
    fountain->set_mesh(blob_mesh);
    fountain->set_one_shot(true);
    fountain->set_amount(40);
    fountain->set_explosiveness_ratio(0.8);
    fountain->set_lifetime(1.6);
    fountain->set_direction(Vec3(0, 1, 0));
    fountain->set_spread(25.0);
    fountain->set_initial_velocity_min(10.0);
    fountain->set_initial_velocity_max(20.0);
    fountain->set_gravity(Vec3(0, -18, 0));
    fountain->set_scale_amount_min(0.6);
    fountain->set_scale_amount_max(1.5);
    fountain->set_position(source + Vec3(0, 0.5, 0));
    auto* spray = add_child(std::move(fountain));
    auto linger = spray->create_tween();
    // Outlasts the 1.6 second particle lifetime, so the blobs are not cut off in flight.
    linger->tween_interval(2.5);
    linger->tween_callback([spray] { spray->queue_free(); });

    auto* flash = create_child<OmniLight3D>("Ausbruchsblitz");
    flash->set_color(Color(1.0f, 0.45f, 0.1f));
    flash->set_param_energy(6.0);
    flash->omni_range = 25.0;
    flash->set_position(source + Vec3(0, 3, 0));
    auto fade = flash->create_tween();
    fade->tween_property<double>(flash, [flash](const double& e) { flash->set_param_energy(e); }, 6.0, 0.0, 1.2);
    fade->tween_callback([flash] { flash->queue_free(); });

    play_at("boom", source, 2.0);
    for (const Vec3& spot : _last.spots) _launch(source, spot);
}

void CraterArena::_launch(const Vec3& source, const Vec3& spot) {
    auto* disc = create_child<MeshInstance3D>("Einschlagwarnung");
    disc->set_mesh(CylinderMesh::create(impact_radius, impact_radius, 0.05, 32));
    // Each disc has its own material, because the pulse changes its alpha.
    auto warn = StandardMaterial::create(Color(1.0f, 0.1f, 0.05f, 0.35f), 1.0);
    warn->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    warn->transparency = StandardMaterial::Transparency::ALPHA;
    disc->set_material_override(warn);
    disc->set_cast_shadow(false);
    disc->set_position(spot + Vec3(0, 0.06, 0));
    auto pulse = disc->create_tween();
    auto alpha = [warn](const double& a) { warn->albedo_color.a = float(a); };
    // One pass lasts 0.3 seconds, and the extra one keeps the disc pulsing until impact: 1.5 / 0.3
    // + 1 gives 6 passes, or 1.8 seconds.
    for (int i = 0; i < int(warning_time / 0.3) + 1; ++i) {
        pulse->tween_property<double>(alpha, 0.35, 0.7, 0.15);
        pulse->tween_property<double>(alpha, 0.7, 0.25, 0.15);
    }

    auto* rock = create_child<MeshInstance3D>("Lavabrocken");
    rock->set_mesh(std::make_shared<SphereMesh>(0.8, 1.4, 12, 6));
    rock->set_material_override(_lava_material);
    rock->set_position(source);
    // Must be matched by exactly one decrement on landing; otherwise is_warning() stays true and
    // later eruptions are refused.
    ++_rocks_in_flight;
    NodeRef<MeshInstance3D> disc_ref(disc);
    auto flight = rock->create_tween();
    // A straight line from source to spot plus a sine arc that is zero at both ends and 22 high at
    // t = 0.5, so the rock lands exactly on the spot after warning_time.
    flight->tween_property<double>(
        rock, [rock, source, spot](const double& t) { rock->set_position(glm::mix(source, spot, t) + Vec3(0, 22.0 * std::sin(PI * t), 0)); },
        0.0, 1.0, warning_time);
    flight->tween_callback([this, rock, disc_ref, spot] {
        --_rocks_in_flight;
        _impact(spot);
        if (MeshInstance3D* d = disc_ref.get()) d->queue_free();
        rock->queue_free();
    });
}

int CraterArena::_impact(const Vec3& spot) {
    Explosion::at_vehicle(this, spot);
    play_at("explosion", spot, 3.0);
    if (!get_tree()) return 0;
    const Vec3 centre = spot + Vec3(0, 1, 0);
    int hits = 0;
    for (Node* node : get_tree()->get_nodes_in_group("cars")) {
        auto* car = dynamic_cast<ArcadeCar*>(node);
        // Rooms of the server stand side by side at the same coordinates, each in its own world.
        if (!car || car->get_world_3d() != get_world_3d() || !car->is_visible() || !car->ball) continue;
        if (hit_filter && !hit_filter(car)) continue;
        // The distance is three-dimensional, so height counts. With the default radius the reach
        // is 5 from a point 1 above the spot: a ball 4 above that point is hit only within 3
        // horizontally.
        if (length(car->ball->get_global_position() - centre) >= impact_radius + 0.5) continue;
        car->take_hit(nullptr, false);
        ++hits;
    }
    return hits;
}
