/*
 * Builds the car's visible effects as child nodes and switches them on and off. Most build methods
 * do nothing without a car mesh or when their effect already exists, and they leave it hidden or
 * not emitting until it is wanted. The node tree owns what they build; the members are plain
 * pointers into it, so they last only as long as the car's nodes. Several sizes come from
 * car_length, which must be set before building. The show methods accept effects that were not
 * built.
 */
#include "vehicle/car_looks.h"

#include "engine/core/features.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/curve.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/gradient.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/shader_material.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/spot_light_3d.h"
#include "models/vehicle_details.h"
#include "toolkit/special_fx.h"
#include "engine/scene/node_3d.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace {

std::string lower(std::string s) {
    // std::tolower is undefined for negative values other than EOF, which a plain char outside
    // ASCII can have, hence the cast.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}


int mobile_or(int desktop, int mobile) { return Features::mobile() ? mobile : desktop; }

std::shared_ptr<SphereMesh> sphere(double radius, double height, int segments, int rings) {
    auto s = std::make_shared<SphereMesh>();
    s->set_radius(radius);
    s->set_height(height);
    s->set_radial_segments(segments);
    s->set_rings(rings);
    return s;
}

}  // namespace

// Tyre smoke behind the rear wheels: a wide box for a car, a narrow one with about half the puffs
// for a bike.
void CarLooks::build_smoke(Node3D* car_mesh, bool bike) {
    if (!car_mesh || smoke) return;
    // From here on `smoke` is the local owner and hides the member of that name, so the last line
    // has to write this->smoke.
    auto smoke = std::make_unique<CpuParticles3D>("Reifenqualm");
    auto puff = sphere(0.4, 0.8, 8, 4);
    // Unshaded, transparent and vertex-coloured, and soft towards its outline.
    auto look = ShaderMaterial::create("materials/tyre_smoke");
    // Must match the radius of the sphere above, since the shader softens the puff towards that
    // outline.
    look->set_shader_parameter("radius", 0.4);
    puff->set_material(look);
    smoke->set_mesh(puff);
    smoke->set_amount(bike ? mobile_or(22, 10) : mobile_or(40, 16));
    smoke->set_lifetime(0.9);
    // Puffs live in world space, so they stay behind where they arose instead of travelling with
    // the car.
    smoke->set_use_local_coordinates(false);
    smoke->set_emission_shape(CpuParticleSystem::EmissionShape::BOX);
    smoke->set_emission_box_extents(bike ? Vec3(0.12, 0.05, 0.1) : Vec3(0.9, 0.1, 0.2));
    smoke->set_position(bike ? Vec3(0.0, 0.25, 1.05) : Vec3(0.0, 0.3, 1.6));
    smoke->set_direction(Vec3(0.0, 1.0, 0.5));
    smoke->set_spread(35.0);
    smoke->set_initial_velocity_min(1.0);
    smoke->set_initial_velocity_max(3.0);
    smoke->set_gravity(Vec3(0.0, 0.8, 0.0));
    smoke->set_scale_amount_min(bike ? 0.35 : 0.8);
    smoke->set_scale_amount_max(bike ? 0.8 : 2.0);
    smoke->set_color_ramp(Gradient::create(Color(1, 1, 1, 0.8f), Color(1, 1, 1, 0.0f)));
    smoke->set_cast_shadow(false);
    smoke->set_emitting(false);
    // add_child takes over the ownership and returns the plain pointer that the member keeps.
    this->smoke = car_mesh->add_child(std::move(smoke));
}

