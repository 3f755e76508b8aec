// The lagoon's wooden bridge piers and its crystal caves: a jagged rock tube over the road with an
// outer mountain shell, glowing edge stripes, a dark floor fading in at the mouths, a cave lake
// with rays on the lake side, crystal clusters with coloured lights, a sunken wreck with a lantern,
// drifting sparks, light shafts from the roof and a waterfall curtain across the exit. Nothing of
// it collides: the mountain's rock is part of the height field.
#include "engine/core/noise.h"
#include "engine/render/box_mesh.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/shader_material.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/node_3d.h"
#include "toolkit/asset_paths/asset_entry.h"
#include "toolkit/kit.h"
#include "toolkit/special_fx.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/race_track.h"
#include "worlds/lagoon/lagoon.h"
#include "worlds/lagoon/sandbar.h"

#include <algorithm>
#include <cmath>

namespace {

// Sets bridge posts and fills a cave span with rock, water, crystals, lights and effects, working
// from poses that _station gives for distances along the track. _build_cave is the entry for the
// cave: it lays the two rock shells, then calls the floor, crystal, wreck, spark, shaft and
// waterfall builders, which hang their nodes on the same holder. Several builders ask _lake_extra
// for the widening at their own stations, which keeps rock, water, crystals and wreck in
// agreement. The one Rng passes through to the crystals, so the order of its draws decides how
// they look.
constexpr Vec3 UP(0.0, 1.0, 0.0);
// The height where the bridge posts end. _build_piers takes both the length and the centre of a
// post from it, so the two always match.
constexpr double PIER_BOTTOM = Lagoon::FLOOR_Y * 0.5;


// Positive lateral follows _right_of, negative goes the other way. Height is added along world UP
// instead of the pose's own up, so a banked or climbing road does not tilt the height offset.
Vec3 at(const Transform3D& pose, double lateral, double height) {
    return pose.origin + Lagoon::_right_of(pose) * lateral + UP * height;
}

// One corner of a cave cross-section: x is a lateral offset and y a height over the pose, the way
// at() takes them.
struct Profile {
    double x, y;
};
// The corners run from the left foot over the crown to the right foot, and the bottom stays open.
// INNER and OUTER need the same count in the same order, because _build_cave walks both with one
// index and joins corner k to corner k at the mouths.
constexpr Profile INNER[9] = {{-10.6, -0.3}, {-11.8, 5.0}, {-9.5, 10.5}, {-4.5, 13.5}, {0.0, 14.5},
                              {4.5, 13.5},   {9.5, 10.5},  {11.8, 5.0},  {10.6, -0.3}};
// The feet stand 7.4 units further out than the inner ones and the crown 21.5 units higher. That
// gap is what lets the noise push inner corners outward without touching the outer shell.
constexpr Profile OUTER[9] = {{-18.0, -1.0}, {-19.0, 15.0}, {-16.0, 27.0}, {-6.0, 34.0}, {0.0, 36.0},
                              {6.0, 34.0},   {16.0, 27.0},  {19.0, 15.0},  {18.0, -1.0}};

double span_at(const Vec2& span, double u) { return span.x + (span.y - span.x) * u; }

// Hue (0..1) of a colour, for the crystals' small hue shifts.
void to_hsv(const Color& c, double& h, double& s, double& v) {
    const double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b}), d = mx - mn;
    v = mx;
    s = mx > 0.0 ? d / mx : 0.0;
    // A grey has no hue, and without this exit the divisions by d below would divide by zero.
    if (d <= 0.0) {
        h = 0.0;
        return;
    }
    // The wrap matters when blue exceeds green: for (1.0, 0.2, 0.68) d is 0.8, the quotient is
    // -0.6, fposmod turns it into 5.4 and the hue becomes 0.9 instead of a negative number.
    if (mx == c.r) h = fposmod((c.g - c.b) / d, 6.0) / 6.0;
    else if (mx == c.g) h = ((c.b - c.r) / d + 2.0) / 6.0;
    else h = ((c.r - c.g) / d + 4.0) / 6.0;
}

