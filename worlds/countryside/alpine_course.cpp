/*
 * Builds the mountain scenery around a race track: a rocky hill over the first tunnel, a meadow
 * terrace with a hut, a closed driveway up to it and pine woods in the valley. The build step runs
 * the stages in order, and each hands back ground points that the woods, placed last, must leave
 * free. The hut, the driveway junction and the rail gap all derive from the same offsets along the
 * track, so they stay aligned when the tunnel moves. Stages that scatter things seed their own
 * generator, so a change to the draws in one leaves the others as they were.
 */
#include "worlds/countryside/alpine_course.h"

#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/font.h"
#include "engine/render/label_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/curve_3d.h"
#include "engine/scene/node_3d.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/special_fx.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/forest_trees.h"
#include "track/race_track.h"
#include "track/tunnels.h"
#include "track/wheat_field.h"
#include "worlds/countryside/cableway.h"
#include "worlds/islands/snow_course.h"
#include "worlds/countryside/solid_parts.h"

#include <cmath>
#include <map>
#include <tuple>

namespace {

using solid_parts::box;
using solid_parts::turned_box;

const Vec3 UP(0, 1, 0);
constexpr const char* GATE_FONT = "assets/fonts/LilitaOne-Regular.ttf";

Color hex(const char* text) { return Color::html(text); }

// A frame whose +Z looks along `facing` (made horizontal), standing at `at`.
Basis front_toward(const Vec3& facing) {
    // The facing needs a horizontal part, or nothing is left to normalise. UP cross Z gives a
    // right-handed X: facing (0,0,1) yields the identity frame.
    const Vec3 z = normalized(flat(facing));
    return Basis(glm::cross(UP, z), UP, z);
}

Vec3 with_height(Vec3 p, double y) {
    p.y = y;
    return p;
}

MeshInstance3D* commit(Node3D* parent, SurfaceBuilder& sb, const std::shared_ptr<Material>& m, const char* name,
                       bool generate = false) {
    // Normals have to be generated before the surface is committed to a mesh.
    if (generate) sb.generate_normals();
    return VehicleGeometry::mesh_instance(parent, sb.commit(), m, name);
}

// A polyline through points with its running lengths: the driveway's centre.
struct Polyline {
    // The two lists run in parallel: d[i] is the distance along the line from the first point to
    // p[i], starting at 0 and never falling.
    std::vector<Vec3> p;
    std::vector<double> d;
    void add(const Vec3& q) {
        // The length goes in before the point, because p.back() must still be the previous point
        // here.
        d.push_back(p.empty() ? 0.0 : d.back() + glm::length(q - p.back()));
        p.push_back(q);
    }
    double length() const { return d.empty() ? 0.0 : d.back(); }
    // Finds the first running length greater than s and blends from the point before it. With d =
    // {0, 2, 5} and s = 3 the index is 2 and the result lies a third of the way from p[1] to p[2].
    // Distances outside the line clamp to its ends, and an empty line gives the origin.
    Vec3 at(double s) const {
        if (p.empty()) return Vec3(0.0);
        s = clampd(s, 0.0, length());
        const size_t i = size_t(std::upper_bound(d.begin(), d.end(), s) - d.begin());
        if (i == 0) return p.front();
        if (i >= p.size()) return p.back();
        const double span = d[i] - d[i - 1];
        return glm::mix(p[i - 1], p[i], span > 1e-9 ? (s - d[i - 1]) / span : 0.0);
    }
};

}  // namespace

// Materials shared between stages, so that the ridge, the terrace and the driveway banks show the
// same rock.
struct AlpineCourse::Look {
    std::shared_ptr<Material> rock;
};

// --- Queries

Vec2 AlpineCourse::driveway_opening(const RaceTrack* track) {
    // A zero vector means the track has no opening; rail_opening tests for exactly that value.
    if (!track || track->scene_name != "bergpass" || track->tunnels.empty()) return Vec2(0.0);
    // Tunnel offsets count from the finish line, hence the sum. The result is not wrapped to the
    // track length, so it can lie past the end of the lap.
    const double centre = track->finish_offset() + track->tunnels[0].x - CHALET_SETBACK - DRIVEWAY_SETBACK;
    return Vec2(centre - DRIVEWAY_HALF_OPENING, centre + DRIVEWAY_HALF_OPENING);
}

// Wraps the start into the lap and keeps the width, so the end may exceed the length. On a 1000
// long track an opening of 1995 to 2005 becomes 995 to 1005; callers have to allow for an end
// beyond the lap.
Vec2 AlpineCourse::rail_opening(const RaceTrack& track) {
    const Vec2 open = driveway_opening(&track);
    const double L = track.length();
    // The negated comparison also turns away a length that is not a number, which fposmod could
    // not handle.
    if ((open.x == 0.0 && open.y == 0.0) || !(L > 0.0)) return Vec2(0.0);
    const double from = fposmod(open.x, L);
    return Vec2(from, from + (open.y - open.x));
}

// Steps sideways along the track's own frame but rises along the world's vertical, so a banked
// road does not tilt the rise. The build step takes the porch frame at the same offset, and the
// two formulas must stay equal. Without a tunnel it returns the origin.
Vec3 AlpineCourse::hut_point(const RaceTrack& track) {
    if (track.tunnels.empty()) return Vec3(0.0);
    const Transform3D porch = track.transform_at(track.finish_offset() + track.tunnels[0].x - CHALET_SETBACK);
    return porch.origin + porch.basis[0] * CHALET_SIDE + UP * CHALET_RISE;
}

// Height of the road at the place nearest to the given point, raised by 0.005 so that a surface
// laid there does not coincide with the road.
double AlpineCourse::_shoulder_level(const RaceTrack& track, const Vec3& at) {
    return track.transform_at(track.closest_offset(at)).origin.y + 0.005;
}

// --- Build

