#include "models/model_fixes.h"

void ModelFixes::apply(Node3D* holder, const std::string& vehicle_id) {
    if (!holder) return;
    if (vehicle_id == "motorrad") {
        if (Node* fork = holder->find_child("fork")) fork->set_meta("vehicle_steer_fender", true);
    }
}