// The light becomes a child of the holder, and its position counts in the holder's space, just
// like the mesh vertices made with at().
OmniLight3D* light(Node3D* holder, const Vec3& where, const Color& color, double energy, double range) {
    auto* l = holder->create_child<OmniLight3D>();
    l->set_color(color);
    l->set_param_energy(energy);
    l->omni_range = range;
    l->set_shadow(false);
    l->set_position(where);
    return l;
}

}  // namespace

// Built on the first call and shared from then on. The users in this file index it with a literal
// % 6, so the table must not drop below six entries, and added ones stay unused until those are
// changed too.
const std::vector<Color>& Lagoon::CRYSTAL_COLORS() {
    static const std::vector<Color> table = {Color(0.1f, 1.0f, 0.9f),  Color(0.68f, 0.22f, 1.0f),
                                             Color(1.0f, 0.2f, 0.68f), Color(1.0f, 0.62f, 0.12f),
                                             Color(0.25f, 0.6f, 1.0f), Color(0.2f, 1.0f, 0.42f)};
    return table;
}

// --- Piers

bool Lagoon::_pier_in_underpass(const Vec2& pier, const std::vector<Vec2>& clear_span) {
    for (const Vec2& p : clear_span)
        if (glm::length(pier - p) < Sandbar::PIER_CLEARANCE) return true;
    return false;
}

// Returns the ground positions of the posts that were really placed, two per station, so a caller
// can rely on each entry having a post.
std::vector<Vec2> Lagoon::_build_piers(const RaceTrack& track, Node3D* holder) {
    std::vector<Vec2> built;
    const std::vector<Vec2> clear = Sandbar::underpass(track);
    std::vector<Transform3D> posts;
    for (const Vec2& span : track.bridges) {
        // The first pair stands 3 units into the bridge and the next ones follow every 14: a span
        // from 100 to 140 gets pairs at 103, 117 and 131.
        for (double d = span.x + 3.0; d < span.y; d += 14.0) {
            const Transform3D pose = _station(track, d);
            Vec2 pair[2];
            bool blocked = false;
            for (int k = 0; k < 2; ++k) {
                const Vec3 p = at(pose, k == 0 ? -8.5 : 8.5, 0.0);
                pair[k] = Vec2(p.x, p.z);
                blocked = blocked || _pier_in_underpass(pair[k], clear);
            }
            // One blocked post drops both, so no station is left with a single leg.
            if (blocked) continue;
            // The box mesh is one unit high, so reach serves directly as its vertical scale. The
            // floor of 0.01 keeps that scale positive where the deck lies at or below the post
            // bottom.
            const double top = pose.origin.y, reach = std::max(top - PIER_BOTTOM, 0.01);
            for (const Vec2& p : pair) {
                built.push_back(p);
                posts.push_back(Transform3D(basis_from_scale(Vec3(1.0, reach, 1.0)), Vec3(p.x, (top + PIER_BOTTOM) * 0.5, p.y)));
            }
        }
    }
    _group(holder, BoxMesh::create(Vec3(0.9, 1.0, 0.9)),
           WorldTextures::textured_material(WorldTextures::PLANKS, Color(0.42f, 0.28f, 0.17f), 0.6, 0.5, 0.6), posts);
    return built;
}

// --- Surfaces

void Lagoon::_ring_faces(SurfaceBuilder& tool, const std::vector<Vec3>& here, const std::vector<Vec3>& next) {
    const size_t n = std::min(here.size(), next.size());
    for (size_t k = 0; k + 1 < n; ++k) {
        tool.add_vertex(here[k]);
        tool.add_vertex(next[k]);
        tool.add_vertex(next[k + 1]);
        tool.add_vertex(here[k]);
        tool.add_vertex(next[k + 1]);
        tool.add_vertex(here[k + 1]);
    }
}

// x0 and x1 are the edges at pose a, x2 and x3 those at pose b, so a strip may widen along its
// way. The first edge of each pair has to be the left one for the quad to face up.
void Lagoon::_strip(SurfaceBuilder& tool, const Transform3D& a, const Transform3D& b, double x0, double x1,
                    double lift, double x2, double x3) {
    const Vec3 p0 = at(a, x0, lift), p1 = at(a, x1, lift), p2 = at(b, x2, lift), p3 = at(b, x3, lift);
    for (const Vec3& p : {p0, p2, p3, p0, p3, p1}) tool.add_vertex(p);
}

