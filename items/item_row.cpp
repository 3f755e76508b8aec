#include "items/item_row.h"

Node3D* ItemRow::add_box(const Vec3& local_position, bool trap) {
    auto* box = create_child<Node3D>(trap ? "Falle" : "Box");
    box->set_position(local_position);
    box->set_meta("trap", Variant(trap));
    _boxes.push_back(box);
    return box;
}

std::vector<Vec3> ItemRow::_positions(bool traps) const {
    std::vector<Vec3> out;
    for (Node3D* box : _boxes)
        if (box->is_visible() && box->get_meta("trap").as_bool(false) == traps) out.push_back(box->get_global_position());
    return out;
}

std::vector<Vec3> ItemRow::bomb_positions() const { return _positions(true); }

std::vector<Vec3> ItemRow::green_positions() const { return _positions(false); }
