#include "worlds/countryside/cableway.h"

#include "engine/core/rng.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/curve_3d.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/path_3d.h"
#include "engine/scene/tween.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/wheat_field.h"
#include "worlds/countryside/solid_parts.h"

#include <cmath>

namespace {

using solid_parts::box;
using solid_parts::turned_box;

const Vec3 UP(0, 1, 0);

Color hex(const char* text) { return Color::html(text); }

// A frame whose -Z looks along `facing` (made horizontal), +X to its right, standing at `at`.
Transform3D facing_frame(const Vec3& facing, const Vec3& at) {
    const Vec3 z = -normalized(flat(facing));
    return Transform3D(Basis(glm::cross(UP, z), UP, z), at);
}

struct Look {
    std::shared_ptr<Material> steel, stone, planks, cable, roof, paint;
};

Look materials() {
    Look l;
    l.steel = VehicleGeometry::material(hex("465a5a"), 0.58);
    l.stone = WorldTextures::wall_material(hex("a6a197"));
    l.planks = WorldTextures::textured_material(WorldTextures::PLANKS, hex("886646"), 0.52, 0.42, 0.54);
    l.cable = VehicleGeometry::material(hex("39434c"), 0.48);
    l.roof = VehicleGeometry::material(hex("5a5248"), 0.78);
    l.paint = VehicleGeometry::material(hex("b9ad89"), 0.77);
    return l;
}

}  // namespace

Vec3 Cableway::along() { return normalized(flat(SUPPORTS[3] - SUPPORTS[0])); }

Vec3 Cableway::across() { return normalized(glm::cross(along(), UP)); }

double Cableway::progress_ratio(double phase) {
    const double progress = 1.0 - std::abs(fposmod(phase, 2.0) - 1.0);
    return smoothstep(0.0, 1.0, progress);
}

double Cableway::cable_length(const Curve3D& cable) {
    const auto& points = cable.get_points();
    if (points.size() < 2) return 0.0;
    return cable.get_closest_offset(points.back().position);
}

void Cableway::_position_cabin(Node3D* follower, const Curve3D& cable, double phase) {
    if (!follower) return;
    const double length = cable_length(cable);
    const double at = progress_ratio(phase) * length;
    const Vec3 here = cable.sample_baked(at);
    // The tangent from a short chord inside the open cable (never across its closing segment).
    const Vec3 a = cable.sample_baked(std::max(0.0, at - 0.5)), b = cable.sample_baked(std::min(length, at + 0.5));
    const Vec3 ahead = glm::length(flat(b - a)) > 1e-6 ? flat(b - a) : along();
    follower->set_transform(facing_frame(ahead, here));
}

std::vector<Vec3> Cableway::build(Node3D* parent) {
    if (!parent) return {};
    auto* holder = parent->create_child<Node3D>(HOLDER);
    _upper_platform(holder);
    _terminal(holder, "Bergstation", SUPPORTS[0], along());
    _terminal(holder, "Talstation", SUPPORTS[3], -along());
    _tower(holder, SUPPORTS[1]);
    _tower(holder, SUPPORTS[2]);
    _add_cabin(_cable(holder, across() * -TRACK_SPACING), hex("b93427"), 0.22);
    _add_cabin(_cable(holder, across() * TRACK_SPACING), hex("2c698d"), 1.39);
    std::vector<Vec3> ground;
    for (const Vec3& s : SUPPORTS) ground.push_back(Vec3(s.x, 0.0, s.z));
    return ground;
}

