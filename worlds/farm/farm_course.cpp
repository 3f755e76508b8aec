/*
 * Dresses the farm round the track's first bridge and returns ground points to be kept clear of
 * scattered scenery. `build` checks the track, then hangs the pieces under one holder, the creek
 * first because it arranges the holder's children by index. One lane route serves both the fences,
 * which leave a gap for it, and the lane builder. Bridge, fence and mud positions are metres past
 * the finish line, so `finish_offset` is added before `transform_at` is asked for a pose. The
 * random pieces start from constant seeds, so an added or reordered draw changes what follows it
 * in that piece.
 */
#include "worlds/farm/farm_course.h"

#include "engine/core/rng.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/curve_3d.h"
#include "engine/scene/node_3d.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/forest_trees.h"
#include "track/props.h"
#include "track/race_track.h"
#include "worlds/common/hidden_faces.h"

#include <cmath>
#include <cstdio>

namespace {

Color hex(const char* text) { return Color::html(text); }
// Scenery here stands on the plane y = 0, so a point taken from the raised road loses its height.
Vec3 on_ground(const Vec3& p) { return Vec3(p.x, 0.0, p.z); }

// A triangle whose front faces up, whichever way its corners run.
void up_triangle(SurfaceBuilder& sb, const Vec3& a, const Vec3& b, const Vec3& c) {
    // A cross product pointing up means the corners run counter-clockwise seen from above. A
    // triangle standing exactly upright gives 0 and keeps its given order.
    if (glm::cross(b - a, c - a).y >= 0.0) VehicleGeometry::triangle(sb, a, b, c);
    else VehicleGeometry::triangle(sb, a, c, b);
}

// Creek-side stones, turf and flowers are many and small: coarse spheres keep their triangles few.
std::shared_ptr<Mesh> pebble_mesh(int segments, int rings) { return std::make_shared<SphereMesh>(1.0, 2.0, segments, rings); }

void blob(Node3D* parent, const std::shared_ptr<Mesh>& mesh, const Vec3& centre, const Vec3& semi_axes,
          const std::shared_ptr<Material>& material) {
    auto* node = VehicleGeometry::mesh_instance(parent, mesh, material, "RoundedPart");
    node->set_position(centre);
    // The pebble meshes have radius 1 and height 2, so the scale is the half size in metres along
    // each axis.
    node->set_scale(semi_axes);
}

// A box turned so its local z runs from a to b, centred between them; its ends and their bevels
// sit in the posts, half a post deep, and are left out.
void beam(Node3D* parent, const Vec3& a, const Vec3& b, double width, double height,
          const std::shared_ptr<Material>& material) {
    const double len = glm::length(b - a);
    // Two equal points give no direction to turn the box to. The negated test turns away a NaN
    // length as well.
    if (!(len > 1e-6)) return;
    const double bevel = 0.025;
    auto* part = VehicleGeometry::solid(parent, Vec3(0.0), Vec3(width, height, len), material, bevel);
    const Aabb box = part->get_mesh()->get_aabb();
    // A slab as wide and high as the box but only one bevel (2.5 cm) deep. One is laid at each z
    // end, so the long sides between them keep their faces.
    const Vec3 end_zone(box.size.x, box.size.y, bevel);
    HiddenFaces::drop_within(*part->get_mesh(), {Aabb(box.position, end_zone), Aabb(box.end() - end_zone, end_zone)});
    // Needs a and b not straight above one another, since the view direction would then be
    // parallel to the up vector.
    part->set_transform(Transform3D(basis_looking_at(b - a, Vec3(0, 1, 0)), (a + b) * 0.5));
}

}  // namespace

std::shared_ptr<ShaderMaterial> FarmCourse::_water(const char* deep, const char* shallow, double speed, double wave,
                                                   double shore) {
    // Creek and puddles share this shader and differ only in the arguments: the puddles pass a
    // slower speed (0.23 against 0.48), lower waves and a weaker shore. The roughness is common to
    // both.
    auto m = ShaderMaterial::create("materials/water");
    m->set_shader_parameter("deep", hex(deep));
    m->set_shader_parameter("shallow", hex(shallow));
    m->set_shader_parameter("wave_speed", speed);
    m->set_shader_parameter("wave_relief", wave);
    m->set_shader_parameter("surface_roughness", 0.22);
    m->set_shader_parameter("shore_strength", shore);
    return m;
}

