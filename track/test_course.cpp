/*
 * Adds the first track's own scenery once the shared build is done: a pad with team carts and
 * flags beside the road, and a dashed drift line on the road itself. Start-up runs the base class
 * and then the two builders, each of which removes its old node by name first, so a repeated run
 * does not double anything. The paddock stands at fixed coordinates, while the drift line follows
 * the curve through the track's offsets and frames. The keep-clear points come from the same pad
 * constants and move with them.
 */
#include "track/test_course.h"

#include "engine/render/mesh_instance_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"

#include <cmath>
#include <string>

namespace {

const Color PAD_COLOR = Color::html("#c3b8a4");
const Color RUBBER = Color::html("#262b2e");
const Color CART_METAL = Color::html("#303942");
const Color POLE = Color::html("#515e66");
const Color DRIFT_PAINT = Color::html("#ffbf43");
constexpr double BEVEL = 0.02;

void team_cart(Node* holder, int t, const Vec3& at, const Color& color) {
    auto* cart = holder->create_child<Node3D>("Teamwagen" + std::to_string(t));
    cart->set_position(at);
    auto rubber = VehicleGeometry::material(RUBBER, 0.9);
    auto paint = VehicleGeometry::material(color, 0.5);
    auto metal = VehicleGeometry::material(CART_METAL, 0.45);
    for (double x : {-0.69, 0.69})
        for (double z : {-0.31, 0.31}) VehicleGeometry::solid(cart, Vec3(x, 0.2, z), Vec3(0.24, 0.29, 0.23), rubber, BEVEL);
    VehicleGeometry::solid(cart, Vec3(0, 0.69, 0), Vec3(1.58, 0.87, 0.81), paint, BEVEL);
    VehicleGeometry::solid(cart, Vec3(0, 1.16, 0), Vec3(1.72, 0.13, 0.94), metal, BEVEL);
    for (double y : {0.5, 0.7, 0.9})
        VehicleGeometry::solid(cart, Vec3(0, y, -0.425), Vec3(0.67, 0.065, 0.065), metal, 0.01);
    // Merging comes last because it works on the boxes already hanging under the cart.
    VehicleGeometry::merge_solids(cart);
}

void team_flag(Node* holder, const Vec3& ground, const Color& color, int index) {
    auto* flag = holder->create_child<Node3D>("Teamflagge" + std::to_string(index));
    flag->set_position(ground);
    // Centred at half its 9.6 m height, the pole has its foot exactly on `ground`.
    VehicleGeometry::solid(flag, Vec3(0, 4.8, 0), Vec3(0.14, 9.6, 0.14), VehicleGeometry::material(POLE, 0.6), 0.01);
    auto* cloth = flag->create_child<MeshInstance3D>("Teamfahne");
    cloth->set_mesh(std::make_shared<PlaneMesh>(Vec2(3.05, 1.65), 15, 0));
    // The plane lies flat facing up; a quarter turn about X stands it up facing along +Z.
    cloth->set_basis(basis_from_axis_angle(Vec3(1, 0, 0), PI * 0.5));
    // Half the width of 3.05 m puts the cloth's inner edge on the pole's axis; in height it
    // reaches from 7.8 m to 9.45 m, just under the pole's top.
    cloth->set_position(Vec3(1.525, 8.625, 0));
    cloth->set_cast_shadows_setting(GeometryInstance3D::ShadowCasting::DOUBLE_SIDED);
    auto m = ShaderMaterial::create(TestCourse::FLAG_SHADER);
    m->set_shader_parameter("team_color", color);
    // Flags 0 to 3 get the phases 0, 1.7, 3.4 and 5.1, so no two of them share one.
    m->set_shader_parameter("phase", index * 1.7);
    cloth->set_material_override(m);
}

}  // namespace

const std::vector<Color>& TestCourse::TEAM_COLORS() {
    static const std::vector<Color> colors = {Color::html("#e14f40"), Color::html("#327dcb"), Color::html("#279668"),
                                              Color::html("#edab38")};
    return colors;
}

