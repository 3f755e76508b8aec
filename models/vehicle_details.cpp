/*
 * Swaps the node under a vehicle holder for a procedurally built one and keeps the length the
 * vehicle had on screen. A table maps the vehicle id to a builder; apply measures the old child,
 * clears the holder, adds the built root and scales the holder to fit. The holder's
 * "custom_vehicle_id" mark ties the calls together: enable_lights and headlight_height give their
 * fallback answers until apply has set it.
 */
#include "models/vehicle_details.h"

#include "core/roster/vehicles.h"
#include "engine/render/mesh_instance_3d.h"
#include "models/fleet_models.h"
#include "models/police_model.h"
#include "models/sports_coachwork.h"
#include "toolkit/kit.h"

#include <algorithm>


const std::map<std::string, VehicleDetails::Builder>& VehicleDetails::MODELS() {
    static const std::map<std::string, Builder> table = [] {
        std::map<std::string, Builder> t;
        t["police"] = [](const std::string& v) { return PoliceModel::build(v); };
        t["sedan_sports"] = [](const std::string& v) { return SportsSedanModel::build(v); };
        // The fleet rows are written last, so an id also listed there would replace a row set
        // above.
        for (const char* id : FleetModels::IDS) t[id] = [](const std::string& v) { return FleetModels::build(v); };
        return t;
    }();
    return table;
}

bool VehicleDetails::apply(Node3D* holder, const std::string& vehicle_id) {
    if (!holder) return false;
    auto row = MODELS().find(vehicle_id);
    if (row == MODELS().end()) return false;
    if (holder->get_meta("custom_vehicle_id").as_string() == vehicle_id) return true;

    double length = 0.0;
    // The old child must be measured before the loop below removes it. The longer horizontal side
    // counts, at the holder's present scale: a 2.0 by 4.0 box at scale 1.1 gives 4.4.
    if (Node* kit = holder->get_child(0)) {
        Aabb box = Kit::_bounds(kit, Transform3D());
        length = std::max(box.size.x, box.size.z) * holder->get_scale().x;
    }
    // Without a kit model to measure (file missing, bare holder) the catalogue gives the length.
    if (length <= 1e-6) length = Vehicles::find(vehicle_id).length;
    if (length <= 1e-6) length = BUILDER_LENGTH;
    while (holder->get_child_count() > 0) holder->remove_child(holder->get_child(0));

    std::unique_ptr<Node3D> model = row->second(vehicle_id);
    if (!model) return false;
    // Read before the move, which leaves the pointer empty.
    const double native = model->get_meta("model_length").as_real(BUILDER_LENGTH);
    holder->add_child(std::move(model));
    // One factor for all three axes keeps the proportions: length 4.0 over native 4.5 gives about
    // 0.89. The floor avoids a division by zero.
    holder->set_scale(Vec3(length / std::max(native, 1e-3)));
    holder->set_meta("custom_vehicle_id", vehicle_id);
    if (vehicle_id == "police")
        holder->set_meta("custom_police", true);
    else
        holder->remove_meta("custom_police");
    return true;
}

bool VehicleDetails::enable_lights(Node3D* holder) {
    if (!holder || !holder->has_meta("custom_vehicle_id")) return false;
    int count = 0;
    std::vector<Node*> todo = {holder};
    while (!todo.empty()) {
        Node* n = todo.back();
        todo.pop_back();
        for (Node* c : n->get_children()) todo.push_back(c);
        auto* mesh = cast<MeshInstance3D>(n);
        if (mesh && (mesh->get_meta("vehicle_lamp").as_bool(false) || mesh->get_meta("police_lamp").as_bool(false))) {
            mesh->set_instance_shader_parameter("lamp_power", ShaderParam(LAMP_POWER));
            ++count;
        }
    }
    return count > 0;
}

double VehicleDetails::headlight_height(Node3D* holder) {
    if (!holder || !holder->has_meta("custom_vehicle_id")) return DEFAULT_HEADLIGHT_HEIGHT;
    auto* root = holder->get_child_count() > 0 ? cast<Node3D>(holder->get_child(0)) : nullptr;
    if (!root || !root->has_meta("headlight_height")) return DEFAULT_HEADLIGHT_HEIGHT;
    // The root's value is in its own units: 0.83 under a vertical scale of 0.9 answers 0.747.
    return root->get_meta("headlight_height").as_real(DEFAULT_HEADLIGHT_HEIGHT) * holder->get_scale().y;
}
