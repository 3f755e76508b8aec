/*
 * Scatters leaves, water and trees over a track and answers how thick the wet leaves lie at a
 * point. A build runs in one direction: litter and carpet need just the track, the creek course
 * hangs on the first bridge's middle, and the waterside's keep-clear points then hold the groves
 * off the water. Those points and the tree positions together go back to the caller. The carpet is
 * sampled from the same cover function that the driving query calls, so what is seen and what is
 * felt share one formula. Each random step seeds its own generator, so a rebuild of the same track
 * gives the same scenery.
 */
#include "worlds/countryside/autumn_course.h"

#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/node_3d.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/forest_trees.h"
#include "track/race_track.h"
#include "track/wheat_field.h"

#include <cmath>
#include <limits>
#include <map>
#include <tuple>

namespace {

const Vec3 UP(0, 1, 0);

Color hex(const char* text) { return Color::html(text); }

// A plain material that shows both faces and takes the vertex colours as albedo.
std::shared_ptr<StandardMaterial> leaf_material(double roughness) {
    auto m = StandardMaterial::create(Color(1, 1, 1), roughness);
    m->vertex_color_use_as_albedo = true;
    m->cull_mode = StandardMaterial::CullMode::DISABLED;
    return m;
}

// Drops the height, so every distance measured on the result is a distance on the ground: a bridge
// deck and the creek below it count as the same place.
Vec2 plan(const Vec3& p) { return Vec2(p.x, p.z); }

Vec3 with_ground(Vec3 p) {
    p.y = 0.0;
    return p;
}

}  // namespace

// Built on the first call and shared from then on. Two places draw an index from 0 to 4 by hand,
// the litter and the carpet, so a change to the number of colours must reach both.
const std::array<Color, 5>& AutumnCourse::COLORS() {
    static const std::array<Color, 5> c = {hex("ca5922"), hex("a94024"), hex("e5802a"), hex("f1b842"), hex("c89430")};
    return c;
}

// --- Wet leaves

double AutumnCourse::wet_leaf_cover(double distance, double inside, const Vec2& span) {
    const double start = span.x, end = span.y;
    // The negated comparison also turns away a span holding NaN, and the zero pair that stands for
    // no zone.
    if (!(end > start) || distance <= start || distance >= end) return 0.0;
    // Rises over the first 10 m of the zone and falls over the last 10 m. In a zone shorter than
    // 20 m the two ramps overlap and the product stays below 1.
    const double along = smoothstep(start, start + 10.0, distance) * (1.0 - smoothstep(end - 10.0, end, distance));
    // The band narrows toward its ends: its inner edge lies 4 m left of the centre line there and
    // 0.7 m in the full part. For the zone 100 to 200 at distance 105, `along` is 0.5 and the edge
    // is at 2.35 m; 3 m left of centre then gives `across` 0.56 and a cover of about 0.28.
    const double inner = lerp(4.0, 0.7, along);
    const double across = smoothstep(inner, inner + 1.2, inside);
    // Fades out over the last 0.45 m, from 5.25 m to 5.7 m, so the cover reaches zero at the limit
    // without a jump.
    const double verge = 1.0 - smoothstep(INNER_LANE_LIMIT - 0.45, INNER_LANE_LIMIT, inside);
    return along * across * verge;
}

double AutumnCourse::wet_leaf_cover_at(const Vec3& ground, const RaceTrack& track, double finish_offset) {
    // Tested before the nearest-offset query, so a track without a wet zone costs next to nothing
    // per call.
    if (!(track.wet_leaf_span.y > track.wet_leaf_span.x)) return 0.0;
    const double L = track.length();
    if (!(L > 0.0)) return 0.0;
    const double offset = track.closest_offset(ground);
    // The curve's offsets need not start at the finish line. The wrap brings the distance into 0
    // to L even when the point lies before the finish on the curve: with L 1000, finish 900 and
    // offset 50 it gives 150.
    const double distance = fposmod(offset - finish_offset, L);
    if (distance <= track.wet_leaf_span.x || distance >= track.wet_leaf_span.y) return 0.0;
    const Transform3D pose = track.transform_at(offset);
    // The first basis column points to the road's right, so the negated projection counts metres
    // to the left. The carpet uses the same sign when it passes -inside as the lateral offset.
    const double inside = -glm::dot(ground - pose.origin, pose.basis[0]);
    return wet_leaf_cover(distance, inside, track.wet_leaf_span);
}

