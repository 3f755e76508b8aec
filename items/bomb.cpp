/*
 * Throws a physical ball, runs its fuse and sets off the blast. launch configures the body, builds
 * the look and gives the starting velocity; from then on _physics_process counts the age, drives
 * lamp and beeps, and calls _explode when the fuse ends or a car is near. _launched and _done gate
 * that step, so it does nothing before launch or once the bomb is finished. Cars are looked up
 * through their handles at each step, and those that are gone are passed over.
 */
#include "items/bomb.h"

#include "core/audio/sfx.h"
#include "items/car_handles.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/standard_material.h"
#include "vehicle/arcade_car.h"
#include "vehicle/explosion.h"

#include <cmath>

namespace {

std::shared_ptr<StandardMaterial> lit(const Color& color, double roughness, double metallic) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo_color = color;
    m->roughness = roughness;
    m->metallic = metallic;
    return m;
}

MeshInstance3D* part(Node* parent, const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> look,
                     const Vec3& at) {
    auto* node = parent->create_child<MeshInstance3D>(name);
    node->set_mesh(std::move(mesh));
    node->set_material_override(std::move(look));
    node->set_position(at);
    return node;
}

}  // namespace

// Leaves friends untouched: cars listed there neither trigger the bomb nor are hit by it.
void Bomb::launch(ArcadeCar* from, const std::vector<ArcadeCar*>& all_cars, bool backwards) {
    thrower = from;
    cars = CarHandles::of(all_cars);
    _launched = true;

    set_mass(2.0);
    set_bounce(0.35);
    set_friction(0.6);
    set_angular_damp(0.5);
    // The ball is only 0.45 m in radius and may fly at the car's speed plus 14 m/s, so without the
    // continuous check it could pass through thin shapes between two physics steps.
    set_use_continuous_collision_detection(true);
    // It pushes nothing: no layer of its own, but it rolls on the road, the scenery and the cars.
    set_collision_layer(0);
    set_collision_mask(1);
    if (!get_node_or_null("Kugelform")) create_child<CollisionShape3D>("Kugelform")->set_shape(Shape3D::sphere(RADIUS));
    _build_visuals();

    // Without a usable thrower there is no place or direction to start from. _done keeps the
    // physics step idle until the queued removal happens.
    if (!from || !from->car_mesh || !from->ball) {
        _done = true;
        queue_free();
        return;
    }
    const Transform3D model = from->car_mesh->get_global_transform();
    // Flattened, so that a car on a slope does not tilt the throw. A car pointing straight up or
    // down leaves no horizontal part to normalise, and world -z stands in.
    Vec3 forward = flat(-model.basis[2]);
    forward = glm::length(forward) > 1e-6 ? normalized(forward) : Vec3(0, 0, -1);
    const Vec3 start = model.origin + Vec3(0, 1.2, 0);
    const Vec3 car_velocity = from->ball->get_linear_velocity();
    if (backwards) {
        set_global_position(start - forward * 3.2);
        // Keeps only 30 % of the car's velocity: dropped at 20 m/s, the bomb still moves forward
        // at 0.3 * 20 - 2 = 4 m/s while the car pulls away from it.
        set_linear_velocity(car_velocity * 0.3 - forward * 2.0);
    } else {
        set_global_position(start + forward * 3.2 + Vec3(0, 0.4, 0));
        // Adds to the car's full velocity, so the bomb outruns its thrower: at 20 m/s it leaves at
        // 34 m/s forward and 7 m/s up.
        set_linear_velocity(car_velocity + forward * THROW_FORWARD + Vec3(0, THROW_UP, 0));
    }
    if (Sfx* sfx = Sfx::instance()) sfx->play_at("launch", get_global_position(), -6.0);
}

