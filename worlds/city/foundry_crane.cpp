/*
 * Assembles the crane from bevelled boxes, bars and cylinders and lets the loop clock drive its
 * moving half. build() sets the crane at the middle of the span, lays the wall pipes through
 * _build_services(), then hangs light and embers on the carriage node so that they travel with it.
 * _position_carriage() keeps no state, so the first pose and the clocked ones come from one
 * formula.
 */
#include "worlds/city/foundry_crane.h"

#include "engine/render/cpu_particles_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/standard_material.h"
#include "engine/scene/node_3d.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/special_fx.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/race_track.h"
#include "worlds/common/loop_clock.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double BEVEL = 0.02;

void box(Node* parent, const Vec3& center, const Vec3& size, const std::shared_ptr<Material>& m) {
    VehicleGeometry::solid(parent, center, size, m, BEVEL);
}

std::shared_ptr<StandardMaterial> hot(const char* color, double roughness, const char* glow, double energy) {
    auto m = VehicleGeometry::material(Color::html(color), roughness);
    m->emission_enabled = true;
    m->emission = Color::html(glow);
    m->emission_energy = energy;
    return m;
}

}  // namespace

double FoundryCrane::_position_carriage(double phase, Node3D* carriage) {
    // fposmod folds the phase into 0 to 2, negative phases included; f then climbs to 1 at phase 1
    // and falls back to 0 towards phase 2. The smoothstep brings the carriage to rest at both
    // ends. At phase 0.25, f is 0.25, the smoothstep gives 0.15625 and x is -6.35 + 12.7 *
    // 0.15625, about -4.37.
    const double q = fposmod(phase, 2.0);
    const double f = 1.0 - std::abs(q - 1.0);
    const double x = -TRAVEL + 2.0 * TRAVEL * smoothstep(0.0, 1.0, f);
    if (carriage) {
        Vec3 p = carriage->get_position();
        carriage->set_position(Vec3(x, p.y, p.z));
    }
    return x;
}