void AutumnCourse::_leaf(SurfaceBuilder& sb, const Transform3D& pose, const Color& colour, bool flat) {
    auto at = [&](const Vec2& q) { return pose.xform(flat ? Vec3(q.x, 0.0, q.y) : Vec3(q.x, q.y, 0.0)); };
    // The centre is raised by 0.07 off the outline's plane, which makes the leaf a shallow fan
    // whose triangles catch the light differently, rather than one flat card.
    const Vec3 apex = pose.xform(flat ? Vec3(0, 0.07, 0.05) : Vec3(0, 0.05, 0.07));
    for (size_t i = 0; i < LEAF.size(); ++i) {
        const Vec2& a = LEAF[i];
        const Vec2& b = LEAF[(i + 1) % LEAF.size()];
        // The left half of the leaf lies in shade.
        sb.set_color(a.x + b.x < 0.0 ? colour.darkened(0.17) : colour);
        VehicleGeometry::triangle(sb, at(a), at(b), apex);
    }
}

std::shared_ptr<Mesh> AutumnCourse::leaf_mesh(std::shared_ptr<Material> material, double size) {
    SurfaceBuilder sb;
    sb.begin();
    sb.set_material(std::move(material));
    _leaf(sb, Transform3D(basis_from_scale(Vec3(size)), Vec3(0.0)), Color(1, 1, 1), false);
    sb.generate_normals();
    return sb.commit();
}

std::shared_ptr<Mesh> AutumnCourse::carpet_leaf_mesh() {
    SurfaceBuilder sb;
    sb.begin();
    _leaf(sb, Transform3D(), Color(1, 1, 1), true);
    sb.generate_normals();
    SurfaceArrays a = sb.commit_to_arrays();
    // Thousands of leaves lie in the lake bend, most of them a few pixels wide: from afar each
    // draws a flat kite between its stem, lobes and tip, then one triangle, both shrunk or grown
    // to the outline's area and each half in its own light.
    double area = 0.0;
    for (size_t i = 0; i < LEAF.size(); ++i) {
        const Vec2& p = LEAF[i];
        const Vec2& q = LEAF[(i + 1) % LEAF.size()];
        // Shoelace sum over the outline. The points run clockwise in x and y, so the sum comes out
        // negative, about -0.513, and the absolute value below is needed before the square root.
        area += 0.5 * (p.x * q.y - q.x * p.y);
    }
    area = std::fabs(area);
    const Color shade = Color(1, 1, 1).darkened(0.17);
    SurfaceBuilder far;
    far.begin();
    auto flat = [](const Vec2& q) { return Vec3(q.x, 0.0, q.y); };
    const Vec2 stem = LEAF[0], tip = LEAF[8], left = LEAF[4], right = LEAF[12];
    const Vec2 middle = (stem + tip + left + right) * 0.25;
    // Half the product of the diagonals is the area because they cross at right angles: 0.5 * 1.19
    // * 1.22 = 0.726. The scale is then sqrt(0.513 / 0.726), about 0.84, applied about the middle
    // of the four corners. Without it, far leaves would cover more ground than near ones.
    const double kite = 0.5 * glm::length(tip - stem) * glm::length(right - left);
    auto shrunk = [&](const Vec2& q) { return flat(middle + (q - middle) * std::sqrt(area / kite)); };
    far.set_color(shade);
    VehicleGeometry::triangle(far, shrunk(stem), shrunk(left), shrunk(tip));
    far.set_color(Color(1, 1, 1));
    VehicleGeometry::triangle(far, shrunk(stem), shrunk(tip), shrunk(right));
    // One triangle from the stem's side to the tip: base half-width so that its area is the leaf's.
    const double base = -0.3, height = tip.y - base, half = area / height;
    far.set_color(Color(1, 1, 1).lerp(shade, 0.5f));
    VehicleGeometry::triangle(far, flat(Vec2(half, base)), flat(Vec2(-half, base)), flat(tip));  // as the outline turns
    far.generate_normals();
    const SurfaceArrays f = far.commit_to_arrays();
    // The far triangles are about to join the same vertex arrays. An explicit index list confines
    // the near leaf to its own vertices; without one the appended ones would be drawn along with
    // it.
    if (a.indices.empty())
        for (uint32_t i = 0; i < uint32_t(a.positions.size()); ++i) a.indices.push_back(i);
    // Must be read before the inserts: it is the index of the first far vertex. The lists below
    // count on the emission order above, six vertices for the kite and then three for the single
    // triangle.
    const uint32_t first = uint32_t(a.positions.size());
    a.positions.insert(a.positions.end(), f.positions.begin(), f.positions.end());
    a.normals.insert(a.normals.end(), f.normals.begin(), f.normals.end());
    a.colors.insert(a.colors.end(), f.colors.begin(), f.colors.end());
    // Outline errors in leaf sizes (the renderer scales them with each copy): the lobes, then the kite.
    const std::vector<Mesh::Lod> lods = {{{first, first + 1, first + 2, first + 3, first + 4, first + 5}, 0.25f},
                                         {{first + 6, first + 7, first + 8}, 0.6f}};
    auto mesh = Mesh::create();
    mesh->add_surface(std::move(a), leaf_material(0.78));
    mesh->surface_set_lods(0, lods);
    return mesh;
}