// Does nothing if the look already exists. A display copy that only calls this keeps its dim lamp
// as far as the physics step goes, since that returns at once without a launch.
void Bomb::_build_visuals() {
    if (get_node_or_null("Kugel")) return;
    part(this, "Kugel", SphereMesh::create(RADIUS, 24, 12), lit(Color::html("#435767"), 0.42, 0.15), Vec3(0.0));
    part(this, "Kappe", CylinderMesh::create(0.16, 0.18, 0.16, 16), lit(Color(0.6f, 0.6f, 0.65f), 0.3, 0.8),
         Vec3(0, 0.46, 0));
    auto* cord = part(this, "Zuendschnur", CylinderMesh::create(0.025, 0.035, 0.3, 8),
                      lit(Color(0.8f, 0.7f, 0.5f), 0.8, 0.0), Vec3(0.05, 0.65, 0));
    cord->set_rotation(Vec3(0, 0, -0.35));

    _glow = std::make_shared<StandardMaterial>();
    _glow->albedo_color = Color(1.0f, 0.15f, 0.1f);
    _glow->emission_enabled = true;
    _glow->emission = Color(1.0f, 0.1f, 0.05f);
    _glow->emission_energy = 0.25;
    part(this, "Lampe", SphereMesh::create(0.1, 12, 6), _glow, Vec3(0, 0.25, 0.37));
    _light = create_child<OmniLight3D>("Blinklicht");
    _light->light_color = Color(1.0f, 0.2f, 0.1f);
    _light->omni_range = 4.0;
    _light->light_energy = 0.15;

    // Sparks of the burning fuse, left behind in the world.
    auto sparks = std::make_unique<CpuParticles3D>("Funken");
    auto spark_look = std::make_shared<StandardMaterial>();
    spark_look->albedo_color = Color(1.0f, 0.8f, 0.3f);
    spark_look->emission_enabled = true;
    spark_look->emission = Color(1.0f, 0.6f, 0.2f);
    spark_look->emission_energy = 4.0;
    sparks->set_mesh(SphereMesh::create(0.04, 8, 4));
    sparks->set_material_override(spark_look);
    sparks->set_cast_shadow(false);
    sparks->set_amount(8);
    sparks->set_lifetime(0.35);
    sparks->set_direction(Vec3(0, 1, 0));
    sparks->set_spread(70.0);
    sparks->set_initial_velocity_min(1.0);
    sparks->set_initial_velocity_max(2.5);
    sparks->set_gravity(Vec3(0, -4, 0));
    sparks->set_scale_amount_min(0.5);
    sparks->set_scale_amount_max(1.0);
    add_child(std::move(sparks))->set_position(Vec3(0.1, 0.8, 0));
}

void Bomb::_physics_process(double delta) {
    if (_done || !_launched) return;
    age += delta;
    const double left = FUSE_TIME - age;

    const double rate = 2.0 + 7.0 * clampd(age / FUSE_TIME, 0.0, 1.0);
    // Lit during the first half of each whole turn of age * rate. At 1.5 s the rate is 2 + 7 * 0.5
    // = 5.5 and the product 8.25, so the lamp is on. As the rate grows with age too, the blinking
    // quickens faster than the rate itself.
    _lamp_on = std::fmod(age * rate, 1.0) < 0.5;
    if (_light) _light->light_energy = _lamp_on ? 1.2 : 0.15;
    if (_glow) _glow->emission_energy = _lamp_on ? 1.8 : 0.25;
    if (age >= _next_beep) {
        // The first beep comes in the first step, as _next_beep starts at 0. The pause shrinks
        // from about 1 s to 2 / 5.5 = 0.36 s at half the fuse and 0.22 s near its end.
        _next_beep = age + 2.0 / rate;
        ++_beeps;
        if (Sfx* sfx = Sfx::instance()) sfx->play_at("beep", get_global_position(), -10.0);
    }
    if (left <= 0.0) {
        _explode();
        return;
    }
    const Vec3 here = get_global_position();
    const ArcadeCar* own = thrower.get();
    for (const auto& ref : cars) {
        ArcadeCar* car = ref.get();
        if (!car || !car->ball || !car->is_visible() || CarHandles::holds(friends, car)) continue;
        // The grace period covers the thrower alone. Once the thrower is gone, own is null and
        // matches no car.
        if (car == own && age < SAFE_TIME) continue;
        if (glm::length(car->ball->get_global_position() - here) < TRIGGER_RADIUS) {
            _explode();
            return;
        }
    }
    // A bomb that fell out of the world is removed without a blast or sound.
    if (here.y < LOST_BELOW) {
        _done = true;
        queue_free();
    }
}

// Setting _done first makes the blast happen once, even if this is called again before the queued
// removal.
void Bomb::_explode() {
    if (_done) return;
    _done = true;
    const Vec3 where = get_global_position();
    Explosion::spawn(get_parent(), where, EXPLOSION_SIZE);
    if (Sfx* sfx = Sfx::instance()) sfx->play_at("explosion", where, 6.0);
    ArcadeCar* own = thrower.get();
    for (const auto& ref : cars) {
        ArcadeCar* car = ref.get();
        if (!car || !car->ball || !car->is_visible() || CarHandles::holds(friends, car)) continue;
        // Distance counts from the centre of the car's ball. A thrower caught in the blast is hit
        // with a null attacker, and so is everyone else once the thrower has left.
        if (glm::length(car->ball->get_global_position() - where) < BLAST_RADIUS)
            car->take_hit(car == own ? nullptr : own, true);
    }
    queue_free();
}
