#pragma once
// Shared by the island, snow, jungle and temple tests: the real track scenes in a tree, a ray
// down onto whatever collides, and a long flat circle to build a chamber on.
#include "engine/physics/collision_object_3d.h"
#include "engine/physics/world_physics.h"
#include "engine/scene/scene_tree.h"
#include "tests/track/track/track_fixture.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"

#include <functional>
#include <string>

// `setup` may change the settings before the track enters the tree and builds.
inline RaceTrack* load_scene(SceneTree& tree, const std::string& base,
                             const std::function<void(RaceTrack&)>& setup = nullptr) {
    auto node = TrackSceneLoader::load("scenes/tracks/" + base);
    if (!node || !cast<RaceTrack>(node.get())) return nullptr;
    if (setup) setup(*cast<RaceTrack>(node.get()));
    return cast<RaceTrack>(tree.get_root()->add_child(std::move(node)));
}

// What a car's ground ray would hit straight below `at` (from 5 m above it).
inline CollisionObject3D* ground_under(SceneTree& tree, const Vec3& at) {
    WorldPhysics* physics = WorldPhysics::of(tree.get_world_3d());
    if (!physics) return nullptr;
    physics->flush();
    return physics->intersect_ray(at + Vec3(0, 5, 0), at - Vec3(0, 5, 0)).collider;
}

inline int children_named(const Node& n, const std::string& name) {
    int k = 0;
    for (const Node* c : n.get_children()) k += c->get_name() == name;
    return k;
}