std::shared_ptr<Mesh> AutumnCourse::wheel_leaf_mesh() {
    // One mesh for each calling thread, built on that thread's first call and kept until the
    // thread ends, so no lock is needed here.
    thread_local std::shared_ptr<Mesh> mesh;
    if (!mesh) {
        auto m = leaf_material(0.87);
        m->billboard_mode = StandardMaterial::BillboardMode::ENABLED;
        m->billboard_keep_scale = true;
        mesh = leaf_mesh(m, 0.3);
    }
    return mesh;
}

// --- Build

std::vector<Vec3> AutumnCourse::build(RaceTrack* track) {
    if (!track) return {};
    // The old holder goes first, so a repeated build replaces the scenery instead of doubling it.
    track->_remove(HOLDER);
    auto* holder = track->create_child<Node3D>(HOLDER);
    _litter(*track, holder);
    if (track->wet_leaf_span.y > track->wet_leaf_span.x) _wet_leaf_carpet(*track, holder);
    // The creek is anchored to the first bridge, so without one there is no water and no grove,
    // and the caller gets no points to keep clear. The leaves are already in place by then.
    if (track->bridges.empty()) return {};

    const Vec2 bridge = track->bridges[0];
    // Bridge spans are counted from the finish line, hence the added finish offset before the
    // curve is asked for a pose.
    const Vec3 middle = track->transform_at(track->finish_offset() + 0.5 * (bridge.x + bridge.y)).origin;
    const std::vector<Vec3> course = sections(plan(middle));

    std::vector<Vec2> route, low;
    const double L = track->length();
    for (double d = 0.0; d < std::ceil(L); d += 3.0) {
        const Vec3 p = track->transform_at(d).origin;
        route.push_back(plan(p));
        // Two point sets with different jobs: `route` is the whole lap and keeps the groves away,
        // while `low` leaves out the raised road so that the water can run beneath it.
        if (p.y < LOW_ROAD) low.push_back(plan(p));
    }
    std::vector<Vec3> keep = _waterside(holder, course, low);
    // The groves read `keep` and return a separate list, so appending to `keep` inside this loop
    // does not disturb what is being walked.
    for (const Vec3& p : _groves(holder, route, keep)) keep.push_back(p);
    return keep;
}