std::vector<Vec3> AlpineCourse::build(RaceTrack* track) {
    if (!track) return {};
    // The old holder goes before a new one is made, so building again replaces the scenery instead
    // of doubling it.
    track->_remove(HOLDER);
    auto* holder = track->create_child<Node3D>(HOLDER);
    SnowCourse::mountains(holder, PEAKS_RADIUS, PEAKS_SPACING, PEAKS_SCALE, PEAKS_WIDTH);

    Look look;
    look.rock = WorldTextures::textured_material(WorldTextures::ROCK, Color(1, 1, 1), 0.14, 0.53, 0.79, true);
    // A cast of a null pointer stays null, so a track without this node just skips the new
    // material.
    if (auto* embankment = dynamic_cast<MeshInstance3D*>(track->get_node_or_null("Embankment")))
        embankment->set_material_override(
            WorldTextures::textured_material(WorldTextures::ROCK, hex("797278"), 0.135, 0.63, 0.65));
    // Everything below is placed relative to the first tunnel. A track without one gets the
    // mountains and the embankment material, and no keep-out points.
    if (track->tunnels.empty()) return {};

    std::vector<Vec3> keep = _ridge(*track, holder, look);
    const double start = track->finish_offset();
    const Transform3D porch = track->transform_at(start + track->tunnels[0].x - CHALET_SETBACK);
    const Vec3 hut = hut_point(*track);
    auto* terrace = holder->create_child<Node3D>("Almwiese und Felssockel");
    _ledge(terrace, hut, porch, look);
    _chalet(holder, hut);

    // The junction sits at the middle of the opening, the same span that rail_opening cuts, so
    // moving one moves the other.
    const Vec2 open = driveway_opening(track);
    const Transform3D junction = track->transform_at(0.5 * (open.x + open.y));
    for (const Vec3& p : _driveway(*track, holder, junction, hut, porch, look)) keep.push_back(p);
    keep.push_back(hut);
    for (const Vec3& p : Cableway::build(holder)) keep.push_back(p);
    // Runs last because it reads the finished keep-out list; points added after this call would
    // not hold back any trees.
    _valley_woods(*track, holder, keep);
    return keep;
}

// Adds one triangle coloured as grass or rock by its slope. Flatness is 1 for level ground and 0
// for a wall, and the absolute value makes winding irrelevant. About three quarters of the faces
// less than some 63 degrees steep turn to grass; a triangle without area counts as rock.
void AlpineCourse::_facet(SurfaceBuilder& sb, const Vec3& a, const Vec3& b, const Vec3& c, Rng& rng) {
    const Vec3 n = glm::cross(b - a, c - a);
    const double len = glm::length(n);
    const double flatness = len > 1e-12 ? std::abs(n.y) / len : 0.0;
    // The chance is drawn only for faces flat enough, so the number of draws depends on the
    // geometry, and moving a point also changes the random values that follow it.
    const bool grass = flatness > 0.46 && rng.randf() > 0.26;
    const Color colour = (grass ? GRASS : ROCK).lightened(rng.randf_range(-0.1, 0.12));
    sb.set_color(WheatField::linear(colour));
    VehicleGeometry::triangle(sb, a, b, c);
}

std::vector<Vec3> AlpineCourse::_ridge(RaceTrack& track, Node3D* holder, const Look& look) {
    auto* ridge = holder->create_child<Node3D>("Bergrücken am Tunnel");
    auto* pines = ridge->create_child<Node3D>("Tannen am Bergrücken");
    // The fixed seed repeats the same hill on each build. Hill, trees and both portal banks share
    // this one sequence, so an extra draw anywhere reshapes what comes after it.
    Rng rng(89031);
    const double start = track.finish_offset();
    const double entry = start + track.tunnels[0].x, exit = start + track.tunnels[0].y;
    // Sections lie at most 4 apart: a tunnel 90 long gives 23 strips and 24 sections. The lower
    // limit of 1 keeps the division by count valid.
    const int count = std::max(1, int(std::ceil((exit - entry) / 4.0)));
    std::vector<std::vector<Vec3>> rows(size_t(count) + 1);
    for (int i = 0; i <= count; ++i) {
        const double t = double(i) / count;
        const Transform3D pose = track.transform_at(lerp(entry, exit, t));
        const Vec3 right = pose.basis[0], forward = -pose.basis[2];
        for (int j = 0; j < 9; ++j) {
            const double x = PROFILE_X[size_t(j)] + rng.randf_range(-2.4, 2.4);
            // Runs from 1 at x = -40 to 0 at x = 18, so the hill climbs higher on its negative
            // side.
            const double inland = 1.0 - smoothstep(-40.0, 18.0, x);
            // The sine is zero at both mouths, where the hill has to meet the portals. Halfway
            // through it adds 4 on the outer side and up to 12.9 inland.
            const double swell = std::sin(PI * t) * (4.0 + 8.9 * inland);
            // Extra cover above the bore: 3.2 within 4 of the centre line, fading to nothing at
            // 29.
            const double over = 3.2 * (1.0 - smoothstep(4.0, 29.0, std::abs(x)));
            const double height = PROFILE_Y[size_t(j)] + swell + over + rng.randf_range(-1.85, 2.6);
            Vec3 p = pose.origin + right * x;
            // The two outermost points rest just above the ground to close the skirt of the hill,
            // and no point between them may sink below that level.
            p.y = (j == 0 || j == 8) ? 0.04 : std::max(pose.origin.y + height, 0.04);
            // The end sections reach into the bore, so the portal banks close over the mouths.
            const double tuck = 5.0 + 3.8 * std::sin(PI * j / 8.0);
            // Both ends move towards the middle of the tunnel, by 5 at the outer points and 8.8 at
            // the centre one.
            if (i == 0) p += flat(forward) * tuck;
            if (i == count) p -= flat(forward) * tuck;
            rows[size_t(i)].push_back(p);
        }
    }
    SurfaceBuilder sb;
    sb.begin();
    // Flat shading keeps a hard edge between facets once the normals are generated.
    sb.set_smooth_group(SurfaceBuilder::FLAT);
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < 8; ++j) {
            const Vec3 a = rows[size_t(i)][size_t(j)], b = rows[size_t(i)][size_t(j) + 1];
            const Vec3 c = rows[size_t(i) + 1][size_t(j) + 1], d = rows[size_t(i) + 1][size_t(j)];
            // Each cell becomes four triangles around a centre that is pushed up or down, which
            // breaks up the regular grid.
            const Vec3 centre = (a + b + c + d) * 0.25 + UP * rng.randf_range(-1.15, 1.45);
            _facet(sb, a, b, centre, rng);
            _facet(sb, b, c, centre, rng);
            _facet(sb, c, d, centre, rng);
            _facet(sb, d, a, centre, rng);
            if (j >= 1 && j <= 4 && rng.randf() < 0.64) {
                auto tree = ForestTrees::create("pine", rng.randf_range(5.0, 7.9), rng);
                // The line from the centre to corner a is an edge shared by two of the facets, so
                // a point on it lies exactly on the surface.
                tree->set_position(glm::mix(centre, a, 0.34));
                tree->set_rotation(Vec3(0, rng.randf() * TAU, 0));
                pines->add_child(std::move(tree));
            }
        }
    // The banks go into the same builder before it is committed, so hill and portals form one
    // mesh.
    _portal_bank(sb, track, entry, rows.front(), true, rng);
    _portal_bank(sb, track, exit, rows.back(), false, rng);
    commit(ridge, sb, look.rock, "Felsflanken und Graspolster", true);

    std::vector<Vec3> keep;
    // A coarse grid is enough, since the woods keep 23 away from each point and the kept sections
    // are at most 12 apart along the tunnel.
    for (int i = 0; i <= count; i += 3)
        for (int j = 0; j <= 8; j += 2) keep.push_back(rows[size_t(i)][size_t(j)]);
    return keep;
}

