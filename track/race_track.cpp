/*
 * Answers where things are along the track and builds the track's dressing once at start-up.
 * Positions are offsets in metres along the closed baked curve; transform_at turns them into
 * frames from which barriers, markings, ramps and grid boxes are laid out. Distances in jumps,
 * lava, bridges and barrier_spans count from the finish line instead, so finish_offset is added or
 * subtracted before they meet a curve offset. _ready checks the nodes and runs _start_up, whose
 * steps depend on their order and pass along a shared list of blocked points. Most build steps
 * first remove the node they are about to create, so they can also replace one already in the
 * scene.
 */
#include "track/race_track.h"

#include "engine/core/log.h"
#include "engine/core/rng.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/animation_player.h"
#include "engine/render/font.h"
#include "engine/render/label_3d.h"
#include "engine/render/skeleton_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "toolkit/world_textures.h"
#include "track/decor.h"
#include "track/edges.h"
#include "track/grass_tufts.h"
#include "track/race_ramps.h"
#include "track/road_patches.h"
#include "track/track_bridges.h"
#include "track/track_hazards.h"
#include "track/track_worlds.h"
#include "track/tunnels.h"

#include <cmath>

namespace {

constexpr Color PAINT_WHITE = Color(0.95f, 0.95f, 0.9f);
constexpr Color CURB_FADE_GREY = Color(0.41f, 0.40f, 0.36f);
constexpr const char* GRID_FONT = "assets/fonts/LilitaOne-Regular.ttf";

// Bounds are strict; a pit lying on a bound to within rounding (a micrometre) counts as outside.
constexpr double BOUND_EPS = 1e-6;

// Signed distance wrapped into [-L/2, L/2).
double wrap_half(double d, double L) { return fposmod(d + L * 0.5, L) - L * 0.5; }

// White base with the colour taken from the vertices, so one mesh can hold several paints. Culling
// is off, so the paint shows from either side whatever its winding.
std::shared_ptr<StandardMaterial> paint_material(double roughness) {
    auto m = StandardMaterial::create(Color(1, 1, 1, 1), roughness);
    m->vertex_color_use_as_albedo = true;
    m->cull_mode = StandardMaterial::CullMode::DISABLED;
    return m;
}

// A quad a-b-c-d (counter-clockwise seen from its front) into a builder in the renderer's order.
void add_quad(SurfaceBuilder& sb, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    sb.add_vertex(a);
    sb.add_vertex(c);
    sb.add_vertex(b);
    sb.add_vertex(a);
    sb.add_vertex(d);
    sb.add_vertex(c);
}

// A flat quad on a frame's plane, lateral range [x0, x1] and along range [z0, z1] in the frame
// (negative z is ahead), raised `lift` along the frame's up; front faces up.
void frame_rect(SurfaceBuilder& sb, const Transform3D& f, double x0, double x1, double z0, double z1, double lift) {
    auto at = [&](double x, double z) { return f.origin + f.basis[0] * x + f.basis[1] * lift + f.basis[2] * z; };
    sb.set_normal(f.basis[1]);
    // Seen from above: (x0, z1) -> (x1, z1) -> (x1, z0) -> (x0, z0) runs counter-clockwise.
    add_quad(sb, at(x0, z1), at(x1, z1), at(x1, z0), at(x0, z0));
}

}  // namespace

RaceTrack::RaceTrack(std::string name) : Node3D(std::move(name)) {}

// --- Binding and start-up

void RaceTrack::bind_nodes() {
    path = get_node_as<Path3D>("TrackPath");
    finish_line = get_node_as<Node3D>("FinishLine");
}

// Binding this early lets length() and the other queries answer before _ready has built anything.
void RaceTrack::_enter_tree() { bind_nodes(); }

void RaceTrack::_ready() {
    // Building happens at most once per instance. The flag is set before the checks, so a failed
    // start is not tried again either.
    if (_built) return;
    _built = true;
    bind_nodes();
    // The build steps use finish_line without testing it and divide by the length, so nothing is
    // built unless all of this holds.
    if (!path || !path->get_curve() || length() <= 0.0 || !finish_line) {
        log_error("RaceTrack '%s': ohne \"TrackPath\" mit Länge und \"FinishLine\" wird nichts gebaut",
                  get_name().c_str());
        return;
    }
    _start_up();
}