// --- Creek

double FarmCourse::creek_half_width(double d, double L) {
    // The two waves keep the full half width between 3.37 and 6.35 m. Over the last 18 m a factor
    // falls smoothly from 1 to 0.18, so the creek ends narrow but never at zero width, which the
    // bank direction in `_creek` relies on.
    return (4.86 + 1.05 * std::sin(0.091 * d) + 0.44 * std::sin(0.23 * d)) * (0.18 + 0.82 * smoothstep(0.0, 18.0, L - d));
}

std::shared_ptr<Curve3D> FarmCourse::creek_curve(const Vec3& mid) {
    Vec3 at[8];
    // The anchor under the bridge comes from the track, so the creek follows the bridge if that
    // moves. Its height is dropped, because `mid` lies on the deck.
    for (int i = 0; i < 8; ++i) at[i] = i == CREEK_BRIDGE_ANCHOR ? Vec3(mid.x, 0.0, mid.z) : CREEK[i];
    auto c = Curve3D::create();
    c->set_closed(false);
    for (int i = 0; i < 8; ++i) {
        // Each handle is 0.18 of the line between the two neighbours, so the curve passes an
        // anchor without a kink. For anchor 1 that line is (19, 0, 73) and h is (3.42, 0, 13.14).
        // At both ends the anchor itself stands in for the missing neighbour.
        const Vec3 h = 0.18 * (at[std::min(i + 1, 7)] - at[std::max(i - 1, 0)]);
        c->add_point(at[i], -h, h);
    }
    return c;
}

