#include "models/wheel_look.h"

#include <cctype>
#include <string>

namespace {

bool is_wheel_name(const std::string& name) {
    if (name.size() < 5) return false;
    std::string head = name.substr(0, 5);
    for (char& c : head) c = char(std::tolower(static_cast<unsigned char>(c)));
    return head == "wheel";
}

void collect(Node* node, bool below_wheel, std::vector<MeshInstance3D*>& out) {
    for (Node* child : node->get_children()) {
        bool wheel = below_wheel || is_wheel_name(child->get_name());
        if (wheel) {
            if (auto* mesh = cast<MeshInstance3D>(child)) out.push_back(mesh);
        }
        collect(child, wheel, out);
    }
}

}  // namespace

std::vector<MeshInstance3D*> WheelLook::apply(Node3D* holder) {
    std::vector<MeshInstance3D*> out;
    if (holder) collect(holder, false, out);
    return out;
}
