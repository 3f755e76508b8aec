/*
 * Flies a drone after one target and lasers cars it passes on the way. launch puts it above the
 * shooter and picks the target; each physics step then checks that target, chooses an aim point,
 * moves, judges the cars below and finally tests for the strike. The order matters: aiming sets
 * gap, which the pass odds use, and both passes and strike measure from the position after the
 * move. Giving up and striking both end in _explode, after which _done stops further steps.
 */
#include "items/drone.h"

#include "core/audio/sfx.h"
#include "items/car_handles.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/scene/tween.h"
#include "toolkit/special_fx.h"
#include "vehicle/arcade_car.h"
#include "vehicle/drone_airframe.h"
#include "vehicle/explosion.h"

#include <cmath>

namespace {

Vec3 centre(const ArcadeCar* car) { return car->ball->get_global_position(); }

// Accepts null, so a handle's result can go straight in. centre does not, and needs this check or
// an equal one before it.
bool in_play(const ArcadeCar* car) { return car && car->ball && car->is_visible(); }

// One glowing tube of the laser pulse; its alpha fades to 0 over `fade` seconds.
void beam(Node3D* pulse, double length, double radius, const Color& color, double energy, double fade) {
    auto look = std::make_shared<StandardMaterial>();
    look->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    look->transparency = StandardMaterial::Transparency::ALPHA;
    look->blend_mode = StandardMaterial::BlendMode::ADD;
    look->cull_mode = StandardMaterial::CullMode::DISABLED;
    look->albedo_color = color;
    look->emission_enabled = true;
    look->emission = color;
    look->emission_energy = energy;
    MeshInstance3D* tube = DroneAirframe::part(pulse, DroneAirframe::cylinder(radius, length, 12), look);
    tube->set_cast_shadow(false);
    // No tween is made outside the tree; _laser removes such a pulse straight away.
    if (!pulse->is_inside_tree()) return;
    auto tw = pulse->create_tween();
    // The tween runs a factor from 1 to 0 over the colour's own alpha, so a tube of alpha 0.23
    // fades from 0.23 and not from 1. The material is made per tube, so each can fade at its own
    // pace.
    tw->tween_property<double>(
           tube, [look, color](double a) { look->albedo_color = Color(color.r, color.g, color.b, float(color.a * a)); },
           1.0, 0.0, fade)
        .set_trans(Tween::TRANS_LINEAR);
}

}  // namespace

// Scales the hit odds by the distance to the target: 1 up to LASER_NEAR, LASER_BACK_SHARE from
// LASER_FAR on, and linear between. With a back share of 0.4, for example, the halfway point would
// give 1 - 0.6 * 0.5 = 0.7.
double Drone::pass_share(double gap) {
    return 1.0 - (1.0 - LASER_BACK_SHARE) * clampd((gap - LASER_NEAR) / (LASER_FAR - LASER_NEAR), 0.0, 1.0);
}

bool Drone::judged(const ArcadeCar* car) const { return car && _judged.count(car->get_instance_id().value) > 0; }

void Drone::launch(ArcadeCar* from, const std::vector<ArcadeCar*>& all_cars, RaceTrack* race_track,
                   double race_direction) {
    shooter = from;
    cars = CarHandles::of(all_cars);
    track = race_track;
    direction = race_direction;
    _launched = true;
    // Counting the shooter as judged from the start keeps the pass loop from ever firing at it.
    if (from) _judged.insert(from->get_instance_id().value);
    if (from && from->ball) set_global_position(centre(from) + Vec3(0, HEIGHT, 0));
    // leader must be set before launch. Without it, or if it finds nobody, the target is null and
    // the first physics step ends the drone.
    target = leader ? leader() : nullptr;
    _build_model();
    if (Sfx* sfx = Sfx::instance()) sfx->play_at("launch", get_global_position(), -4.0);
}

// Builds once, and keeps the lens twice: its material for the pulsing glow, its node as the point
// the laser starts from.
void Drone::_build_model() {
    if (_airframe) return;
    auto frame = std::make_unique<DroneAirframe>("Flugwerk");
    _airframe = add_child(std::move(frame));
    _airframe->build(Color::html("ed7826"), Color::html("ed7826"), Color::html("78e9f4"));
    _airframe->set_scale(Vec3(MODEL_SCALE));
    auto* gimbal = DroneAirframe::part(_airframe, std::make_shared<SphereMesh>(0.53, 1.06, 12, 6),
                                       DroneAirframe::paint(Color::html("263643"), 0.45), Vec3(0, -0.24, -0.48));
    gimbal->set_name("Kamera");
    gimbal->set_scale(Vec3(0.49, 0.41, 0.52));
    _lens = DroneAirframe::glow(Color::html("ff4050"), 2.0);
    MeshInstance3D* lens = DroneAirframe::part(_airframe, DroneAirframe::cylinder(0.14, 0.055, 16), _lens,
                                               Vec3(0, -0.39, -0.63));
    lens->set_name("Laser");
    lens->set_rotation(Vec3(PI / 3.0, 0, 0));
    _emitter = lens;
}

