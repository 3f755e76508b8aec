#include "worlds/desert/desert_canyon.h"

#include "engine/core/rng.h"
#include "engine/render/draw_data.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/node_3d.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/race_track.h"
#include "track/wheat_field.h"
#include "worlds/desert/wash.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int SIDES = 9;
constexpr int RIBS = 12;
constexpr const char* CACTUS_LIGHT = "6f9a45";
constexpr const char* CACTUS_DARK = "4d7432";
constexpr const char* STRAW_DARK = "a08348";
constexpr const char* STRAW_LIGHT = "d6bf83";

Color tone(const char* text) { return WheatField::linear(Color::html(text)); }

// Quad a-b-c-d facing away from `inside`, whichever way its corners run.
void outward_quad(SurfaceBuilder& sb, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& inside) {
    if (glm::dot(glm::cross(b - a, c - a), a - inside) >= 0.0) VehicleGeometry::face(sb, a, b, c, d);
    else VehicleGeometry::face(sb, a, d, c, b);
}

}  // namespace

std::vector<Vec2> DesertCanyon::road_samples(const RaceTrack& track) {
    std::vector<Vec2> road;
    const double L = track.length();
    for (double d = 0.0; d < L; d += ROAD_STEP) {
        const Vec3 p = track.transform_at(d).origin;
        road.push_back(Vec2(p.x, p.z));
    }
    return road;
}

double DesertCanyon::_clearance(const std::vector<Vec2>& road, const Vec2& point) {
    double best = std::numeric_limits<double>::infinity();
    for (const Vec2& r : road) best = std::min(best, glm::length(r - point));
    return best;
}

double DesertCanyon::formation_radius(const std::vector<Vec2>& road, const Spot& spot, double setback) {
    const double r = std::min(spot.radius, _clearance(road, Vec2(spot.x, spot.z)) - setback);
    return r < MIN_RADIUS ? 0.0 : r;
}

bool DesertCanyon::_plant_clear(const Vec2& point, const std::vector<Occupied>& rock, const std::vector<Vec2>& plants) {
    for (const Occupied& o : rock)
        if (glm::length(point - o.at) < 0.85 * o.radius + 2.6) return false;
    for (const Vec2& p : plants)
        if (glm::length(point - p) < PLANT_SPACING) return false;
    return true;
}

void DesertCanyon::_formation(SurfaceBuilder& sb, const Vec3& origin, const Vec3& size, Rng& rng, bool needle) {
    const double turn = rng.randf_range(0.0, TAU);
    double outline[SIDES];
    for (double& o : outline) o = rng.randf_range(0.86, 1.0);
    const double lx = rng.randf_range(-0.12, 0.12), lz = rng.randf_range(-0.11, 0.11);
    const double widen = std::clamp((size.x - 13.0) * 0.019, 0.0, 0.42);
    Vec3 ring[12][SIDES];
    for (int j = 0; j < 12; ++j) {
        const double h = LEDGES[j].x, f = LEDGES[j].y;
        const double silhouette = needle ? 1.0 - 0.24 * h : 1.0 + h * widen;
        for (int k = 0; k < SIDES; ++k) {
            const double a = turn + TAU * k / SIDES;
            const double r = f * outline[k] * silhouette;
            ring[j][k] = origin + Vec3((std::cos(a) * r + lx * h) * size.x,
                                       (h + std::sin(2.0 * a + turn) * 0.024 * std::sin(PI * h)) * size.y,
                                       (std::sin(a) * r + lz * h) * size.z);
        }
    }
    for (int j = 0; j < 11; ++j) {
        const Color base = Color::html(COLORS[j]);
        const Vec3 axis = origin + Vec3(lx * size.x, 0.0, lz * size.z) * ((LEDGES[j].x + LEDGES[j + 1].x) * 0.5) +
                          Vec3(0, (LEDGES[j].x + LEDGES[j + 1].x) * 0.5 * size.y, 0);
        for (int k = 0; k < SIDES; ++k) {
            const int n = (k + 1) % SIDES;
            const double shade = (k % 3) * 0.23;
            sb.set_color(WheatField::linear(base.lerp(base.darkened(0.18), shade)));
            outward_quad(sb, ring[j][k], ring[j][n], ring[j + 1][n], ring[j + 1][k], axis);
        }
    }
    sb.set_color(tone(COLORS[11]));
    const Vec3 crown = origin + Vec3(lx * size.x, size.y, lz * size.z);
    for (int k = 0; k < SIDES; ++k) {
        const Vec3& a = ring[11][k];
        const Vec3& b = ring[11][(k + 1) % SIDES];
        if (glm::cross(a - crown, b - crown).y >= 0.0) VehicleGeometry::triangle(sb, crown, a, b);
        else VehicleGeometry::triangle(sb, crown, b, a);
    }
}

