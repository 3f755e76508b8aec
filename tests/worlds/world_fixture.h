#pragma once
// Loading a world's track scene into a tree (the track builds itself, world builders included) and
// counting a builder's holders under it.
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/scene_tree.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"

#include <functional>
#include <string>
#include <vector>

inline RaceTrack* load_world_track(SceneTree& tree, const std::string& base) {
    auto node = TrackSceneLoader::load("scenes/tracks/" + base);
    if (!node || !cast<RaceTrack>(node.get())) return nullptr;
    return cast<RaceTrack>(tree.get_root()->add_child(std::move(node)));
}

inline int holder_count(const Node& track, const std::string& name) {
    int n = 0;
    for (const Node* c : track.get_children()) n += c->get_name() == name;
    return n;
}

// Plan distance from a point to the track's centre line.
inline double from_centre_line(const RaceTrack& t, const Vec3& p) {
    return glm::length(flat(t.path->get_curve()->get_closest_point(p) - p));
}

// Every mesh node that holds a mesh in the subtree of `root`, `root` included.
inline void for_each_mesh(Node* root, const std::function<void(MeshInstance3D&)>& visit) {
    std::vector<Node*> stack = {root};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        for (Node* c : n->get_children()) stack.push_back(c);
        if (auto* mi = dynamic_cast<MeshInstance3D*>(n); mi && mi->get_mesh()) visit(*mi);
    }
}