void FoundryCrane::build(RaceTrack* track, Node* parent, const Vec2& span) {
    if (!track || !parent) return;
    // The span counts from the finish line while transform_at takes an offset on the track, hence
    // the finish offset: a span of 100 to 140 puts the crane 120 m behind it.
    const double c = track->finish_offset() + (span.x + span.y) / 2.0;
    const Transform3D t = track->transform_at(c);
    // The road's across axis is flattened and paired with the world's up, so the crane stands
    // plumb even where the road climbs. Its transform comes from the track, so the parent has to
    // share the track's origin.
    const Vec3 x_axis = normalized(flat(t.basis[0])), up(0, 1, 0);
    auto* crane = parent->create_child<Node3D>(CRANE);
    crane->set_transform(Transform3D(Basis(x_axis, up, glm::cross(x_axis, up)), t.origin));

    auto gunmetal = VehicleGeometry::material(Color::html("3b414c"), 0.63);
    auto beam = WorldTextures::textured_material(WorldTextures::METAL, Color::html("ba7730"), 0.39, 0.34, 0.53);
    auto gold = VehicleGeometry::material(Color::html("dea555"), 0.68);
    auto iron = WorldTextures::textured_material(WorldTextures::METAL, Color::html("593c36"), 0.53, 0.46, 0.64);
    auto glowing = hot("ff9d39", 0.4, "ff7623", 2.55);
    auto core = hot("ffbb58", 0.41, "ff9e35", 3.15);

    // The bridge.
    auto* bridge = crane->create_child<Node3D>(BRIDGE);
    for (double z : {-0.95, 0.95}) {
        box(bridge, Vec3(0, 7.12, z), Vec3(14.7, 0.54, 0.53), beam);
        box(bridge, Vec3(0, 6.85, z), Vec3(14.7, 0.1, 0.68), gunmetal);
    }
    // The beams' outer faces lie at 0.95 + 0.265 = 1.215, so plates centred at 1.222 are half sunk
    // and stand out about 0.03.
    for (double z : {-1.222, 1.222})
        for (int k = -3; k <= 3; ++k) box(bridge, Vec3(2.0 * k, 7.29, z), Vec3(0.89, 0.092, 0.049), gold);
    for (double x : {-1.0, 1.0}) {
        box(bridge, Vec3(x * 7.16, 7.04, 0), Vec3(0.34, 0.55, 2.61), gunmetal);
        for (double z : {-0.95, 0.95}) {
            // The upper end at 7.04 lies within the beam, which reaches 14.7 / 2 = 7.35, so no gap
            // shows at the joint.
            VehicleGeometry::bar(bridge, Vec3(x * 9.94, 4.82, z), Vec3(x * 7.04, 6.87, z), 0.34, gunmetal);
            box(bridge, Vec3(x * 9.94, 4.81, z), Vec3(0.38, 1.45, 0.78), beam);
        }
    }
    // Bridge and carriage are merged separately, because the carriage must stay a node that can
    // move without the beams.
    VehicleGeometry::merge_solids(bridge);

    _build_services(*track, parent, c, span.y - span.x);

    // The carriage with its mould.
    auto* carriage = crane->create_child<Node3D>(CARRIAGE);
    box(carriage, Vec3(0, 6.78, 0), Vec3(1.82, 0.33, 2.5), gunmetal);
    for (double z : {-1.01, 1.01}) box(carriage, Vec3(0, 6.91, z), Vec3(1.46, 0.27, 0.37), gold);
    for (double x : {-0.64, 0.64}) FleetParts::cylinder(carriage, Vec3(x, 5.94, 0), Vec3(x, 6.67, 0), 0.069, gunmetal);
    for (double x : {-0.63, 0.63}) box(carriage, Vec3(x, 5.97, 0), Vec3(0.35, 0.26, 0.41), gold);
    box(carriage, Vec3(0, 5.66, 0), Vec3(2.74, 0.65, 1.72), iron);
    box(carriage, Vec3(0, 5.98, 0), Vec3(2.87, 0.22, 1.82), gunmetal);
    box(carriage, Vec3(0, 5.31, 0), Vec3(2.25, 0.092, 1.33), glowing);
    for (double z : {-0.859, 0.859}) box(carriage, Vec3(0, 5.51, z), Vec3(2.36, 0.14, 0.073), glowing);
    for (int k = -2; k <= 2; ++k) {
        const double x = 0.44 * k;
        for (double z : {-0.39, 0.39}) box(carriage, Vec3(x, 5.3, z), Vec3(0.29, 0.069, 0.49), core);
        for (double z : {-0.884, 0.884}) box(carriage, Vec3(x, 5.68, z), Vec3(0.11, 0.41, 0.1), iron);
    }
    VehicleGeometry::merge_solids(carriage);
    auto* light = carriage->create_child<OmniLight3D>(GLOW);
    // Just under the lowest glowing plate, whose underside is at 5.31 - 0.046 = 5.264, so the
    // mould does not enclose its own light.
    light->set_position(Vec3(0, 5.18, 0));
    light->set_color(Color::html("ff8840"));
    light->set_param_energy(3.75);
    light->omni_range = 10.5;
    light->omni_attenuation = 1.04;
    if (!LoopClock::in_editor()) {
        auto embers = SpecialFx::particles("spark_02", 0.11, Color(1.0f, 0.69f, 0.3f, 0.85f),
                                           Color(0.82f, 0.26f, 0.1f, 0.0f), 10, 0.7, true);
        embers->set_name(EMBERS);
        embers->set_position(Vec3(0, 5.27, 0));
        embers->set_emission_shape(CpuParticleSystem::EmissionShape::BOX);
        embers->set_emission_box_extents(Vec3(0.94, 0.04, 0.48));
        embers->set_direction(Vec3(0, -1, 0));
        embers->set_spread(28.0);
        embers->set_initial_velocity_min(0.25);
        embers->set_initial_velocity_max(0.7);
        embers->set_gravity(Vec3(0, -4, 0));
        carriage->add_child(std::move(embers));
    }

    // Sets the pose once by hand, so the carriage has its starting place even when no clock is
    // found.
    _position_carriage(START_PHASE, carriage);
    // Phases 0.25 to 2.25 make one trip to and fro, and 2.25 folds back to 0.25, so the loop
    // closes without a jump. The callback holds a bare pointer: the carriage must live as long as
    // the clock calls it.
    if (LoopClock* clock = LoopClock::of(parent))
        clock->add([carriage](double phase) { _position_carriage(phase, carriage); }, START_PHASE, START_PHASE + 2.0,
                   PERIOD);
}

void FoundryCrane::_build_services(const RaceTrack& track, Node* parent, double center, double hall_length) {
    auto* pipes = parent->create_child<Node3D>(PIPES);
    // Half the length of the pipe run: it ends 3.4 short of the hall's ends and is capped at 11.8.
    // A hall of 24 gives 12 - 3.4 = 8.6. Halls shorter than 12.8 get an empty pipe node.
    const double reach = std::min(hall_length / 2.0 - 3.4, 11.8);
    if (reach < 3.0) return;
    auto gunmetal = VehicleGeometry::material(Color::html("3b414c"), 0.63);
    auto beam = WorldTextures::textured_material(WorldTextures::METAL, Color::html("ba7730"), 0.39, 0.34, 0.53);
    for (double wall : {-10.01, 10.01})
        for (double height : {3.08, 3.65}) {
            Vec3 points[9];
            // Nine points cut the run into eight pieces of reach / 4, so straight cylinders can
            // follow a curved wall. The minimum reach of 3 keeps the points 0.75 apart along the
            // track, which the normalizing below relies on.
            for (int k = 0; k <= 8; ++k)
                points[k] = track.transform_at(center - reach + k * reach / 4.0, 1.0, wall).origin + Vec3(0, height, 0);
            for (int k = 1; k <= 8; ++k) {
                FleetParts::cylinder(pipes, points[k - 1], points[k], 0.12, gunmetal);
                const Vec3 dir = normalized(points[k] - points[k - 1]);
                // A wider sleeve, 0.28 long, covers the joint where two pieces meet at an angle.
                FleetParts::cylinder(pipes, points[k] - dir * 0.14, points[k] + dir * 0.14, 0.178, beam);
            }
        }
    VehicleGeometry::merge_solids(pipes);
}