// Runs once, in a fixed order. `blocked` gathers points through the world steps and is handed to
// the decor after the last of them.
void RaceTrack::_start_up() {
    // The world that dresses this track says what the furniture should know of it.
    std::vector<Vec3> blocked;
    // Cleared so that PREPARE starts from defaults instead of values left in `world`.
    world = {};
    TrackWorlds::run(TrackWorlds::Step::PREPARE, *this, blocked);
    // The track's own dressing: finish line, jumps, barriers, markings and horizon.
    _build_finish_line();
    _build_jumps();
    if (barriers)
        _build_barriers();
    else
        _remove("Barriers");
    if (markings)
        _build_markings();
    else
        _remove("Markings");
    _build_horizon();
    // The ground the road runs on: the worlds' ground, hazards, tunnels, bridges and edges, then
    // the worlds' water.
    TrackWorlds::run(TrackWorlds::Step::GROUND, *this, blocked);
    TrackHazards::build(this);
    Tunnels::build(this);
    TrackBridges::build(this);
    if (edge_style == "mountain")
        Edges::mountain(this);
    else
        Edges::for_route(this);
    TrackWorlds::run(TrackWorlds::Step::WATER, *this, blocked);
    // The world builders whose scenery keeps ground clear of the scatterer.
    TrackWorlds::run(TrackWorlds::Step::GROUNDS, *this, blocked);
    // The worlds' last builders, then the scattered scenery round all the points they keep clear.
    TrackWorlds::run(TrackWorlds::Step::BASE, *this, blocked);
    // Must come after the BASE step: rebuild scatters round the points in extra_blocked, and later
    // additions would not reach it. The move gives the list away, so `blocked` is finished with
    // here.
    if (auto* decor = get_node_as<Decor>("Decor")) {
        decor->extra_blocked = std::move(blocked);
        decor->rebuild();
    }
    // Finishing touches: grass tufts, road-gap patches (they finish two physics steps later) and
    // textures.
    GrassTufts::build(this);
    RoadPatches::start(this);
    WorldTextures::apply(this);
    // The dressing's own meshes are finished: once drawn, the renderer alone need hold them.
    mark_unshared_meshes_gpu_only(this);
}

// Detaches the first direct child of this name, or does nothing if there is none. The name is free
// as soon as this returns, so a build step can create its replacement straight away.
void RaceTrack::_remove(const std::string& node_name) {
    Node* child = nullptr;
    for (int i = 0; i < get_child_count() && !child; ++i)
        if (get_child(i)->get_name() == node_name) child = get_child(i);
    if (!child) return;
    std::unique_ptr<Node> gone = remove_child(child);
    if (!is_inside_tree()) return;  // freed right here
    // Inside a tree the node lives on, detached, until the end of the frame: code further up the
    // stack may still hold it.
    _trash.push_back(std::move(gone));
    // Only the first node put in the trash schedules the clearing; others removed before it runs
    // go with it.
    if (_trash.size() == 1) call_deferred([this] { _trash.clear(); });
}

std::unique_ptr<Node> RaceTrack::_copy_self() const {
    auto c = std::make_unique<RaceTrack>();
    _copy_into(*c);
    return c;
}

// Values outside RaceTrackSettings have to be listed here one by one to reach a copy.
void RaceTrack::_copy_into(RaceTrack& copy) const {
    Node3D::_copy_into(copy);
    static_cast<RaceTrackSettings&>(copy) = *this;
    copy.scene_name = scene_name;
    copy.road_width = road_width;
    copy.road_width_profile = road_width_profile;
    copy.world = world;
}

// --- Queries

const Curve3D* RaceTrack::_curve() const { return path ? path->get_curve().get() : nullptr; }

// Zero means there is no usable curve. Callers test `!(L > 0.0)`, which catches a NaN as well.
double RaceTrack::length() const {
    const Curve3D* c = _curve();
    return c ? c->get_baked_length() : 0.0;
}

// Takes a point in global space; the curve is stored in the path's own space, hence to_local. The
// parameter hides the member `world` in here.
double RaceTrack::closest_offset(const Vec3& world) const {
    if (!path || !path->get_curve()) return 0.0;
    return path->get_curve()->get_closest_offset(path->to_local(world));
}

// Brings any offset into one lap: with a length of 100, -5 becomes 95. Infinite and NaN offsets
// become 0 so that they do not spread into positions.
double RaceTrack::wrap(double offset) const {
    double L = length();
    if (!(L > 0.0) || !std::isfinite(offset)) return 0.0;
    return fposmod(offset, L);
}

