/*
 * Sets up a drivable scene around one car: a loaded track, a battle arena or a flat test field,
 * with light, skid marks and a chase camera. The constructor settles the ground, and _ready then
 * places the car on it. From there each physics tick maps the ball's position to an offset along
 * the line and adds the change to the progress. A respawn moves the car and resets that reference
 * offset, so the two have to stay in step.
 */
#include "tools/drive/drive_scene.h"

#include "battle/arenas/battle_arena.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/box_mesh.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/render/world_environment.h"
#include "vehicle/arcade_car.h"
#include "vehicle/chase_camera.h"
#include "vehicle/skid_marks.h"
#ifdef QUIMO_DRIVE_WITH_TRACK
#include "engine/scene/path_3d.h"
#include "tools/drive/track_respawn.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "worlds/common/world_builders.h"
#endif

#include <cmath>
#include <cstdio>

// The direction is reduced to 1 or -1, with 0 counting as forward, because it is used as a plain
// sign in the offset arithmetic.
DriveScene::DriveScene(const std::string& track_path, const std::string& vehicle_id, double dir)
    : Node3D("Fahrtest"), direction(dir >= 0.0 ? 1.0 : -1.0), _vehicle_id(vehicle_id) {
#ifdef QUIMO_DRIVE_WITH_TRACK
    if (!track_path.empty()) {
        WorldBuilders::install();
        std::unique_ptr<Node> scene = TrackSceneLoader::load(track_path);
        // The type is checked before ownership moves into the tree. A scene that is neither track
        // nor arena is freed at the end of this block, and the flat ground takes its place.
        if (scene && dynamic_cast<RaceTrack*>(scene.get())) {
            track = static_cast<RaceTrack*>(add_child(std::move(scene)));
        } else if (scene && dynamic_cast<BattleArena*>(scene.get())) {
            arena = static_cast<BattleArena*>(add_child(std::move(scene)));
        } else {
            std::fprintf(stderr, "drive: Strecke '%s' nicht ladbar, fahre auf der Testebene\n", track_path.c_str());
        }
    }
#else
    if (!track_path.empty())
        std::fprintf(stderr, "drive: ohne Streckenbibliothek gebaut, fahre auf der Testebene\n");
#endif
    if (!track && !arena) _add_flat_ground();
}

void DriveScene::_add_flat_ground() {
    // A big green field with a grey lane along -Z and posts every 20 m, so speed and turns show.
    const double h = 1000.0;
    const Vec3 a(-h, 0, -h), b(h, 0, -h), c(h, 0, h), d(-h, 0, h);
    auto* ground = create_child<StaticBody3D>("Testebene");
    // Both triangles run counter-clockwise seen from above, so their normals point up. This is the
    // field's only collision shape; lane and posts are just meshes, and the car passes through the
    // posts.
    ground->create_child<CollisionShape3D>()->set_shape(Shape3D::concave({a, d, c, a, c, b}));
    auto* field = ground->create_child<MeshInstance3D>("Wiese");
    field->set_mesh(std::make_shared<PlaneMesh>(Vec2(2 * h, 2 * h), 1, 1));
    field->set_material_override(StandardMaterial::create(Color::html("#5f8f4a"), 0.9));
    auto* lane = ground->create_child<MeshInstance3D>("Spur");
    // The lane is 0.02 thick and centred on the ground, so its top lies 0.01 above the grass and
    // the two surfaces do not flicker.
    lane->set_mesh(BoxMesh::create(Vec3(12, 0.02, 2 * h)));
    lane->set_material_override(StandardMaterial::create(Color::html("#55585e"), 0.8));
    auto post_mat = StandardMaterial::create(Color::html("#e8c13a"), 0.6);
    auto post_mesh = BoxMesh::create(Vec3(0.4, 1.2, 0.4));
    // 81 posts a side, from z -800 to 800, which ends 200 short of the field's edge. They share
    // one mesh and one material.
    for (int i = -40; i <= 40; ++i) {
        for (double side : {-8.0, 8.0}) {
            auto* post = ground->create_child<MeshInstance3D>("Pfosten");
            post->set_mesh(post_mesh);
            post->set_material_override(post_mat);
            post->set_position(Vec3(side, 0.6, i * 20.0));
        }
    }
}

// Searches the whole subtree with a stack of its own, so lights deep inside a loaded world are
// found as well. Sky and sun are added independently: a world that brings only one of them gets
// just the other.
void DriveScene::_add_light_if_missing() {
    bool light = false, env = false;
    std::vector<Node*> todo = {this};
    while (!todo.empty()) {
        Node* n = todo.back();
        todo.pop_back();
        light = light || cast<DirectionalLight3D>(n) != nullptr;
        env = env || cast<WorldEnvironment>(n) != nullptr;
        for (Node* c : n->get_children()) todo.push_back(c);
    }
    if (!env) {
        auto e = Environment::create();
        e->background_mode = Environment::Background::SKY;
        e->sky.sky_top_color = Color::html("#3f6fb5");
        e->sky.sky_horizon_color = Color::html("#c5d6e8");
        e->ambient_light_source = Environment::AmbientSource::SKY;
        e->ambient_light_energy = 0.7;
        e->tonemap_mode = Environment::Tonemap::ACES;
        create_child<WorldEnvironment>("Umgebung")->set_environment(e);
    }
    if (!light) {
        auto* sun = create_child<DirectionalLight3D>("Sonne");
        sun->light_energy = 1.2;
        sun->shadow_enabled = true;
        sun->set_rotation(Vec3(deg_to_rad(-50), deg_to_rad(30), 0));
    }
}