// Rises from CRYSTAL_EDGE at the entrance to 1 at 32 percent of the span, holds until 72 percent
// and falls back to CRYSTAL_EDGE at the exit. In a span from 0 to 200, d = 32 gives u = 0.16,
// halfway up the first ramp. An empty or reversed span yields the edge value and avoids the
// division.
double Lagoon::_crystal_strength(const Vec2& span, double d) {
    const double length = span.y - span.x;
    if (!(length > 0.0)) return CRYSTAL_EDGE;
    const double u = (d - span.x) / length;
    return CRYSTAL_EDGE + (1.0 - CRYSTAL_EDGE) * smoothstep(0.0, 0.32, u) * (1.0 - smoothstep(0.72, 1.0, u));
}

// --- The cave

void Lagoon::_build_cave(const RaceTrack& track, Node3D* holder, const Vec2& span, Rng& rng) {
    if (!(span.y > span.x)) return;
    const double side = track.cave_lake_side < 0.0 ? -1.0 : 1.0;
    Noise jag(41, 0.09);
    std::vector<double> stations;
    for (double d = span.x; d < span.y; d += CAVE_STEP) stations.push_back(d);
    // The exact end is added as its own ring, so the tube closes at span.y even when the length is
    // no multiple of CAVE_STEP; the last segment is then shorter. It also ensures the two rings
    // that the mouths need.
    stations.push_back(span.y);

    std::vector<std::vector<Vec3>> inner, outer;
    for (double s : stations) {
        const Transform3D pose = _station(track, s);
        const double e = _lake_extra(span, s);
        std::vector<Vec3> in, out;
        for (int k = 0; k < 9; ++k) {
            // The feet get no noise, so the lower edge of the wall follows the road evenly. The
            // same j moves the inner and the outer corner, though the inner one uses it sideways
            // as well.
            const double j = (k == 0 || k == 8) ? 0.0 : jag.get_noise_2d(s, 9.0 * k) * 3.2;
            const double x = INNER[k].x, xo = OUTER[k].x;
            // Noise pushes a corner away from the centre line when positive and towards it when
            // negative. The crown at x = 0 has no side and only moves up or down.
            const double outward = x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0);
            // Spreads the lake's extra width over the profile: nothing on the far side and at the
            // crown, all of it from 10 units outward. With side = 1 and e = 10, the corner at x =
            // 4.5 moves 4.5 units, the one at 9.5 moves 9.5 and the one at 11.8 the full 10.
            const double w = e * clampd(x * side / 10.0, 0.0, 1.0);
            const double wo = e * clampd(xo * side / 10.0, 0.0, 1.0);
            in.push_back(at(pose, x + j * outward + w * side, INNER[k].y + 0.4 * j));
            out.push_back(at(pose, xo + wo * side, OUTER[k].y + j));
        }
        inner.push_back(std::move(in));
        outer.push_back(std::move(out));
    }
    // The inner shell faces the road, the outer one the world outside; the mouths close the gap.
    SurfaceBuilder in_tool, out_tool;
    in_tool.begin();
    out_tool.begin();
    for (size_t i = 0; i + 1 < inner.size(); ++i) {
        _ring_faces(in_tool, inner[i + 1], inner[i]);
        _ring_faces(out_tool, outer[i], outer[i + 1]);
    }
    // The mouths look in opposite directions along the road, hence inner to outer at the entrance
    // but outer to inner at the exit.
    _ring_faces(out_tool, inner.front(), outer.front());
    _ring_faces(out_tool, outer.back(), inner.back());
    in_tool.generate_normals();
    out_tool.generate_normals();
    auto* shell = VehicleGeometry::mesh_instance(
        holder, in_tool.commit(), WorldTextures::textured_material(WorldTextures::ROCK, CAVE_ROCK, 0.11, 0.9, 1.0), "");
    shell->set_cast_shadow(false);
    VehicleGeometry::mesh_instance(
        holder, out_tool.commit(), WorldTextures::textured_material(WorldTextures::ROCK, MOUNTAIN_ROCK, 0.07, 0.9, 1.0), "");

    _build_cave_floor(track, holder, span);
    _build_crystals(track, holder, span, rng);
    _build_cave_wreck(track, holder, span);
    _build_sparks(track, holder, span);
    _build_shafts(track, holder, span);
    _build_waterfall(track, holder, span);
}