// Linear interpolation in a closed list of (offset, value) pairs, which must be sorted by offset.
// An empty list gives the fallback, a single entry holds all round the lap.
double RaceTrack::profile_at(const std::vector<Vec2>& profile, double fallback, double offset, double lap) {
    if (profile.empty()) return fallback;
    if (profile.size() == 1) return profile[0].y;
    for (size_t i = 0; i + 1 < profile.size(); ++i)
        if (offset >= profile[i].x && offset <= profile[i + 1].x) {
            const double span = profile[i + 1].x - profile[i].x;
            // Two entries may share an offset to make a step; the test avoids dividing by their
            // zero span.
            return span > 0 ? lerp(profile[i].y, profile[i + 1].y, (offset - profile[i].x) / span) : profile[i + 1].y;
        }
    // Across the seam, from the last entry to the first.
    const Vec2& last = profile.back();
    const Vec2& first = profile.front();
    // The gap runs over the end of the lap. With lap 100 and entries (10, 8) and (60, 12) the span
    // is 50: offset 80 is 20 in and gives 10.4, offset 5 is 45 in and gives 8.4.
    const double span = first.x + lap - last.x;
    const double t = offset >= last.x ? offset - last.x : offset + lap - last.x;
    return span > 0 ? lerp(last.y, first.y, t / span) : first.y;
}

// The profile holds full widths, keyed by curve offset and not by distance from the finish line.
double RaceTrack::road_half_width(double offset) const {
    return 0.5 * profile_at(road_width_profile, road_width, wrap(offset), length());
}

// Finding the closest offset means searching the curve, and many queries need the finish, so the
// result is kept until the curve's version or the marker's global position changes. Without a
// curve or marker the finish is at 0.
double RaceTrack::_finish_cached() const {
    const Curve3D* c = _curve();
    if (!c || !finish_line) return 0.0;
    Vec3 pos = finish_line->get_global_position();
    if (c->get_version() != _finish_version || pos != _finish_pos) {
        _finish_version = c->get_version();
        _finish_pos = pos;
        _finish_value = c->get_closest_offset(path->to_local(pos));
    }
    return _finish_value;
}

double RaceTrack::finish_offset() const { return _finish_cached(); }

// Frame on the road at `offset`: -Z ahead, X to the right, Y up, shifted `side` metres to the
// right. A negative `direction` turns it round, so left and right swap too. X is level by
// construction, which means the frame pitches with the road but never banks. Without a curve it is
// the identity.
Transform3D RaceTrack::transform_at(double offset, double direction, double side) const {
    const Curve3D* c = _curve();
    double L = c ? c->get_baked_length() : 0.0;
    if (!(L > 0.0)) return Transform3D();
    double here = std::isfinite(offset) ? fposmod(offset, L) : 0.0;
    double dir = direction < 0.0 ? -1.0 : 1.0;
    const Transform3D& g = path->get_global_transform();
    Vec3 p = g.xform(c->sample_baked(here));
    // Heading is the chord to a point 2 m on, which smooths small kinks. The wrap lets it look
    // across the seam: at 99 on a 100 m lap it aims at 1.
    Vec3 a = g.xform(c->sample_baked(fposmod(here + 2.0 * dir, L)));
    Vec3 forward = a - p;
    double fl = glm::length(forward);
    // If both samples coincide there is no heading, so the frame falls back to -Z instead of
    // dividing by zero.
    forward = fl > 1e-9 ? forward / fl : Vec3(0, 0, -1);
    Vec3 back = -forward;
    Vec3 x = glm::cross(Vec3(0, 1, 0), back);
    double xl = glm::length(x);
    // A vertical heading has no sideways direction of its own; world X is perpendicular to it and
    // serves instead.
    x = xl > 1e-9 ? x / xl : Vec3(1, 0, 0);
    Vec3 y = glm::cross(back, x);
    return Transform3D(Basis(x, y, back), p + x * side);
}