void AutumnCourse::_litter(RaceTrack& track, Node3D* holder) {
    Rng rng(8902);
    SurfaceBuilder sb;
    sb.begin();
    const double L = track.length();
    // Ten leaves for every 4 m, all in one mesh: a lap of 1000 m gets 2500 leaves or 40,000
    // triangles. A denser step raises that cost directly.
    for (double offset = 0.0; offset < std::ceil(L); offset += 4.0)
        for (double side : {-1.0, 1.0})
            for (int k = 0; k < 5; ++k) {
                const double jitter = rng.randf_range(-1.9, 1.9);
                // The first of the five leaves may lie as near as 4.25 m to the centre line; the
                // others start at 6.1 m, so the litter thins toward the road.
                const double lateral = k == 0 ? rng.randf_range(4.25, 9.5) : rng.randf_range(6.1, 9.5);
                const Transform3D pose = track.transform_at(offset + jitter, 1.0, side * lateral);
                const double size = rng.randf_range(0.14, 0.36);
                const double angle = rng.randf() * TAU;
                const Color colour = COLORS()[size_t(rng.randi() % 5)];
                const Basis turn = basis_from_axis_angle(UP, angle) * basis_from_scale(Vec3(size));
                // Only the position comes from the road pose. The leaf keeps a level orientation
                // and is lifted 0.069 m so that it does not sink into the ground.
                _leaf(sb, Transform3D(turn, pose.origin + UP * 0.069), WheatField::linear(colour), true);
            }
    sb.generate_normals();
    auto* litter = VehicleGeometry::mesh_instance(holder, sb.commit(), leaf_material(0.91), "Laub am Fahrbahnrand");
    litter->set_cast_shadow(false);
}

void AutumnCourse::_wet_leaf_carpet(RaceTrack& track, Node3D* holder) {
    Rng rng(3473);
    const Vec2 span = track.wet_leaf_span;
    const double finish = track.finish_offset();
    // The number of tries, not of leaves: 96 per metre, so a 50 m zone makes 4800 tries, and the
    // cover decides how many survive.
    const int attempts = int(std::ceil((span.y - span.x) * 96.0));
    std::vector<Transform3D> poses;
    std::vector<Color> colours;
    for (int i = 0; i < attempts; ++i) {
        const double distance = rng.randf_range(span.x, span.y);
        const double inside = rng.randf_range(0.65, INNER_LANE_LIMIT);
        // Rejection sampling: a spot with cover 0.28 keeps about 28 of 100 tries, so leaf density
        // follows the cover. Candidates start at 0.65 m because the cover is zero up to 0.7 m.
        if (rng.randf() > wet_leaf_cover(distance, inside, span)) continue;
        const Transform3D pose = track.transform_at(finish + distance, 1.0, -inside);
        // At least 0.055 m up however low the road lies. The random part spreads overlapping
        // leaves over 16 mm, which keeps them from flickering in one plane.
        const double height = std::max(pose.origin.y + 0.038, 0.055) + rng.randf_range(0.0, 0.016);
        const double size = rng.randf_range(0.2, 0.42);
        const double angle = rng.randf() * TAU;
        // Unlike the litter, these leaves take over the road's own basis and so follow its slope;
        // size acts first, then the turn, then the road.
        const Basis b = pose.basis * basis_from_axis_angle(UP, angle) * basis_from_scale(Vec3(size));
        Vec3 at = pose.origin;
        at.y = height;
        poses.push_back(Transform3D(b, at));
        const Color colour = COLORS()[size_t(rng.randi_range(0, 4))];
        colours.push_back(WheatField::linear(colour.darkened(rng.randf_range(0.02, 0.27))));
    }
    auto mm = MultiMesh::create();
    mm->set_use_colors(true);
    mm->set_mesh(carpet_leaf_mesh());
    mm->set_instance_count(int(poses.size()));
    for (int i = 0; i < int(poses.size()); ++i) {
        mm->set_instance_transform(i, poses[size_t(i)]);
        mm->set_instance_color(i, colours[size_t(i)]);
    }
    auto* carpet = holder->create_child<MultiMeshInstance3D>("Feuchtes Laub in der Seekurve");
    carpet->set_multimesh(mm);
    carpet->set_cast_shadow(false);
}

