#pragma once
// A small skinned figure for skeleton tests: two bones (a root and an arm one unit up) and four
// vertices, one unit wide and two tall; the top left follows the arm, the top right half of it.
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/skeleton_3d.h"
#include "engine/render/skinned_mesh.h"

#include <memory>

struct Figure {
    std::unique_ptr<Skeleton3D> skeleton = std::make_unique<Skeleton3D>();
    MeshInstance3D* body = nullptr;
    int arm = -1;
};

struct Rig {
    std::shared_ptr<SkinnedMesh> mesh = SkinnedMesh::create();
    std::shared_ptr<Skin> skin = Skin::create();
    Rig() {
        SurfaceArrays a;
        a.positions = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {1, 2, 0}};
        a.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        a.indices = {0, 1, 2, 1, 3, 2};
        SkinnedMesh::Weights w;
        w.joints = {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
        w.weights = {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}};
        w.joints[3] = {0, 1, 0, 0};
        mesh->add_skinned_surface(a, w, nullptr);
        skin->add_bind("root", Transform3D());
        skin->add_bind("arm", Transform3D(Basis(1.0), Vec3(0, -1, 0)));
    }
    Figure make() const {
        Figure f;
        f.skeleton->add_bone("root");
        f.arm = f.skeleton->add_bone("arm");
        f.skeleton->set_bone_parent(f.arm, 0);
        f.skeleton->set_bone_rest(f.arm, Transform3D(Basis(1.0), Vec3(0, 1, 0)));
        f.skeleton->reset_bone_poses();
        f.body = f.skeleton->add_child(std::make_unique<MeshInstance3D>("Body"));
        f.skeleton->bind_skin(f.body, mesh, skin);
        return f;
    }
};