std::vector<Vec3> FarmCourse::_creek(Node3D* farm, const Vec3& mid) {
    std::vector<Vec3> keep;
    auto curve = creek_curve(mid);
    const double L = curve->get_baked_length();
    // Rounded up so that no step is longer than CREEK_STEP: a creek of 100 m would get 56 steps of
    // 1.79 m.
    const int n = int(std::ceil(L / CREEK_STEP));
    Rng rng(5069);
    auto stone = WorldTextures::textured_material(WorldTextures::ROCK, hex("9e997e"), 0.4, 0.48, 0.63);
    auto turf = VehicleGeometry::material(hex("6d9c30"), 0.92);
    auto petal = VehicleGeometry::material(hex("f4f3df"), 0.85);
    auto pollen = VehicleGeometry::material(hex("eeb841"), 0.86);
    auto stone_mesh = pebble_mesh(10, 5), flower_mesh = pebble_mesh(6, 3);
    auto* dressing = farm->create_child<Node3D>("Ufersteine und Blüten");

    std::vector<Vec3> left(size_t(n) + 1), right(size_t(n) + 1);
    for (int k = 0; k <= n; ++k) {
        const double d = L * k / n;
        const Vec3 p = curve->sample_baked(d);
        // The direction is measured over 2 m round the sample. At the two ends the clamp leaves 1
        // m to one side, so it never becomes zero there.
        const Vec3 flow = curve->sample_baked(std::min(d + 1.0, L)) - curve->sample_baked(std::max(d - 1.0, 0.0));
        const Vec3 side = normalized(glm::cross(Vec3(0, 1, 0), flow));
        const double w = creek_half_width(d, L);
        left[size_t(k)] = p - side * w + Vec3(0, 0.095, 0);
        right[size_t(k)] = p + side * w + Vec3(0, 0.095, 0);
        // Edges are needed at each sample, but stones, turf and kept points only at every third,
        // about 5.4 m apart. Skipped samples draw no random numbers.
        if (k % 3 != 0) continue;
        keep.push_back(p);
        for (const Vec3& o : {-side, side}) {
            const Vec3 e = on_ground(p + o * w);
            // Together with the centre point this gives three kept points per dressed sample, so
            // the scatterer learns the creek's width as well as its line.
            keep.push_back(e);
            const double s = rng.randf_range(0.56, 1.36);
            const Vec3 at = e + o * rng.randf_range(-0.36, 0.68) + Vec3(0, 0.25, 0);
            blob(dressing, stone_mesh, at, Vec3(s, s * rng.randf_range(0.42, 0.64), 0.87 * s), stone);
            const Vec3 v = e + o * rng.randf_range(0.9, 1.8);
            blob(dressing, stone_mesh, v + Vec3(0, 0.15, 0), Vec3(1.07 * s, 0.49, 0.76 * s), turf);
            // Flowers grow at every second dressed sample, which is every sixth step of the creek.
            if (k % 6 != 0) continue;
            for (int f = 0; f < 3; ++f) {
                // x and y are drawn before the constructor call because C++ does not fix the order
                // in which arguments are evaluated. Only one draw is left inside the call, so the
                // sequence stays the same everywhere.
                const double x = rng.randf_range(-0.45, 0.45), y = rng.randf_range(0.46, 0.77);
                const Vec3 bloom = v + Vec3(x, y, rng.randf_range(-0.42, 0.42));
                blob(dressing, flower_mesh, bloom, Vec3(0.2, 0.06, 0.18), petal);
                // The yellow centre reaches 0.055 + 0.021 = 0.076 m above the bloom's middle and
                // the petals 0.06 m, so it shows 1.6 cm above them.
                blob(dressing, flower_mesh, bloom + Vec3(0, 0.055, 0), Vec3(0.074, 0.021, 0.07), pollen);
            }
        }
    }

    SurfaceBuilder water;
    water.begin();
    // The water is flat, so one upward normal set before the first vertex serves the whole
    // surface. The sloping banks get theirs generated after the loop.
    water.set_normal(Vec3(0, 1, 0));
    SurfaceBuilder banks;
    banks.begin();
    for (int k = 1; k <= n; ++k) {
        const size_t a = size_t(k - 1), b = size_t(k);
        // The texture runs once from 0 to 1 along the whole creek, and from 0 to 1 between its
        // edges.
        const float va = float(a) / float(n), vb = float(b) / float(n);
        struct Corner {
            Vec3 at;
            Vec2 uv;
        };
        const Corner quad[4] = {{left[a], {0, va}}, {right[a], {1, va}}, {right[b], {1, vb}}, {left[b], {0, vb}}};
        // Counter-clockwise from above whichever way the creek bends.
        const bool up = glm::cross(quad[1].at - quad[0].at, quad[3].at - quad[0].at).y > 0.0;
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int t = 0; t < 2; ++t) {
            const Corner* c[3] = {&quad[order[3 * t]], &quad[order[3 * t + 1]], &quad[order[3 * t + 2]]};
            if (!up) std::swap(c[1], c[2]);
            // The last two corners are swapped on output: the engine's front face runs clockwise,
            // while the corners were just put counter-clockwise.
            for (int i : {0, 2, 1}) {
                water.set_uv(c[i]->uv);
                water.add_vertex(c[i]->at);
            }
        }
        // Each bank 1.85 m outward from its edge, a little lower.
        for (int e = 0; e < 2; ++e) {
            const std::vector<Vec3>& edge = e == 0 ? left : right;
            const std::vector<Vec3>& other = e == 0 ? right : left;
            auto out = [&](size_t i) {
                // Outward is the level direction away from the opposite edge. The rim ends at
                // 0.095 - 0.083 = 0.012 m, just above the ground, so the bank meets the field
                // without a visible step.
                return edge[i] + normalized(flat(edge[i] - other[i])) * 1.85 - Vec3(0, 0.083, 0);
            };
            // The two banks mirror each other and would turn opposite ways, so the winding is left
            // to `up_triangle`.
            up_triangle(banks, edge[a], edge[b], out(b));
            up_triangle(banks, edge[a], out(b), out(a));
        }
    }
    VehicleGeometry::mesh_instance(farm, water.commit(), _water("26768d", "6abfc6", 0.48, 0.85, 0.89), "Bachlauf")
        ->set_cast_shadow(false);
    banks.generate_normals();
    auto mud = WorldTextures::textured_material(WorldTextures::MUD, hex("8e8255"), 0.32, 0.42, 0.64);
    // The holder now has dressing, water and banks, in that order. These two moves make it banks,
    // water, dressing, which holds only while the creek is the first thing built under `farm`.
    farm->move_child(VehicleGeometry::mesh_instance(farm, banks.commit(), mud, "Bachufer"), 0);
    farm->move_child(dressing, 2);
    // Merging comes before the shadow loop below, which has to reach the meshes that remain
    // afterwards.
    VehicleGeometry::merge_solids(dressing, VehicleGeometry::WIDE_CELL, VehicleGeometry::Far::WHOLE_PIECE);
    // Turf and flowers are plain colours: one call per piece draws them all.
    VehicleGeometry::fold_flat_colours(dressing);
    // Stones, turf and flowers lie on the ground: their shadows would be specks, at a pass's cost.
    for (auto* part : dressing->get_children_as<MeshInstance3D>()) part->set_cast_shadow(false);
    return keep;
}