// --- Creek and lake

std::vector<Vec3> AutumnCourse::sections(const Vec2& bridge) {
    std::vector<Vec3> bends;
    for (size_t i = 0; i < BENDS.size(); ++i)
        bends.push_back(int(i) == BRIDGE_BEND ? Vec3(bridge.x, BENDS[i][1], bridge.y)
                                              : Vec3(BENDS[i][0], BENDS[i][1], BENDS[i][2]));
    auto at = [&](size_t i) { return Vec2(bends[i].x, bends[i].z); };
    std::vector<Vec3> out;
    const size_t n = bends.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vec2 p = at(i), q = at(i + 1);
        const Vec2 before = i > 0 ? at(i - 1) : p, after = i + 2 < n ? at(i + 2) : q;
        // Control points a little under a sixth of the chord between the neighbouring bends, close
        // to a Catmull-Rom curve. The curve passes through every bend and keeps its direction
        // there; the first and last bend stand in for their missing neighbour.
        const Vec2 c1 = p + (q - before) * 0.16, c2 = q - (after - p) * 0.16;
        for (int k = 0; k < 12; ++k) {
            const double t = k / 12.0, u = 1.0 - t;
            const Vec2 s = p * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + q * (t * t * t);
            // The half-width is eased by itself and not by the curve, so it stays between the two
            // bends' values and cannot overshoot. The y component carries this width, not a
            // height.
            out.push_back(Vec3(s.x, lerp(bends[i].y, bends[i + 1].y, smoothstep(0.0, 1.0, t)), s.y));
        }
    }
    // Each piece leaves out its end point because the next begins with it, so the last bend is
    // added here: 13 * 12 + 1 = 157 sections.
    out.push_back(bends.back());
    return out;
}

double AutumnCourse::_clearance(const Vec3& point, const std::vector<Vec2>& points) {
    // An empty list gives infinity, which passes every minimum-distance test: with no low road the
    // water takes its full width.
    double best = std::numeric_limits<double>::infinity();
    const Vec2 p = plan(point);
    for (const Vec2& q : points) best = std::min(best, glm::dot(p - q, p - q));
    return std::sqrt(best);
}

double AutumnCourse::_water_width(const Vec3& centre, const Vec3& direction, double half_width,
                                  const std::vector<Vec2>& low) {
    double width = 0.0;
    // Walks outward in steps of 1.5 m and keeps the last width that passed. If the point at 6 m is
    // too near the road the result is 4.5 m; if the first step fails it is 0 and this side closes.
    // The final step is cut to end exactly at the half-width.
    while (width < half_width) {
        const double next = std::min(width + 1.5, half_width);
        if (_clearance(centre + direction * next, low) < WATER_CLEARANCE) break;
        width = next;
    }
    return width;
}

