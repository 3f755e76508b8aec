#include "models/fleet_models.h"

#include "core/vehicles.h"
#include "engine/core/log.h"
#include "models/antigrav_model.h"
#include "models/model_templates.h"
#include "models/muscle_gt_model.h"

#include <algorithm>

const std::array<const char*, 14> FleetModels::IDS = {"kart", "racecar", "racecar_green", "future", "sports",
                                                       "hatchback", "taxi", "suv", "delivery", "firetruck",
                                                       "tractor", "monstertruck", "motorrad", "buggy"};

bool FleetModels::has(const std::string& id) {
    return std::find_if(IDS.begin(), IDS.end(), [&](const char* i) { return id == i; }) != IDS.end();
}

bool FleetModels::is_cached(const std::string& id) { return ModelTemplates::has(id); }

std::string FleetModels::_wheel_name(bool front, double side, bool racing) {
    const bool left = side > 0.0;
    if (racing) return std::string("wheel") + (front ? "Front" : "Back") + (left ? "Left" : "Right");
    return std::string("wheel-") + (front ? "front" : "back") + "-" + (left ? "left" : "right");
}

std::unique_ptr<Node3D> FleetModels::build(const std::string& id) {
    if (!has(id)) {
        log_error("Unbekannter Fahrzeugtyp: %s", id.c_str());
        return nullptr;
    }
    if (id == "future") return ModelTemplates::build(id, AntigravModel::populate, AntigravModel::make_root);
    return ModelTemplates::build(id, [&id](Node3D* root) {
        if (id == "sports")
            MuscleGTModel::populate(root);
        else if (id == "racecar" || id == "racecar_green")
            _formula(root, id);
        else if (id == "hatchback" || id == "taxi" || id == "suv")
            _road(root, id);
        else if (id == "delivery")
            _delivery(root);
        else if (id == "firetruck")
            _firetruck(root);
        else
            _stand_in(root, id);
    });
}
