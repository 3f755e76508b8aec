#pragma once
// An imported glTF model as shared data: the node tree, meshes, materials, skins and clips.
// instantiate() builds a fresh node tree each time; every copy shares the meshes and material
// objects (one object per material of the file), so code that caches by material identity sees
// the same material in every copy. Skinned meshes get a per-copy deformed mesh (same materials).
//
// Layout of a copy: a Node3D root named after the file; the glTF scene's nodes below it with their
// names and transforms (meshes as MeshInstance3D); for each skeleton a Skeleton3D under the parent
// of its top joint, holding the joints as bones, the skinned meshes, and a BoneAttachment3D per
// joint that has other nodes below it; an AnimationPlayer (child of the root) when the file has
// clips, tracks addressed relative to the root ("Armature/Skeleton3D:Hip").
#include "engine/core/math.h"
#include "engine/render/animation.h"
#include "engine/render/mesh.h"
#include "engine/render/resource.h"
#include "engine/render/skin.h"
#include "engine/render/standard_material.h"
#include "engine/scene/node_3d.h"

#include <memory>
#include <string>
#include <vector>

class GltfScene : public Resource {
public:
    struct NodeData {
        std::string name;
        int parent = -1;
        std::vector<int> children;
        Transform3D transform;
        int mesh = -1;
        int skin = -1;
        // Filled on import: the skeleton group this joint belongs to (-1: not a joint) and its
        // bone name (unique within the skeleton).
        int skeleton = -1;
        std::string bone_name;
    };
    struct SkinData {
        std::vector<int> joints;  // node indices
        std::shared_ptr<Skin> skin;
        int skeleton = -1;
    };

    std::string root_name = "Scene";
    std::vector<NodeData> nodes;
    std::vector<int> roots;
    std::vector<std::shared_ptr<Mesh>> meshes;  // SkinnedMesh where the mesh has joints and weights
    std::vector<std::shared_ptr<StandardMaterial>> materials;
    std::vector<SkinData> skins;
    int skeleton_count = 0;
    std::vector<std::shared_ptr<Animation>> animations;

    std::unique_ptr<Node3D> instantiate() const;
    // The first material of that name, or null.
    std::shared_ptr<StandardMaterial> find_material(const std::string& name) const;
    std::shared_ptr<Animation> find_animation(const std::string& name) const;

    // Where the nodes of a copy end up; used on import to address animation tracks.
    struct Placement {
        std::vector<Node*> nodes;       // per glTF node; null for joints
        std::vector<Node*> skeletons;   // per skeleton group
    };
    std::unique_ptr<Node3D> build(Placement* placement) const;
};