void DriveScene::_ready() {
    _add_light_if_missing();
    double start = 0.0;
#ifdef QUIMO_DRIVE_WITH_TRACK
    // The car starts behind the finish line as seen in its direction of travel, so going backwards
    // the distance is added to the offset.
    if (track) start = track->finish_offset() - direction * GRID_BACK;
#endif
    Transform3D pose = arena ? _arena_start() : line_transform(start);
    // At the origin, unrotated: marks stand at world positions.
    skids = create_child<SkidMarks>("Bremsspuren");
    auto scene = ArcadeCar::instantiate_scene();
    scene->vehicle_id = _vehicle_id;
    scene->skids = skids;
    // With an autopilot the car gets an empty input device. Both members have to be set before the
    // scene enters the tree, since they are read only here.
    scene->device = autopilot ? std::string() : device;
    scene->autopilot = autopilot;
#ifdef QUIMO_DRIVE_WITH_TRACK
    if (track) {
        scene->grip_factor = track->grip_factor;
        scene->max_speed_offroad = track->offroad_max_speed;
        scene->dust_color = track->dust_color;
        if (track->gravity_factor != 1.0) scene->set_gravity_factor(track->gravity_factor);
    }
#endif
    // Raised by 1.1 above the pose, and set before the car joins the tree so that it enters at its
    // starting place.
    scene->set_transform(Transform3D(pose.basis, pose.origin + Vec3(0.0, 1.1, 0.0)));
    car = add_child(std::move(scene));
    car->respawn_requested.connect([this] { _respawn(); });
    camera = create_child<ChaseCamera>();
    camera->make_current();
    camera->set_car(car);
    // Taken from the ball's actual position, so the first tick counts only real movement.
    _last_offset = offset_of(car->ball->get_global_position());
    set_physics_process_priority(200);
}

void DriveScene::_physics_process(double) {
    if (!car || !car->ball) return;
    const double now = offset_of(car->ball->get_global_position());
    double step = (now - _last_offset) * direction;
    const double lap = lap_length();
    // Takes the shortest way round a closed lap. With a lap of 1000, going from 995 to 5 gives
    // -990, which rounds to -1 lap and leaves a step of 10. This holds while a tick covers less
    // than half a lap; a length of 0 means an open line and must not reach the division.
    if (lap > 0.0) step -= lap * std::round(step / lap);  // across the finish line
    _progress += step;
    _last_offset = now;
}

void DriveScene::_respawn() {
    if (!car || !car->ball) return;
    ++_respawns;
    const double here = offset_of(car->ball->get_global_position());
#ifdef QUIMO_DRIVE_WITH_TRACK
    if (track) {
        // The track helper moves the car, rewrites the last offset through the pointer and returns
        // the correction to the progress.
        _progress += TrackRespawn::bench(*car, *track, direction, here, &_last_offset);
        return;
    }
#endif
    if (arena) {
        car->bench(_arena_start());
        // Taking the new place as the reference keeps the jump back to the start out of the
        // progress.
        _last_offset = offset_of(_arena_start().origin);
        return;
    }
    // On the flat field the car returns to the middle of the lane at the offset it had reached.
    car->bench(line_transform(here));
    _last_offset = here;
}

Transform3D DriveScene::_arena_start() const {
    // Halfway out, facing the centre; the first such spot round the arena that is not a hazard
    // (water, lava). A little above the ground, which is not flat everywhere.
    const double out = 0.5 * (arena ? arena->radius : 75.0);
    // Tries eight spots 45 degrees apart, beginning on +Z. Turning by the same angle makes the
    // car's forward -Z point at the centre: at k = 2 it stands on +X and looks along -X.
    for (int k = 0; k < 8; ++k) {
        const double a = k * PI / 4.0;
        const Vec3 at(out * std::sin(a), 2.0, out * std::cos(a));
        if (arena && arena->is_hazard(Vec3(at.x, 0.0, at.z))) continue;
        return Transform3D(basis_from_axis_angle(Vec3(0, 1, 0), a), at);
    }
    // With a hazard at all eight spots, the first one is used anyway.
    return Transform3D(Basis(1.0), Vec3(0.0, 2.0, out));
}

double DriveScene::offset_of(const Vec3& point) const {
#ifdef QUIMO_DRIVE_WITH_TRACK
    if (track && track->path && track->path->get_curve())
        return track->path->get_curve()->get_closest_offset(track->path->to_local(point));
#endif
    // Off a track, the line runs along -Z, so z = -30 is offset 30. An arena is measured this way
    // too.
    return -point.z;
}

Transform3D DriveScene::line_transform(double offset) const {
#ifdef QUIMO_DRIVE_WITH_TRACK
    if (track) return track->transform_at(offset, direction);
#endif
    Transform3D t;
    t.origin = Vec3(0.0, 0.0, -offset);
    // The offset still grows towards -Z; only the heading turns by half a circle.
    if (direction < 0.0) t.basis = basis_from_axis_angle(Vec3(0, 1, 0), PI);
    return t;
}

double DriveScene::lateral_of(const Vec3& point) const {
    const Transform3D t = line_transform(offset_of(point));
    // Positive means right of the direction of travel: on the flat field x = 3 gives 3 going
    // forward and -3 going backward. Flattening the side axis keeps the banking of a track out of
    // the distance.
    return glm::dot(point - t.origin, normalized(flat(t.basis[0])));
}

double DriveScene::lap_length() const {
#ifdef QUIMO_DRIVE_WITH_TRACK
    if (track) return track->length();
#endif
    // 0 stands for a line that does not close, and _physics_process skips the lap correction for
    // it.
    return 0.0;
}
