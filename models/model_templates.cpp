#include "models/model_templates.h"

#include "engine/core/log.h"
#include "engine/render/mesh_instance_3d.h"
#include "models/fleet_lamp.h"
#include "models/quimo_model.h"
#include "toolkit/kit.h"
#include "toolkit/vehicle_geometry.h"

#include <map>

namespace {

std::map<std::string, std::unique_ptr<Node>>& scenes() {
    static std::map<std::string, std::unique_ptr<Node>> stored;
    return stored;
}

}  // namespace

bool ModelTemplates::has(const std::string& key) { return scenes().count(key) > 0; }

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
        scenes()[key] = std::move(packed);
    return root;
}