void DesertCanyon::_stem(SurfaceBuilder& sb, const Transform3D& frame, const std::vector<Vec2>& path,
                         const std::vector<double>& radii) {
    const size_t n = path.size();
    std::vector<std::vector<Vec3>> rings(n);
    for (size_t i = 0; i < n; ++i) {
        const Vec3 p(path[i].x, path[i].y, 0.0);
        const Vec2 prev = path[i > 0 ? i - 1 : i], next = path[i + 1 < n ? i + 1 : i];
        const Vec3 tangent = normalized(Vec3(next.x - prev.x, next.y - prev.y, 0.0));
        const Vec3 across = glm::cross(tangent, Vec3(0, 0, 1));
        for (int k = 0; k < RIBS; ++k) {
            const double a = TAU * k / RIBS;
            const double r = radii[i] * (k % 2 == 0 ? 1.0 : 0.85);
            rings[i].push_back(frame.xform(p + (across * std::cos(a) + Vec3(0, 0, 1) * std::sin(a)) * r));
        }
    }
    const Color light = tone(CACTUS_LIGHT), dark = tone(CACTUS_DARK);
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vec3 centre = frame.xform(Vec3((path[i].x + path[i + 1].x) * 0.5, (path[i].y + path[i + 1].y) * 0.5, 0.0));
        for (int k = 0; k < RIBS; ++k) {
            const int m = (k + 1) % RIBS;
            sb.set_color(k % 2 == 0 ? light : dark);
            outward_quad(sb, rings[i][size_t(k)], rings[i][size_t(m)], rings[i + 1][size_t(m)], rings[i + 1][size_t(k)],
                         centre);
        }
    }
}

void DesertCanyon::_saguaro(SurfaceBuilder& sb, const Vec3& at, double yaw, double height, Rng& rng) {
    const Transform3D frame(basis_from_axis_angle(Vec3(0, 1, 0), yaw) * Basis(height), at);
    const double bend = rng.randf_range(-0.08, 0.08);
    _stem(sb, frame, {{0, 0}, {0, 0.15}, {0.5 * bend, 0.48}, {bend, 0.86}, {bend, 0.97}, {bend, 1.0}},
          {0.078, 0.087, 0.09, 0.083, 0.052, 0.006});
    const int64_t arms = rng.randi_range(1, 2);
    const double first = rng.randf() < 0.5 ? -1.0 : 1.0;
    for (int i = 0; i < arms; ++i) {
        const double side = i == 0 ? first : -first;
        const double base = 0.34 + 0.11 * i, spread = 0.24 + 0.04 * i;
        const double tip = base + rng.randf_range(0.23, 0.35);
        _stem(sb, frame,
              {{0.35 * bend, base}, {side * 0.125, base + 0.008}, {side * (spread - 0.035), base + 0.065},
               {side * spread, base + 0.16}, {side * spread, tip - 0.035}, {side * spread, tip}},
              {0.052, 0.058, 0.059, 0.056, 0.034, 0.005});
    }
}

void DesertCanyon::_dry_tuft(SurfaceBuilder& sb, const Vec3& at, Rng& rng) {
    const double radius = rng.randf_range(0.42, 0.84);
    const double turn = rng.randf() * TAU;
    const Color dark = tone(STRAW_DARK), light = tone(STRAW_LIGHT);
    const Vec3 up(0, 1, 0);
    for (int k = 0; k < 7; ++k) {
        const double a = turn + TAU * k / 7.0;
        const Vec3 b(std::cos(a), 0.0, std::sin(a));
        const Vec3 e(-b.z, 0.0, b.x);
        const Vec3 root = at + b * (0.12 * radius);
        const Vec3 fold = root + (0.42 * b + 0.54 * up) * radius;
        const double u = rng.randf_range(0.55, 1.1);
        const Vec3 tip = root + (0.93 * b + u * up) * radius;
        sb.set_color(dark);
        VehicleGeometry::triangle(sb, root, fold, tip);
        sb.set_color(light);
        VehicleGeometry::triangle(sb, root - e * (0.11 * radius), tip, fold);
    }
}