// Respawn spot: RESPAWN_BACK metres back against the driving direction, or further back when that
// lands near lava.
double RaceTrack::safe_offset(double offset, double direction) const {
    double L = length();
    if (!(L > 0.0)) return 0.0;
    double dir = direction < 0.0 ? -1.0 : 1.0;
    double spot = wrap(offset - dir * RESPAWN_BACK);
    if (lava.empty()) return spot;
    double F = _finish_cached();
    // Half the pool plus 16 m to either side. With lava_length 10 this is 21: driving forwards, a
    // spot at 190 near a pool at 200 is 10 away, so it moves to 179 less RESPAWN_RUNUP.
    double half_zone = lava_length * 0.5 + 16.0;
    for (double entry : lava) {
        double centre = fposmod(F + entry, L);
        if (std::abs(wrap_half(spot - centre, L)) < half_zone - BOUND_EPS) return wrap(centre - dir * (half_zone + RESPAWN_RUNUP));
    }
    return spot;
}

// True when a pool's centre lies less than `before` metres ahead or less than `after` metres
// behind, as seen in the driving direction.
bool RaceTrack::near_lava(double offset, double direction, double before, double after) const {
    double L = length();
    if (!(L > 0.0) || lava.empty()) return false;
    double dir = direction < 0.0 ? -1.0 : 1.0;
    double F = _finish_cached();
    for (double entry : lava) {
        double centre = fposmod(F + entry, L);
        // Positive is ahead. Driving backwards from 50, a pool at 40 gives (40 - 50) * -1 = 10 m
        // ahead.
        double ahead = wrap_half((centre - offset) * dir, L);
        if (-after + BOUND_EPS < ahead && ahead < before - BOUND_EPS) return true;
    }
    return false;
}

// --- Grid boxes

void RaceTrack::add_grid_boxes(double direction, int rows, double first, double row_spacing, double lane) {
    _remove("GridBoxes");
    if (!(length() > 0.0)) return;
    double dir = direction < 0.0 ? -1.0 : 1.0;
    double F = finish_offset();
    rows = std::clamp(rows, 0, 64);  // a grid of more than 128 boxes is a caller's mistake
    // A lane of 0 would put two boxes on the same spot, so it means a single column down the
    // middle.
    std::vector<double> lanes = lane == 0.0 ? std::vector<double>{0.0} : std::vector<double>{-lane, lane};

    SurfaceBuilder sb;
    sb.begin();
    sb.set_color(PAINT_WHITE);
    auto* holder = create_child<MeshInstance3D>("GridBoxes");
    auto font = Font::load(GRID_FONT);
    int number = 0;
    for (int r = 0; r < rows; ++r) {
        // May fall below zero or past the lap; transform_at wraps it. Finish at 100, first 8,
        // spacing 6, driving forwards: row 2 stands at 100 - 20 = 80.
        double slot = F - dir * (first + r * row_spacing);
        for (double lat : lanes) {
            Transform3D f = transform_at(slot, dir, lat);
            // Front bar 2.0 to 2.2 m ahead (ahead is -Z), side lines from 2.6 m behind to the bar.
            frame_rect(sb, f, -1.4, 1.4, -2.2, -2.0, 0.04);
            frame_rect(sb, f, -1.4, -1.2, -2.0, 2.6, 0.04);
            frame_rect(sb, f, 1.2, 1.4, -2.0, 2.6, 0.04);
            // The number lies flat ahead of the box, its top towards the driving direction.
            auto* label = holder->create_child<Label3D>("Nummer" + std::to_string(++number));
            label->set_text(std::to_string(number));
            label->set_font(font);
            label->set_font_size(96);
            label->set_pixel_size(0.005);
            label->set_modulate(Color::html("#e8dfc4"));
            label->set_outline_size(0);
            // Lays the text down: its up axis is the driving direction and its face points along
            // the road's up. The minus keeps the basis right-handed, so the digits are not
            // mirrored.
            Basis flat(f.basis[0], -f.basis[2], f.basis[1]);
            label->set_transform(Transform3D(flat, f.origin + f.basis[1] * 0.065 - f.basis[2] * 3.1));
        }
    }
    holder->set_mesh(sb.commit());
    holder->set_material_override(paint_material(0.7));
    holder->set_cast_shadow(false);
}

// --- Build steps