void Drone::_physics_process(double delta) {
    if (_done || !_launched) return;
    age += delta;
    ArcadeCar* aim_at = target.get();
    ArcadeCar* own = shooter.get();
    // A target that leaves, is hidden or turns out to be the shooter is not replaced; the drone
    // goes off with the smaller role of giving up, and hits nobody.
    if (age > LIFETIME || !in_play(aim_at) || aim_at == own) {
        _explode(GIVE_UP_SIZE);
        return;
    }
    const Vec3 here = get_global_position();
    const Vec3 body = centre(aim_at);
    const double d = glm::length(body - here);
    // Repeated at every step within LOCK_RANGE, while the warn signal below goes out once per
    // drone.
    if (d < LOCK_RANGE) aim_at->warn_incoming(d);

    Vec3 aim;
    _diving = d < DIVE_RANGE;
    // Close in, the drone leaves the track's course and flies straight at the car, with gap as the
    // direct distance.
    if (_diving) {
        aim = body + Vec3(0, DIVE_LIFT, 0);
        gap = d;
        // Reached unwarned if the drone is already in dive range at its first step, without having
        // cruised through WARN_RANGE.
        if (!_warned) {
            _warned = true;
            warn.emit(aim_at);
        }
    } else {
        RaceTrack* t = track.get();
        const double L = t ? t->length() : 0.0;
        if (L > 0.0) {
            const double at = t->closest_offset(here);
            const double there = t->closest_offset(body);
            // The signed way along the loop in race direction, wrapped to half a lap either side.
            // With L = 1000, direction 1, the drone at 950 and the target at 50: fposmod(-900 +
            // 500, 1000) - 500 = 100, so the target is 100 ahead across the seam.
            const double g = fposmod((there - at) * direction + L / 2.0, L) - L / 2.0;
            gap = std::abs(g);
            // A negative way means the target is behind: fly straight back to it instead of round
            // the whole lap. Otherwise the aim is a point LOOK_AHEAD further along the centre
            // line, moved on each step, so the drone follows the bends.
            if (g < 0.0) aim = body + Vec3(0, HEIGHT, 0);
            else aim = t->transform_at(fposmod(at + LOOK_AHEAD * direction, L)).origin + Vec3(0, HEIGHT, 0);
        } else {
            // Without a centre line, straight for the target at cruise height.
            gap = d;
            aim = body + Vec3(0, HEIGHT, 0);
        }
        if (!_warned && d < WARN_RANGE) {
            _warned = true;
            warn.emit(aim_at);
        }
    }

    // Straight towards the aim.
    const Vec3 to = aim - here;
    const double dist = glm::length(to);
    if (dist > 0.01) {
        // Capped at the remaining distance, so a long step lands on the aim instead of
        // overshooting it.
        const Vec3 move = to / dist * std::min(SPEED * delta, dist);
        set_global_position(here + move);
        // A nearly vertical move has no usable heading, so the old one stays. The scale is read
        // first and multiplied back in, because the new looking basis carries none.
        if (glm::length(flat(move)) > 0.01) {
            const Vec3 scale = get_scale();
            set_basis(basis_looking_at(normalized(flat(move))) * basis_from_scale(scale));
        }
    }

    // The airframe leans into the flight, rotors turning, lens pulsing in the dive.
    _pitch += ((_diving ? -0.35 : -0.1) - _pitch) * (1.0 - std::exp(-8.0 * delta));
    if (_airframe) {
        _airframe->set_basis(basis_from_euler(Vec3(_pitch, 0, 0)) * basis_from_scale(Vec3(MODEL_SCALE)));
        _airframe->spin(delta, 35.0);
    }
    // Swings between 1.6 and 2.4 in cruise and between 1.6 and 4.6 in the dive.
    if (_lens) _lens->emission_energy = 1.6 + (0.5 + 0.5 * std::sin(18.0 * age)) * (_diving ? 3.0 : 0.8);

    // Passes: every car below is judged once.
    const double share = pass_share(gap);
    // The pass is measured from a point PASS_DROP beneath the drone, so it picks out cars under it
    // rather than level with it.
    const Vec3 below = get_global_position() - Vec3(0, PASS_DROP, 0);
    for (const auto& ref : cars) {
        ArcadeCar* car = ref.get();
        if (!in_play(car) || car == aim_at || judged(car)) continue;
        if (glm::length(centre(car) - below) > PASS_RADIUS) continue;
        // Marked before the roll, so a miss is final too; otherwise a car staying below would be
        // rolled for again at every step.
        _judged.insert(car->get_instance_id().value);
        // A shield takes the laser's place of harm: a successful roll strips the car's powers but
        // deals no hit.
        if (car->has_shield()) {
            if (_roll() < SHIELD_CHANCE * share) {
                _laser(car);
                car->strip_powers();
            }
        } else if (_roll() < HIT_CHANCE * share) {
            _laser(car);
            car->take_hit(shooter.get());
        }
    }

    // Strike.
    if (glm::length(centre(aim_at) - get_global_position()) <= STRIKE_RANGE) {
        _laser(aim_at);
        _blast(aim_at);
        const Vec3 struck = centre(aim_at);
        for (const auto& ref : cars) {
            ArcadeCar* car = ref.get();
            if (!in_play(car) || car == aim_at || car == shooter.get()) continue;
            if (glm::length(centre(car) - struck) <= BLAST_RADIUS) _blast(car);
        }
        _explode(BLAST_SIZE);
    }
}