// Needs leaf_mesh to be set first; a call before that builds nothing and can be repeated later.
void CarLooks::build_leaf_wake(Node3D* car_mesh) {
    if (!car_mesh || leaf_wake || !leaf_mesh) return;
    auto wake = std::make_unique<CpuParticles3D>("Aufgewirbeltes Laub");
    wake->set_mesh(leaf_mesh);
    wake->set_amount(mobile_or(18, 10));
    wake->set_lifetime(0.72);
    // Within this short life the pull of gravity below bends the leaves from their upward throw
    // back towards the road.
    wake->set_use_local_coordinates(false);
    wake->set_emission_shape(CpuParticleSystem::EmissionShape::BOX);
    wake->set_emission_box_extents(Vec3(0.86, 0.08, 0.25));
    wake->set_position(Vec3(0.0, 0.23, 1.32));
    wake->set_direction(Vec3(0.0, 0.85, 0.65));
    wake->set_spread(51.0);
    wake->set_initial_velocity_min(1.3);
    wake->set_initial_velocity_max(4.8);
    wake->set_gravity(Vec3(0.0, -5.0, 0.0));
    wake->set_angular_velocity_min(-280.0);
    wake->set_angular_velocity_max(280.0);
    wake->set_scale_amount_min(0.5);
    wake->set_scale_amount_max(1.3);
    // The start colours are optional; without them the leaves keep the look of their mesh.
    if (leaf_colors) wake->set_color_initial_ramp(leaf_colors);
    wake->set_cast_shadow(false);
    wake->set_emitting(false);
    leaf_wake = car_mesh->add_child(std::move(wake));
}

void CarLooks::build_shield(Node3D* car_mesh) {
    if (!car_mesh || shield_mesh) return;
    auto aura = std::make_unique<MeshInstance3D>("Schutzmantel");
    // A flattened sphere that reaches past both ends: a car 4 long gets one 4.96 across and 3.6
    // high.
    aura->set_mesh(sphere(0.62 * car_length, 0.9 * car_length, 24, 12));
    aura->set_material_override(ShaderMaterial::create("materials/shield"));
    aura->set_cast_shadow(false);
    aura->set_position(Vec3(0.0, 0.9, 0.0));
    aura->set_visible(false);
    shield_mesh = car_mesh->add_child(std::move(aura));
}