// Spans the gap between the tunnel's rock outline and the end section of the hill. Points are
// paired by index, so both lists must run the same way round, and neither may be empty because the
// last index is n - 1.
void AlpineCourse::_portal_bank(SurfaceBuilder& sb, const RaceTrack& track, double offset,
                                const std::vector<Vec3>& section, bool entry, Rng& rng) {
    const Transform3D pose = track.transform_at(offset);
    const Vec3 right = pose.basis[0], up = pose.basis[1], third = pose.basis[2];
    // Points into the hill at either end, so the inner edge starts 0.16 inside the mouth.
    const Vec3 inward = entry ? -third : third;
    std::vector<Vec3> mouth;
    for (const Vec2& q : Tunnels::ROCK_OUTLINE) mouth.push_back(pose.origin + right * q.x + up * q.y + inward * 0.16);
    const size_t n = std::min(mouth.size(), section.size());
    // Here u runs along the outline from point k to the next, and v from the mouth at 0 to the
    // hill section at 1.
    auto corner = [&](size_t k, double u, double v) {
        const Vec3 p = glm::mix(glm::mix(mouth[k], mouth[k + 1], u), glm::mix(section[k], section[k + 1], u), v);
        // The bulge along the track fades to zero on all four borders of a panel, so neighbouring
        // panels, the mouth and the hill still meet without gaps. At u = 1/3 and v = 1/2 it can
        // reach about 1.0.
        return p + third * (1.16 * std::sin(PI * u) * std::sin(PI * v) * std::sin(1.07 * p.x + 0.68 * p.y));
    };
    for (size_t k = 0; k + 1 < n; ++k)
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 4; ++row) {
                const double u0 = col / 3.0, u1 = (col + 1) / 3.0, v0 = row / 4.0, v1 = (row + 1) / 4.0;
                const Vec3 p00 = corner(k, u0, v0), p10 = corner(k, u1, v0), p11 = corner(k, u1, v1),
                           p01 = corner(k, u0, v1);
                // Both mouths face out of the hill: the exit's panels are wound the other way.
                if (entry) {
                    _facet(sb, p00, p10, p11, rng);
                    _facet(sb, p00, p11, p01, rng);
                } else {
                    _facet(sb, p00, p11, p10, rng);
                    _facet(sb, p00, p01, p11, rng);
                }
            }
    // Down to the ground beside the outermost mouth points, seen from both sides.
    for (size_t k : {size_t(0), n - 1}) {
        const Vec3 foot = with_height(mouth[k], 0.0);
        _facet(sb, section[k], mouth[k], foot, rng);
        _facet(sb, section[k], foot, mouth[k], rng);
    }
}

// --- Terrace and hut