void Lagoon::_build_cave_floor(const RaceTrack& track, Node3D* holder, const Vec2& span) {
    const double side = track.cave_lake_side < 0.0 ? -1.0 : 1.0;
    SurfaceBuilder stripes, lake;
    stripes.begin();
    lake.begin();
    lake.set_normal(UP);
    bool any_lake = false;
    for (double d = span.x; d < span.y; d += CAVE_STEP) {
        const double d2 = std::min(d + CAVE_STEP, span.y);
        const Transform3D a = _station(track, d), b = _station(track, d2);
        // Three heights keep the flat layers apart: lake at 0.02, dark floor at 0.03, stripes at
        // 0.055. Bringing them level would make the stripes flicker against the floor they lie on.
        _strip(stripes, a, b, -9.9, -8.9, 0.055, -9.9, -8.9);
        _strip(stripes, a, b, 8.9, 9.9, 0.055, 8.9, 9.9);
        const double ea = _lake_extra(span, d), eb = _lake_extra(span, d2);
        // A segment counts as soon as one end is widened, so the water also covers the tapering
        // pieces where the lake begins and ends.
        if (ea > 0.0 || eb > 0.0) {
            any_lake = true;
            // Left to right across the road, so the strip faces up on either side.
            const double na = 10.05 * side, fa = (11.0 + ea + 2.0) * side;
            const double nb = 10.05 * side, fb = (11.0 + eb + 2.0) * side;
            if (side > 0.0) _strip(lake, a, b, na, fa, 0.02, nb, fb);
            else _strip(lake, a, b, fa, na, 0.02, fb, nb);
        }
    }
    stripes.generate_normals();
    auto glow = StandardMaterial::create(TEAL, 0.5);
    glow->emission_enabled = true;
    glow->emission = TEAL;
    glow->emission_energy = 2.2;
    VehicleGeometry::mesh_instance(holder, stripes.commit(), glow, "")->set_cast_shadow(false);

    SurfaceBuilder floor;
    floor.begin();
    floor.set_normal(UP);
    const double from = span.x - CAVE_FADE, to = span.y + CAVE_FADE;
    // Takes the lower of two ramps, one for each mouth. The alpha is 0 at CAVE_FADE outside the
    // cave and reaches 1 three units inside, which is why the floor loop runs beyond the span on
    // both ends.
    auto fade = [&](double d) {
        return std::min(smoothstep(span.x - CAVE_FADE, span.x + 3.0, d), 1.0 - smoothstep(span.y - 3.0, span.y + CAVE_FADE, d));
    };
    for (double d = from; d < to; d += CAVE_STEP) {
        const double d2 = std::min(d + CAVE_STEP, to);
        const Transform3D a = _station(track, d), b = _station(track, d2);
        // "-" is the right edge, "+" the left one: the quad then faces up.
        const Vec3 am = at(a, 10.05, 0.03), ap = at(a, -10.05, 0.03), bm = at(b, 10.05, 0.03), bp = at(b, -10.05, 0.03);
        const Color ca(1, 1, 1, float(fade(d))), cb(1, 1, 1, float(fade(d2)));
        auto put = [&](const Vec3& p, const Color& c) {
            floor.set_color(c);
            floor.add_vertex(p);
        };
        put(am, ca), put(bp, cb), put(bm, cb);
        put(am, ca), put(ap, ca), put(bp, cb);
    }
    auto* floor_node = VehicleGeometry::mesh_instance(
        holder, floor.commit(), WorldTextures::fade_material(WorldTextures::ROCK, Color(0.42f, 0.36f, 0.36f), 0.2, 0.7), "");
    floor_node->set_cast_shadow(false);

    // Without any widened segment the lake builder holds no vertices, so it is left uncommitted
    // and no water node appears.
    if (!any_lake) return;
    auto water = ShaderMaterial::create("materials/water");
    water->set_shader_parameter("deep", Color(0.014f, 0.18f, 0.29f));
    water->set_shader_parameter("shallow", Color(0.03f, 0.69f, 0.76f));
    water->set_shader_parameter("wave_relief", 1.28);
    water->set_shader_parameter("surface_roughness", 0.24);
    water->set_shader_parameter("surface_specular", 0.32);
    water->set_shader_parameter("cave_life", true);
    const Transform3D inlet = _station(track, span_at(span, 0.457)), outlet = _station(track, span_at(span, 0.631));
    // The water strip reaches 13 plus the extra width, so these centres lie over water only where
    // that extra is more than about 7.2 units. Moving them or narrowing the lake needs a look at
    // both.
    const Vec3 ci = at(inlet, 20.2 * side, 0.0), co = at(outlet, 19.9 * side, 0.0);
    const Vec3 ai = Lagoon::_right_of(inlet), ao = Lagoon::_right_of(outlet);
    water->set_shader_parameter("cave_ray_centers", Vec4(ci.x, ci.z, co.x, co.z));
    water->set_shader_parameter("cave_ray_axes", Vec4(ai.x, ai.z, ao.x, ao.z));
    VehicleGeometry::mesh_instance(holder, lake.commit(), water, "Höhlensee mit Rochen")->set_cast_shadow(false);
}