void RaceTrack::_build_finish_line() {
    // Moves the marker from where it was placed onto the curve and turns it with the road. The
    // placed position only chooses the offset; the 5 cm lift keeps the stripe clear of the road.
    // Moving the marker also makes _finish_cached search afresh on its next call.
    Transform3D f = transform_at(finish_offset());
    f.origin.y += 0.05;
    finish_line->set_global_transform(f);
    auto* mesh_node = cast<MeshInstance3D>(finish_line);
    // A marker that is no mesh is still moved, it just gets no stripe.
    if (!mesh_node) return;
    // A stripe 12 m across and 2 m along, in the marker's own frame.
    SurfaceBuilder sb;
    sb.begin();
    sb.set_normal(Vec3(0, 1, 0));
    sb.set_uv(Vec2(0, 0));
    // Corners anticlockwise from above, starting rear left; the vertices below go out as a-c-b and
    // a-d-c. Texture v runs from 0 at the front edge to 1 at the rear.
    Vec3 a(-6, 0, 1), b(6, 0, 1), c(6, 0, -1), d(-6, 0, -1);
    sb.set_uv(Vec2(0, 1));
    sb.add_vertex(a);
    sb.set_uv(Vec2(1, 0));
    sb.add_vertex(c);
    sb.set_uv(Vec2(1, 1));
    sb.add_vertex(b);
    sb.set_uv(Vec2(0, 1));
    sb.add_vertex(a);
    sb.set_uv(Vec2(0, 0));
    sb.add_vertex(d);
    sb.set_uv(Vec2(1, 0));
    sb.add_vertex(c);
    mesh_node->set_mesh(sb.commit());
    mesh_node->set_material_override(ShaderMaterial::create("materials/finish_line"));
    mesh_node->set_cast_shadow(false);
}

// The holder stays untransformed, which RaceRamps::build relies on when it places a ramp by its
// track frame.
void RaceTrack::_build_jumps() {
    _remove("Jumps");
    auto* holder = create_child<Node3D>("Jumps");
    for (double distance : jumps) RaceRamps::build(this, holder, distance);
}

// Invisible walls at BARRIER_OFFSET to both sides, built as collision triangles without a mesh.
void RaceTrack::_build_barriers() {
    _remove("Barriers");
    double L = length();
    double F = finish_offset();
    std::vector<Vec3> faces;
    for (double d = 0.0; d < L; d += 2.0) {
        // No spans at all means walls round the whole lap.
        if (!barrier_spans.empty()) {
            bool kept = false;
            // A section is kept when its start lies in a span. Measuring from the span's start
            // lets a span cross the finish line: with a lap of 100 and the finish at 0, span (90,
            // 110) keeps d = 5, since 5 - 90 wraps to 15, within 20.
            for (const Vec2& span : barrier_spans)
                if (fposmod(d - F - span.x, L) <= span.y - span.x) {
                    kept = true;
                    break;
                }
            if (!kept) continue;
        }
        // The last section is cut at L, which transform_at wraps to 0, so the wall closes on its
        // own beginning.
        Transform3D f0 = transform_at(d), f1 = transform_at(std::min(d + 2.0, L));
        for (double lat : {-BARRIER_OFFSET, BARRIER_OFFSET}) {
            // Starting 0.5 m under the road leaves no slit at the foot for a car to catch in.
            Vec3 a0 = f0.origin + f0.basis[0] * lat - f0.basis[1] * 0.5;
            Vec3 a1 = f1.origin + f1.basis[0] * lat - f1.basis[1] * 0.5;
            Vec3 b0 = f0.origin + f0.basis[0] * lat + f0.basis[1] * barrier_height;
            Vec3 b1 = f1.origin + f1.basis[0] * lat + f1.basis[1] * barrier_height;
            faces.insert(faces.end(), {a0, a1, b1, a0, b1, b0});
        }
    }
    auto* body = create_child<StaticBody3D>("Barriers");
    // The body stays as an empty node, but a shape without triangles is not created.
    if (faces.empty()) return;
    auto* shape = body->create_child<CollisionShape3D>("Wand");
    shape->set_shape(Shape3D::concave(std::move(faces)));
}

