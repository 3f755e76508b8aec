/*
 * Builds the flowing lava material, the sheet it is drawn on, and the dressing around a pit.
 * decorate ties the parts together: it lays a sheet from flow_sheet with the caller's material,
 * then adds either the steel casting frame or cooled lumps along the banks, and last the embers
 * and haze. Everything it makes hangs below the body it is given, and a null body is left alone.
 */
#include "track/lava_surface.h"

#include "engine/core/rng.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/node_3d.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/special_fx.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"

#include <cmath>

std::shared_ptr<ShaderMaterial> LavaSurface::flow_material(double emission_scale, bool sink_at_ends) {
    auto m = ShaderMaterial::create(SHADER);
    m->set_shader_parameter("emission_scale", emission_scale);
    m->set_shader_parameter("sink_at_ends", sink_at_ends);
    return m;
}

std::shared_ptr<Mesh> LavaSurface::flow_sheet(const Vec2& size, double sink_length) {
    const double L = size.x, W = size.y;
    // The cap keeps the two ramps apart, so the stations below stay in ascending order even on a
    // short sheet: with L = 4 a wish for 3.65 becomes 1.96.
    double s = std::min(std::max(sink_length, 0.0), 0.49 * L);
    std::vector<double> st = s > 0.0 ? std::vector<double>{0.0, 0.33 * s, 0.67 * s, s, L - s, L - 0.67 * s, L - 0.33 * s, L}
                                     : std::vector<double>{0.0, L};
    SurfaceBuilder sb;
    sb.begin();
    sb.set_normal(Vec3(0, 1, 0));
    auto corner = [&](double across, double d) {
        double e = 1.0;
        if (s > 0.0) {
            // A smooth step from 0 at the end to 1 past the ramp. A third of the way in, t = 0.33
            // gives e = 0.25, a width of 87 % and a depth of about 0.10.
            double t = clampd(std::min(d, L - d) / s, 0.0, 1.0);
            e = t * t * (3.0 - 2.0 * t);
        }
        double w = W * (0.82 + 0.18 * e);
        double depth = -0.18 * (1.0 - e) * (1.0 - e);
        sb.set_uv(Vec2(across, d / FLOW_TEXTURE_LENGTH));
        sb.set_uv2(Vec2(e, 0.0));
        // Distance along the flow runs from +X to -X, so d = 0 lies at +L/2.
        sb.add_vertex(Vec3(L * 0.5 - d, depth, (across - 0.5) * w));
    };
    for (size_t i = 0; i + 1 < st.size(); ++i) {
        double d0 = st[i], d1 = st[i + 1];
        // Already in the renderer's (clockwise from above) order.
        corner(0, d0), corner(1, d0), corner(1, d1);
        corner(0, d0), corner(1, d1), corner(0, d1);
    }
    return sb.commit();
}

namespace {

void casting_frame(Node3D* body, double L, double W, std::shared_ptr<Material> steel) {
    auto yellow = VehicleGeometry::material(Color::html("e8a63c"), 0.68);
    auto housing = WorldTextures::textured_material(WorldTextures::CONCRETE, Color::html("57505a"), 0.41, 0.49);
    auto* frame = body->create_child<Node3D>("Gießkanal-Fassung");
    for (double side : {-1.0, 1.0}) {
        double z = side * (W / 2 + 0.06);
        VehicleGeometry::solid(frame, Vec3(0, 0.025, z), Vec3(L, 0.065, 0.44), steel, 0.024);
        for (int i = 0; i < 13; ++i)
            VehicleGeometry::solid(frame, Vec3(-0.46 * L + 0.92 * L * i / 12.0, 0.066, z), Vec3(0.62, 0.026, 0.29), yellow, 0.008);
    }
    auto* mouths = body->create_child<Node3D>("Unterirdische Gießkanäle");
    for (double sg : {-1.0, 1.0}) {
        double cx = sg * (L / 2 + 1.37), front = sg * (L / 2 + 0.13);
        for (double zs : {-1.0, 1.0})
            VehicleGeometry::solid(mouths, Vec3(cx, 0.34, zs * (W / 2 + 0.16)), Vec3(2.4, 0.71, 0.57), housing, 0.08);
        VehicleGeometry::solid(mouths, Vec3(cx, 0.75, 0), Vec3(2.46, 0.26, W + 0.8), housing, 0.08);
        VehicleGeometry::solid(mouths, Vec3(front, 0.6, 0), Vec3(0.14, 0.21, W + 0.12), steel, 0.042);
        for (int k = 0; k < 9; ++k)
            VehicleGeometry::solid(mouths, Vec3(front - sg * 0.075, 0.61, -0.445 * W + 0.89 * W * k / 8.0),
                                   Vec3(0.054, 0.092, 0.31), yellow, 0.015);
    }
    // Merging waits until every solid has been added.
    VehicleGeometry::merge_solids(mouths);
    VehicleGeometry::merge_solids(frame);
}

}  // namespace