void AutumnCourse::_bank_section(SurfaceBuilder& sb, const Vec3& edge, const Vec3& next_edge, const Vec3& outward,
                                 const Vec3& next_outward, int index) {
    // Each row holds the start and end distance from the water's edge, then the height at each: a
    // lip rising to 0.16 m, its back slope, and a nearly flat outer strip.
    const double BANDS[3][4] = {{0.0, 0.7, 0.018, 0.16}, {0.7, 1.8, 0.16, 0.009}, {1.8, 3.2, 0.018, 0.009}};
    const char* COLOURS[3] = {"71674e", "7e6d44", "95804b"};
    for (int b = 0; b < 3; ++b) {
        const Color here = WheatField::linear(hex(COLOURS[b]).lightened(0.055 * std::sin(0.37 * index)));
        // The far corners take the shade of index + 1, which is the near shade of the next call,
        // so colours meet without a seam along the bank.
        const Color there = WheatField::linear(hex(COLOURS[b]).lightened(0.055 * std::sin(0.37 * (index + 1))));
        const Vec3 a = edge + outward * BANDS[b][0] + UP * BANDS[b][2];
        const Vec3 d = edge + outward * BANDS[b][1] + UP * BANDS[b][3];
        const Vec3 a2 = next_edge + next_outward * BANDS[b][0] + UP * BANDS[b][2];
        const Vec3 d2 = next_edge + next_outward * BANDS[b][1] + UP * BANDS[b][3];
        // Two triangles, each corner in its own section's shade, the front up.
        auto tri = [&](const Vec3& p, const Color& cp, const Vec3& q, const Color& cq, const Vec3& r, const Color& cr) {
            // An upward cross product means the corners run counter-clockwise seen from above. The
            // front is clockwise, so two corners swap together with their colours. The two banks
            // mirror each other, so a fixed order would turn one of them face down.
            const bool up = glm::cross(q - p, r - p).y >= 0.0;
            const Vec3* v[3] = {&p, up ? &r : &q, up ? &q : &r};
            const Color* c[3] = {&cp, up ? &cr : &cq, up ? &cq : &cr};
            for (int k = 0; k < 3; ++k) {
                sb.set_color(*c[k]);
                sb.add_vertex(*v[k]);
            }
        };
        tri(a, here, d, here, d2, there);
        tri(a, here, d2, there, a2, there);
    }
}

std::vector<Vec3> AutumnCourse::_waterside(Node3D* holder, const std::vector<Vec3>& course,
                                           const std::vector<Vec2>& low) {
    const size_t n = course.size();
    std::vector<Vec3> centre(n), across(n), bank_a(n), bank_b(n);
    for (size_t i = 0; i < n; ++i) {
        // The direction spans both neighbours, or just one at either end, which keeps the cross
        // lines of adjacent sections turning gradually.
        const Vec3 prev = course[i > 0 ? i - 1 : i], next = course[i + 1 < n ? i + 1 : i];
        const Vec3 tangent = normalized(flat(next - prev));
        across[i] = glm::cross(UP, tangent);
        centre[i] = Vec3(course[i].x, 0.035, course[i].z);
        // Each side is measured on its own, so the water can be narrow toward the road and full on
        // the far side. Bank a is always on the negative side of `across`; the bank strips and
        // plants below rely on that.
        bank_a[i] = centre[i] - across[i] * _water_width(centre[i], -across[i], course[i].y, low);
        bank_b[i] = centre[i] + across[i] * _water_width(centre[i], across[i], course[i].y, low);
    }
    std::vector<Vec3> keep;
    for (size_t i = 0; i < n; i += 4) {
        const double width = glm::length(bank_b[i] - bank_a[i]);
        // Points every 8 m over the water itself, not just along its edges, since a lake over 80 m
        // wide would otherwise leave room for trees in the middle.
        for (double w = 0.0; w < width; w += 8.0) keep.push_back(glm::mix(bank_a[i], bank_b[i], width > 0 ? w / width : 0.0));
        keep.push_back(bank_b[i]);
    }

    SurfaceBuilder water, banks;
    water.begin();
    banks.begin();
    for (size_t i = 0; i + 1 < n; ++i) {
        const double v0 = double(i) / double(n - 1), v1 = double(i + 1) / double(n - 1);
        const Vec3 c[4] = {bank_a[i], bank_a[i + 1], bank_b[i + 1], bank_b[i]};
        const Vec2 uv[4] = {{0, v0}, {0, v1}, {1, v1}, {1, v0}};
        const bool up = glm::cross(c[1] - c[0], c[2] - c[0]).y >= 0.0 ||
                        glm::cross(c[2] - c[0], c[3] - c[0]).y >= 0.0;
        // Emitted front-clockwise (triangle order a, c, b), so the surface faces up.
        const int ORDER_UP[6] = {0, 2, 1, 0, 3, 2}, ORDER_DOWN[6] = {0, 1, 2, 0, 2, 3};
        water.set_normal(UP);
        for (int k : up ? ORDER_UP : ORDER_DOWN) {
            water.set_uv(uv[k]);
            water.add_vertex(c[k]);
        }
        _bank_section(banks, bank_a[i], bank_a[i + 1], -across[i], -across[i + 1], int(i));
        _bank_section(banks, bank_b[i], bank_b[i + 1], across[i], across[i + 1], int(i));
    }
    auto shader = ShaderMaterial::create("materials/water");
    shader->set_shader_parameter("deep", hex("295268"));
    shader->set_shader_parameter("shallow", hex("56838a"));
    shader->set_shader_parameter("wave_speed", 0.29);
    shader->set_shader_parameter("wave_relief", 0.62);
    shader->set_shader_parameter("surface_roughness", 0.29);
    shader->set_shader_parameter("shore_strength", 0.92);
    VehicleGeometry::mesh_instance(holder, water.commit(), shader, "Mühlbach und Waldsee")->set_cast_shadow(false);
    banks.generate_normals();
    VehicleGeometry::mesh_instance(holder, banks.commit(),
                                   WorldTextures::textured_material(WorldTextures::MUD, Color(1, 1, 1), 0.28, 0.44,
                                                                    0.47, true),
                                   "Uferböschung");
    // Runs before the return because it adds its own trees to `keep`; the groves must respect
    // those too.
    _shore_plants(holder, bank_a, bank_b, across.data(), low, keep);
    return keep;
}