// The mesh is made once per thread and then handed out again, so a change to it would show in all
// its users. It runs from y = -0.5 to 0.5, and _cluster counts on that unit height when it scales
// and places crystals. The underside is left open.
std::shared_ptr<Mesh> Lagoon::_crystal_mesh() {
    thread_local std::shared_ptr<Mesh> mesh;
    if (mesh) return mesh;
    Vec3 lower[6], upper[6];
    for (int i = 0; i < 6; ++i) {
        const double a = TAU * i / 6.0, r = 0.42 + 0.08 * std::sin(2.4 * i);
        lower[i] = Vec3(std::cos(a) * r, -0.5, std::sin(a) * r);
        upper[i] = Vec3(std::cos(a) * r * 0.72, 0.18 + 0.1 * std::sin(1.7 * i), std::sin(a) * r * 0.72);
    }
    const Vec3 tip(0.05, 0.5, -0.03);
    SurfaceBuilder tool;
    tool.begin();
    tool.set_smooth_group(SurfaceBuilder::FLAT);
    tool.set_color(Color(1, 1, 1, 1));
    auto face = [&](Vec3 a, Vec3 b, Vec3 c) {
        // Facing away from the crystal's axis (the renderer's front is (c - a) x (b - a)).
        Vec3 n = glm::cross(c - a, b - a);
        const Vec3 mid = (a + b + c) / 3.0;
        // The centre of the face stands in for the outward direction, with its height reduced so
        // that the sideways part decides. When the normal points inward, swapping two corners and
        // negating it keeps winding and normal consistent.
        if (glm::dot(n, Vec3(mid.x, mid.y * 0.2, mid.z)) < 0.0) {
            std::swap(b, c);
            n = -n;
        }
        tool.set_normal(normalized(n));
        tool.add_vertex(a);
        tool.add_vertex(b);
        tool.add_vertex(c);
    };
    for (int i = 0; i < 6; ++i) {
        const int j = (i + 1) % 6;
        face(lower[i], upper[i], upper[j]);
        face(lower[i], upper[j], lower[j]);
        face(upper[i], tip, upper[j]);
    }
    mesh = tool.commit();
    return mesh;
}

