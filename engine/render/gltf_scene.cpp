#include "engine/render/gltf_scene.h"

#include "engine/core/log.h"
#include "engine/render/animation_player.h"
#include "engine/render/bone_attachment_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/skeleton_3d.h"
#include "engine/render/skinned_mesh.h"

#include <algorithm>
#include <functional>

namespace {
// Deeper trees are cut off rather than risking the stack on a hostile file.
constexpr int MAX_DEPTH = 512;
}  // namespace

std::shared_ptr<StandardMaterial> GltfScene::find_material(const std::string& name) const {
    for (auto& m : materials)
        if (m && m->get_name() == name) return m;
    return nullptr;
}

std::shared_ptr<Animation> GltfScene::find_animation(const std::string& name) const {
    for (auto& a : animations)
        if (a && a->get_name() == name) return a;
    return nullptr;
}

std::unique_ptr<Node3D> GltfScene::instantiate() const {
    auto root = build(nullptr);
    if (!animations.empty()) {
        auto player = std::make_unique<AnimationPlayer>();
        for (auto& a : animations)
            if (a) player->add_animation(a->get_name(), a->duplicate());
        root->add_child(std::move(player));
    }
    return root;
}

std::unique_ptr<Node3D> GltfScene::build(Placement* placement) const {
    auto root = std::make_unique<Node3D>(root_name);
    Placement local;
    Placement& pl = placement ? *placement : local;
    pl.nodes.assign(nodes.size(), nullptr);
    pl.skeletons.assign(size_t(skeleton_count), nullptr);
    std::vector<char> visited(nodes.size(), 0);
    // A node belongs to one skeleton at most, so its attachment and bone index need no group.
    std::vector<BoneAttachment3D*> attachment_of(nodes.size(), nullptr);
    std::vector<int> bone_of(nodes.size(), -1);
    // The topmost joints of each skeleton: joints whose parent is not of the same skeleton.
    std::vector<std::vector<int>> tops(static_cast<size_t>(std::max(skeleton_count, 0)));
    for (size_t n = 0; n < nodes.size(); ++n) {
        const NodeData& d = nodes[n];
        if (d.skeleton >= 0 && d.skeleton < skeleton_count && (d.parent < 0 || nodes[size_t(d.parent)].skeleton != d.skeleton))
            tops[size_t(d.skeleton)].push_back(int(n));
    }
    struct Deferred {
        MeshInstance3D* node;
        int skin;
    };
    std::vector<Deferred> skinned;

    auto skeleton_for = [&](int group, Node* parent) -> Skeleton3D* {
        if (group < 0 || group >= skeleton_count) return nullptr;
        if (pl.skeletons[size_t(group)]) return static_cast<Skeleton3D*>(pl.skeletons[size_t(group)]);
        auto skel = std::make_unique<Skeleton3D>();
        // Bones in tree order, parents first; a joint below a foreign node is a top of its own.
        std::vector<int> order;
        std::function<void(int, int)> walk = [&](int n, int depth) {
            if (depth > MAX_DEPTH) return;
            order.push_back(n);
            for (int c : nodes[size_t(n)].children)
                if (c >= 0 && size_t(c) < nodes.size() && nodes[size_t(c)].skeleton == group) walk(c, depth + 1);
        };
        for (int top : tops[size_t(group)]) walk(top, 0);
        for (int n : order) {
            if (bone_of[size_t(n)] >= 0) continue;
            const NodeData& d = nodes[size_t(n)];
            int b = skel->add_bone(d.bone_name);
            bone_of[size_t(n)] = b;
            if (d.parent >= 0 && nodes[size_t(d.parent)].skeleton == group && bone_of[size_t(d.parent)] >= 0)
                skel->set_bone_parent(b, bone_of[size_t(d.parent)]);
            skel->set_bone_rest(b, d.transform);
        }
        skel->reset_bone_poses();
        Skeleton3D* raw = (parent ? parent : root.get())->add_child(std::move(skel));
        pl.skeletons[size_t(group)] = raw;
        return raw;
    };

    std::function<void(int, Node*, int)> make = [&](int i, Node* parent, int depth) {
        if (i < 0 || size_t(i) >= nodes.size() || visited[size_t(i)] || depth > MAX_DEPTH) return;
        visited[size_t(i)] = 1;
        const NodeData& d = nodes[size_t(i)];
        if (d.skeleton >= 0) {
            // A joint: a bone, not a node. What hangs below it follows the bone.
            Skeleton3D* skel = skeleton_for(d.skeleton, parent);
            for (int c : d.children) {
                if (c < 0 || size_t(c) >= nodes.size()) continue;
                if (nodes[size_t(c)].skeleton == d.skeleton) {
                    make(c, parent, depth + 1);
                    continue;
                }
                BoneAttachment3D*& att = attachment_of[size_t(i)];
                if (!att) {
                    auto a = std::make_unique<BoneAttachment3D>(d.bone_name);
                    a->set_bone_name(d.bone_name);
                    att = skel->add_child(std::move(a));
                    att->pull_pose();
                }
                make(c, att, depth + 1);
            }
            return;
        }
        std::unique_ptr<Node3D> node;
        std::shared_ptr<Mesh> mesh = d.mesh >= 0 && size_t(d.mesh) < meshes.size() ? meshes[size_t(d.mesh)] : nullptr;
        bool is_skinned = mesh && d.skin >= 0 && size_t(d.skin) < skins.size() &&
                          std::dynamic_pointer_cast<SkinnedMesh>(mesh) != nullptr;
        if (mesh) {
            auto mi = std::make_unique<MeshInstance3D>(d.name);
            mi->set_mesh(mesh);
            if (is_skinned) skinned.push_back({mi.get(), d.skin});
            node = std::move(mi);
        } else {
            node = std::make_unique<Node3D>(d.name);
        }
        node->set_transform(d.transform);
        Node3D* raw = parent->add_child(std::move(node));
        pl.nodes[size_t(i)] = raw;
        for (int c : d.children) make(c, raw, depth + 1);
    };
    for (int r : roots) make(r, root.get(), 0);

    // Skinned meshes hang under their skeleton with no transform of their own: the joints place them.
    for (const Deferred& s : skinned) {
        const SkinData& sd = skins[size_t(s.skin)];
        Skeleton3D* skel = skeleton_for(sd.skeleton, nullptr);
        if (!skel || !sd.skin) continue;
        Node* old_parent = s.node->get_parent();
        if (s.node->is_ancestor_of(skel)) {
            // The mesh node is the parent of its own joints: lift the skeleton out beside the mesh
            // node, keeping where it stands, so the mesh can hang under it like any other.
            Transform3D lifted = skel->get_transform();
            for (Node* p = skel->get_parent(); p && p != old_parent; p = p->get_parent())
                if (Node3D* p3 = p->as_node_3d()) lifted = p3->get_transform() * lifted;
            std::unique_ptr<Node> owned = skel->get_parent()->remove_child(skel);
            skel->set_transform(lifted);
            old_parent->add_child(std::move(owned));
        }
        if (old_parent != skel) {
            std::unique_ptr<Node> owned = old_parent->remove_child(s.node);
            skel->add_child(std::move(owned));
        }
        s.node->set_transform(Transform3D());
        skel->bind_skin(s.node, std::static_pointer_cast<SkinnedMesh>(s.node->get_mesh()), sd.skin);
    }
    for (Node* s : pl.skeletons)
        if (s) static_cast<Skeleton3D*>(s)->force_update();
    return root;
}