// A shield does not stop this one: it is stripped first and the hit follows all the same, unlike
// in a pass.
void Drone::_blast(ArcadeCar* car) {
    if (car->has_shield()) car->strip_powers();
    car->take_hit(shooter.get(), true);
}

// Only shows and sounds the shot; the callers deal the effect on the car. A ray under 0.1 m is
// skipped, as it gives no dependable direction.
void Drone::_laser(ArcadeCar* car) {
    Node* world = get_parent();
    if (!world || !car || !car->ball) return;
    const Vec3 origin = _emitter ? _emitter->get_global_position() : get_global_position();
    const Vec3 impact = centre(car) + Vec3(0, 0.35, 0);
    const Vec3 ray = impact - origin;
    const double length = glm::length(ray);
    if (length < 0.1) return;
    ++_lasers;
    const Vec3 y = ray / length;
    // The tube's y axis lies along the ray. For a nearly vertical ray the cross product with world
    // up would shrink towards zero, so world x serves as the reference instead.
    const Vec3 ref = std::abs(y.y) > 0.95 ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    const Vec3 x = normalized(glm::cross(y, ref));
    const Vec3 z = glm::cross(x, y);
    auto* pulse = world->create_child<Node3D>("Laserpuls");
    pulse->set_global_transform(Transform3D(Basis(x, y, z), (origin + impact) * 0.5));
    beam(pulse, length, 0.043, Color(1.0f, 0.81f, 0.71f, 1.0f), 2.6, 0.09);
    beam(pulse, length, 0.093, Color(1.0f, 0.16f, 0.23f, 0.85f), 2.0, 0.14);
    beam(pulse, length, 0.22, Color(1.0f, 0.06f, 0.15f, 0.23f), 1.7, 0.2);
    if (pulse->is_inside_tree()) {
        auto tw = pulse->create_tween();
        // As long as the slowest of the three fades, so the pulse is removed once its last tube
        // has gone dark.
        tw->tween_interval(0.2);
        tw->tween_callback(pulse, [pulse] { pulse->queue_free(); });
    } else {
        pulse->queue_free();
    }
    SpecialFx::glow(world, origin, "flare_01", 0.95, Color(1.0f, 0.28f, 0.24f, 0.9f), 0.13);
    SpecialFx::burst(world, impact, "spark_02", 0.26, Color(1.0f, 0.58f, 0.38f), Color(1.0f, 0.12f, 0.19f, 0.0f), 9,
                     0.22, 5.0, true);
    SpecialFx::light_flash(world, impact, Color(1.0f, 0.18f, 0.25f), 1.6, 4.0, 0.13);
    if (Sfx* sfx = Sfx::instance()) sfx->play_at("zap", impact);
}

void Drone::_explode(double intensity) {
    if (_done) return;
    _done = true;
    const Vec3 where = get_global_position();
    Explosion::spawn(get_parent(), where, intensity);
    exploded.emit(where);
    queue_free();
}