// Paints curbs in the bends and dashes down the middle, working on stations at most 1 m apart.
void RaceTrack::_build_markings() {
    _remove("Markings");
    auto* holder = create_child<Node3D>("Markings");
    double L = length();
    // Rounded up so that whole stations fit the lap exactly: 250.4 m gives 251 stations of about
    // 0.998 m and no odd piece at the seam.
    int n = std::max(int(std::ceil(L)), 1);
    double s = L / n;
    std::vector<Transform3D> frames(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) frames[size_t(i)] = transform_at(i * s);
    // Wraps, so stations before 0 or past the end can be asked for.
    auto frame = [&](int i) -> const Transform3D& { return frames[size_t(posmod(i, n))]; };

    // Turn per metre over eight stations, mapped so that gentle bends count for nothing.
    std::vector<double> bend(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Vec3 b0 = flat(frame(i - 4).basis[2]), b1 = flat(frame(i + 4).basis[2]);
        double ang = (glm::length(b0) > 1e-9 && glm::length(b1) > 1e-9) ? angle_to(b0, b1) : 0.0;
        // Radians per metre. A bend wider than about 133 m (0.0075) counts as straight, one
        // tighter than 62.5 m (0.016) counts fully; 0.08 rad over 8 m is 0.01 and gives about
        // 0.21.
        bend[size_t(i)] = smoothstep(0.0075, 0.016, ang / std::max(8.0 * s, 0.01));
    }
    const double F = finish_offset();
    std::vector<double> w(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        // Weighted mean over 13 stations, with weights 1 up to 7 and back to 1, 49 in sum. It lets
        // a curb begin before its bend and run out after it instead of starting at full width.
        for (int k = -6; k <= 6; ++k) sum += (7 - std::abs(k)) * bend[size_t(posmod(i + k, n))];
        double f = smoothstep(0.12, 0.68, sum / 49.0);
        // No curb on a timber deck or within 0.8 m of its ends: the planks carry no paint, and a
        // curb crown would stick up through them.
        const double dist = fposmod(i * s - F, L);
        // The larger term is the distance outside the deck, negative on it. For a deck from 40 to
        // 60, a station at 62 is 2 m clear and keeps about 0.47 of its curb.
        for (const Vec2& br : bridges) f *= smoothstep(0.8, 3.3, std::max(br.x - dist, dist - br.y));
        w[size_t(i)] = f;
    }

    // Curbs: an inner strip up to the crown and an outer strip down to the edge, on both sides.
    SurfaceBuilder curbs;
    curbs.begin();
    curbs.set_smooth_group(SurfaceBuilder::FLAT);
    bool any_curb = false;
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        double wi = w[size_t(i)], wj = w[size_t(j)];
        // With no width at either end the section would be a strip without area.
        if (std::max(wi, wj) <= 0.002) continue;
        any_curb = true;
        // The colour changes every two stations, so about every 2 m.
        Color base = (i / 2) % 2 == 0 ? curb_color_a : curb_color_b;
        Color dark = base.darkened(0.19);
        const Transform3D& f0 = frame(i);
        const Transform3D& f1 = frame(i + 1);
        for (double side : {-1.0, 1.0}) {
            // Cross-section points at one station: inner edge, crown, outer edge.
            auto section = [&](const Transform3D& f, double wv, Vec3 out[3]) {
                // The weight scales the curb's width and crown together. At 1 the crown is 0.8 m
                // out and 0.142 up; at 0 the three points share one lateral position and the curb
                // has closed up.
                double lat[3] = {CURB_INNER, CURB_INNER + 0.8 * wv, CURB_INNER + 1.12 * wv};
                double up[3] = {0.047, 0.047 + 0.095 * wv, 0.047 - 0.019};
                for (int k = 0; k < 3; ++k) out[k] = f.origin + f.basis[0] * (side * lat[k]) + f.basis[1] * up[k];
            };
            Vec3 p0[3], p1[3];
            section(f0, wi, p0);
            section(f1, wj, p1);
            // Narrowing curbs blend up to 38 % into grey, so their ends do not stop in full
            // colour.
            auto fade = [](const Color& c, double wv) { return c.lerp(CURB_FADE_GREY, (1.0 - wv) * 0.38); };
            for (int strip = 0; strip < 2; ++strip) {
                const Color& col = strip == 0 ? base : dark;
                Vec3 q[4] = {p0[strip], p0[strip + 1], p1[strip + 1], p1[strip]};
                double qw[4] = {wi, wi, wj, wj};
                Vec3 nrm = glm::cross(q[1] - q[0], q[3] - q[0]);
                // Both sides use the same corner order, which gives mirrored normals; turning them
                // upwards lights the two curbs alike. The winding may stay as it is because the
                // paint is drawn from both sides.
                if (nrm.y < 0.0) nrm = -nrm;
                nrm = normalized(nrm);
                int order[6] = {0, 1, 2, 0, 2, 3};
                for (int k : order) {
                    curbs.set_normal(nrm);
                    curbs.set_color(fade(col, qw[k]));
                    curbs.add_vertex(q[k]);
                }
            }
        }
    }
    if (any_curb) {
        auto* node = holder->create_child<MeshInstance3D>("Curbs");
        node->set_mesh(curbs.commit());
        node->set_material_override(paint_material(0.7));
    }

    // Centre dashes: 3 m of paint every 8 m.
    SurfaceBuilder dashes;
    dashes.begin();
    dashes.set_color(PAINT_WHITE);
    // Same 0.8 m margin as for the curbs. A piece is dropped if either of its ends is on a deck.
    auto on_deck = [&](double offset) {
        const double dist = fposmod(offset - F, L);
        for (const Vec2& br : bridges)
            if (dist >= br.x - 0.8 && dist <= br.y + 0.8) return true;
        return false;
    };
    for (int d = 0; d < n; d += 8) {
        double end = std::min(d + 3.0, L);
        // Pieces of 1 m let a dash follow the bend, and the small tolerance avoids a last piece of
        // no length. On a 250.4 m lap the dash at 248 gets two full pieces and one of 0.4 m.
        for (double a = d; a < end - 1e-9; a += 1.0) {
            double b = std::min(a + 1.0, end);
            if (on_deck(a) || on_deck(b)) continue;
            Transform3D fa = transform_at(a), fb = transform_at(b);
            Vec3 up_a = fa.basis[1] * 0.04, up_b = fb.basis[1] * 0.04;
            Vec3 l0 = fa.origin - fa.basis[0] * 0.12 + up_a, r0 = fa.origin + fa.basis[0] * 0.12 + up_a;
            Vec3 l1 = fb.origin - fb.basis[0] * 0.12 + up_b, r1 = fb.origin + fb.basis[0] * 0.12 + up_b;
            dashes.set_normal(fa.basis[1]);
            add_quad(dashes, l0, r0, r1, l1);
        }
    }
    auto* dash_node = holder->create_child<MeshInstance3D>("CentreDashes");
    dash_node->set_mesh(dashes.commit());
    dash_node->set_material_override(paint_material(0.7));
    dash_node->set_cast_shadow(false);
}

