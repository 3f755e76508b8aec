// FleetModels: the kart, with its spline-lofted fairings, its exhaust flames and its driver.
#include "engine/render/cylinder_mesh.h"
#include "engine/render/shader_material.h"
#include "models/fleet_models.h"
#include "models/kart_exhaust.h"
#include "models/model_shapes.h"
#include "models/quimo_model.h"
#include "toolkit/asset_images.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"

#include <cmath>

namespace {

std::shared_ptr<StandardMaterial> named(const char* hex, double roughness, const char* name = nullptr) {
    auto m = VehicleGeometry::material(Color::html(hex), roughness);
    if (name) m->set_name(name);
    return m;
}

}  // namespace

// Smooths the stations into closely spaced cross-sections of nine points each and skins them into
// one mesh. A profile of fewer than two stations draws nothing.
void FleetModels::_kart_fairing(Node3D* root, const std::vector<Vec4>& profile, double x, std::shared_ptr<Material> material) {
    if (profile.size() < 2) return;
    std::vector<Vec4> samples = model_shapes::catmull_samples(profile, 7);
    samples.pop_back();  // the last station follows with its own small bevels
    std::vector<std::vector<Vec3>> rings;
    for (const Vec4& s : samples) {
        const double z = s.x, bottom = s.z, top = s.w;
        // The bevels shrink with the section, so thin ends keep their shape: e takes at most 0.3
        // of the height at the bottom and again at the top, which leaves a straight side wall. A
        // station with half width 0.28 and height 0.33 reaches both caps (e 0.055, r 0.06), while
        // a height of 0.03 gives e 0.009.
        const double w = std::max(s.y, 0.02), e = std::min(0.055, 0.3 * (top - bottom)), r = std::min(0.06, 0.45 * w);
        rings.push_back({{x - w + 0.03, bottom, z}, {x - w, bottom + e, z}, {x - w, top - e, z}, {x - w + r, top, z},
                         {x, top + 0.012, z}, {x + w - r, top, z}, {x + w, top - e, z}, {x + w, bottom + e, z},
                         {x + w - 0.03, bottom, z}});
    }
    const Vec4& l = profile.back();
    const double w = l.y, z = l.x, bottom = l.z, top = l.w;
    // Same nine points in the same order as the rings above, so the skin joins them one to one. At
    // the kart's nose tip, 0.03 high, the 0.008 bevels leave 0.014 of side wall.
    rings.push_back({{x - w + 0.025, bottom, z}, {x - w, bottom + 0.008, z}, {x - w, top - 0.008, z}, {x - w + 0.025, top, z},
                     {x, top + 0.012, z}, {x + w - 0.025, top, z}, {x + w, top - 0.008, z}, {x + w, bottom + 0.008, z},
                     {x + w - 0.025, bottom, z}});
    model_shapes::skin_mesh(root, rings, std::move(material), true, true);
}

void FleetModels::_kart_flame(Node3D* root, const Vec3& at, const Vec3& direction) {
    // The child count keeps the names apart, since the root has gained children between one flame
    // and the next.
    Node3D* flame = root->create_child<Node3D>("KartFlame_" + std::to_string(root->get_child_count()));
    flame->set_position(at);
    flame->set_basis(VehicleGeometry::basis_from_up(direction));
    flame->set_visible(false);
    flame->set_meta("kart_flame_root", true);
    flame->set_meta("exclude_vehicle_bounds", true);
    auto cone = std::make_shared<CylinderMesh>(0.001, 0.051, 0.35, 20, 5, true, true);
    auto* mesh = VehicleGeometry::mesh_instance(flame, cone, ShaderMaterial::create("materials/kart_flame"), "KartFlameMesh");
    // Half the cone's length of 0.35, so the cone starts at the flame node's origin, which lies at
    // the pipe mouth, instead of straddling it.
    mesh->set_position(Vec3(0, 0.175, 0));
    mesh->set_meta("kart_flame_mesh", true);
    mesh->set_cast_shadow(false);
}