void AlpineCourse::_ledge(Node3D* holder, const Vec3& m, const Transform3D& porch, const Look& look) {
    Rng rng(1111);
    const Vec3 right = flat(porch.basis[0]), third = flat(porch.basis[2]);
    // Three rings of 14 corners: the rim of the meadow, a ledge halfway down the rock and the foot
    // at ground level.
    Vec3 crown[14], bench[14], base[14];
    for (int k = 0; k < 14; ++k) {
        const double a = k * TAU / 14.0;
        // The stretch by 1.29 makes the terrace longer along the track than across it.
        const Vec3 dir = right * std::cos(a) + third * (std::sin(a) * 1.29);
        // The rim lies 0.62 below the hut point and the middle of the meadow 0.42 below, so the
        // grass falls gently outwards by 0.2.
        crown[k] = m + dir * rng.randf_range(11.3, 13.85) - UP * 0.62;
        bench[k] = m + dir * rng.randf_range(13.6, 17.3);
        bench[k].y -= rng.randf_range(6.0, 13.0);
        // The foot has a fixed world height, so the rock reaches the ground however high the hut
        // stands.
        base[k] = with_height(m + dir * rng.randf_range(17.0, 23.0), 0.035);
    }
    SurfaceBuilder meadow, rock;
    meadow.begin();
    rock.begin();
    rock.set_smooth_group(SurfaceBuilder::FLAT);
    for (int k = 0; k < 14; ++k) {
        // Wraps round, so the last corner joins the first and the rings close.
        const int n = (k + 1) % 14;
        meadow.set_color(WheatField::linear(GRASS.lightened(0.08 + rng.randf_range(-0.03, 0.06))));
        VehicleGeometry::triangle(meadow, m - UP * 0.42, crown[n], crown[k]);
        _facet(rock, crown[k], bench[n], bench[k], rng);
        _facet(rock, crown[k], crown[n], bench[n], rng);
        _facet(rock, bench[k], base[n], base[k], rng);
        _facet(rock, bench[k], bench[n], base[n], rng);
    }
    commit(holder, rock, look.rock, "Felsterrasse", true);
    commit(holder, meadow,
           WorldTextures::textured_material(WorldTextures::GRASS, Color(1, 1, 1), 0.27, 0.44, 0.63, true), "Almwiese",
           true);

    for (int k : {1, 3, 6, 10, 12}) {
        auto tree = ForestTrees::create("pine", rng.randf_range(5.3, 7.6), rng);
        // Moves the tree 9 percent inwards from the rim and sinks it: its base lies 0.744 below
        // the hut point where the meadow lies 0.602 below, so the trunk stands about 0.14 in the
        // ground.
        tree->set_position(glm::mix(crown[k], m, 0.09) - UP * 0.18);
        tree->set_rotation(Vec3(0, rng.randf() * TAU, 0));
        holder->add_child(std::move(tree));
    }

    auto* details = holder->create_child<Node3D>("Almblumen und Zaun");
    auto cream = VehicleGeometry::material(hex("fff1d6"), 0.8);
    auto yellow = VehicleGeometry::material(hex("eeb932"), 0.8);
    for (int c = 0; c < 10; ++c) {
        const double across = rng.randf_range(-10.7, -5.6), along = rng.randf_range(-8.2, 8.2);
        const Vec3 clump = m + right * across + third * along - UP * 0.44;
        for (int f = 0; f < 3; ++f) {
            // C++ leaves the evaluation order of call arguments open. Drawing into variables first
            // fixes which draw goes to which axis, so the flowers fall in the same places with any
            // compiler.
            const double dx = rng.randf_range(-0.58, 0.58), dy = rng.randf_range(0.11, 0.21),
                         dz = rng.randf_range(-0.61, 0.61);
            const Vec3 at = clump + Vec3(dx, dy, dz);
            FleetParts::ellipsoid(details, at, Vec3(0.21, 0.045, 0.2), cream);
            FleetParts::ellipsoid(details, at + UP * 0.039, Vec3(0.066, 0.027, 0.064), yellow);
        }
    }
    auto wood = WorldTextures::textured_material(WorldTextures::PLANKS, hex("92683f"), 0.46, 0.49, 0.55);
    const Basis turn = front_toward(right);
    for (int k = 0; k < 7; ++k) {
        // Seven posts 2.25 apart, centred on the hut: the offsets run from -6.75 to 6.75.
        const Vec3 post = m - right * 10.2 + third * (k * 2.25 - 6.75);
        turned_box(details, post + UP * 0.14, Vec3(0.24, 1.38, 0.23), turn, wood);
        // The last post has no successor to carry rails to.
        if (k == 6) continue;
        const Vec3 next = post + third * 2.25;
        for (double h : {0.048, 0.56}) VehicleGeometry::bar(details, post + UP * h, next + UP * h, 0.08, wood);
    }
    VehicleGeometry::merge_solids(details);
}

// Works in the hut's own frame, where +Z is the front. The 3.725 is the half depth of the walls in
// _chalet and has to change together with it.
void AlpineCourse::_flower_box(Node3D* hut, double x) {
    auto planter = WorldTextures::textured_material(WorldTextures::PLANKS, hex("754a30"), 0.63, 0.42, 0.6);
    auto leaves = VehicleGeometry::material(hex("577b37"), 0.85);
    auto yellow = VehicleGeometry::material(hex("f0cc67"), 0.7);
    auto red = VehicleGeometry::material(hex("cc4e39"), 0.7);
    const double z = 3.725 + 0.3;
    box(hut, Vec3(x, 2.02, z), Vec3(1.96, 0.38, 0.43), planter);
    for (int k = 0; k < 7; ++k) {
        // The plants spread 0.738 to either side, inside the planter's half width of 0.98, and the
        // sine varies their heights a little.
        const Vec3 at(x + (k - 3) * 0.246, 2.23 + 0.072 * std::sin(3.1 * k), z);
        FleetParts::ellipsoid(hut, at, Vec3(0.206, 0.14, 0.17), leaves);
        FleetParts::ellipsoid(hut, at + UP * 0.12, Vec3(0.127, 0.087, 0.13), k == 1 || k == 4 ? yellow : red);
    }
}