void DesertCanyon::build(RaceTrack* track) {
    if (!track) return;
    track->_remove(HOLDER);
    auto* holder = track->create_child<Node3D>(HOLDER);
    if (!track->path || !track->path->get_curve() || !(track->length() > 0.0)) return;
    const std::vector<Vec2> road = road_samples(*track);
    Rng rng(61721), tufts(9013);

    SurfaceBuilder rocks;
    rocks.begin();
    rocks.set_smooth_group(SurfaceBuilder::FLAT);
    SurfaceBuilder plants;
    plants.begin();
    // Upper bounds of both lists (the fixed formations, then at most two places a side every 12 m
    // with a cactus, two tufts and two rocks each): the dense desert's lists are the build's peak.
    constexpr size_t FORMATION = 11 * SIDES * 6 + SIDES * 3, SAGUARO = 3 * 5 * RIBS * 6, TUFT = 7 * 6;
    const size_t places = 2 * (size_t(track->length() / 12.0) + 2);
    rocks.reserve((15 + 12 + 10 + 2 * places) * FORMATION);
    plants.reserve(places * (SAGUARO + 2 * TUFT));

    std::vector<Occupied> occupied;
    struct List {
        const Spot* spots;
        int count;
        double setback;
        bool needle;
    };
    for (const List& list : {List{MESAS, 15, SETBACK, false}, List{NEEDLES, 12, SETBACK, true},
                             List{WASH_WALLS, 10, WALL_SETBACK, false}})
        for (int i = 0; i < list.count; ++i) {
            const Spot& s = list.spots[i];
            const double radius = formation_radius(road, s, list.setback);
            if (radius <= 0.0) continue;
            const Vec3 size(radius, s.height, radius * rng.randf_range(0.72, 0.94));
            _formation(rocks, Vec3(s.x, -0.2, s.z), size, rng, list.needle);
            occupied.push_back({Vec2(s.x, s.z), radius});
        }

    const double start = track->finish_offset(), L = track->length();
    std::vector<Vec2> cacti;
    const std::vector<Vec2> none;
    for (double d = 10.0; d < L; d += rng.randf_range(12.0, 18.5)) {
        const Transform3D pose = track->transform_at(start + d);
        const Vec3 right = pose.basis[0];
        for (double side : {-1.0, 1.0}) {
            const double lateral = rng.randf_range(16.5, 31.0);
            const Vec3 p = pose.origin + right * (side * lateral);
            const Vec2 at(p.x, p.z);
            if (_clearance(road, at) < PLANT_ROAD_CLEAR || !_plant_clear(at, occupied, cacti)) continue;
            cacti.push_back(at);
            const double height = rng.randf_range(3.6, 7.1);
            const double yaw = -std::atan2(right.z, right.x) + rng.randf_range(-0.75, 0.75);
            _saguaro(plants, Vec3(at.x, -0.06, at.y), yaw, height, rng);
            for (int t = 0; t < 2; ++t) {
                const double a = tufts.randf_range(0.0, TAU), r = tufts.randf_range(2.5, 5.5);
                const Vec2 spot = at + Vec2(std::cos(a), std::sin(a)) * r;
                if (_clearance(road, spot) > 13.4 && _plant_clear(spot, occupied, none))
                    _dry_tuft(plants, Vec3(spot.x, -0.025, spot.y), tufts);
            }
            for (int t = 0; t < 2; ++t) {
                const double dx = rng.randf_range(-4.2, 4.2), dz = rng.randf_range(-4.2, 4.2);
                const Vec2 spot = at + Vec2(dx, dz);
                if (_clearance(road, spot) <= 14.1) continue;
                const double r = rng.randf_range(0.72, 2.1);
                _formation(rocks, Vec3(spot.x, -0.12, spot.y), Vec3(r, 0.75 * r, r), rng, false);
            }
        }
    }

    rocks.generate_normals();
    auto rock = WorldTextures::textured_material(WorldTextures::ROCK, Color(1, 1, 1), 0.23, 0.37, 0.49, true);
    std::shared_ptr<Mesh> rock_mesh = rocks.commit();
    drop_draw_data_now(*rock_mesh);
    VehicleGeometry::mesh_instance(holder, std::move(rock_mesh), rock, "Sandsteinformationen");
    // The rocks' builder goes before the plants are committed: both lists and their copies at
    // once were the build's peak.
    rocks = SurfaceBuilder();
    plants.generate_normals();
    auto green = std::make_shared<StandardMaterial>();
    green->roughness = 0.77;
    green->vertex_color_use_as_albedo = true;
    green->cull_mode = StandardMaterial::CullMode::DISABLED;
    std::shared_ptr<Mesh> plant_mesh = plants.commit();
    plants = SurfaceBuilder();
    drop_draw_data_now(*plant_mesh);
    VehicleGeometry::mesh_instance(holder, std::move(plant_mesh), green, "Saguaros");
    Wash::build(track, holder);
}