// Static parts come first and are merged; the driver, wheels and fenders are added after that
// merge and so stay out of it.
void FleetModels::_kart(Node3D* root) {
    auto body = ShaderMaterial::create("materials/kart_body");
    body->set_name("FleetPaint");
    // An image that fails to load leaves its shader parameter unset, and the kart is still built.
    if (auto t = AssetImages::texture("assets/vehicles/quimo/flames.svg", "Kart", 256)) body->set_shader_parameter("flames", t);
    if (auto t = AssetImages::texture("assets/vehicles/quimo/kart_side_flames.svg", "Kart", 512))
        body->set_shader_parameter("side_flames", t);
    auto trim = FleetParts::trim();
    auto alloy = named("a1aeb6", 0.55);
    auto yellow = named("ecaf32", 0.6);
    auto exhaust = named("28364b", 0.62);
    auto fender = named("213b73", 0.63, "KartFenderPaint");

    VehicleGeometry::solid(root, Vec3(0, 0.185, 0), Vec3(0.99, 0.09, 1.76), trim, 0.035);
    _kart_fairing(root, {{0.37, 0.28, 0.2, 0.53}, {0.5, 0.4, 0.2, 0.57}, {0.66, 0.49, 0.2, 0.52},
                         {0.86, 0.55, 0.17, 0.37}, {1.02, 0.48, 0.16, 0.24}, {1.07, 0.39, 0.17, 0.2}},
                  0.0, body);
    for (double side : {-1.0, 1.0}) {
        _kart_fairing(root, {{-0.64, 0.11, 0.19, 0.34}, {-0.48, 0.16, 0.17, 0.39}, {0.28, 0.16, 0.17, 0.4},
                             {0.5, 0.13, 0.18, 0.37}, {0.62, 0.07, 0.2, 0.31}},
                      side * 0.45, body);
        FleetParts::cylinder(root, Vec3(0, 0.27, 0.66), Vec3(side * 0.65, 0.27, 0.66), 0.025, trim);
        FleetParts::lamp(root, Vec3(side * 0.28, 0.185, 1.076), Vec2(0.1, 0.025));
        FleetParts::lamp(root, Vec3(side * 0.37, 0.22, -1.026), Vec2(0.1, 0.035), true);
    }
    for (double side : {-1.0, 1.0}) {
        const Vec3 from(side * 0.34, 0.28, -0.65), mouth(side * 0.34, 0.7, -0.99);
        // Here d is about (0, 0.777, -0.629), up and backwards. The dark disc, the ring and the
        // flame are offset along it by 0.003, 0.008 and 0.014, so they sit in front of each other
        // at the mouth whatever the pipe's slope. _kart_flame relies on d being a unit vector.
        const Vec3 d = glm::normalize(mouth - from);
        FleetParts::cylinder(root, from, mouth, 0.062, exhaust);
        FleetParts::ring(root, mouth + 0.008 * d, d, 0.04, 0.067, yellow);
        FleetParts::cylinder(root, mouth, mouth + 0.003 * d, 0.039, trim);
        _kart_flame(root, mouth + 0.014 * d, d);
    }
    FleetParts::cylinder(root, Vec3(-0.55, 0.22, -0.99), Vec3(0.55, 0.22, -0.99), 0.035, trim);
    VehicleGeometry::solid(root, Vec3(0, 0.49, -0.42), Vec3(0.4, 0.47, 0.1), trim, 0.055);
    VehicleGeometry::solid(root, Vec3(0, 0.35, -0.51), Vec3(0.49, 0.22, 0.34), trim, 0.045);
    for (int i = 0; i < 5; ++i) VehicleGeometry::solid(root, Vec3(0, 0.475, -0.63 + 0.055 * i), Vec3(0.42, 0.015, 0.015), trim, 0.0);
    const Vec3 hub(0, 0.64, 0.46);
    FleetParts::cylinder(root, Vec3(0, 0.22, 0.4), hub, 0.02, trim);
    FleetParts::ring(root, hub, Vec3(0, 0.4, -1), 0.104, 0.124, trim);
    for (double side : {-1.0, 1.0}) VehicleGeometry::bar(root, hub, hub + Vec3(side * 0.1, 0, 0), 0.015, alloy);
    // The y of the front lamps placed above; change both together.
    root->set_meta("headlight_height", 0.185);
    VehicleGeometry::merge_solids(root);

    root->add_child(QuimoModel::build());

    const Color rim = Color::html("efa637");
    // The steered fenders are symmetric about their wheel: the right one shows the left one's mesh.
    MeshInstance3D* steered_fender = nullptr;
    // The loop starts at -1, so the right fender's mesh is the one kept and the left fender, built
    // second, is switched over to it.
    for (double side : {-1.0, 1.0}) {
        const Vec3 front(side * 0.65, 0.27, 0.66), back(side * 0.65, 0.27, -0.67);
        FleetParts::wheel(root, front, _wheel_name(true, side, false), 0.27, 0.22, rim, 5);
        FleetParts::wheel(root, back, _wheel_name(false, side, false), 0.27, 0.27, rim, 5);
        // The pivot sits at the front wheel's centre and the fender has no offset from it, so
        // turning the pivot swings the fender about the hub. The rear fenders hang from the root
        // and have no pivot.
        Node3D* pivot = root->create_child<Node3D>(side > 0 ? "FrontFenderLeft" : "FrontFenderRight");
        pivot->set_position(front);
        pivot->set_meta("vehicle_steer_fender", true);
        MeshInstance3D* steered = FleetParts::cycle_fender(pivot, side, Vec3(0.0), 0.27, 0.22, fender);
        if (!steered_fender)
            steered_fender = steered;
        else if (steered)
            steered->set_mesh(steered_fender->get_mesh());
        FleetParts::cycle_fender(root, side, back, 0.27, 0.27, fender);
    }
    // The fixed fenders share one material: one mesh.
    VehicleGeometry::merge_solids(root->get_node_or_null("Fenders"));
    // Comes last because all four wheels must exist. The front pair is 0.22 wide and the rear pair
    // 0.27, at the same radius.
    FleetParts::share_wheel_sizes(root);
}
