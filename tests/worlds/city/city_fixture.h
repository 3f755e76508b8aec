#pragma once
// Track scenes and small code-built tracks for the city and industry builders' tests.
#include "engine/scene/node_3d.h"
#include "engine/scene/scene_tree.h"
#include "tests/track/track/track_fixture.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"

#include <string>
#include <vector>

// A shipped track scene, built in the tree.
inline RaceTrack* load_scene(SceneTree& tree, const std::string& base) {
    auto node = TrackSceneLoader::load("scenes/tracks/" + base);
    if (!node || !cast<RaceTrack>(node.get())) return nullptr;
    return cast<RaceTrack>(tree.get_root()->add_child(std::move(node)));
}

// Every node below `root` whose name starts with `name` (repeated sibling names get a number),
// depth first.
inline void find_named(Node* root, const std::string& name, std::vector<Node*>& out) {
    for (Node* c : root->get_children()) {
        if (c->get_name().rfind(name, 0) == 0) out.push_back(c);
        find_named(c, name, out);
    }
}
inline std::vector<Node*> named(Node* root, const std::string& name) {
    std::vector<Node*> out;
    if (root) find_named(root, name, out);
    return out;
}

// The direct children of `holder` whose names start with `prefix`.
inline std::vector<Node3D*> children_named(Node* holder, const std::string& prefix) {
    std::vector<Node3D*> out;
    for (Node* c : holder->get_children())
        if (c->get_name().rfind(prefix, 0) == 0) out.push_back(cast<Node3D>(c));
    return out;
}

inline double plan_distance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