// Both kinds of horizon are named "Hills", so one removal covers either. A value other than "city"
// or "hills" leaves no horizon.
void RaceTrack::_build_horizon() {
    _remove("Hills");
    if (horizon == "city")
        _build_skyline();
    else if (horizon == "hills")
        _build_hills();
}

// A ring of land round the track from four circles of 72 points. The inner circle has base 0 and
// lies half a metre under zero height, the third is the ridge and the outer one drops again. The
// fixed seed gives the same hills on every run.
void RaceTrack::_build_hills() {
    Rng rng(42);
    const int RINGS = 4, POINTS = 72;
    const double RADIUS[RINGS] = {1.0, 1.28, 1.67, 2.1};
    const double BASE[RINGS] = {0.0, 0.55, 1.0, 0.4};
    Vec3 pts[RINGS][POINTS];
    double heights[RINGS][POINTS];
    for (int r = 0; r < RINGS; ++r)
        for (int j = 0; j < POINTS; ++j) {
            // A number is drawn even where the base is 0. Skipping that draw would shift the
            // sequence and reshape the outer circles.
            double h = hill_height * BASE[r] * rng.randf_range(0.4, 1.3);
            double ang = TAU * j / POINTS;
            double rad = hill_radius * RADIUS[r];
            heights[r][j] = h;
            pts[r][j] = Vec3(std::cos(ang) * rad, h - 0.5, std::sin(ang) * rad);
        }
    SurfaceBuilder sb;
    sb.begin();
    sb.set_normal(Vec3(0, 1, 0));
    auto colour = [&](int r, int j) {
        // Brightness from 0.85 in the low parts to 1.15 at full height. The floor of 1 keeps a
        // hill_height of 0 from dividing by zero.
        double k = 0.85 + 0.3 * clampd(heights[r][j] / std::max(hill_height, 1.0), 0.0, 1.0);
        return Color(float(hill_color.r * k), float(hill_color.g * k), float(hill_color.b * k), hill_color.a);
    };
    auto vertex = [&](int r, int j) {
        sb.set_color(colour(r, j));
        sb.set_uv(Vec2(pts[r][j].x, pts[r][j].z));
        sb.add_vertex(pts[r][j]);
    };
    for (int r = 0; r + 1 < RINGS; ++r)
        for (int j = 0; j < POINTS; ++j) {
            int k = (j + 1) % POINTS;
            // A patch is left out only when all four corners are past the cut, so the edge stays
            // ragged and does not end short of the limit.
            if (pts[r][j].z < horizon_cut_z && pts[r][k].z < horizon_cut_z && pts[r + 1][j].z < horizon_cut_z &&
                pts[r + 1][k].z < horizon_cut_z)
                continue;
            // Inner j, inner k, outer k, outer j runs counter-clockwise seen from above; emitted in
            // the renderer's (clockwise) order so that the front faces up.
            vertex(r, j);
            vertex(r + 1, k);
            vertex(r, k);
            vertex(r, j);
            vertex(r + 1, j);
            vertex(r + 1, k);
        }
    auto* node = create_child<MeshInstance3D>("Hills");
    node->set_mesh(sb.commit());
    node->set_material_override(WorldTextures::textured_material(WorldTextures::GRASS, Color(1, 1, 1, 1), 0.05, 0.35, 0.3, true));
}