void AutumnCourse::_shore_plants(Node3D* holder, const std::vector<Vec3>& bank_a, const std::vector<Vec3>& bank_b,
                                 const Vec3* across, const std::vector<Vec2>& low, std::vector<Vec3>& keep) {
    Rng rng(2411);
    auto* shore = holder->create_child<Node3D>();
    auto stone = WorldTextures::textured_material(WorldTextures::ROCK, hex("827581"), 0.35, 0.63, 0.64);
    const std::shared_ptr<Material> lobes[3] = {VehicleGeometry::material(hex("777a3e"), 0.85),
                                                VehicleGeometry::material(hex("b88a35"), 0.89),
                                                VehicleGeometry::material(hex("b55c28"), 0.87)};
    const int count = int(bank_a.size());
    for (int row = 44; row < count - 5; row += 7)
        for (int bank = 0; bank < 2; ++bank) {
            const Vec3 here = bank == 0 ? bank_a[size_t(row)] : bank_b[size_t(row)];
            const Vec3 other = bank == 0 ? bank_b[size_t(row)] : bank_a[size_t(row)];
            Vec3 outward = flat(here - other);
            // Where the road has closed the water from both sides the banks coincide and their
            // difference has no direction, so the section's cross line is used, negative for bank
            // a.
            outward = glm::length(outward) > 1e-6 ? normalized(outward) : across[row] * (bank == 0 ? -1.0 : 1.0);
            const Vec3 spot = here + outward * rng.randf_range(0.7, 2.2);
            if (_clearance(spot, low) < 13.8) continue;
            const double w = rng.randf_range(0.66, 1.55);
            FleetParts::ellipsoid(shore, spot - UP * 0.065, Vec3(w, 0.47 * w, 0.69 * w), stone);
            // Measured from the stone's centre past its half-width, so a larger stone pushes the
            // fern further out.
            const Vec3 fern = spot + outward * (w + 0.68);
            for (int k = 0; k < 4; ++k) {
                const double dx = rng.randf_range(-0.85, 0.85), dy = rng.randf_range(0.12, 0.52),
                             dz = rng.randf_range(-0.65, 0.65);
                FleetParts::ellipsoid(shore, fern + Vec3(dx, dy, dz), Vec3(0.76, 0.58, 0.68), lobes[(row + bank) % 3]);
            }
            // Rows advance by 7 from 44, so the remainder is 2 at 44, 65, 86 and so on: every
            // third row gets a tree on each bank where there is space.
            if (row % 3 != 2) continue;
            const Vec3 at = with_ground(fern + outward * 4.0);
            if (_clearance(at, low) <= 18.5) continue;
            auto tree = ForestTrees::create("autumn_bright", rng.randf_range(8.6, 11.3), rng);
            tree->set_position(at);
            tree->set_rotation(Vec3(0, rng.randf() * TAU, 0));
            // Added to the holder and not to `shore`, which keeps the trees out of the merge
            // below. The merge comes last because it needs all stones and ferns in place.
            holder->add_child(std::move(tree));
            keep.push_back(at);
        }
    VehicleGeometry::merge_solids(shore, VehicleGeometry::WIDE_CELL);
}

