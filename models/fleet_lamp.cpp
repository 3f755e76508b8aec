#include "models/fleet_lamp.h"

#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"

#include <cmath>

namespace {

double signed_pow(double v, double e) { return (v < 0 ? -1.0 : 1.0) * std::pow(std::abs(v), e); }

std::shared_ptr<StandardMaterial> metal(const char* hex, double roughness, double metallic) {
    auto m = VehicleGeometry::material(Color::html(hex), roughness);
    m->metallic = metallic;
    return m;
}

}  // namespace

void FleetLamp::_surface(Node3D* lamp, const std::vector<std::pair<double, double>>& rings, const Vec2& size,
                         double depth, bool round_lens, std::shared_ptr<Material> material, bool back_cap) {
    const double e = round_lens ? 1.0 : 0.43;
    std::vector<std::vector<Vec3>> pts;
    for (const auto& [zs, ss] : rings) {
        std::vector<Vec3> ring;
        for (int i = 0; i <= 32; ++i) {
            double a = TAU * i / 32.0;
            ring.emplace_back(signed_pow(std::cos(a), e) * size.x * 0.5 * ss, signed_pow(std::sin(a), e) * size.y * 0.5 * ss,
                              zs * depth);
        }
        pts.push_back(std::move(ring));
    }
    SurfaceBuilder sb;
    sb.begin();
    // Rings follow one another forwards and the angle turns from +X to +Y, so these quads face out.
    for (size_t r = 0; r + 1 < pts.size(); ++r)
        for (int i = 0; i < 32; ++i)
            VehicleGeometry::face(sb, pts[r][i], pts[r][i + 1], pts[r + 1][i + 1], pts[r + 1][i]);
    if (back_cap) {
        Vec3 c(0, 0, rings.front().first * depth);
        for (int i = 0; i < 32; ++i) VehicleGeometry::triangle(sb, c, pts[0][i + 1], pts[0][i]);
    }
    sb.index();
    sb.generate_normals();
    MeshInstance3D* node = VehicleGeometry::mesh_instance(lamp, sb.commit(), material, "Optik");
    if (material && material->kind() == Material::Kind::SHADER) {
        node->set_meta("vehicle_lamp", true);
        node->set_cast_shadow(false);
    }
}

void FleetLamp::build(Node3D* parent, const Vec3& at, const Vec2& size, double depth, bool rear, bool round_lens) {
    if (!parent) return;
    auto node = std::make_unique<Node3D>(rear ? "Ruecklicht" : "Scheinwerfer");
    node->set_position(at);
    if (rear) node->rotate_y(PI);
    Node3D* lamp = parent->add_child(std::move(node));

    auto casing = VehicleGeometry::material(Color::html("202b35"), 0.37);
    auto reflector = metal(rear ? "7e292e" : "a4b5bf", 0.21, 0.72);
    auto bezel = metal("505e68", 0.28, 0.68);
    // The bowl and the bezel are seen from inside, through the lens.
    reflector->cull_mode = StandardMaterial::CullMode::DISABLED;
    bezel->cull_mode = StandardMaterial::CullMode::DISABLED;
    auto optic = ShaderMaterial::create(OPTIC_SHADER);
    optic->set_shader_parameter("tint", Color::html(rear ? "ff3440" : "d9edff"));
    auto lens = ShaderMaterial::create(LENS_SHADER);
    lens->set_shader_parameter("tint", Color::html(rear ? "fa4854" : "d9edff"));

    _surface(lamp, {{-1.0, 0.82}, {-0.68, 1.0}, {-0.08, 1.0}, {0.0, 0.92}}, size, depth, round_lens, casing, true);
    _surface(lamp, {{-0.61, 0.004}, {-0.56, 0.38}, {-0.32, 0.6}, {-0.13, 0.85}, {0.01, 0.89}}, size, depth, round_lens,
             reflector, false);
    _surface(lamp, {{-0.11, 0.92}, {0.01, 0.96}, {0.07, 0.88}, {0.015, 0.82}}, size, depth, round_lens, bezel, false);

    const double w = size.x, h = size.y;
    std::vector<double> xs = round_lens ? std::vector<double>{0.0} : std::vector<double>{-0.21 * w, 0.21 * w};
    for (size_t i = 0; i < xs.size(); ++i) {
        MeshInstance3D* module = FleetParts::ellipsoid(
            lamp, Vec3(xs[i], 0, -0.36 * depth), Vec3((round_lens ? 0.23 : 0.15) * w, 0.23 * h, 0.22 * depth), optic,
            "Lichtmodul" + std::to_string(i + 1));
        module->set_meta("vehicle_lamp", true);
        if (round_lens) continue;
        for (double sy : {-1.0, 1.0}) {
            MeshInstance3D* guide = VehicleGeometry::solid(lamp, Vec3(xs[i], sy * 0.24 * h, -0.09 * depth),
                                                           Vec3(0.3 * w, 0.058 * h, 0.12 * depth), optic, 0.004);
            guide->set_meta("vehicle_lamp", true);
        }
    }
    _surface(lamp, {{0.065, 0.82}, {0.17, 0.67}, {0.235, 0.39}, {0.255, 0.005}}, size, depth, round_lens, lens, false);
}
