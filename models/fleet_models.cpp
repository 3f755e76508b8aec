/*
 * Turns a vehicle id into a model root by picking the recipe that fills it and, for two ids, the
 * class of that root. A request is checked against IDS first and then goes to ModelTemplates,
 * which gets the recipe as a callback together with the root maker. The id strings tie these steps
 * together, so a new vehicle needs an entry in IDS and a branch in _populate, plus one in
 * _root_maker if its recipe fills a special root.
 */
#include "models/fleet_models.h"

#include "core/roster/vehicles.h"
#include "engine/core/log.h"
#include "models/antigrav_model.h"
#include "models/fleet_buggy.h"
#include "models/fleet_heavy.h"
#include "models/fleet_motorcycle.h"
#include "models/kart_exhaust.h"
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

// A side of exactly 0 counts as right. For example (true, 1, true) gives "wheelFrontLeft" and
// (false, -1, false) gives "wheel-back-right".
std::string FleetModels::_wheel_name(bool front, double side, bool racing) {
    const bool left = side > 0.0;
    if (racing) return std::string("wheel") + (front ? "Front" : "Back") + (left ? "Left" : "Right");
    return std::string("wheel-") + (front ? "front" : "back") + "-" + (left ? "left" : "right");
}

// An id without a branch here leaves the root empty and logs nothing.
void FleetModels::_populate(Node3D* root, const std::string& id) {
    if (id == "future")
        AntigravModel::populate(root);
    else if (id == "kart")
        _kart(root);
    else if (id == "sports")
        MuscleGTModel::populate(root);
    else if (id == "racecar" || id == "racecar_green")
        _formula(root, id);
    else if (id == "hatchback" || id == "taxi" || id == "suv")
        _road(root, id);
    else if (id == "delivery")
        _delivery(root);
    else if (id == "firetruck")
        _firetruck(root);
    else if (id == "buggy")
        FleetBuggy::populate(root);
    else if (id == "tractor")
        FleetHeavy::tractor(root);
    else if (id == "monstertruck")
        FleetHeavy::monstertruck(root);
    else if (id == "motorrad")
        FleetMotorcycle::populate(root);
}

ModelTemplates::RootMaker FleetModels::_root_maker(const std::string& id) {
    if (id == "future") return AntigravModel::make_root;
    if (id == "kart") return KartExhaust::make_root;
    return nullptr;
}

std::unique_ptr<Node3D> FleetModels::build(const std::string& id) {
    if (!has(id)) {
        log_error("Unbekannter Fahrzeugtyp: %s", id.c_str());
        return nullptr;
    }
    // The callback holds id by reference, so it must not be kept beyond this call.
    return ModelTemplates::build(id, [&id](Node3D* root) { _populate(root, id); }, _root_maker(id));
}