std::vector<Vec3> AutumnCourse::_groves(Node3D* holder, const std::vector<Vec2>& route, const std::vector<Vec3>& keep) {
    Rng rng(5934);
    std::vector<Vec2> kept;
    for (const Vec3& p : keep) kept.push_back(plan(p));
    std::map<std::tuple<int, int, int>, std::vector<Transform3D>> tiles;
    std::vector<Vec3> placed;
    for (int row = 0; row < 52; ++row)
        for (int col = 0; col < 43; ++col) {
            // An 8 m grid with up to 2.4 m of jitter each way: neighbouring trees stay at least
            // 3.2 m apart without any check between them.
            const double x = -195.0 + 8.0 * col + rng.randf_range(-2.4, 2.4);
            const double z = -201.0 + 8.0 * row + rng.randf_range(-2.4, 2.4);
            double density = -std::numeric_limits<double>::infinity();
            for (const auto& g : GROVES) {
                const double u = (x - g[0]) / g[2], v = (z - g[1]) / g[3];
                // 1 at an ellipse's centre, 0 on its rim and negative outside. The largest value
                // wins, so overlapping groves merge instead of adding up.
                density = std::max(density, 1.0 - (u * u + v * v));
            }
            // The random threshold frays the rim: below 0.34 some trees drop out, above it none
            // do, which is within about 81 % of the radius. Outside all ellipses the density is
            // negative and never passes.
            if (density < rng.randf_range(0.0, 0.34) || std::hypot(x, z) > 210.0) continue;
            if (std::hypot(x - 25.0, z - 62.0) < 24.0) continue;
            const Vec3 p(x, 0.0, z);
            // The road distance uses the whole route, raised stretches included, because a tree
            // would reach up beside them.
            if (_clearance(p, route) < 23.0 || _clearance(p, kept) < 9.0) continue;
            const int variant = int(rng.randi_range(0, ForestTrees::VARIANTS - 1));
            // A multimesh carries a single mesh, so the variant is part of the key. Rounding down
            // instead of toward zero keeps the tiles equal around the origin: x = -10 falls in
            // tile -1 and x = 10 in tile 0.
            const auto tile = std::make_tuple(int(std::floor(x / 72.0)), int(std::floor(z / 72.0)), variant);
            const double s = rng.randf_range(7.1, 13.4);
            const double angle = rng.randf() * TAU;
            const double tall = rng.randf_range(0.83, 1.31);
            tiles[tile].push_back(
                Transform3D(basis_from_axis_angle(UP, angle) * basis_from_scale(Vec3(s, s * tall, s)), p));
            placed.push_back(p);
        }
    auto* groves = holder->create_child<Node3D>("Baumgruppen");
    std::vector<std::shared_ptr<Mesh>> meshes;
    // The position in this list is the variant number stored in each tile's key, so the order must
    // stay.
    for (int v = 0; v < ForestTrees::VARIANTS; ++v) meshes.push_back(ForestTrees::autumn_grove_mesh(v));
    for (const auto& [tile, poses] : tiles) {
        auto mm = MultiMesh::create();
        mm->set_mesh(meshes[size_t(std::get<2>(tile))]);
        mm->set_instance_count(int(poses.size()));
        for (int i = 0; i < int(poses.size()); ++i) mm->set_instance_transform(i, poses[size_t(i)]);
        groves->create_child<MultiMeshInstance3D>("Baumgruppe")->set_multimesh(mm);
    }
    return placed;
}
