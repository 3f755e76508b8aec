#pragma once
// A child of a Skeleton3D that follows one bone: its transform is the bone's pose in skeleton
// space, refreshed whenever the skeleton applies a pose. Things hung under it move with the bone.
#include "engine/scene/node_3d.h"

#include <string>

class Skeleton3D;

class BoneAttachment3D : public Node3D {
public:
    explicit BoneAttachment3D(std::string name = "BoneAttachment3D") : Node3D(std::move(name)) {}

    void set_bone_name(const std::string& bone);
    const std::string& get_bone_name() const { return _bone_name; }
    // -1 when not under a skeleton or the bone is unknown.
    int get_bone_idx() const;
    // Takes the bone's current pose (the skeleton calls this).
    void pull_pose();

protected:
    void _enter_tree() override;

private:
    Skeleton3D* _skeleton() const;
    std::string _bone_name;
};