void LavaSurface::decorate(Node3D* body, const Vec2& size, std::shared_ptr<Material> material, bool industrial,
                           bool sink) {
    if (!body) return;
    const double L = size.x, W = size.y;
    Vec2 sheet = size;
    // The sheet reaches 2.65 past each pit end, into the channel mouths. With its ramp of 3.65 the
    // lava starts to sink 1 metre before the pit ends.
    if (industrial && sink) sheet.x += 2.0 * INDUSTRIAL_END_EXTENSION;
    double sink_length = sink ? (industrial ? 3.65 : 2.1) : 0.0;
    auto* molten = VehicleGeometry::mesh_instance(body, flow_sheet(sheet, sink_length), material, "MoltenSurface");
    molten->set_position(Vec3(0, 0.035, 0));
    molten->set_cast_shadow(false);

    auto bank = VehicleGeometry::material(Color::html(industrial ? "343537" : "343130"), 0.92);
    // The seed comes from the size alone, so a pit of the same size gets the same lumps. Going
    // through a signed integer keeps a negative value defined, which a direct cast to unsigned
    // would not.
    Rng rng(uint64_t(int64_t(std::floor(L * 47.0 + W * 131.0))));
    if (industrial) {
        casting_frame(body, L, W, bank);
    } else {
        int n = int(std::floor(L / 0.65));
        for (double side : {-1.0, 1.0})
            for (int i = 0; i < n; ++i) {
                // The divisor is held at 1 or more for a bank with a single lump, which then sits
                // at -0.49 L. With L = 7 there are 10 lumps, 0.76 apart.
                double x = -0.49 * L + 0.98 * L * i / std::max(n - 1, 1);
                double z = side * (W / 2 - 0.22) + rng.randf_range(-0.13, 0.13);
                double a = rng.randf_range(0.25, 0.5), b = rng.randf_range(0.07, 0.16), c = rng.randf_range(0.18, 0.34);
                FleetParts::ellipsoid(body, Vec3(x, 0.025, z), Vec3(a, b, c), bank, "CooledBank");
            }
    }

    auto embers = SpecialFx::particles("spark_02", 0.09, Color(1, 0.65f, 0.25f, 0.8f), Color(1, 0.35f, 0.12f, 0), 10, 1.5, true);
    embers->set_emission_shape(CpuParticleSystem::EmissionShape::BOX);
    embers->set_emission_box_extents(Vec3(0.45 * L, 0.01, 0.4 * W));
    embers->set_position(Vec3(0, 0.1, 0));
    embers->set_direction(Vec3(0, 1, 0));
    embers->set_spread(25.0);
    // Gravity points upward here, so the sparks speed up as they rise.
    embers->set_gravity(Vec3(0, 0.35, 0));
    embers->set_initial_velocity_min(0.2);
    embers->set_initial_velocity_max(0.6);
    embers->set_name("Glut");
    body->add_child(std::move(embers));
    auto haze = SpecialFx::particles("smoke_07", 1.0, Color(0.62f, 0.55f, 0.49f, 0.07f), Color(0.62f, 0.55f, 0.49f, 0), 6, 2.0);
    haze->set_emission_shape(CpuParticleSystem::EmissionShape::BOX);
    haze->set_emission_box_extents(Vec3(0.4 * L, 0.01, 0.35 * W));
    haze->set_direction(Vec3(0, 1, 0));
    haze->set_gravity(Vec3(0, 0.15, 0));
    haze->set_initial_velocity_min(0.0);
    haze->set_initial_velocity_max(0.3);
    haze->set_name("Hitzeflimmern");
    body->add_child(std::move(haze));
}
