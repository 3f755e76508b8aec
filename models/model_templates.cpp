#include "models/model_templates.h"

#include "engine/core/log.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/mesh_lod.h"
#include "engine/render/skinned_mesh.h"
#include "models/fleet_lamp.h"
#include "models/quimo_model.h"
#include "toolkit/kit.h"
#include "toolkit/vehicle_geometry.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

std::map<std::string, std::unique_ptr<Node>>& scenes() {
    thread_local std::map<std::string, std::unique_ptr<Node>> stored;
    return stored;
}

// The renderer's clustered lists start at a grid that at least halves a surface, so a car a few
// metres off draws its body whole: a finer first list (a car's bevels and rounded edges merge
// first) spans that gap. Taken when it leaves at most FINE_SHARE of the surface and clearly more
// than the next list; the lists the renderer would derive follow it.
constexpr double FINE_SHARE = 0.6;

void fine_first_levels(Node* node, std::set<const Mesh*>& done) {
    if (auto* mi = dynamic_cast<MeshInstance3D*>(node); mi && mi->get_mesh() && done.insert(mi->get_mesh().get()).second) {
        Mesh& mesh = *mi->get_mesh();
        for (int s = 0; s < mesh.get_surface_count(); ++s) {
            const Mesh::Surface* surf = mesh.get_surface(s);
            const SurfaceArrays& a = surf->arrays;
            if (!surf->lods.empty() || surf->primitive != PrimitiveType::TRIANGLES ||
                a.indices.size() / 3 < size_t(LOD_FULL_TRIANGLES))
                continue;
            std::vector<Mesh::Lod> levels = coarse_levels(a, LOD_DERIVED_LEVELS);
            if (levels.empty()) continue;
            const Aabb box = surf->aabb;
            const float extent = float(std::max({box.size.x, box.size.y, box.size.z}));
            for (int grid : {64, 48}) {
                std::vector<uint32_t> fine = clustered_indices(a, grid);
                if (fine.empty() || double(fine.size()) > FINE_SHARE * double(a.indices.size()) ||
                    fine.size() * 4 < levels.front().indices.size() * 5)
                    continue;
                levels.insert(levels.begin(), {std::move(fine), extent / float(grid)});
                if (levels.size() > size_t(LOD_OWN_LEVELS)) levels.resize(size_t(LOD_OWN_LEVELS));
                mesh.surface_set_lods(s, std::move(levels));
                break;
            }
        }
    }
    for (Node* c : node->get_children()) fine_first_levels(c, done);
}

// A template's meshes are finished: once drawn, the renderer alone need hold their arrays (a later
// copy that reads them gets them back from it). Skinned meshes are rewritten every pose: they keep.
void mark_gpu_only(Node* node) {
    if (auto* mi = dynamic_cast<MeshInstance3D*>(node); mi && mi->get_mesh() && !dynamic_cast<SkinnedMesh*>(mi->get_mesh().get()))
        mi->get_mesh()->set_gpu_only(true);
    for (Node* c : node->get_children()) mark_gpu_only(c);
}

}  // namespace

bool ModelTemplates::has(const std::string& key) { return scenes().count(key) > 0; }

void ModelTemplates::clear() { scenes().clear(); }

std::unique_ptr<Node>& ModelTemplates::packed(const std::string& name) { return scenes()["packed/" + name]; }

void ModelTemplates::compact(Node3D* root) {
    if (!root) return;
    FleetLamp::join_shells(root);
    if (auto* body = root->find_child_as<MeshInstance3D>("BodyAndDetails", false)) {
        std::vector<Node*> fixed;
        for (Node* c : root->get_children())
            if (c->get_name() == "Fenders" || c->get_name().rfind("InnerArch_", 0) == 0) fixed.push_back(c);
        for (Node* group : fixed) VehicleGeometry::join_into(body, group);
    }
    QuimoModel::join_head(root);
    QuimoModel::fold(root);
    VehicleGeometry::fold_flat_colours(root);
    VehicleGeometry::join_decals(root);
    std::set<const Mesh*> done;
    fine_first_levels(root, done);
}

std::unique_ptr<Node3D> ModelTemplates::build(const std::string& key, const std::function<void(Node3D*)>& recipe,
                                              const RootMaker& make_root) {
    if (auto it = scenes().find(key); it != scenes().end()) {
        std::unique_ptr<Node> copy = it->second->duplicate();
        return std::unique_ptr<Node3D>(static_cast<Node3D*>(copy.release()));
    }
    std::unique_ptr<Node3D> root = make_root ? make_root("Vehicle_" + key) : std::make_unique<Node3D>("Vehicle_" + key);
    recipe(root.get());
    root->set_meta("model_length", Kit::_bounds(root.get(), Transform3D()).size.z);
    compact(root.get());
    VehicleGeometry::set_owner(root.get(), root.get());
    std::unique_ptr<Node> packed = root->duplicate();
    if (!packed)
        log_error("Fahrzeug konnte nicht gepackt werden: %s", key.c_str());
    else
        mark_gpu_only((scenes()[key] = std::move(packed)).get());
    return root;
}