void AlpineCourse::_chalet(Node3D* holder, const Vec3& hut_at) {
    auto* hut = holder->create_child<Node3D>("Almhütte");
    // The origin lies 0.6 below the hut point while the meadow's middle lies 0.42 below, so the
    // masonry starts 0.18 under the grass and no gap shows beneath it.
    hut->set_transform(Transform3D(front_toward(CHALET_FACING), hut_at - UP * 0.6));
    auto masonry = WorldTextures::wall_material(hex("958c7e"));
    auto timber = WorldTextures::textured_material(WorldTextures::PLANKS, hex("bc834c"), 0.55, 0.54, 0.68);
    auto trim = WorldTextures::textured_material(WorldTextures::PLANKS, hex("754a30"), 0.63, 0.42, 0.6);
    auto roof = WorldTextures::textured_material(WorldTextures::ROCK, hex("605966"), 0.45, 0.52, 0.73);
    auto glass = VehicleGeometry::material(hex("7cb6d0"), 0.29);
    // Half of the timber box below, 11.1 by 7.45; logs, roof and front are all placed from these
    // values.
    const double half_x = 5.55, half_z = 3.725;

    box(hut, Vec3(0, 0.425, 0), Vec3(11.65, 0.85, 8.1), masonry);
    box(hut, Vec3(0, 0.85 + 3.81 / 2, 0), Vec3(11.1, 3.81, 7.45), timber);
    // Log courses round all four walls; their ends cross at the corners.
    for (int c = 0; c < 9; ++c) {
        // Courses 0.41 apart with logs 0.4 thick leave only a hairline between them; the topmost
        // is centred at 4.39.
        const double y = 0.91 + 0.41 * c + 0.2;
        for (double s : {-1.0, 1.0}) {
            FleetParts::cylinder(hut, Vec3(-half_x - 0.35, y, s * half_z), Vec3(half_x + 0.35, y, s * half_z), 0.2,
                                 timber);
            FleetParts::cylinder(hut, Vec3(s * half_x, y, -half_z - 0.35), Vec3(s * half_x, y, half_z + 0.35), 0.2,
                                 timber);
        }
    }
    // The gable roof from the eaves to the ridge.
    const double rise = 7.19 - 4.18, run = 6.38, pitch = std::atan2(rise, run), slope = std::hypot(rise, run);
    // Each slab is centred midway between the eaves at (6.38, 4.18) and the ridge at (0, 7.19) and
    // tilted about 25 degrees, with opposite signs on the two sides. The extra 0.12 is half its
    // thickness, so the underside follows that line.
    for (double s : {-1.0, 1.0})
        turned_box(hut, Vec3(s * run / 2, 4.18 + rise / 2 + 0.12, 0), Vec3(slope + 0.2, 0.24, 8.92),
                   basis_from_axis_angle(Vec3(0, 0, 1), -s * pitch), roof);
    box(hut, Vec3(0, 7.3, 0), Vec3(0.36, 0.2, 9.0), trim);
    // Height of the roof line directly above the side wall, about 4.57. The gable starts slightly
    // lower and ends below the ridge, so the roof covers its edges.
    const double eave_y = 4.18 + (run - half_x) * rise / run;
    for (double s : {-1.0, 1.0})
        VehicleGeometry::polygon(hut, {{-half_x, eave_y - 0.1, s * (half_z + 0.02)},
                                       {half_x, eave_y - 0.1, s * (half_z + 0.02)},
                                       {0, 7.0, s * (half_z + 0.02)}},
                                 timber, Vec3(0, 0, s));
    // Front: door, two windows with crossbars and flower boxes, the gable window.
    const double front = half_z + 0.22;
    // The front plane lies 0.22 outside the wall centre while the logs bulge 0.2, so doors and
    // windows are not swallowed by them.
    box(hut, Vec3(0, 0.85 + 1.24, front), Vec3(1.22, 2.48, 0.12), trim);
    box(hut, Vec3(0, 0.85 + 2.55, front), Vec3(1.5, 0.16, 0.18), trim);
    for (double x : {-2.7, 2.7}) {
        box(hut, Vec3(x, 2.95, front), Vec3(1.35, 1.3, 0.1), trim);
        // Frame, glass and bars each end a little further out than the one before, so none is
        // hidden and no two faces coincide.
        box(hut, Vec3(x, 2.95, front + 0.04), Vec3(1.1, 1.05, 0.06), glass);
        box(hut, Vec3(x, 2.95, front + 0.09), Vec3(1.1, 0.08, 0.05), trim);
        box(hut, Vec3(x, 2.95, front + 0.09), Vec3(0.08, 1.05, 0.05), trim);
        _flower_box(hut, x);
    }
    box(hut, Vec3(0, 5.55, half_z + 0.07), Vec3(0.95, 0.85, 0.08), trim);
    box(hut, Vec3(0, 5.55, half_z + 0.11), Vec3(0.75, 0.65, 0.05), glass);
    // Chimney with its cap.
    box(hut, Vec3(2.53, 6.95, -2.31), Vec3(0.92, 2.08, 0.98), masonry);
    box(hut, Vec3(2.53, 8.05, -2.31), Vec3(1.12, 0.14, 1.18), trim);
    // Merged once all the solid parts are in place; the smoke joins the hut afterwards and stays a
    // separate node.
    VehicleGeometry::merge_solids(hut);

    auto smoke = SpecialFx::particles("smoke_07", 1.8, Color(0.84f, 0.86f, 0.89f, 0.43f), Color(0.8f, 0.84f, 0.89f, 0.0f),
                                      12, 3.7);
    smoke->set_name("Kaminrauch");
    smoke->set_position(Vec3(2.53, 8.18, -2.31));
    // Runs the smoke ahead, so a full plume already stands over the chimney when the scene
    // appears.
    smoke->set_pre_process_time(3.7);
    smoke->set_direction(Vec3(0, 1, 0));
    smoke->set_spread(13.0);
    smoke->set_initial_velocity_min(0.7);
    smoke->set_initial_velocity_max(1.2);
    smoke->set_gravity(Vec3(0.54, 0.12, -0.21));
    hut->add_child(std::move(smoke));
}

// --- Driveway