// --- Bridge approaches

double FarmCourse::ramp_foot(const RaceTrack& track, double end, double direction) {
    // Looks outward in steps of 1 m and takes the first that is low enough. The bridge end itself
    // is not tested, so the result lies 1 to 95 m away.
    for (int steps = 1; steps <= 95; ++steps) {
        const double at = end + direction * steps;
        if (track.transform_at(at).origin.y <= 0.09) return at;
    }
    return end + direction * 95.0;
}

std::vector<Vec3> FarmCourse::_bank_profile(const Transform3D& pose, double t) {
    // The crest stays 16 cm under the road so it does not poke through. At a ramp foot of 0.09 m
    // or less it is at -0.07 m or lower, and the bank sinks into the ground.
    const double top = pose.origin.y - 0.16;
    // The slope spreads with height, varied by a slow wave along the road. With the road at 2.16 m
    // and the wave at 0, top is 2 and W is 2.48, so the side points lie 11.30 and 12.65 m out, at
    // 1.06 and -0.08 m.
    const double W = std::max(top, 0.0) * (1.24 + 0.13 * std::sin(0.27 * t));
    const double lateral[6] = {-10.17 - W, -10.13 - 0.47 * W, -10.02, 10.02, 10.13 + 0.47 * W, 10.17 + W};
    const double height[6] = {-0.08, 0.53 * top, top, top, 0.53 * top, -0.08};
    // Taken level, so a banked road does not shorten or tilt the cross-section. The heights come
    // from the table alone.
    const Vec3 right = normalized(flat(pose.basis[0]));
    std::vector<Vec3> points(6);
    for (int i = 0; i < 6; ++i) {
        points[size_t(i)] = pose.origin + right * lateral[i];
        points[size_t(i)].y = height[i];
    }
    return points;
}

void FarmCourse::_approach_bank(RaceTrack& track, Node3D* root, double from, double to,
                                const std::shared_ptr<Material>& material) {
    // Expects `from` not greater than `to`. Sections are at most 1.5 m long, and there is at least
    // one.
    const int m = std::max(1, int(std::ceil((to - from) / 1.5)));
    SurfaceBuilder sb;
    sb.begin();
    std::vector<Vec3> faces;
    std::vector<Vec3> last = _bank_profile(track.transform_at(from), from);
    for (int i = 1; i <= m; ++i) {
        const double t = from + (to - from) * i / m;
        const std::vector<Vec3> next = _bank_profile(track.transform_at(t), t);
        for (int j = 0; j < 5; ++j) {
            // Band 2 is the crest under the road, 1 and 3 the upper slopes. Bands 0 and 4, down to
            // the ground, take the other colour.
            const bool upper = j >= 1 && j <= 3;
            Color c = hex(upper ? "879f5f" : "77704f").lightened(0.032 * std::sin(0.33 * t + 1.51 * j));
            sb.set_color(Props::Wheat::linear(c));
            const Vec3 a = last[size_t(j)], b = last[size_t(j + 1)], cc = next[size_t(j + 1)], d = next[size_t(j)];
            up_triangle(sb, a, b, cc);
            up_triangle(sb, a, cc, d);
            // The collider gets the same corners as the mesh, so cars drive on what is drawn.
            faces.insert(faces.end(), {a, b, cc, a, cc, d});
        }
        // The next section starts from this very cross-section, so no gap opens between them.
        last = next;
    }
    sb.generate_normals();
    auto* body = root->create_child<StaticBody3D>("Erdanschüttung");
    body->add_to_group("offroad");
    VehicleGeometry::mesh_instance(body, sb.commit(), material, "Grasböschung");
    body->create_child<CollisionShape3D>("Böschungsform")->set_shape(Shape3D::concave(std::move(faces)));
}