const std::vector<Vec3>& TestCourse::paddock_keep_clear() {
    // One row along the pad's middle; with the scatterer's clearance of 12 m it covers the pad,
    // the carts and the flags.
    static const std::vector<Vec3> points = [] {
        std::vector<Vec3> out;
        // The pad spans x = -37.5 to 43.5, so the row runs -36, -30 and so on up to 42. The tiny
        // tolerance keeps a point that rounding would push just past the edge.
        for (double x = PAD_CENTER.x - PAD_SIZE.x * 0.5 + 1.5; x <= PAD_CENTER.x + PAD_SIZE.x * 0.5 + 1e-9; x += 6.0)
            out.push_back(Vec3(x, 0.0, PAD_CENTER.z));
        out.push_back(Vec3(PAD_CENTER.x + PAD_SIZE.x * 0.5, 0.0, PAD_CENTER.z));
        return out;
    }();
    return points;
}

void TestCourse::_start_up() {
    RaceTrack::_start_up();
    _build_paddock();
    _build_drift_line();
}

void TestCourse::_build_paddock() {
    _remove("Fahrerlager");
    auto* holder = create_child<Node3D>("Fahrerlager");
    VehicleGeometry::solid(holder, PAD_CENTER, PAD_SIZE, WorldTextures::wall_material(PAD_COLOR, 0.0, true), BEVEL);
    for (int t = 0; t < CARTS; ++t) {
        // Carts stand at x = -27, -4 and 19. Their flags stand at z = 67, in front of the pad's
        // edge at z = 69.5.
        Vec3 at(-27.0 + 23.0 * t, 0.0, 72.0);
        team_cart(holder, t, at, TEAM_COLORS()[size_t(t)]);
        team_flag(holder, Vec3(at.x - 2.0, 0.0, 67.0), TEAM_COLORS()[size_t(t)], t);
    }
    team_flag(holder, Vec3(43.0, 0.0, 67.0), TEAM_COLORS()[3], 3);
}

void TestCourse::_build_drift_line() {
    // Removed before the markings check, so a rebuild with markings off also clears an old line.
    _remove("Driftlinie");
    if (!markings) return;
    const double F = finish_offset();
    SurfaceBuilder sb;
    sb.begin();
    for (int i = 0; i < DRIFT_MARKS; ++i) {
        double p = double(i) / double(DRIFT_MARKS - 1);
        double s = std::sin(PI * p);
        // The squared sine leads the line from one side to the other and back: mark 0 lies at
        // -3.65, mark 3 at 0.125, mark 6 at 3.9 and mark 12 at -3.65 again.
        double lateral = -3.65 + (3.9 - -3.65) * s * s;
        double d = F + 42.0 + 73.0 * p;
        // Each mark is two dashes 0.28 m long with a gap of 0.32 m between them.
        for (double shift : {-0.3, 0.3}) {
            // The frame's -Z points ahead along the curve's own direction.
            Transform3D f = transform_at(d + shift, 1.0);
            auto at = [&](double x, double z) {
                return f.origin + f.basis[0] * x + f.basis[1] * 0.052 + f.basis[2] * z;
            };
            double x0 = lateral - 0.43, x1 = lateral + 0.43;
            VehicleGeometry::face(sb, at(x0, 0.14), at(x1, 0.14), at(x1, -0.14), at(x0, -0.14));
        }
    }
    sb.generate_normals();
    auto mat = StandardMaterial::create(DRIFT_PAINT, 0.9);
    auto* line = VehicleGeometry::mesh_instance(this, sb.commit(), mat, "Driftlinie");
    line->set_cast_shadow(false);
}

std::unique_ptr<Node> TestCourse::_copy_self() const {
    auto c = std::make_unique<TestCourse>();
    _copy_into(*c);
    return c;
}