std::vector<Vec3> AlpineCourse::_driveway(RaceTrack& track, Node3D* holder, const Transform3D& junction,
                                          const Vec3& hut, const Transform3D& porch, const Look& look) {
    auto* node = holder->create_child<Node3D>("Gesperrte Almzufahrt");
    const Vec3 shoulder = junction.origin, outward = junction.basis[0], forward = -junction.basis[2];
    const Vec3 arrival = hut + normalized(CHALET_FACING) * 5.45 - UP * 0.37;
    std::vector<Vec3> anchors = {shoulder + outward * 5.92, shoulder + outward * 10.54,
                                 shoulder + outward * 16.95 + forward * 4.3,
                                 hut + porch.basis[2] * 16.8 - porch.basis[0] * 1.9, arrival};
    // The curve is laid out on the flat, so its lengths are horizontal distances; heights are
    // added per sample below.
    for (Vec3& a : anchors) a.y = 0.0;

    // Through the anchors, each handle along the line from the previous anchor to the next.
    Polyline line;
    const size_t n = anchors.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vec3 p = anchors[i], q = anchors[i + 1];
        // At an inner anchor, the end direction of one span and the start direction of the next
        // use the same two neighbours, so the road passes without a kink. At both ends of the line
        // the missing neighbour is replaced by the anchor itself.
        const Vec3 dp = normalized(anchors[i + 1] - anchors[i > 0 ? i - 1 : i]);
        const Vec3 dq = normalized(anchors[i + 2 < n ? i + 2 : i + 1] - anchors[i]);
        const double span = glm::length(q - p);
        const Vec3 c1 = p + dp * (span / 3.0), c2 = q - dq * (span / 3.0);
        const int steps = std::max(2, int(std::ceil(span / (0.6 * DRIVEWAY_SAMPLE))));
        // Later spans skip their first point, because the span before has already added that
        // anchor.
        for (int k = (i == 0 ? 0 : 1); k <= steps; ++k) {
            const double t = double(k) / steps, u = 1.0 - t;
            line.add(p * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + q * (t * t * t));
        }
    }
    const double L = line.length();
    const int segments = std::max(1, int(std::ceil(L / DRIVEWAY_SAMPLE)));
    // Dividing the length evenly puts the last sample exactly on the end of the line.
    const double run = L / segments;
    struct Sample {
        double s;
        Vec3 left, right, left_foot, right_foot;
    };
    std::vector<Sample> samples;
    std::vector<Vec3> keep;
    for (int k = 0; k <= segments; ++k) {
        const double s = run * k;
        Vec3 middle = line.at(s);
        // Looks one sample back and one ahead; at the ends the limits reduce it to a one-sided
        // difference, which still gives a direction.
        const Vec3 tangent = line.at(std::min(L, s + DRIVEWAY_SAMPLE)) - line.at(std::max(0.0, s - DRIVEWAY_SAMPLE));
        const Vec3 across = normalized(glm::cross(tangent, UP));
        // Stays at shoulder height up to the join, climbs, and runs level for the last 10.8 before
        // the hut.
        middle.y = lerp(shoulder.y, arrival.y, smoothstep(DRIVEWAY_JOIN, L - 10.8, s));
        // Half the width: about 3.23 at the road, 1.79 along the middle and 2.24 at the hut.
        const double half = 1.79 + 1.44 * std::exp(-0.21 * s) + 0.45 * std::exp(0.42 * (s - L));
        Sample q;
        q.s = s;
        q.left = middle - across * half;
        q.right = middle + across * half;
        const double rise = smoothstep(DRIVEWAY_JOIN, 9.2, s);
        // Near the road each edge follows the height of the track beside it, so the strip meets a
        // sloping road along its whole width. From 9.2 onwards both edges are level with the
        // middle.
        if (rise < 1.0) {
            q.left.y = lerp(_shoulder_level(track, q.left), middle.y, rise);
            q.right.y = lerp(_shoulder_level(track, q.right), middle.y, rise);
        }
        const double spread = smoothstep(DRIVEWAY_JOIN, 17.0, s);
        // The banks grow from almost nothing at the join to 4.8 outwards and 32 down at 17, a
        // fixed depth that does not depend on the ground.
        const Vec3 drop = UP * (0.075 + 32.0 * spread);
        q.left_foot = q.left - across * (4.8 * spread) - drop;
        q.right_foot = q.right + across * (4.8 * spread) - drop;
        samples.push_back(q);
        if (k % 10 == 0) keep.push_back(middle);
    }

    SurfaceBuilder gravel, verge, banks;
    gravel.begin();
    verge.begin();
    banks.begin();
    banks.set_smooth_group(SurfaceBuilder::FLAT);
    Rng rng(1912);
    // Two narrow border strips and a wide middle. The inner cuts carry the opaque vertices: with
    // the outer edges alone, each vertex would have alpha 0 and the gravel would not show.
    const double FRACTIONS[4] = {0.0, 0.105, 0.895, 1.0};
    // The verge lies 0.012 below the edge line and the gravel 0.014 above it; the gap of 0.026
    // keeps the two surfaces from flickering through each other.
    const Vec3 low = UP * 0.012;
    for (int k = 0; k < segments; ++k) {
        const Sample& a = samples[size_t(k)];
        const Sample& b = samples[size_t(k) + 1];
        auto point = [&](const Sample& q, double u) { return glm::mix(q.left, q.right, u) + UP * 0.014; };
        auto alpha = [&](const Sample& q, double u) {
            return smoothstep(0.0, 0.106, std::min(u, 1.0 - u)) * smoothstep(0.0, 2.65, q.s) *
                   smoothstep(0.0, 1.9, L - q.s);
        };
        for (int f = 0; f < 3; ++f) {
            const double u0 = FRACTIONS[f], u1 = FRACTIONS[f + 1];
            const Vec3 c[4] = {point(a, u0), point(a, u1), point(b, u1), point(b, u0)};
            const double al[4] = {alpha(a, u0), alpha(a, u1), alpha(b, u1), alpha(b, u0)};
            const int order[6] = {0, 2, 1, 0, 3, 2};  // emitted front-clockwise: the strip faces up
            for (int o : order) {
                gravel.set_color(Color(1, 1, 1, float(al[o])));
                // Texture coordinates come from world positions, so the pattern runs on unbroken
                // across strips and segments.
                gravel.set_uv(Vec2(c[o].x, c[o].z));
                gravel.add_vertex(c[o]);
            }
        }
        // Up to the join the gravel lies over the existing shoulder, so verge and banks start
        // after it.
        if (a.s < DRIVEWAY_JOIN) continue;
        verge.set_color(WheatField::linear(Color(1, 1, 1)));
        VehicleGeometry::face(verge, a.left - low, a.right - low, b.right - low, b.left - low);
        _facet(banks, a.right - low, a.right_foot, b.right_foot, rng);
        _facet(banks, a.right - low, b.right_foot, b.right - low, rng);
        _facet(banks, a.left - low, b.left - low, b.left_foot, rng);
        _facet(banks, a.left - low, b.left_foot, a.left_foot, rng);
    }
    commit(node, verge, WorldTextures::textured_material(WorldTextures::GRASS, hex("8c975e"), 0.43, 0.54, 0.69),
           "Grasbankett der Zufahrt", true);
    gravel.set_normal(UP);
    auto* strip = commit(node, gravel, WorldTextures::fade_material(WorldTextures::MUD, hex("d0c0a9"), 0.59, 0.53),
                         "Ansteigender Schotterweg", true);
    // The strip floats just above the verge and would otherwise drop a shadow onto it.
    strip->set_cast_shadow(false);
    commit(node, banks, look.rock, "Stützböschung der Zufahrt", true);

    std::vector<Vec3> right_edge;
    for (const Sample& q : samples) right_edge.push_back(q.right);
    _driveway_fence(node, right_edge);
    _gate(node, junction);
    return keep;
}

