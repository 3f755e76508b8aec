/*
 * Copies a bone's pose into this node's transform, on entering the tree, on a change of bone name
 * and on request.
 */
#include "engine/render/bone_attachment_3d.h"

#include "engine/render/skeleton_3d.h"

void BoneAttachment3D::set_bone_name(const std::string& bone) {
    _bone_name = bone;
    pull_pose();
}

Skeleton3D* BoneAttachment3D::_skeleton() const { return dynamic_cast<Skeleton3D*>(get_parent()); }

int BoneAttachment3D::get_bone_idx() const {
    Skeleton3D* s = _skeleton();
    return s ? s->find_bone(_bone_name) : -1;
}

void BoneAttachment3D::pull_pose() {
    Skeleton3D* s = _skeleton();
    if (!s) return;
    int bone = s->find_bone(_bone_name);
    // An unknown bone leaves the last transform in place.
    if (bone >= 0) set_transform(s->get_bone_global_pose(bone));
}

void BoneAttachment3D::_enter_tree() { pull_pose(); }
