#include "models/vehicle_details.h"

#include "core/vehicles.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"

#include <cmath>

namespace {

// The stand-in is drawn at this length and scaled to the catalogue's.
constexpr double STAND_IN_LENGTH = 4.0;

// One body colour per vehicle, so stand-ins on a grid can be told apart.
Color body_color(const std::string& id) {
    static const char* COLORS[] = {"#d8453a", "#3a8fd8", "#2fb56a", "#e8c13a", "#9a4ad8", "#ef8a2d",
                                   "#e0e0e0", "#35404f"};
    if (id == "racecar") return Color::html("#d8453a");
    if (id == "racecar_green") return Color::html("#2fb56a");
    if (id == "police") return Color::html("#f2f2f2");
    if (id == "taxi") return Color::html("#f1c232");
    if (id == "firetruck") return Color::html("#c92a2a");
    unsigned h = 2166136261u;
    for (char c : id) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return Color::html(COLORS[h % (sizeof(COLORS) / sizeof(COLORS[0]))]);
}

// The rear wheel's name in the naming style of the front wheel ("wheelFrontLeft" -> "wheelBackLeft").
std::string rear_name(const std::string& front) {
    std::string out = front;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"front", "back"}, {"Front", "Back"}}) {
        size_t at = out.find(from);
        if (at != std::string::npos) return out.replace(at, from.size(), to);
    }
    return out + "_back";
}

}  // namespace

Node3D* VehicleDetails::_build_stand_in(Node3D* holder, const std::string& vehicle_id) {
    const VehicleRow& row = Vehicles::find(vehicle_id);
    auto root = std::make_unique<Node3D>("StandIn");
    auto paint = VehicleGeometry::material(body_color(vehicle_id), 0.45);
    auto glass = VehicleGeometry::material(Color::html("#223040"), 0.15);
    auto dark = VehicleGeometry::material(Color::html("#26313c"), 0.8);
    const bool bike = row.wheels[0] == row.wheels[1];
    const double half_width = bike ? 0.3 : 0.85;
    const double wheel_r = bike ? 0.36 : 0.34;

    // Hull, cabin and a rear wing, facing +Z, standing on y = 0.
    VehicleGeometry::solid(root.get(), Vec3(0, 0.55, 0), Vec3(2 * half_width, 0.5, 3.9), paint, 0.12);
    VehicleGeometry::solid(root.get(), Vec3(0, 1.0, -0.35), Vec3(2 * half_width * 0.8, 0.45, 1.7), glass, 0.1);
    VehicleGeometry::solid(root.get(), Vec3(0, 0.95, -1.85), Vec3(2 * half_width, 0.08, 0.35), dark, 0.03);

    // Wheels: the kit's names, so the car finds its front wheels by the catalogue's names.
    struct Spot { std::string name; Vec3 at; };
    std::vector<Spot> spots;
    const double front_z = 1.25, back_z = -1.25;
    if (bike) {
        spots = {{row.wheels[0], Vec3(0, wheel_r, front_z)}, {rear_name(row.wheels[0]), Vec3(0, wheel_r, back_z)}};
    } else {
        spots = {{row.wheels[0], Vec3(half_width, wheel_r, front_z)},
                 {row.wheels[1], Vec3(-half_width, wheel_r, front_z)},
                 {rear_name(row.wheels[0]), Vec3(half_width, wheel_r, back_z)},
                 {rear_name(row.wheels[1]), Vec3(-half_width, wheel_r, back_z)}};
    }
    for (const Spot& s : spots) {
        Node3D* wheel = FleetParts::wheel(root.get(), s.at, s.name, wheel_r, 0.28, Color::html("#c8ccd4"));
        if (wheel) wheel->set_meta("wheel_radius", wheel_r);
    }

    const double scale = row.length > 0.1 ? row.length / STAND_IN_LENGTH : 1.0;
    root->set_scale(Vec3(scale));
    root->set_meta("headlight_height", 0.7 * scale);
    return holder->add_child(std::move(root));
}

bool VehicleDetails::apply(Node3D* holder, const std::string& vehicle_id) {
    if (!holder) return false;
    if (Vehicles::find(vehicle_id).id != vehicle_id) return false;  // find falls back to the racecar
    if (holder->get_meta("custom_vehicle_id").as_string() == vehicle_id) return true;
    // The imported model goes; the procedural one takes its place as the model root.
    for (Node* child : holder->get_children()) holder->remove_child(child);
    _build_stand_in(holder, vehicle_id);
    holder->set_meta("custom_vehicle_id", vehicle_id);
    if (vehicle_id == "police") holder->set_meta("custom_police", true);
    return true;
}

bool VehicleDetails::enable_lights(Node3D* holder) {
    if (!holder || !holder->has_meta("custom_vehicle_id")) return false;
    bool any = false;
    std::vector<Node*> todo = {holder};
    while (!todo.empty()) {
        Node* n = todo.back();
        todo.pop_back();
        for (Node* c : n->get_children()) todo.push_back(c);
        auto* mesh = cast<MeshInstance3D>(n);
        if (mesh && (mesh->has_meta("vehicle_lamp") || mesh->has_meta("police_lamp"))) {
            mesh->set_instance_shader_parameter("lamp_power", ShaderParam(LAMP_POWER));
            any = true;
        }
    }
    return any;
}

double VehicleDetails::headlight_height(Node3D* holder) {
    if (!holder || !holder->has_meta("custom_vehicle_id")) return DEFAULT_HEADLIGHT_HEIGHT;
    auto* root = holder->get_child_count() > 0 ? cast<Node3D>(holder->get_child(0)) : nullptr;
    if (!root || !root->has_meta("headlight_height")) return DEFAULT_HEADLIGHT_HEIGHT;
    return root->get_meta("headlight_height").as_real(DEFAULT_HEADLIGHT_HEIGHT) * holder->get_scale().y;
}
