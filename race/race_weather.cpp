// The weather in front of each player's camera and the confetti of a finish without a gantry.
#include "race/race_controller.h"
#include "race/race_weather.h"

#include "engine/core/features.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/gradient.h"
#include "engine/render/mesh.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/scene_tree_timer.h"
#include "toolkit/special_fx.h"
#include "worlds/countryside/autumn_course.h"

#include <cmath>

namespace {

// Gravity bends the downward start: ash leaves at about 1 m/s and is pulled up at 0.6 m/s², so it
// turns and rises after some 1.7 s, while rain is driven down harder still.
const RaceWeather::Kind KINDS[] = {
    {"snow", 900, {0.12, 0.12}, 3.0, {0.6, -1.0, 0.0}, {1.0f, 1.0f, 1.0f, 0.9f}, false, 5.0},
    {"rain", 1400, {0.025, 0.7}, 22.0, {1.0, -6.0, 0.0}, {0.75f, 0.82f, 0.95f, 0.45f}, false, 1.2},
    {"ash", 500, {0.1, 0.1}, 1.0, {0.8, 0.6, 0.3}, {1.0f, 0.45f, 0.1f, 1.0f}, true, 6.0},
    {"leaves", 260, {0.3, 0.22}, 1.5, {1.5, -0.8, 0.4}, {0.85f, 0.42f, 0.12f, 1.0f}, false, 7.0},
    {"sparkle", 400, {0.15, 0.15}, 0.3, {0.0, 0.3, 0.0}, {1.0f, 0.85f, 1.0f, 1.0f}, true, 4.0},
};

// Unshaded and without received shadows, so particles keep their colour wherever they drift. With
// vertex_colors the particle's own colour multiplies the albedo, which is why such callers pass
// white.
std::shared_ptr<StandardMaterial> flat_material(const Color& color, bool vertex_colors) {
    auto m = std::make_shared<StandardMaterial>();
    m->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    m->transparency = StandardMaterial::Transparency::ALPHA;
    m->albedo_color = color;
    m->vertex_color_use_as_albedo = vertex_colors;
    m->receive_shadows = false;
    return m;
}

}  // namespace

// Returns a pointer into the static table, so the row stays valid after the caller's string is
// gone. The match is exact, upper and lower case included.
const RaceWeather::Kind* RaceWeather::find(const std::string& kind) {
    for (const Kind& k : KINDS)
        if (kind == k.name) return &k;
    return nullptr;
}

// Cuts off the fraction: 900 flakes become 257 on mobile, 1400 drops exactly 400.
int RaceWeather::particle_count(const Kind& kind, bool mobile) {
    return mobile ? int(double(kind.particles) / 3.5) : kind.particles;
}

std::unique_ptr<CpuParticles3D> RaceController::_make_weather(const std::string& kind) {
    return RaceWeather::make(kind, Features::mobile());
}

// Motion comes from the table row for all kinds; after that leaves get a mesh of their own with
// ramp colours, and the others a quad in the row's colour. The caller owns the result.
std::unique_ptr<CpuParticles3D> RaceWeather::make(const std::string& kind_name, bool mobile) {
    const Kind* kind = find(kind_name);
    if (!kind) return nullptr;
    // The name is a char pointer, so one side has to be a std::string for == to compare the
    // letters.
    const bool leaves = kind->name == std::string("leaves");
    const bool rain = kind->name == std::string("rain");
    auto p = std::make_unique<CpuParticles3D>("Wetter");
    // particle_count has already reduced the number; halving again would turn 400 mobile drops
    // into 200.
    p->set_halve_on_mobile(false);
    p->set_amount(particle_count(*kind, mobile));
    p->set_lifetime(kind->lifetime);
    // Runs one full lifetime ahead, so the air is already filled on the first frame.
    p->set_pre_process_time(kind->lifetime);
    // Follows the camera, while what has fallen stays where it is in the world.
    p->set_use_local_coordinates(false);
    // Relative to the camera that carries it: 12 m up and 15 m ahead, as -Z is forward.
    p->set_position(Vec3(0.0, 12.0, -15.0));
    p->set_emission_shape(CpuParticleSystem::EmissionShape::BOX);
    const bool tall = kind->glowing;  // ash and sparkle hang in a deeper layer
    p->set_emission_box_extents(Vec3(35.0, tall ? 4.0 : 2.0, 35.0));
    p->set_direction(Vec3(0.0, -1.0, 0.0));
    p->set_spread(15.0);
    // Each particle draws its speed around the row's value: rain at 22 m/s ranges from 15.4 to
    // 28.6.
    p->set_initial_velocity_min(0.7 * kind->speed);
    p->set_initial_velocity_max(1.3 * kind->speed);
    p->set_gravity(kind->gravity);
    p->set_scale_amount_min(0.5);
    p->set_scale_amount_max(1.2);
    p->set_cast_shadow(false);
    // Glowing kinds go beyond 1 per channel, ash to 3.0, 1.35 and 0.3, so that a glow effect can
    // pick them up.
    const Color look = kind->glowing ? Color(kind->color.r * 3.0f, kind->color.g * 3.0f, kind->color.b * 3.0f, 1.0f)
                                     : kind->color;
    if (leaves) {
        auto m = flat_material(Color(1, 1, 1, 1), true);
        m->cull_mode = StandardMaterial::CullMode::DISABLED;
        p->set_mesh(AutumnCourse::leaf_mesh(m, 0.41));
        p->set_color_initial_ramp(RaceController::_leaf_colors());
        p->set_angular_velocity_min(-180.0);
        p->set_angular_velocity_max(180.0);
        // The leaf faces the camera like the other kinds.
        m->billboard_mode = StandardMaterial::BillboardMode::ENABLED;
        m->billboard_keep_scale = true;
    } else {
        auto m = flat_material(look, false);
        // Flakes, ash and sparkles are soft dots; a raindrop's streak stays a plain line.
        if (!rain) m->albedo_texture = SpecialFx::texture("circle_05");
        // FIXED_Y turns the streak about the vertical axis alone, so rain stays upright when the
        // camera tilts.
        m->billboard_mode = rain ? StandardMaterial::BillboardMode::FIXED_Y : StandardMaterial::BillboardMode::ENABLED;
        m->billboard_keep_scale = true;
        auto quad = QuadMesh::create(Vec2(kind->quad.x, kind->quad.y));
        quad->set_material(m);
        p->set_mesh(quad);
    }
    return p;
}

