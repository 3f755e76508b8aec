/*
 * Turns one closed ring of shore points into the floor, rock edge and surf, and adds basalt
 * columns, a lava arm and steam at fixed places. The ring is smoothed from coarse control points
 * once per build, and the floor, edge, surf and keep-out points read that same ring, so their
 * borders line up. The sideways direction at a ring point comes from its two neighbours and points
 * to sea only while the ring keeps its present running direction. Corners handed to the
 * VehicleGeometry helpers run counter-clockwise seen from the visible side, while vertices fed
 * straight to a SurfaceBuilder run clockwise.
 */
#include "worlds/islands/coast.h"

#include "engine/core/rng.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/gradient.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/curve_3d.h"
#include "toolkit/special_fx.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/lava_surface.h"
#include "track/race_track.h"
#include "track/wheat_field.h"

#include <cmath>

namespace {

constexpr Vec3 UP(0, 1, 0);

Vec3 at(const Vec2& p, double y) { return Vec3(p.x, y, p.y); }

// Gives p1 at t = 0 and p2 at t = 1; p0 and p3 only bend the way between. The slope at p1 is (p2 -
// p0) / 2, which the preceding segment also has at its end, so segments join without a kink.
Vec2 catmull_rom(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, double t) {
    const double t2 = t * t, t3 = t2 * t;
    return 0.5 * ((2.0 * p1) + (p2 - p0) * t + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * t2 +
                  (3.0 * p1 - p0 - 3.0 * p2 + p3) * t3);
}

// Positive when the turn from a to b goes from +x toward +z.
double cross2(const Vec2& a, const Vec2& b) { return a.x * b.y - a.y * b.x; }

// Ear clipping of a simple polygon; triangles as index triples, counter-clockwise in (x, z).
std::vector<size_t> triangulate(const std::vector<Vec2>& poly) {
    // idx holds the corners still uncut, in ring order; out keeps indices into poly, so callers
    // can look up their own points. Fewer than three points yield no triangles.
    std::vector<size_t> idx(poly.size()), out;
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    double area = 0.0;
    for (size_t i = 0; i < poly.size(); ++i) area += cross2(poly[i], poly[(i + 1) % poly.size()]);
    // The sign of the area makes the tests below work for either running direction; the triangles
    // keep the direction of the input ring.
    const double sign = area >= 0.0 ? 1.0 : -1.0;
    size_t guard = 0;
    while (idx.size() > 3 && guard++ < 100000) {
        bool clipped = false;
        for (size_t k = 0; k < idx.size(); ++k) {
            const size_t ia = idx[(k + idx.size() - 1) % idx.size()], ib = idx[k], ic = idx[(k + 1) % idx.size()];
            const Vec2 &a = poly[ia], &b = poly[ib], &c = poly[ic];
            // Drops reflex corners and also nearly straight ones, whose triangle would have no
            // area.
            if (sign * cross2(b - a, c - b) <= 1e-12) continue;
            bool inside = false;
            for (size_t j : idx) {
                if (j == ia || j == ib || j == ic) continue;
                const Vec2& p = poly[j];
                // Points on the border count as inside, so an ear that touches another corner is
                // put off until that corner is gone.
                if (sign * cross2(b - a, p - a) >= 0 && sign * cross2(c - b, p - b) >= 0 && sign * cross2(a - c, p - c) >= 0) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            // Each cut removes one corner, so a ring of n points that is cut to the end gives n -
            // 2 triangles: 6 points give 4.
            out.insert(out.end(), {ia, ib, ic});
            idx.erase(idx.begin() + long(k));
            clipped = true;
            break;
        }
        // With no ear left the loop stops, and the corners still in idx stay without triangles.
        if (!clipped) break;
    }
    if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
    return out;
}

// A triangle that faces up whichever way its corners run.
void up_triangle(SurfaceBuilder& sb, const Vec3& a, const Vec3& b, const Vec3& c) {
    // Since x cross z is -y, a ring that turns from +x toward +z yields triangles facing down, and
    // their last two corners are swapped here.
    if (glm::cross(b - a, c - a).y >= 0.0) VehicleGeometry::triangle(sb, a, b, c);
    else VehicleGeometry::triangle(sb, a, c, b);
}

}  // namespace

// Runs from the west shore through -z to the east and back through +z. Coast::seaward relies on
// this direction: reversed, its result would point inland. The last point is not a repeat of the
// first, because outline() closes the ring itself.
const std::vector<Vec2>& Coast::COASTLINE() {
    static const std::vector<Vec2> line = {
        {-220, -109}, {-190, -166}, {-119, -191}, {-49, -191}, {18, -184},  {93, -177},  {156, -157}, {212, -119},
        {233, -55},   {225, 1},     {221, 54},    {208, 94},   {183, 128},  {155, 151},  {131, 166},  {106, 168},
        {82, 164},    {57, 154},    {31, 153},    {8, 149},    {-26, 152},  {-56, 171},  {-92, 178},  {-135, 174},
        {-170, 167},  {-205, 142},  {-222, 96},   {-218, 41},  {-227, -13}, {-225, -62},
    };
    return line;
}

const std::vector<Coast::Site>& Coast::COLUMN_SITES() {
    static const std::vector<Site> sites = {{185, 130, 12, 8}, {157, 149, 14, 12}, {132, 167, 9, 9}, {107, 166, 11, 6},
                                            {82, 162, 10, 5},  {39, 153, 13, 9},   {14, 151, 12, 7}};
    return sites;
}

std::vector<Vec2> Coast::outline() {
    // Indices wrap around, so the first and last control points get full neighbours and the
    // closing segment is as smooth as the rest.
    const auto& c = COASTLINE();
    const size_t n = c.size();
    std::vector<Vec2> out;
    for (size_t i = 0; i < n; ++i) {
        const Vec2 &a = c[i], &b = c[(i + 1) % n], &p0 = c[(i + n - 1) % n], &p3 = c[(i + 2) % n];
        // Steps are at most 4.8 m along the straight line between control points: the first
        // segment is about 64.4 m long, and 64.4 / 4.8 = 13.4 gives 14 steps.
        const int steps = int(std::ceil(glm::length(b - a) / 4.8));
        const Vec2 dir = normalized(b - a);
        const Vec2 side(dir.y, -dir.x);
        // s stops short of steps, because t = 1 is the first point of the next segment and would
        // appear twice.
        for (int s = 0; s < steps; ++s) {
            // Counts points over the whole ring, so the wobble does not restart at each control
            // point. Control points are shifted by it too, except the very first, where sin(0) is
            // 0.
            const double k = double(out.size());
            out.push_back(catmull_rom(p0, a, b, p3, double(s) / steps) + side * (0.83 * std::sin(1.81 * k)));
        }
    }
    return out;
}

Vec2 Coast::seaward(const std::vector<Vec2>& line, size_t i) {
    const size_t n = line.size();
    // The direction between both neighbours averages the two edges at i. On the -z shore it is
    // about (1, 0), which turns into (0, -1), away from the island.
    const Vec2 d = normalized(line[(i + 1) % n] - line[(i + n - 1) % n]);
    return Vec2(d.y, -d.x);
}

std::vector<Vec3> Coast::build(RaceTrack* track, Node3D* parent, const Vec3& lava_source, std::shared_ptr<Material> lava,
                               double flow_start) {
    if (!track || !parent) return {};
    auto* coast = parent->create_child<Node3D>("Basaltküste");
    const std::vector<Vec2> line = outline();
    const size_t n = line.size();

    // Island floor with the scene ground's own material; the box itself stays as the collider.
    auto* ground = dynamic_cast<MeshInstance3D*>(track->find_child("Ground", false));
    std::shared_ptr<Material> floor_material;
    if (ground) {
        // The override wins over the mesh's own material, as it does when drawn. Without a Ground
        // node, or without any material on it, the pointer stays null and is passed on as such.
        floor_material = ground->get_material_override();
        if (!floor_material && ground->get_mesh() && ground->get_mesh()->get_surface_count() > 0)
            floor_material = ground->get_mesh()->surface_get_material(0);
    }
    {
        SurfaceBuilder sb;
        sb.begin();
        const std::vector<size_t> tris = triangulate(line);
        // Written as t + 2 < size so that an empty list ends the loop at once instead of wrapping
        // below zero.
        for (size_t t = 0; t + 2 < tris.size(); t += 3)
            up_triangle(sb, at(line[tris[t]], 0.0), at(line[tris[t + 1]], 0.0), at(line[tris[t + 2]], 0.0));
        sb.generate_normals();
        VehicleGeometry::mesh_instance(coast, sb.commit(), floor_material, "Schwarzer Inselboden");
    }
    {
        SurfaceBuilder sb;
        sb.begin();
        const Color base = Color::html("39333c");
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            // The foot of the edge lies 1.45 to 2.75 m out and 0.85 m below sea level, so the
            // water hides its lower rim. It depends on k alone, which makes neighbouring faces
            // meet in the same corner.
            auto apron = [&](size_t k) { return at(line[k] + seaward(line, k) * (2.1 + 0.65 * std::sin(1.23 * double(k))), -2.05); };
            const double f = 0.092 * std::sin(1.65 * double(i));
            sb.set_color(WheatField::linear(f >= 0 ? base.lightened(float(f)) : base.darkened(float(-f))));
            // Faces out to sea and up.
            const Vec3 si = at(line[i], 0.0), sj = at(line[j], 0.0), ai = apron(i), aj = apron(j);
            VehicleGeometry::face(sb, si, sj, aj, ai);
        }
        sb.generate_normals();
        auto rock = WorldTextures::textured_material(WorldTextures::MOON_ROCK, Color(1, 1, 1), 0.29, 0.55, 0.61, true);
        VehicleGeometry::mesh_instance(coast, sb.commit(), rock, "Felskante am Wasser");
    }
    // Hides the look only after its material has been read; the node itself remains in the tree.
    if (ground) ground->hide();
    {
        SurfaceBuilder sb;
        sb.begin();
        // The band is flat, so one normal serves every vertex and none are generated.
        sb.set_normal(UP);
        // Length travelled along the shore, in metres. It becomes the second texture coordinate,
        // so the foam pattern keeps its scale whatever the spacing of the points, while the first
        // runs from 0 at the rock to 1 at sea.
        double v = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            const double seg = glm::length(line[j] - line[i]);
            // Lifted slightly above sea level so the band does not share a plane with water at
            // that height.
            const double y = SEA_LEVEL + 0.017;
            auto P = [&](size_t k, double out) { return at(line[k] + seaward(line, k) * out, y); };
            const Vec3 a = P(i, 1.25), b = P(i, 13.25), c = P(j, 13.25), d = P(j, 1.25);
            const Vec2 ua(0, v), ub(1, v), uc(1, v + seg), ud(0, v + seg);
            // Two triangles facing up, each corner with its coordinate.
            auto V = [&](const Vec3& p, const Vec2& uv) {
                sb.set_uv(uv);
                sb.add_vertex(p);
            };
            // A positive y means a, b, c run counter-clockwise from above, so b and c change
            // places to make the top the front.
            const bool ccw = glm::cross(b - a, c - a).y >= 0.0;
            if (ccw) V(a, ua), V(c, uc), V(b, ub), V(a, ua), V(d, ud), V(c, uc);
            else V(a, ua), V(b, ub), V(c, uc), V(a, ua), V(c, uc), V(d, ud);
            v += seg;
        }
        auto* surf = VehicleGeometry::mesh_instance(coast, sb.commit(), ShaderMaterial::create("materials/volcano_shore_foam"),
                                                    "Brandung am Basalt");
        surf->set_cast_shadow(false);
    }
    {
        // The fixed seed repeats the same columns on every build. Adding or reordering a draw
        // changes all columns after it.
        Rng rng(6174);
        SurfaceBuilder sb;
        sb.begin();
        // Flat shading keeps the hexagonal edges hard when the normals are generated.
        sb.set_smooth_group(SurfaceBuilder::FLAT);
        const Color basalt = Color::html("4a4349");
        for (const Site& s : COLUMN_SITES())
            for (int c = 0; c < 26; ++c) {
                const double angle = rng.randf() * TAU;
                // The square root spreads the columns evenly over the disc; a plain random radius
                // would crowd them in the middle. The disc is then squeezed to 0.44 of its depth
                // along z.
                const double r = std::sqrt(rng.randf());
                const Vec3 foot(s.x + std::cos(angle) * r * s.radius, SEA_LEVEL - 0.15, s.z + std::sin(angle) * r * 0.44 * s.radius);
                const double radius = rng.randf_range(0.75, 1.35);
                // Tall in the middle, low at the rim: for a site height of 8 the base value is 8
                // at r = 0 and 2.2 + 0.28 * 5.8 = 3.82 at r = 1, before the random factor.
                const double height = lerp(2.2, s.height, 1.0 - 0.72 * r) * rng.randf_range(0.6, 1.23);
                Vec3 lo[6], hi[6];
                for (int k = 0; k < 6; ++k) {
                    const double a = k * PI / 3.0 + 0.18 * angle;
                    lo[k] = foot + Vec3(std::cos(a), 0, std::sin(a)) * radius;
                    hi[k] = foot + Vec3(std::cos(a) * 0.94 * radius, height, std::sin(a) * 0.94 * radius);
                }
                const Vec3 top = foot + UP * height;
                for (int k = 0; k < 6; ++k) {
                    const int k1 = (k + 1) % 6;
                    const double shade = rng.randf_range(-0.06, 0.06);
                    // Both colour calls take an amount from zero up, so the sign picks the call.
                    const Color side = shade >= 0 ? basalt.lightened(float(shade)) : basalt.darkened(float(-shade));
                    sb.set_color(WheatField::linear(side));
                    // Corners run with the angle (from +x toward +z): outside is k1, k seen from out.
                    VehicleGeometry::face(sb, lo[k1], lo[k], hi[k], hi[k1]);
                    sb.set_color(WheatField::linear(side.lightened(0.047f)));
                    // The top centre is level with the upper ring, so six wedges make a flat cap,
                    // each a little lighter than the side below it.
                    VehicleGeometry::triangle(sb, top, hi[k1], hi[k]);
                }
            }
        sb.generate_normals();
        auto rock = WorldTextures::textured_material(WorldTextures::MOON_ROCK, Color(1, 1, 1), 0.31, 0.66, 0.62, true);
        VehicleGeometry::mesh_instance(coast, sb.commit(), rock, "Schwarze Basaltsäulen");
    }
    // Declared outside the block because the lava arm ends here and the steam and glow are placed
    // from it.
    Vec3 outlet(53, SEA_LEVEL + 0.06, 160.5);
    {
        const std::vector<Vec3> pts = {lava_source + UP * 0.024, {103, 0.115, 161}, {83, 0.111, 156},
                                       {65, 0.095, 153},         {58, 0.063, 153.4}, outlet};
        auto curve = Curve3D::create();
        curve->set_bake_interval(0.25);
        for (size_t i = 0; i < pts.size(); ++i) {
            const Vec3 prev = i > 0 ? pts[i - 1] : pts[i], next = i + 1 < pts.size() ? pts[i + 1] : pts[i];
            // Handles follow the line between the neighbours, opposite in direction, so the curve
            // has no kink at inner points. End points use themselves as the missing neighbour.
            curve->add_point(pts[i], -0.15 * (next - prev), 0.15 * (next - prev));
        }
        const double L = curve->get_baked_length();
        SurfaceBuilder sb;
        sb.begin();
        sb.set_normal(UP);
        auto section = [&](double t, Vec3& left, Vec3& right) {
            const double d = t * L;
            const Vec3 c = curve->sample_baked(d);
            // Direction is measured over up to 0.6 m and clamped to the curve, so both ends still
            // give a usable vector.
            const Vec3 ahead = curve->sample_baked(std::min(d + 0.3, L)) - curve->sample_baked(std::max(d - 0.3, 0.0));
            const Vec3 side = normalized(glm::cross(normalized(flat(ahead)), UP));
            // The arm narrows from 3.9 m wide at the source to under 2 m at the sea, with a wavy
            // rim.
            const double hw = lerp(1.95, 0.92, t) + 0.17 * std::sin(36.0 * t);
            left = c - side * hw;
            right = c + side * hw;
        };
        for (int s = 0; s < 64; ++s) {
            const double t0 = s / 64.0, t1 = (s + 1) / 64.0;
            Vec3 l0, r0, l1, r1;
            section(t0, l0, r0);
            section(t1, l1, r1);
            // Continues the flow coordinate from the caller's flow_start, so the pattern can carry
            // on from the lava upstream.
            const double v0 = flow_start + LavaSurface::flow_progress(t0 * L), v1 = flow_start + LavaSurface::flow_progress(t1 * L);
            auto V = [&](const Vec3& p, double u, double v) {
                sb.set_uv(Vec2(u, v));
                sb.add_vertex(p);
            };
            const bool ccw = glm::cross(r0 - l0, l1 - l0).y >= 0.0;
            if (ccw) V(l0, 0, v0), V(l1, 0, v1), V(r0, 1, v0), V(r0, 1, v0), V(l1, 0, v1), V(r1, 1, v1);
            else V(l0, 0, v0), V(r0, 1, v0), V(l1, 0, v1), V(r0, 1, v0), V(r1, 1, v1), V(l1, 0, v1);
        }
        VehicleGeometry::mesh_instance(coast, sb.commit(), lava, "Lavaarm bis ins Meer")->set_cast_shadow(false);
    }
    {
        auto steam = SpecialFx::particles("smoke_07", 8.5, Color(0.77f, 0.76f, 0.82f, 0.68f), Color(0.59f, 0.6f, 0.69f, 0.0f), 34, 4.8);
        steam->set_name("Dampf an der Lavamündung");
        steam->set_position(outlet + UP * 1.4);
        // Runs the plume ahead before it is first shown, so it does not start from nothing.
        steam->set_pre_process_time(4.8);
        steam->set_emission_shape(CpuParticleSystem::EmissionShape::BOX);
        steam->set_emission_box_extents(Vec3(2.45, 0.25, 0.9));
        steam->set_direction(Vec3(-0.21, 0.95, 0.19));
        steam->set_spread(21.0);
        steam->set_initial_velocity_min(2.6);
        steam->set_initial_velocity_max(4.4);
        steam->set_gravity(Vec3(-0.36, -0.16, 0.95));
        steam->set_scale_amount_min(0.42);
        steam->set_scale_amount_max(1.18);
        // Ownership moves to the tree here, so every setting on steam has to come before this
        // line.
        coast->add_child(std::move(steam));
        auto* glow = coast->create_child<OmniLight3D>("Glut an der Lavamündung");
        glow->set_position(outlet + Vec3(4.1, 2.0, -3.8));
        glow->set_color(Color::html("fe7a3a"));
        glow->set_param_energy(3.6);
        glow->omni_range = 15.0;
    }
    std::vector<Vec3> keep;
    // Every second ring point, with five points from the shore out to 48 m, all at height 0.
    for (size_t i = 0; i < n; i += 2)
        for (double out : {0.0, 12.0, 24.0, 36.0, 48.0}) keep.push_back(at(line[i] + seaward(line, i) * out, 0.0));
    return keep;
}