void Cableway::_upper_platform(Node3D* holder) {
    auto* node = holder->create_child<Node3D>("Felsfundament der Bergstation");
    Rng rng(57032);
    const Vec3 top = SUPPORTS[0] - UP * 7.5;
    const double RINGS[4][2] = {{25.5, 0.0}, {21.0, 0.43}, {14.5, 0.79}, {11.3, 1.0}};
    double radius[4][12];
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 12; ++k) radius[r][k] = RINGS[r][0] * rng.randf_range(0.86, 1.16);
    auto point = [&](int r, int k) {
        const double a = k * TAU / 12.0;
        return Vec3(top.x + std::cos(a) * radius[r][k], top.y * RINGS[r][1], top.z + std::sin(a) * radius[r][k]);
    };
    SurfaceBuilder sb;
    sb.begin();
    sb.set_smooth_group(SurfaceBuilder::FLAT);
    const Color rock = hex("7d7972");
    auto tri = [&](const Vec3& a, const Vec3& b, const Vec3& c, const Color& colour) {
        sb.set_color(WheatField::linear(colour));
        VehicleGeometry::triangle(sb, a, b, c);
    };
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 12; ++k) {
            const int n = (k + 1) % 12;
            // The angle turns from +X toward +Z: seen from outside, k + 1 lies to the left.
            tri(point(r, k), point(r + 1, k), point(r + 1, n), rock.lightened(rng.randf_range(-0.13, 0.17)));
            tri(point(r, k), point(r + 1, n), point(r, n), rock.lightened(rng.randf_range(-0.13, 0.17)));
        }
    for (int k = 0; k < 12; ++k) tri(point(3, k), top, point(3, (k + 1) % 12), hex("7e8c58"));
    auto look = WorldTextures::textured_material(WorldTextures::ROCK, Color(1, 1, 1), 0.14, 0.5, 0.66, true);
    sb.generate_normals();
    VehicleGeometry::mesh_instance(node, sb.commit(), look, "Alpine Felsflanke");
}

void Cableway::_terminal(Node3D* holder, const char* name, const Vec3& support, const Vec3& facing) {
    const Look l = materials();
    auto* station = holder->create_child<Node3D>(name);
    station->set_transform(facing_frame(facing, support - UP * 7.5));
    box(station, Vec3(0, 0.12, 2.2), Vec3(13.8, 0.7, 15.4), l.stone);
    box(station, Vec3(0, 4.0, 9.0), Vec3(12.3, 8.0, 1.0), l.planks);
    for (double s : {-1.0, 1.0}) {
        box(station, Vec3(s * 5.86, 4.0, 3.5), Vec3(0.77, 8.0, 11.0), l.planks);
        box(station, Vec3(s * 5.52, 4.0, -2.18), Vec3(0.75, 8.0, 0.85), l.paint);
        turned_box(station, Vec3(s * 3.13, 9.14, 3.46), Vec3(7.0, 0.43, 13.2),
                   basis_from_axis_angle(Vec3(0, 0, 1), -s * 0.23), l.roof);
        // The saddles where the cables end.
        box(station, Vec3(s * TRACK_SPACING, 7.64, 0.5), Vec3(1.0, 0.38, 3.2), l.steel);
    }
    box(station, Vec3(0, 8.1, -2.31), Vec3(12.35, 0.5, 0.57), l.paint);
    VehicleGeometry::merge_solids(station);
}

void Cableway::_tower(Node3D* holder, const Vec3& support) {
    const Look l = materials();
    auto* tower = holder->create_child<Node3D>("Seilbahnstütze");
    tower->set_transform(facing_frame(along(), Vec3(support.x, 0.0, support.z)));
    const double h = support.y - 0.44;
    for (double sx : {-1.0, 1.0})
        for (double sz : {-1.0, 1.0}) {
            const Vec3 foot(sx * 3.3, 0.6, sz * 2.0);
            box(tower, Vec3(foot.x, 0.53, foot.z), Vec3(2.1, 1.06, 1.8), l.stone);
            VehicleGeometry::bar(tower, foot, Vec3(0.23 * foot.x, h, 0.26 * foot.z), 0.37, l.steel);
        }
    const int sections = int(std::ceil(h / 8.0));
    for (int i = 0; i < sections; ++i) {
        const double f0 = double(i) / sections, f1 = double(i + 1) / sections;
        const double y0 = lerp(0.6, h, f0), y1 = lerp(0.6, h, f1);
        const double w0 = lerp(3.3, 0.76, f0), w1 = lerp(3.3, 0.76, f1);
        const double d0 = 0.61 * w0, d1 = 0.61 * w1;
        for (double sz : {-1.0, 1.0}) {
            VehicleGeometry::bar(tower, Vec3(-w0, y0, sz * d0), Vec3(w1, y1, sz * d1), 0.22, l.steel);
            VehicleGeometry::bar(tower, Vec3(w0, y0, sz * d0), Vec3(-w1, y1, sz * d1), 0.22, l.steel);
        }
        for (double sx : {-1.0, 1.0})
            VehicleGeometry::bar(tower, Vec3(sx * w0, y0, -d0), Vec3(sx * w1, y1, d1), 0.19, l.steel);
    }
    box(tower, Vec3(0, h, 0), Vec3(8.8, 0.56, 1.2), l.steel);
    for (double x : {-TRACK_SPACING, TRACK_SPACING})
        for (double z : {-0.56, 0.0, 0.56}) {
            const Vec3 c(x, support.y - 0.26, z);
            FleetParts::cylinder(tower, c - Vec3(0.23, 0, 0), c + Vec3(0.23, 0, 0), 0.24, l.steel);
        }
    VehicleGeometry::merge_solids(tower);
}