std::shared_ptr<Gradient> RaceController::_leaf_colors() {
    auto g = std::make_shared<Gradient>();
    g->add_point(0.0, Color(0.9f, 0.35f, 0.08f));
    g->add_point(0.5, Color(0.7f, 0.15f, 0.08f));
    g->add_point(1.0, Color(0.95f, 0.75f, 0.15f));
    return g;
}

std::unique_ptr<CpuParticles3D> RaceWeather::confetti(bool mobile) {
    auto p = std::make_unique<CpuParticles3D>("Konfetti");
    p->set_halve_on_mobile(false);
    p->set_amount(mobile ? 60 : 150);
    p->set_lifetime(3.0);
    p->set_one_shot(true);
    // Nearly all pieces leave together, as a pop rather than a stream.
    p->set_explosiveness_ratio(0.9);
    p->set_use_local_coordinates(false);
    p->set_direction(Vec3(0.0, 1.0, 0.0));
    p->set_spread(40.0);
    p->set_initial_velocity_min(8.0);
    p->set_initial_velocity_max(14.0);
    p->set_gravity(Vec3(0.0, -5.0, 0.0));
    p->set_damping_min(2.0);
    p->set_damping_max(4.0);
    p->set_angular_velocity_min(-360.0);
    p->set_angular_velocity_max(360.0);
    auto colors = std::make_shared<Gradient>();
    colors->add_point(0.0, Color(1.0f, 0.3f, 0.3f));
    colors->add_point(0.25, Color(1.0f, 0.8f, 0.2f));
    colors->add_point(0.5, Color(0.3f, 0.9f, 0.4f));
    colors->add_point(0.75, Color(0.3f, 0.6f, 1.0f));
    colors->add_point(1.0, Color(0.8f, 0.4f, 1.0f));
    p->set_color_initial_ramp(colors);
    auto m = flat_material(Color(1, 1, 1, 1), true);
    // The pieces are solid, so they need no blending, unlike the weather that shares
    // flat_material.
    m->transparency = StandardMaterial::Transparency::DISABLED;
    m->cull_mode = StandardMaterial::CullMode::DISABLED;
    m->billboard_mode = StandardMaterial::BillboardMode::ENABLED;
    m->billboard_keep_scale = true;
    auto quad = QuadMesh::create(Vec2(0.25, 0.15));
    quad->set_material(m);
    p->set_mesh(quad);
    p->set_cast_shadow(false);
    return p;
}

void RaceController::_confetti(const Vec3& where) {
    if (!world) return;
    // The world takes ownership here; the burst joins it first so that its global position is
    // worked out against its parent.
    CpuParticles3D* burst = world->add_child(RaceWeather::confetti(Features::mobile()));
    burst->set_global_position(where + Vec3(0.0, 2.0, 0.0));
    burst->restart();
    if (SceneTree* tree = get_tree()) {
        auto timer = tree->create_timer(RaceWeather::CONFETTI_SECONDS, false);
        // Pieces live 3 s and removal comes at 4 s, which leaves time for the late starters.
        // Without a tree there is no timer, and the burst stays in the world.
        timer->timeout.connect(burst, [burst] { burst->queue_free(); });
    }
}
