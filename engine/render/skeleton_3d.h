#pragma once
// Bones with rest and current poses, and the skinned meshes that follow them. Poses are data: the
// skinning runs on the CPU (deforming a copy of the mesh), so it works headless and the renderer
// needs nothing special. Skeletons whose bones stand exactly alike (crowds started in the same
// phase) show one shared deformed copy: it is skinned once, and the renderer draws the copies
// together. Changes are applied once per frame (late, after animation players) or at once with
// force_update(). Per frame, the meshes are skinned only where a current camera could see them or
// the shadow they cast, and less often where they stand small on screen (bone attachments follow
// every change all the same).
#include "engine/core/math.h"
#include "engine/render/skin.h"
#include "engine/render/skinned_mesh.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/node_ref.h"

#include <memory>
#include <string>
#include <vector>

class MeshInstance3D;

class Skeleton3D : public Node3D {
public:
    // Runs after the usual process priority 0, so this frame's animation is shown this frame.
    static constexpr int UPDATE_PRIORITY = 1000;

    explicit Skeleton3D(std::string name = "Skeleton3D");

    // After every applied pose change.
    Signal<> pose_updated;

    // Returns the bone's index. A parent must come before its children (or be -1).
    int add_bone(const std::string& name);
    int get_bone_count() const { return int(_bones.size()); }
    int find_bone(const std::string& name) const;
    std::string get_bone_name(int bone) const;
    void set_bone_parent(int bone, int parent);
    int get_bone_parent(int bone) const;
    void set_bone_rest(int bone, const Transform3D& rest);
    Transform3D get_bone_rest(int bone) const;

    // The current local pose (relative to the parent bone).
    void set_bone_pose_position(int bone, const Vec3& p);
    void set_bone_pose_rotation(int bone, const Quat& q);
    void set_bone_pose_scale(int bone, const Vec3& s);
    Vec3 get_bone_pose_position(int bone) const;
    Quat get_bone_pose_rotation(int bone) const;
    Vec3 get_bone_pose_scale(int bone) const;
    Transform3D get_bone_pose(int bone) const;
    void reset_bone_pose(int bone);
    void reset_bone_poses();
    // The bone's pose in the skeleton's space.
    Transform3D get_bone_global_pose(int bone) const;
    Transform3D get_bone_global_rest(int bone) const;

    // `target` shows `mesh` deformed by this skeleton (a copy of the mesh, sharing the materials;
    // the copy is shared with other skeletons only while they stand in exactly the same pose).
    // Binds name bones; unknown ones stay at the identity.
    void bind_skin(MeshInstance3D* target, std::shared_ptr<SkinnedMesh> mesh, std::shared_ptr<Skin> skin);
    int get_skin_binding_count() const { return int(_bindings.size()); }
    // The bound meshes shown with their plain parts in one material (SkinnedMesh::in_one_material):
    // for figures that are only ever seen small.
    void show_in_one_material(double roughness, double keep_below = 0.0);

    // Applies pending pose changes now: global poses, skinned meshes, bone attachments.
    void force_update();
    // Frames between two skinnings of a changing pose where the meshes stand below these heights
    // on screen (pixels), and where only their shadow may be seen.
    static constexpr double SMALL_PIXELS = 48.0, TINY_PIXELS = 24.0;
    static constexpr int SMALL_EVERY = 2, TINY_EVERY = 4, SHADOW_EVERY = 4;
    // How often the meshes want skinning as the cameras now stand: 0 not at all (nothing of them
    // seen), 1 every frame, else every that many frames. Every frame without a camera.
    int skin_interval() const;
    // Whether the meshes show an older pose than the bones (left unskinned while unseen).
    bool is_skin_stale() const { return _skin_stale; }
    // Deformed copies kept for sharing between skeletons (all sources together), and how many
    // skinnings ran since the start; for tests and benchmarks.
    static int shared_pose_count();
    static uint64_t skinning_runs();
    uint64_t get_pose_version() const { return _pose_version; }

protected:
    void _process(double delta) override;

private:
    struct Bone {
        std::string name;
        int parent = -1;
        Transform3D rest;
        Vec3 position{0.0};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1.0};
    };
    struct Binding {
        NodeRef<MeshInstance3D> target;
        std::shared_ptr<SkinnedMesh> source;
        std::shared_ptr<Skin> skin;
        std::vector<int> bind_bones;
    };
    bool _valid(int bone) const { return bone >= 0 && bone < int(_bones.size()); }
    void _dirty();
    void _update_globals() const;
    void _skin(Binding& b);
    void _apply(bool skin);
    // The bound meshes' box in the world, grown for the poses' reach; false with none in view.
    bool _bound_box(Aabb& box) const;

    std::vector<Bone> _bones;
    std::vector<Binding> _bindings;
    std::vector<glm::mat4> _skin_matrices;  // the skinning's, kept for its room
    mutable std::vector<Transform3D> _global;
    mutable bool _globals_dirty = true;
    bool _pending = true;
    bool _skin_stale = false;
    int _waited = 0;  // frames the meshes were left behind a changing pose
    uint64_t _pose_version = 0;
};