// Appends one crystal to spots and one tint to tints per round, so equal indices belong together
// and both lists must be passed on as a pair. The first crystal stands straight at full height;
// the others lean away from it and are shorter.
void Lagoon::_cluster(std::vector<Transform3D>& spots, std::vector<Color>& tints, const Vec3& base,
                      const Vec3& direction, double height, int count, Rng& rng, double strength) {
    const Vec3 m = normalized(direction);
    const Color color = CRYSTAL_COLORS()[rng.randi() % 6];
    // A cross product with a nearly parallel vector would vanish, so steep directions use -Z as
    // the helper. Roof clusters along -UP have a dot product of -1 and take -Z, while wall
    // clusters growing sideways, at about -0.15, take UP.
    const Vec3 r = std::abs(glm::dot(m, UP)) > 0.9 ? Vec3(0, 0, -1) : UP;
    const Vec3 across = normalized(glm::cross(m, r)), other = normalized(glm::cross(m, across));
    double hue, sat, val;
    to_hsv(color, hue, sat, val);
    for (int i = 0; i < count; ++i) {
        // The spread is the tangent of the lean, so 0.18 to 0.62 tilts a side crystal by roughly
        // 10 to 32 degrees.
        const double spread = i == 0 ? 0.0 : rng.randf_range(0.18, 0.62);
        const double angle = rng.randf_range(0.0, TAU);
        const Vec3 ring = across * std::cos(angle) + other * std::sin(angle);
        const Vec3 axis = normalized(m + ring * spread);
        const double len = i == 0 ? height : height * rng.randf_range(0.35, 0.75);
        const double width = len * rng.randf_range(0.2, 0.34);
        const Vec3 right = normalized(glm::cross(axis, r)), back = normalized(glm::cross(right, axis));
        Basis b(right * width, axis * len, back * width);
        b = basis_from_axis_angle(axis, rng.randf_range(0.0, TAU)) * b;
        // Half the length along the axis lifts the centred mesh until its foot is at the base, and
        // the small step along ring keeps the crystals from sharing one point.
        spots.push_back(Transform3D(b, base + axis * (len * 0.5) + ring * (width * 0.4)));
        const Color c = Color::from_hsv(fposmod(hue + rng.randf_range(-0.05, 0.05), 1.0), sat, 1.0);
        // The alpha channel carries the glow strength to the crystal material along with the tint.
        tints.push_back(Color(c.r, c.g, c.b, float(strength)));
    }
}

void Lagoon::_build_crystals(const RaceTrack& track, Node3D* holder, const Vec2& span, Rng& rng) {
    const double side = track.cave_lake_side < 0.0 ? -1.0 : 1.0;
    std::vector<Transform3D> spots;
    std::vector<Color> tints;
    for (double d = span.x + 4.0; d < span.y - 2.0; d += 3.0) {
        const Transform3D pose = _station(track, d);
        const double g = _crystal_strength(span, d), e = _lake_extra(span, d);
        for (double wall : {-1.0, 1.0}) {
            const double wider = wall == side ? e : 0.0;
            const int clusters = int(rng.randi_range(1, 2));
            for (int c = 0; c < clusters; ++c) {
                // Each random value is drawn in a statement of its own, because C++ leaves the
                // order of calls within one expression open and a different order would change the
                // cave. The widening is drawn on the dry wall too, where it is multiplied by zero.
                const double base_lateral = rng.randf_range(11.2, 12.8);
                const double widening = rng.randf_range(0.75, 1.0);
                const double lateral = base_lateral + wider * widening;
                const double along = rng.randf_range(-1.5, 1.5);
                double h = rng.randf_range(3.0, 7.5);
                // Crystals on the far shore of a wide lake grow taller: a drawn height of 5
                // becomes 8.5.
                if (wider > 8.0) h *= 1.7;
                const int n = int(rng.randi_range(3, 6));
                const Vec3 base = at(pose, lateral * wall, 0.0) + Lagoon::_back_of(pose) * along;
                // Leans the cluster from its wall towards the road: the wall sign flips the
                // sideways part so that both sides tilt inward.
                _cluster(spots, tints, base, UP - Lagoon::_right_of(pose) * (0.25 * wall), h, n, rng, g);
            }
            if (rng.randf() < 0.55) {
                const double up = rng.randf_range(6.0, 11.0);
                const double h = rng.randf_range(2.0, 4.0);
                const int n = int(rng.randi_range(2, 4));
                const Vec3 base = at(pose, (10.6 + 0.6 * wider) * wall, up);
                _cluster(spots, tints, base, -Lagoon::_right_of(pose) * wall - UP * 0.15, h, n, rng, g);
            }
        }
        if (rng.randf() < 0.75) {
            const double lateral = rng.randf_range(-6.5, 6.5);
            const double h = rng.randf_range(1.6, 3.8);
            const int n = int(rng.randi_range(2, 5));
            _cluster(spots, tints, at(pose, lateral, 14.4), -UP, h, n, rng, g);
        }
    }
    for (double d = span.x; d < span.y; d += 11.0) {
        const double e = _lake_extra(span, d);
        if (!(e > 0.7 * LAKE_WIDTH)) continue;
        const Transform3D pose = _station(track, d);
        // The water ends at 13 + e, so these tall groups rise out of the lake itself: with e = 20
        // they stand between 26 and 32, inside an edge at 33.
        const double lateral = 13.0 + e * rng.randf_range(0.65, 0.95);
        const double h = rng.randf_range(11.0, 17.0);
        _cluster(spots, tints, at(pose, lateral * side, 0.0), UP, h, 5, rng, 1.0);
    }
    if (!spots.empty()) {
        auto mm = MultiMesh::create();
        mm->set_use_colors(true);
        mm->set_mesh(_crystal_mesh());
        mm->set_instance_count(int(spots.size()));
        for (size_t i = 0; i < spots.size(); ++i) {
            mm->set_instance_transform(int(i), spots[i]);
            mm->set_instance_color(int(i), tints[i]);
        }
        auto* node = holder->create_child<MultiMeshInstance3D>();
        node->set_multimesh(mm);
        node->set_material_override(ShaderMaterial::create("materials/crystal"));
        node->set_cast_shadow(false);
    }
    int n = 0;
    // The lights step through the colours in table order without touching the Rng. A span from 0
    // to 100 gets them at 12, 32, 52 and 72, each moved sideways by half the lake's extra width.
    for (double d = span.x + 12.0; d < span.y - 8.0; d += 20.0, ++n) {
        const Transform3D pose = _station(track, d);
        light(holder, at(pose, 0.5 * _lake_extra(span, d) * side, 6.5), CRYSTAL_COLORS()[n % 6],
              2.8 * _crystal_strength(span, d), 26.0);
    }
}