void RaceTrack::_build_skyline() {
    Rng rng(7);
    SurfaceBuilder sb;
    sb.begin();
    sb.set_smooth_group(SurfaceBuilder::FLAT);
    for (int r = 0; r < 3; ++r) {
        double radius = hill_radius * (1.0 + 0.35 * r);
        int count = 40 + 12 * r;
        for (int i = 0; i < count; ++i) {
            // Shifts a building by at most 0.3 of a place, so two neighbours in a ring stay at
            // least 0.4 of a place apart.
            double u = rng.randf_range(-0.3, 0.3);
            double ang = TAU * (i + u) / count;
            Vec3 centre(std::cos(ang) * radius, 0.0, std::sin(ang) * radius);
            // Skipped before its size is drawn, so changing horizon_cut_z also changes the sizes
            // and places of the buildings that follow.
            if (centre.z < horizon_cut_z) continue;
            double w = rng.randf_range(14.0, 30.0);
            double h = rng.randf_range(18.0, 45.0) * (1.0 + 0.6 * r);
            double d = rng.randf_range(14.0, 30.0);
            centre.y = h * 0.5;
            // Turns the box's X axis to point away from the centre: `w` is measured outwards and
            // `d` along the ring.
            Basis turn = basis_from_axis_angle(Vec3(0, 1, 0), -ang);
            auto corner = [&](double sx, double sy, double sz) {
                return centre + turn * Vec3(sx * w * 0.5, sy * h * 0.5, sz * d * 0.5);
            };
            // Six faces, each counter-clockwise seen from outside; add_quad emits the renderer's order.
            Vec3 c000 = corner(-1, -1, -1), c100 = corner(1, -1, -1), c010 = corner(-1, 1, -1), c110 = corner(1, 1, -1);
            Vec3 c001 = corner(-1, -1, 1), c101 = corner(1, -1, 1), c011 = corner(-1, 1, 1), c111 = corner(1, 1, 1);
            // Five faces are enough, since the bottom rests on the ground at height 0.
            add_quad(sb, c001, c101, c111, c011);  // +Z
            add_quad(sb, c100, c000, c010, c110);  // -Z
            add_quad(sb, c101, c100, c110, c111);  // +X
            add_quad(sb, c000, c001, c011, c010);  // -X
            add_quad(sb, c011, c111, c110, c010);  // +Y
        }
    }
    // With the flat smooth group set above, normals are not averaged across corners and the walls
    // keep hard edges.
    sb.generate_normals();
    auto* node = create_child<MeshInstance3D>("Hills");
    node->set_mesh(sb.commit());
    auto mat = ShaderMaterial::create("materials/building");
    mat->set_shader_parameter("lit_share", night ? 0.45 : 0.12);
    mat->set_shader_parameter("lit_energy", night ? 3.0 : 0.3);
    node->set_material_override(mat);
}

// Stops animation players and skeletons from processing anywhere under `root`, the root included.
// A null root is ignored. The walk uses its own stack, so deep scenes do not recurse.
void RaceTrack::freeze_figures_under(Node* root) {
    if (!root) return;
    std::vector<Node*> todo = {root};
    while (!todo.empty()) {
        Node* n = todo.back();
        todo.pop_back();
        if (dynamic_cast<AnimationPlayer*>(n) || dynamic_cast<Skeleton3D*>(n)) {
            n->set_process_mode(Node::PROCESS_MODE_DISABLED);
            // Nothing below a match is visited, so its children keep the process mode they have.
            continue;
        }
        for (Node* c : n->get_children()) todo.push_back(c);
    }
}