void FarmCourse::_bridge_approaches(RaceTrack& track, Node3D* farm, const Vec2& span) {
    auto* approaches = farm->create_child<Node3D>("Brückenzufahrten");
    auto grass = WorldTextures::textured_material(WorldTextures::GRASS, Color(1, 1, 1), 0.39, 0.49, 0.64, true);
    auto stone = WorldTextures::wall_material(hex("968978"), 0.0, true);
    const double F = track.finish_offset();
    for (int end = 0; end < 2; ++end) {
        const double dir = end == 0 ? -1.0 : 1.0;
        const double E = F + (end == 0 ? span.x : span.y);
        const double foot = ramp_foot(track, E, dir);
        // At the first end the foot lies before the bridge and at the second after it, so the two
        // are put in rising order.
        _approach_bank(track, approaches, std::min(E, foot), std::max(E, foot), grass);

        const Transform3D pose = track.transform_at(E);
        const Vec3 right = normalized(flat(pose.basis[0]));
        // An upright frame that keeps only the road's heading; local z points against the
        // direction of travel.
        const Basis frame(right, Vec3(0, 1, 0), glm::cross(right, Vec3(0, 1, 0)));
        auto* wall = approaches->create_child<Node3D>("Steinwiderlager");
        wall->set_transform(Transform3D(frame, on_ground(pose.origin)));
        const double H = pose.origin.y - 0.24;
        // Against that z axis, -0.13 at the start and 0.13 at the far end both shift the wall 13
        // cm towards the bridge.
        const double toward = end == 0 ? -0.13 : 0.13;
        VehicleGeometry::solid(wall, Vec3(0, H / 2.0, toward), Vec3(20.8, H + 0.09, 0.88), stone, 0.13);
        // The coping's top comes to H + 0.075, which is 16.5 cm below the road and half a
        // centimetre under the bank's crest.
        VehicleGeometry::solid(wall, Vec3(0, H - 0.08, toward), Vec3(21.0, 0.31, 1.03), stone, 0.075);
        VehicleGeometry::merge_solids(wall);
    }
}

// --- Fences

std::vector<Vec3> FarmCourse::fence_runs(const RaceTrack& track) {
    // Reads the first bridge without a check; `build` returns early when there is none.
    const double s = track.bridges[0].x, e = track.bridges[0].y;
    std::vector<Vec3> runs = {{s - 54, s - 13, 1}, {s - 56, s - 19, -1}, {e + 28, e + 49, 1}};
    for (double c : track.cow_crossings)
        for (double side : {-1.0, 1.0}) {
            // The two runs leave 14 m open round the crossing. For c = 100 they cover 74 to 93 and
            // 107 to 125 on each side.
            runs.push_back(Vec3(c - 26, c - 7, side));
            runs.push_back(Vec3(c + 7, c + 25, side));
        }
    return runs;
}