// Builds the whole coat under one node: two layers of flame tongues, a ring of glowing blobs,
// embers and a light. The particle emitters also go into flame_emitters, because hiding the node
// and stopping the emission are separate steps.
void CarLooks::build_flames(Node3D* car_mesh) {
    if (!car_mesh || flames) return;
    auto coat = std::make_unique<Node3D>("Flammenmantel");
    const double len = car_length;
    // Size over a tongue's life: it starts at 0.45, is largest at 30 percent and shrinks to 0.6.
    auto curve = std::make_shared<Curve>();
    curve->add_point(0.0, 0.45);
    curve->add_point(0.3, 1.0);
    curve->add_point(1.0, 0.6);
    // The opacity rises from zero and returns to zero, so tongues neither pop in nor vanish
    // abruptly.
    auto ramp = std::make_shared<Gradient>();
    ramp->add_point(0.0, Color(1, 1, 1, 0.0f));
    ramp->add_point(0.15, Color(1, 1, 1, 0.9f));
    ramp->add_point(0.6, Color(1, 1, 1, 0.6f));
    ramp->add_point(1.0, Color(1, 1, 1, 0.0f));
    auto flame_look = ShaderMaterial::create("materials/flame");
    struct Layer {
        int amount, mobile;
        Vec2 size;
        double life, v_min, v_max;
    };
    // The first layer has large, slow, longer-lived tongues; the second has fewer, smaller and
    // faster ones that break up its even look.
    const Layer layers[2] = {{26, 13, Vec2(1.0, 1.75), 0.65, 1.08, 1.8}, {20, 10, Vec2(0.62, 1.15), 0.45, 1.44, 2.4}};
    for (const Layer& layer : layers) {
        auto tongues = std::make_unique<CpuParticles3D>("Flammenzungen");
        auto quad = std::make_shared<QuadMesh>();
        quad->set_size(layer.size);
        quad->set_material(flame_look);
        tongues->set_mesh(quad);
        tongues->set_amount(mobile_or(layer.amount, layer.mobile));
        tongues->set_lifetime(layer.life);
        // Tongues move with the car and keep wrapping it at speed, unlike the embers below, which
        // trail behind.
        tongues->set_use_local_coordinates(true);
        tongues->set_emission_shape(CpuParticleSystem::EmissionShape::BOX);
        // The box stretches with the car: 0.42 is a half extent, so the tongues start along 84
        // percent of its length.
        tongues->set_emission_box_extents(Vec3(0.95, 0.15, 0.42 * len));
        // The tongue's centre sits 0.35 of its height above its particle.
        tongues->set_position(Vec3(0.0, 0.5 + 0.35 * layer.size.y, 0.0));
        tongues->set_direction(Vec3(0.0, 1.0, 0.0));
        tongues->set_spread(12.0);
        tongues->set_gravity(Vec3(0.0, 1.0, 0.0));
        tongues->set_initial_velocity_min(layer.v_min);
        tongues->set_initial_velocity_max(layer.v_max);
        tongues->set_scale_amount_min(0.7);
        tongues->set_scale_amount_max(1.15);
        tongues->set_scale_amount_curve(curve);
        tongues->set_color_ramp(ramp);
        tongues->set_cast_shadow(false);
        tongues->set_emitting(false);
        // The pointer stays valid when the coat is handed to the car mesh later, because moving
        // the unique_ptr does not move the nodes.
        flame_emitters.push_back(coat->add_child(std::move(tongues)));
    }
    auto blob = sphere(1.0, 2.0, 12, 8);
    auto volume_look = ShaderMaterial::create("materials/flame_volume");
    const int blobs = mobile_or(14, 8);
    for (int i = 0; i < blobs; ++i) {
        // Spreads the blobs evenly by angle, so the ring stays closed with 14 on the desktop as
        // with 8 on mobile.
        const double a = 2.0 * PI * i / blobs;
        auto* b = coat->create_child<MeshInstance3D>("Flammenkern");
        b->set_mesh(blob);
        b->set_material_override(volume_look);
        b->set_cast_shadow(false);
        // An ellipse around the body, 1.0 to each side and 1.76 to front and back for a car 4
        // long.
        b->set_position(Vec3(std::cos(a) * 1.0, 0.95, std::sin(a) * 0.44 * len));
        // The height runs through three waves around the ring, between 0.57 and 0.93, so the blobs
        // do not form an even wall.
        b->set_scale(Vec3(0.22, 0.75 + 0.18 * std::sin(3.0 * a), 0.25));
    }
    auto embers = std::make_unique<CpuParticles3D>("Funken");
    auto ember = sphere(0.035, 0.07, 6, 3);
    auto ember_look = std::make_shared<StandardMaterial>();
    ember_look->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    ember_look->albedo_color = Color(1.0f, 0.7f, 0.25f);
    ember->set_material(ember_look);
    embers->set_mesh(ember);
    embers->set_amount(mobile_or(18, 8));
    embers->set_lifetime(0.8);
    // World space lets the sparks stay behind as the car drives on.
    embers->set_use_local_coordinates(false);
    embers->set_emission_shape(CpuParticleSystem::EmissionShape::BOX);
    embers->set_emission_box_extents(Vec3(1.0, 0.3, 0.45 * len));
    embers->set_position(Vec3(0.0, 0.8, 0.0));
    embers->set_direction(Vec3(0.0, 1.0, 0.0));
    embers->set_spread(30.0);
    embers->set_initial_velocity_min(2.0);
    embers->set_initial_velocity_max(4.5);
    embers->set_gravity(Vec3(0.0, -2.0, 0.0));
    embers->set_scale_amount_min(0.5);
    embers->set_scale_amount_max(1.0);
    embers->set_cast_shadow(false);
    embers->set_emitting(false);
    flame_emitters.push_back(coat->add_child(std::move(embers)));
    auto* glow = coat->create_child<OmniLight3D>("Glow");
    glow->set_color(Color(1.0f, 0.5f, 0.15f));
    glow->set_param_energy(1.8);
    glow->omni_range = 9.0;
    glow->set_position(Vec3(0.0, 1.2, 0.0));
    glow->set_visible(false);
    flame_glow = glow;
    // Hidden as a whole until show_flames; its emitters are off as well.
    coat->set_visible(false);
    flames = car_mesh->add_child(std::move(coat));
}