void Lagoon::_build_cave_wreck(const RaceTrack& track, Node3D* holder, const Vec2& span) {
    const double side = track.cave_lake_side < 0.0 ? -1.0 : 1.0;
    const double d = span_at(span, 0.54);
    const Transform3D pose = _station(track, d);
    const Vec3 point = at(pose, (12.0 + 0.55 * _lake_extra(span, d)) * side, 0.0);
    auto model = Kit::spawn_fitted(asset_path(PIRATE, "ship-wreck"), 21.0);
    // If no model comes back, only the hull is missing; the lights and the lantern bulb below are
    // still built.
    if (model) {
        _texture_wreck(model.get());
        const Vec3 back = Lagoon::_back_of(pose);
        const double yaw = std::atan2(back.x, back.z) + 0.3;
        const Basis turn = basis_from_axis_angle(UP, yaw) * basis_from_axis_angle(Vec3(1, 0, 0), 0.05) *
                           basis_from_axis_angle(Vec3(0, 0, 1), 0.1);
        // set_transform replaces the whole transform, so the scale from the fitting is read back
        // and multiplied in first, or the wreck would lose its size. The 1.3 units down sink the
        // hull into the water.
        model->set_transform(Transform3D(turn * basis_from_scale(model->get_scale()), point - UP * 1.3));
        holder->add_child(std::move(model));
    }
    light(holder, point + UP * 5.0, Color(0.4f, 1.0f, 0.85f), 3.0, 20.0);
    const Vec3 lantern = point + Lagoon::_back_of(pose) * 6.0 + UP * 3.0;
    light(holder, lantern, Color(1.0f, 0.62f, 0.25f), 2.2, 11.0);
    auto bulb = StandardMaterial::create(Color(1.0f, 0.7f, 0.3f), 0.5);
    bulb->emission_enabled = true;
    bulb->emission = Color(1.0f, 0.62f, 0.25f);
    bulb->emission_energy = 5.0;
    auto* b = VehicleGeometry::mesh_instance(holder, std::make_shared<SphereMesh>(0.28, -1.0, 12, 6), bulb, "");
    b->set_position(lantern);
    b->set_cast_shadow(false);
}

