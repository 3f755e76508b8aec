#include "models/livery.h"

bool Livery::apply(Node3D* holder, const std::string& vehicle_id) {
    (void)vehicle_id;
    if (!holder || holder->get_child_count() == 0) return false;
    return false;
}