void FarmCourse::_fences(RaceTrack& track, Node3D* farm, const Vec2&, const Curve3D& route) {
    auto* fences = farm->create_child<Node3D>("Weiße Weidezäune");
    auto white = WorldTextures::textured_material(WorldTextures::PLANKS, hex("f2eddb"), 0.49, 0.22, 0.49);
    const double F = track.finish_offset();
    for (const Vec3& run : fence_runs(track)) {
        // A run of 41 m gets 12 panels of 3.42 m and so 13 posts, with one exactly at each end.
        const int n = std::max(1, int(std::ceil((run.y - run.x) / FENCE_SPACING)));
        bool have_last = false;
        Vec3 last(0.0);
        for (int i = 0; i <= n; ++i) {
            const double d = run.x + (run.y - run.x) * i / n;
            const Vec3 post = on_ground(track.transform_at(F + d, 1.0, run.z * FENCE_SIDE).origin);
            if (OrchardShortcut::is_near_lane(route, post)) {
                // Forgetting the last post as well keeps rails from being stretched across the
                // lane to the next post that stands.
                have_last = false;
                continue;
            }
            auto* part = VehicleGeometry::solid(fences, post + Vec3(0, 0.82, 0), Vec3(0.3, 1.64, 0.3), white, 0.045);
            const Aabb box = part->get_mesh()->get_aabb();
            // A box of no height at the post's base takes away just the underside, which rests on
            // the ground and is not seen.
            HiddenFaces::drop_within(*part->get_mesh(), {Aabb(box.position, Vec3(box.size.x, 0.0, box.size.z))});
            if (have_last)
                for (double h : {0.61, 1.2}) beam(fences, last + Vec3(0, h, 0), post + Vec3(0, h, 0), 0.14, 0.22, white);
            last = post;
            have_last = true;
        }
    }
    VehicleGeometry::merge_solids(fences);
}

// --- Puddles

void FarmCourse::_puddle(RaceTrack& track, SurfaceBuilder& sb, Rng& rng, const Vec2& spot) {
    const double A = rng.randf_range(0.74, 1.67), B = rng.randf_range(0.33, 0.91);
    double r[16];
    for (double& v : r) v = rng.randf_range(0.77, 1.18);
    // u runs across the road and v along it. Each point asks the track for its own pose, so a
    // puddle bends and climbs with the road, 7.3 cm above it.
    auto at = [&](double u, double v) {
        return track.transform_at(spot.x + v * A, 1.0, spot.y + u * B).origin + Vec3(0, 0.073, 0);
    };
    const Vec3 centre = at(0.0, 0.0);
    for (int j = 0; j < 16; ++j) {
        const double a0 = TAU * j / 16.0, a1 = TAU * (j + 1) / 16.0;
        const double u0 = r[j] * std::cos(a0), v0 = r[j] * std::sin(a0);
        // The index wraps, so the last wedge ends on the first radius and the outline closes.
        const double u1 = r[(j + 1) % 16] * std::cos(a1), v1 = r[(j + 1) % 16] * std::sin(a1);
        struct Corner {
            Vec3 at;
            Vec2 uv;
        };
        // The largest radius, 1.18, gives 0.5 + 0.42 * 1.18 = 0.996, so texture coordinates stay
        // within 0 and 1.
        Corner c[3] = {{centre, {0.5, 0.5}},
                       {at(u0, v0), Vec2(0.5 + 0.42 * u0, 0.5 + 0.42 * v0)},
                       {at(u1, v1), Vec2(0.5 + 0.42 * u1, 0.5 + 0.42 * v1)}};
        if (glm::cross(c[1].at - c[0].at, c[2].at - c[0].at).y < 0.0) std::swap(c[1], c[2]);
        for (int i : {0, 2, 1}) {
            sb.set_uv(c[i].uv);
            sb.add_vertex(c[i].at);
        }
    }
}