// Two exhaust flames and a small light on a common holder. Length and `antigrav` are read here, so
// a later change of either does not reach flames already built.
void CarLooks::build_exhaust(Node3D* car_mesh) {
    if (!car_mesh) return;
    auto holder = std::make_unique<Node3D>("Auspuff");
    // The holder's origin sits at the car's rear end, so the scaling in show_exhaust stretches the
    // flames backwards from there and not into the body.
    holder->set_position(Vec3(0.0, 0.0, car_length / 2.0));
    const Color tint = antigrav ? Color(0.65f, 0.9f, 1.0f, 0.75f) : Color(1.0f, 0.73f, 0.39f, 0.75f);
    auto look = SpecialFx::material("muzzle_02", true);
    look->albedo_color = tint;
    auto quad = std::make_shared<QuadMesh>();
    quad->set_size(Vec2(0.35, 1.15));
    for (int side = -1; side <= 1; side += 2) {
        // Two crossed quads per pipe keep the flat flame visible from the side as well as from
        // above.
        for (int cross = 0; cross < 2; ++cross) {
            auto* flame = holder->create_child<MeshInstance3D>("Flamme");
            flame->set_mesh(quad);
            flame->set_material_override(look);
            flame->set_cast_shadow(false);
            // Lying along +Z (backwards), the second quad turned a quarter about that axis.
            Basis b = basis_from_axis_angle(Vec3(1, 0, 0), PI / 2.0);
            if (cross == 1) b = basis_from_axis_angle(Vec3(0, 0, 1), PI / 2.0) * b;
            // Moved back by half its length, so the flame starts at the holder's origin and ends
            // 1.15 behind it.
            flame->set_transform(Transform3D(b, Vec3(side * 0.5, 0.38, 1.15 / 2.0)));
        }
    }
    auto* light = holder->create_child<OmniLight3D>("Licht");
    light->set_color(Color(1.0f, 0.72f, 0.4f));
    light->set_param_energy(0.8);
    light->omni_range = 4.0;
    light->set_position(Vec3(0.0, 0.4, 0.3));
    holder->set_visible(false);
    exhaust = car_mesh->add_child(std::move(holder));
}

// Each call with `on` draws a new random scale, so calling it every frame makes the flames
// flicker. Switching off draws no random numbers.
void CarLooks::show_exhaust(bool on, Rng& rng) {
    if (!exhaust) return;
    exhaust->set_visible(on);
    if (!on) return;
    const double across = rng.randf_range(0.85, 1.15);
    const double up = rng.randf_range(0.85, 1.15);
    const double along = rng.randf_range(0.8, 1.25);
    exhaust->set_scale(Vec3(across, up, along));
}

void CarLooks::build_sparks(Node3D* car_mesh) {
    // Both sides are built in one go, so the left one stands for the pair in this check and in
    // show_sparks.
    if (!car_mesh || drift_sparks[0]) return;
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
    // Lets the colour that show_sparks gives the particles tint the streaks.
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
        // The cone stands along its Y axis; this flag turns that axis into the direction of
        // flight.
        sparks->set_particle_flag_align_y(true);
        sparks->set_scale_amount_curve(shrink);
        sparks->set_cast_shadow(false);
        sparks->set_emitting(false);
        sparks->set_position(Vec3(side == 0 ? -0.8 : 0.8, 0.15, 1.3));
        drift_sparks[side] = car_mesh->add_child(std::move(sparks));
    }
}

void CarLooks::show_sparks(bool show, int level) {
    if (!drift_sparks[0]) return;
    // Level 0 is raised to 1, so a drift without a level yet sparks in the first colour and the
    // index stays within the table.
    const int l = std::clamp(level, 1, 3);
    const Color c = DRIFT_COLORS[l - 1];
    for (CpuParticles3D* sparks : drift_sparks) {
        // The factor lifts strong channels above 1 for the additive blend: level 2 becomes (1.6,
        // 0.88, 0.19).
        sparks->set_color(Color(c.r * 1.6f, c.g * 1.6f, c.b * 1.6f, 1.0f));
        if (sparks->is_emitting() != show) sparks->set_emitting(show);
    }
}

// Checks each pointer, since the sparks may not have been built.
void CarLooks::stop_sparks() {
    for (CpuParticles3D* sparks : drift_sparks)
        if (sparks) sparks->set_emitting(false);
}

void CarLooks::show_shield(bool shown, double flash) {
    if (!shield_mesh) return;
    shield_mesh->set_visible(shown);
    // A flash of 0 shows the built size, 0.5 swells the shield to 1.4 times that.
    shield_mesh->set_scale(Vec3(1.0 + flash * 0.8));
}