void AlpineCourse::_driveway_fence(Node3D* driveway, const std::vector<Vec3>& right_edge) {
    auto* fence = driveway->create_child<Node3D>("Holzzaun an der Auffahrt");
    auto wood = WorldTextures::textured_material(WorldTextures::PLANKS, hex("a7815a"), 0.63, 0.54, 0.69);
    const size_t count = right_edge.size();
    // The fence covers the stretch from 31 to 80 percent of the samples: with 101 of them, indices
    // 32 to 80.
    const size_t first = size_t(std::ceil(0.31 * double(count))), last = size_t(std::floor(0.8 * double(count)));
    // Posts stand about 2.45 apart. DRIVEWAY_SAMPLE must not exceed 4.9, or this rounds to 0 and
    // the loop below would not advance.
    const size_t every = size_t(std::lround(2.45 / DRIVEWAY_SAMPLE));
    bool have_prev = false;
    Vec3 prev;
    for (size_t k = first; k <= last && k < count; k += every) {
        const Vec3 at = right_edge[k];
        box(fence, at + UP * 0.49, Vec3(0.18, 1.02, 0.18), wood);
        // Rails run back to the previous post, so the first one places none.
        if (have_prev)
            for (double h : {0.3, 0.78}) VehicleGeometry::bar(fence, prev + UP * h, at + UP * h, 0.125, wood);
        prev = at;
        have_prev = true;
    }
    VehicleGeometry::merge_solids(fence);
}

void AlpineCourse::_gate(Node3D* driveway, const Transform3D& junction) {
    auto body = std::make_unique<StaticBody3D>("Geschlossene Schranke");
    // The gate's +Z points away from the track, so its -Z side is the one drivers see.
    const Vec3 away = normalized(flat(junction.basis[0]));
    body->set_transform(Transform3D(Basis(glm::cross(UP, away), UP, away),
                                    junction.origin + junction.basis[0] * GATE_SIDE + UP * 0.13));
    // Ownership passes to the driveway here; from now on the node is reached through the returned
    // pointer, as body is empty.
    auto* gate = driveway->add_child(std::move(body));
    auto steel = VehicleGeometry::material(hex("555d64"), 0.5);
    steel->metallic = 0.3;
    auto yellow = VehicleGeometry::material(hex("dbb254"), 0.6);
    auto ivory = VehicleGeometry::material(hex("f3ebdc"), 0.55);
    auto red = VehicleGeometry::material(hex("bc392d"), 0.55);
    for (double x : {-2.51, 2.51}) {
        box(gate, Vec3(x, 0.76, 0), Vec3(0.31, 1.52, 0.32), steel);
        box(gate, Vec3(x, 1.56, 0), Vec3(0.36, 0.08, 0.37), yellow);
    }
    box(gate, Vec3(0, 0.91, 0), Vec3(4.96, 0.27, 0.21), ivory);
    // The red bands are 0.01 thicker than the bar, so they stand out 0.005 on each side instead of
    // sharing its faces.
    for (double x : {-1.98, -0.99, 0.0, 0.99, 1.98}) box(gate, Vec3(x, 0.91, 0), Vec3(0.47, 0.28, 0.22), red);
    box(gate, Vec3(0, 1.27, 0), Vec3(1.7, 0.34, 0.12), steel);
    VehicleGeometry::merge_solids(gate);
    // The text sits 0.015 in front of the board's track side and is turned half round to be read
    // from there.
    if (auto* label = dynamic_cast<Label3D*>(
            FleetParts::sign_text(gate, "GESPERRT", Vec3(0, 1.27, -0.075), 0.3, PI, hex("fff5e8")))) {
        label->set_font(Font::load(GATE_FONT));
        label->set_shaded(false);
        label->set_alpha_cut_mode(Label3D::AlphaCut::DISABLED);
        label->set_texture_filter(StandardMaterial::TextureFilter::LINEAR);
    }
    auto* shape = gate->create_child<CollisionShape3D>("Schrankenform");
    // One box stands in for posts, bar and board, and it also closes the gap under the bar.
    shape->set_shape(Shape3D::box(Vec3(5.25, 1.53, 0.33)));
    shape->set_position(Vec3(0, 0.58, 0));
}

// --- Valley woods