void Lagoon::_build_sparks(const RaceTrack& track, Node3D* holder, const Vec2& span) {
    int n = 0;
    for (double d = span.x + 20.0; d < span.y - 10.0; d += 34.0, ++n) {
        const Color c = CRYSTAL_COLORS()[n % 6];
        std::unique_ptr<CpuParticles3D> sparks = SpecialFx::particles("star_06", 0.5, c, c, 40, 7.0, true);
        sparks->set_emission_shape(CpuParticleSystem::EmissionShape::BOX);
        sparks->set_emission_box_extents(Vec3(11.0, 5.0, 16.0));
        sparks->set_direction(UP);
        sparks->set_spread(180.0);
        sparks->set_initial_velocity_min(0.1);
        sparks->set_initial_velocity_max(0.5);
        sparks->set_gravity(Vec3(0.0, 0.08, 0.0));
        sparks->set_angular_velocity_min(0.0);
        sparks->set_angular_velocity_max(0.0);
        sparks->set_pre_process_time(7.0);
        // The box reaches 16, 8 and 22 units from the centre, which is 5, 3 and 6 more than the
        // emission box, as room for drift. Faster or longer-lived sparks need a larger one, or
        // they may be culled while still in view.
        sparks->set_custom_aabb(Aabb(Vec3(-16, -8, -22), Vec3(32, 16, 44)));
        sparks->set_cast_shadow(false);
        const Transform3D pose = _station(track, d);
        // With the centre at 5.5 and a half height of 5, sparks start between 0.5 and 10.5 units
        // over the road. The pose's basis turns the long side of the box along the track.
        sparks->set_transform(Transform3D(pose.basis, pose.origin + UP * 5.5));
        holder->add_child(std::move(sparks));
    }
}

void Lagoon::_build_shafts(const RaceTrack& track, Node3D* holder, const Vec2& span) {
    auto cone = std::make_shared<CylinderMesh>(1.1, 4.4, 14.0, 20, 1, false, false);
    // Daylight from the roof hole: the narrow end of the cone at the top is the "lamp".
    auto look = ShaderMaterial::create("materials/light_shaft");
    look->set_shader_parameter("color", Color(0.85f, 1.0f, 0.92f));
    look->set_shader_parameter("strength", 0.3);
    // Half of the cone's height of 14, so the two have to change together. The scaling below
    // leaves y at 1 for the same reason.
    look->set_shader_parameter("half_length", 7.0);
    for (double u : {0.22, 0.5, 0.82}) {
        const Transform3D pose = _station(track, span_at(span, u));
        // A narrower cone inside the wide one makes the beam denser towards its middle. All the
        // cones share one mesh and one material, so a changed parameter affects every shaft.
        for (double width : {1.0, 0.65}) {
            auto* shaft = VehicleGeometry::mesh_instance(holder, cone, look, "");
            shaft->set_transform(Transform3D(basis_from_scale(Vec3(width, 1.0, width)), pose.origin + UP * 7.0));
            shaft->set_cast_shadow(false);
        }
        light(holder, pose.origin + UP * 3.5, Color(0.85f, 1.0f, 0.92f), 2.4, 16.0);
    }
}

void Lagoon::_build_waterfall(const RaceTrack& track, Node3D* holder, const Vec2& span) {
    const Transform3D pose = _station(track, span.y - 1.0);
    // The quad lies in its node's XY plane facing +Z: lateral, up and the backward axis.
    const Vec3 right = Lagoon::_right_of(pose);
    auto* curtain = VehicleGeometry::mesh_instance(holder, QuadMesh::create(Vec2(26.0, 30.0)),
                                                   ShaderMaterial::create("materials/waterfall_curtain"), "");
    // Raising the 30 unit high quad by 15 puts its lower edge at road height, and its upper edge
    // ends in the rock over the 14.5 unit crown. World UP keeps the curtain hanging plumb on a
    // sloping road.
    curtain->set_transform(Transform3D(Basis(right, UP, glm::cross(right, UP)), pose.origin + UP * 15.0));
    curtain->set_cast_shadow(false);
}