Node3D* Cableway::_cable(Node3D* holder, const Vec3& offset) {
    auto cable_material = VehicleGeometry::material(hex("39434c"), 0.48);
    auto* path = holder->create_child<Path3D>("Tragseil");
    auto curve = Curve3D::create();
    curve->add_point(SUPPORTS[0] + offset);
    auto* bars = path->create_child<Node3D>("Seilglieder");
    Vec3 last = SUPPORTS[0] + offset;
    for (int s = 0; s < 3; ++s) {
        const Vec3 a = SUPPORTS[size_t(s)] + offset, b = SUPPORTS[size_t(s) + 1] + offset;
        const int steps = int(std::ceil(glm::length(b - a) / 5.0));
        for (int k = 1; k <= steps; ++k) {
            const double f = double(k) / steps;
            const Vec3 p = glm::mix(a, b, f) - UP * (4.0 * SAG[size_t(s)] * f * (1.0 - f));
            curve->add_point(p);
            VehicleGeometry::bar(bars, last, p, 0.12, cable_material);
            last = p;
        }
    }
    VehicleGeometry::merge_solids(bars);
    path->set_curve(curve);
    return path;
}

void Cableway::_add_cabin(Node3D* path, const Color& enamel_colour, double phase) {
    auto* cable = dynamic_cast<Path3D*>(path);
    if (!cable || !cable->get_curve()) return;
    auto* cabin = path->create_child<Node3D>("Gondel");
    auto enamel = VehicleGeometry::material(enamel_colour, 0.35);
    auto trim = VehicleGeometry::material(hex("e2dac1"), 0.55);
    auto steel = VehicleGeometry::material(hex("424b52"), 0.45);
    auto glass = VehicleGeometry::material(hex("375567"), 0.22);
    glass->metallic = 0.27;

    box(cabin, Vec3(0, -0.1, 0), Vec3(0.48, 0.29, 1.65), steel);
    for (double z : {-0.56, 0.56})
        FleetParts::cylinder(cabin, Vec3(-0.07, -0.16, z), Vec3(0.07, -0.16, z), 0.23, steel);
    VehicleGeometry::bar(cabin, Vec3(0, -0.15, 0), Vec3(0, -1.45, 0.49), 0.18, steel);
    VehicleGeometry::bar(cabin, Vec3(0, -1.45, 0.49), Vec3(0, -2.38, 0), 0.18, steel);
    box(cabin, Vec3(0, -3.5, 0), Vec3(3.75, 2.6, 3.18), enamel);
    box(cabin, Vec3(0, -2.33, 0), Vec3(3.68, 0.3, 3.09), trim);
    box(cabin, Vec3(0, -4.63, 0), Vec3(3.59, 0.3, 2.99), steel);
    for (double s : {-1.0, 1.0}) {
        for (double z : {-0.68, 0.68}) box(cabin, Vec3(s * 1.86, -3.25, z), Vec3(0.045, 1.22, 1.16), glass);
        for (double x : {-0.79, 0.79}) box(cabin, Vec3(x, -3.25, s * 1.58), Vec3(1.4, 1.18, 0.045), glass);
        box(cabin, Vec3(s * 1.878, -4.04, 0), Vec3(0.055, 0.12, 2.58), trim);
    }
    VehicleGeometry::merge_solids(cabin);

    const std::shared_ptr<Curve3D> curve = cable->get_curve();
    _position_cabin(cabin, *curve, phase);
    if (!cabin->is_inside_tree()) return;
    const double trip = cable_length(*curve) / TRIP_SPEED;
    auto tween = cabin->create_tween();
    tween->set_loops(0);
    tween->tween_method<double>([cabin, curve](const double& p) { _position_cabin(cabin, *curve, p); }, phase,
                                phase + 2.0, 2.0 * trip);
}