void FarmCourse::_puddles(RaceTrack& track, Node3D* farm, double s) {
    Rng rng(83);
    const double F = track.finish_offset();
    SurfaceBuilder sb;
    sb.begin();
    sb.set_normal(Vec3(0, 1, 0));
    double side = -1.0;
    for (const Vec2& mud : track.mud) {
        for (int i = 0; i < 5; ++i) {
            // Five puddles evenly spaced, the outer two 2.7 m inside the patch. For mud from 100
            // to 120 they lie at 102.7, 106.35, 110, 113.65 and 117.3.
            const double d = mud.x + 2.7 + i * (mud.y - mud.x - 5.4) / 4.0;
            const double lateral = side * rng.randf_range(2.95, 4.62);
            _puddle(track, sb, rng, Vec2(F + d, lateral));
        }
        // Puddles change sides from one mud patch to the next, starting at the negative lateral
        // side.
        side = -side;
    }
    for (const Vec2& p : {Vec2(s - 56, -3.85), Vec2(s - 47.5, 3.4), Vec2(s - 37, -1.92), Vec2(s - 32.5, 3.15)})
        _puddle(track, sb, rng, Vec2(F + p.x, p.y));
    // All puddles share one surface and so one mesh, added after the last of them is written.
    VehicleGeometry::mesh_instance(farm, sb.commit(), _water("5f7779", "9cbccc", 0.23, 0.17, 0.19), "Pfützen im Feldweg")
        ->set_cast_shadow(false);
}

// --- Fields, trees, bales

void FarmCourse::_wheat_fields(Node3D* farm) {
    auto* fields = farm->create_child<Node3D>("Weizenfelder am Ortsrand");
    for (int k = 1; k <= 6; ++k) {
        const Field& f = FIELDS[k - 1];
        char name[32];
        std::snprintf(name, sizeof name, "Weizenschlag %d", k);
        auto* field = fields->create_child<Node3D>(name);
        field->set_transform(Transform3D(basis_from_axis_angle(Vec3(0, 1, 0), deg_to_rad(f.turn_degrees)), Vec3(f.x, 0, f.z)));
        Props::Wheat::field(field, Vec2(f.across, f.along), 3819 + 343 * (k - 1));
    }
}

std::vector<Vec3> FarmCourse::_orchard(Node3D* farm) {
    auto* trees = farm->create_child<Node3D>("Hofbäume");
    Rng rng(8817);
    std::vector<Vec3> points;
    for (int i = 0; i < 9; ++i) {
        const Vec3 at(TREES[i].x, 0.0, TREES[i].y);
        const bool large = i == 2 || i == 4 || i == 5;
        const double size = rng.randf_range(7.5, 9.8);
        auto tree = ForestTrees::create(large ? "treeLarge" : "treeSmall", size, rng);
        const double heading = rng.randf_range(0.0, TAU);
        // The heading is applied in front of the tree's own basis, so what `create` put there is
        // kept and only turned about the vertical.
        tree->set_transform(Transform3D(basis_from_axis_angle(Vec3(0, 1, 0), heading) * tree->get_basis(), at));
        trees->add_child(std::move(tree));
        points.push_back(at);
    }
    return points;
}

// --- Build

std::vector<Vec3> FarmCourse::build(RaceTrack* track) {
    if (!track) return {};
    // The old holder goes before the track is checked, so a track that has lost its bridge does
    // not keep scenery from an earlier build.
    track->_remove(HOLDER);
    if (track->bridges.empty() || !track->path || !track->path->get_curve() || !(track->length() > 0.0)) return {};
    auto* farm = track->create_child<Node3D>(HOLDER);
    const Vec2 bridge = track->bridges[0];
    // The middle of the bridge span: one from 200 to 240 gives the pose 220 m past the finish.
    const Vec3 mid = track->transform_at(track->finish_offset() + (bridge.x + bridge.y) / 2.0).origin;

    std::vector<Vec3> keep = _creek(farm, mid);
    _bridge_approaches(*track, farm, bridge);
    // `route_for` returns a curve even when there is no lane, so it can be dereferenced here
    // without a test.
    const auto route = OrchardShortcut::route_for(track);
    _fences(*track, farm, bridge, *route);
    _puddles(*track, farm, bridge.x);
    _wheat_fields(farm);
    for (const Vec3& p : _orchard(farm)) keep.push_back(p);
    for (const Vec3& p : OrchardShortcut::build(track, farm, *route)) keep.push_back(p);
    auto* bales = farm->create_child<Node3D>("Heuballen am Feldweg");
    for (const Bale& b : BALES) {
        const Vec3 at(b.x, 0.85, b.z);
        Props::hay_roll(bales, at, b.turn_degrees);
        keep.push_back(at);
    }
    return keep;
}