void CarLooks::show_flames(bool shown, Rng& rng) {
    if (flames) flames->set_visible(shown);
    // The emission is touched only when it changes, so this can run every frame.
    for (CpuParticles3D* e : flame_emitters)
        if (e->is_emitting() != shown) e->set_emitting(shown);
    if (flame_glow) {
        flame_glow->set_visible(true);
        // A new random energy between 1.5 and 2.2 per call makes the light flicker.
        flame_glow->set_param_energy(1.5 + rng.randf_range(0.0, 0.7));
    }
}

void CarLooks::hide_shield() {
    if (shield_mesh) shield_mesh->set_visible(false);
}

// Switches the coat, its emitters and the light off without needing a random generator.
void CarLooks::hide_flames() {
    if (flames) flames->set_visible(false);
    for (CpuParticles3D* e : flame_emitters) e->set_emitting(false);
    if (flame_glow) flame_glow->set_visible(false);
}

// Searches the whole tree below `holder` for wheels and for fenders that steer along. wheels and
// wheel_radii grow together, so one index fits both.
void CarLooks::find_wheels() {
    std::vector<Node3D*> nodes;
    walk_3d(holder, nodes);
    for (Node3D* n : nodes) {
        if (n->get_meta("vehicle_steer_fender").as_bool(false)) steer_fenders.push_back(n);
        const std::string name = lower(n->get_name());
        // The name must begin with "wheel" and contain a side, in any case: "Wheel_Front_Left"
        // counts, "SteeringWheel" and "wheel_spare" do not.
        if (name.rfind("wheel", 0) == 0 && (name.find("left") != std::string::npos || name.find("right") != std::string::npos)) {
            double radius = 0.35;
            // The stored radius is in the model's own size, so the global scale is applied: 0.4 at
            // scale 0.5 gives 0.2. The model therefore needs its final scale before this runs.
            if (n->has_meta("wheel_radius"))
                radius = std::max(n->get_meta("wheel_radius").as_real(0.35) * basis_get_scale(n->get_global_basis()).y, 0.05);
            wheels.push_back(n);
            wheel_radii.push_back(radius);
        }
    }
}

// Uses the model's own lamps if it has them and otherwise puts four glowing spheres on the body.
// The high beam is added in both cases when `bright` is set.
void CarLooks::add_headlights(Node3D* body, bool bright) {
    if (!body || !holder) return;
    const double half = car_length / 2.0;
    if (!VehicleDetails::enable_lights(holder)) {
        auto lamp = sphere(0.16, 0.2, 12, 6);
        for (int i = 0; i < 4; ++i) {
            // The first two lamps are the white ones at the front, which is -Z, and the other two
            // the red ones at the back; even numbers sit at negative X.
            const bool front = i < 2;
            auto look = std::make_shared<StandardMaterial>();
            look->albedo_color = front ? Color(1.0f, 0.95f, 0.8f) : Color(1.0f, 0.08f, 0.05f);
            look->emission_enabled = true;
            look->emission = look->albedo_color;
            look->emission_energy = front ? 4.0 : 3.0;
            auto* m = body->create_child<MeshInstance3D>(front ? "Scheinwerfer" : "Rücklicht");
            m->set_mesh(lamp);
            m->set_material_override(look);
            m->set_cast_shadow(false);
            m->set_position(Vec3((i % 2 == 0) ? -0.55 : 0.55, 0.75, front ? -half : half));
        }
    }
    if (bright) {
        auto* spot = body->create_child<SpotLight3D>("Fernlicht");
        spot->set_position(Vec3(0.0, VehicleDetails::headlight_height(holder), -half));
        // Tilted down by 8 degrees: from a height of 0.75 the middle of the beam meets a flat road
        // about 5.3 ahead.
        spot->set_rotation(Vec3(deg_to_rad(-8.0), 0.0, 0.0));
        spot->spot_range = 45.0;
        spot->spot_angle = 38.0;
        spot->spot_attenuation = 0.8;
        spot->set_param_energy(6.0);
        spot->set_color(Color(1.0f, 0.95f, 0.85f));
    }
}

// Lists the 3D nodes below `node`, parents before their children and without `node` itself, which
// must not be null. It also descends through nodes that are not 3D, so nothing beneath them is
// missed.
void CarLooks::walk_3d(Node* node, std::vector<Node3D*>& out) {
    for (Node* child : node->get_children()) {
        if (Node3D* n = child->as_node_3d()) out.push_back(n);
        walk_3d(child, out);
    }
}