std::shared_ptr<Mesh> AlpineCourse::_distant_pine(int variant) {
    // Builds a cheap tree about 9.2 high from a six-sided trunk and five overlapping cones. The
    // variant picks the needle colour and must not be negative.
    const char* NEEDLES[3] = {"3e633e", "466f51", "5b7952"};
    SurfaceBuilder bark, needles;
    bark.begin();
    needles.begin();
    bark.set_material(VehicleGeometry::material(hex("635748"), 0.96));
    needles.set_material(VehicleGeometry::material(hex(NEEDLES[variant % 3]), 0.97));
    auto ring = [](double r, double y, int k, int sides) {
        const double a = k * TAU / sides;
        return Vec3(r * std::cos(a), y, r * std::sin(a));
    };
    for (int k = 0; k < 6; ++k)
        VehicleGeometry::face(bark, ring(0.21, 0.0, k + 1, 6), ring(0.21, 0.0, k, 6), ring(0.21, 6.0, k, 6),
                              ring(0.21, 6.0, k + 1, 6));
    for (int c = 0; c < 5; ++c) {
        // The lowest cone spans heights 1.58 to 5.25 with radius 2.25, the highest 6.96 to 9.23
        // with radius 0.73. The trunk ends at 6, hidden inside the cones.
        const double r0 = 2.25 - 0.38 * c, h = 3.67 - 0.35 * c, mid = 3.41 + 1.17 * c;
        const double y0 = mid - h / 2, y1 = mid + h / 2;
        for (int k = 0; k < 8; ++k) {
            VehicleGeometry::face(needles, ring(r0, y0, k + 1, 8), ring(r0, y0, k, 8), ring(0.05, y1, k, 8),
                                  ring(0.05, y1, k + 1, 8));
            // Closes the underside, which would otherwise be open when seen from below.
            VehicleGeometry::triangle(needles, Vec3(0, y0, 0), ring(r0, y0, k, 8), ring(r0, y0, k + 1, 8));
        }
    }
    bark.generate_normals();
    needles.generate_normals();
    // The needles are added to the mesh that already holds the bark, giving one mesh with two
    // surfaces and a material for each.
    return needles.commit(bark.commit());
}

void AlpineCourse::_valley_woods(RaceTrack& track, Node3D* holder, const std::vector<Vec3>& keep_out) {
    auto* woods = holder->create_child<Node3D>("Tannenwald im Tal");
    Rng rng(90048);
    std::vector<Vec2> avoid;
    const double L = track.length();
    // The route is sampled every 5, close enough that the clearance of 23 around the samples
    // leaves no gaps.
    for (double d = 0.0; d < L; d += 5.0) {
        const Vec3 p = track.transform_at(d).origin;
        avoid.push_back(Vec2(p.x, p.z));
    }
    for (const Vec3& p : keep_out) avoid.push_back(Vec2(p.x, p.z));
    const double GROVES[7][3] = {{-225, -145, 75}, {-116, -197, 66}, {20, -212, 58}, {149, -174, 67},
                                 {209, -75, 70},   {233, 68, 69},    {-215, 73, 59}};
    auto near_route = [&](const Vec2& p) {
        // Compares squared distances, which avoids a square root for each pair.
        for (const Vec2& q : avoid)
            if (glm::dot(p - q, p - q) < 23.0 * 23.0) return true;
        return false;
    };
    // Trees are grouped by ground tile and variant, because a multimesh repeats a single mesh. The
    // ordered map also keeps the groups in the same sequence on each build.
    std::map<std::tuple<int, int, int>, std::vector<Transform3D>> tiles;
    for (int row = 0; row < 54; ++row)
        for (int col = 0; col < 71; ++col) {
            const double x0 = -279.0 + 8.0 * col, z0 = -268.0 + 8.0 * row;
            // A shift of at most 2.8 on a grid of 8 leaves neighbouring trees at least 2.4 apart.
            const double jx = rng.randf_range(-2.8, 2.8), jz = rng.randf_range(-2.8, 2.8);
            const Vec2 p(x0 + jx, z0 + jz);
            double density = -1e9;
            for (const auto& g : GROVES) {
                const double dx = p.x - g[0], dz = p.y - g[1];
                // Is 1 at a grove's centre, 0 at its radius and negative beyond; where groves
                // overlap the denser one counts.
                density = std::max(density, 1.0 - (dx * dx + dz * dz) / (g[2] * g[2]));
            }
            // The random threshold thins the edge of a grove. With radius 75, each cell within
            // about 46 passes, none beyond about 70 does, and chance decides between.
            if (density < rng.randf_range(0.15, 0.61)) continue;
            // Checked after the threshold is drawn; swapping the two tests would skip draws and
            // rearrange the rest of the forest.
            if (near_route(p)) continue;
            const int variant = int(rng.randi_range(0, 2));
            // Rounding down keeps tiles equal across zero: x = -10 falls in tile -1, whereas plain
            // truncation would put it in tile 0 with x = 10.
            const auto tile = std::make_tuple(int(std::floor(p.x / 88.0)), int(std::floor(p.y / 88.0)), variant);
            const double tall = rng.randf_range(0.63, 1.37), wide = rng.randf_range(0.77, 1.19);
            const double angle = rng.randf() * TAU;
            // The scale applies first and the turn second, and the trunk stays upright.
            const Basis b = basis_from_axis_angle(UP, angle) * basis_from_scale(Vec3(wide, tall, wide));
            tiles[tile].push_back(Transform3D(b, Vec3(p.x, 0.0, p.y)));
        }
    std::shared_ptr<Mesh> meshes[3] = {_distant_pine(0), _distant_pine(1), _distant_pine(2)};
    for (const auto& [tile, poses] : tiles) {
        auto mm = MultiMesh::create();
        mm->set_mesh(meshes[std::get<2>(tile)]);
        // The count makes room for the instances, so it is set before their transforms.
        mm->set_instance_count(int(poses.size()));
        for (int i = 0; i < int(poses.size()); ++i) mm->set_instance_transform(i, poses[size_t(i)]);
        woods->create_child<MultiMeshInstance3D>("Tannengruppe")->set_multimesh(mm);
    }
}
