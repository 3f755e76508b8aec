/*
 * Sweeps fixed cross-sections along the road and drops boxes beside them to build the walls,
 * rails, posts and reflectors of the track edges and the railings of timber bridges. The entry
 * points pick a look, either from the scene name, from the street style or as a fixed set, and
 * walk the lap in samples of at most 2 units. Each sample adds quads to layers and transforms to
 * box lists, and only after the walk are these turned into nodes under a holder. Sample distances
 * count from the start of the curve, whereas tunnels, bridges and street sections count from the
 * finish line, so they are shifted by `finish_offset` before being compared.
 */
#include "track/edges.h"

#include "engine/render/box_mesh.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/curve_3d.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/race_track.h"

#include <cmath>

// In every profile x counts outwards from the edge line and y upwards from the road, so a negative
// x reaches towards the road. The points run from the road side outwards, because `Layer::sweep`
// derives the facing of its quads from that order. This one starts at 0.68, so the rail hangs in
// the air and needs posts to look carried.
const Edges::Profile Edges::STEEL_PROFILE = {{0.04, 0.68}, {-0.05, 0.74}, {-0.12, 0.85}, {0.015, 0.96},
                                             {-0.12, 1.1}, {-0.03, 1.23}, {0.07, 1.24}};
const Edges::Profile Edges::STONE_PROFILE = {{-0.035, -0.1}, {-0.035, 0.87}, {0.07, 1.0},
                                             {0.61, 1.0},    {0.69, 0.85},   {0.69, -0.1}};
const Edges::Profile Edges::BLOCK_PROFILE = {{0, -0.28},   {0, 0.29},    {0.16, 0.85}, {0.21, 1.75},
                                             {0.45, 1.75}, {0.63, 0.66}, {0.73, -0.28}};
const Edges::Profile Edges::LOW_RAIL = {{-0.018, -0.27}, {-0.018, 0.65}, {0.06, 0.82},
                                        {0.47, 0.82},    {0.57, 0.64},   {0.57, -0.27}};
const Edges::Profile Edges::WARNING_BAND = {{0.151, 0.9}, {0.175, 1.34}};
const Edges::Profile Edges::SNOW_RAIL = {{0.03, -0.15}, {0.03, 0.25},  {-0.05, 0.43}, {-0.05, 1.22},
                                         {0.1, 1.45},   {0.42, 1.45}, {0.51, 1.24},  {0.51, -0.15}};
const Edges::Profile Edges::SNOW_CROWN = {{0.015, 1.38}, {0.09, 1.53}, {0.4, 1.56}, {0.49, 1.43}};

namespace {

// The first point is repeated at the end to close the loop, which gives the beam an underside as
// well; the open profiles leave theirs out.
const Edges::Profile TIMBER_LOWER = {{0, 0.28}, {0, 0.52}, {0.38, 0.52}, {0.38, 0.28}, {0, 0.28}};
const Edges::Profile TIMBER_UPPER = {{0, 0.87}, {0, 1.2}, {0.38, 1.2}, {0.38, 0.87}, {0, 0.87}};
const Edges::Profile HANDRAIL_STRIP = {{-0.012, 0.964}, {-0.012, 1.095}};
const Edges::Profile DESERT_BAND = {{-0.128, 0.87}, {-0.072, 0.94}};
const Edges::Profile SNOW_STRIP_LOW = {{-0.059, 0.55}, {-0.059, 0.632}};
const Edges::Profile SNOW_STRIP_HIGH = {{-0.059, 0.96}, {-0.059, 1.042}};
const Edges::Profile BASALT_STRIP = {{-0.057, 0.6}, {-0.057, 0.83}};
const Edges::Profile SPACE_EDGE = {{0.005, 0.74}, {0.069, 0.83}, {0.46, 0.83}, {0.54, 0.74}};
const Edges::Profile COPING = {{-0.07, 0.92}, {-0.02, 1.08}, {0.64, 1.08}, {0.73, 0.92}};
const Edges::Profile BRIDGE_HANDRAIL = {{-0.17, 1.06}, {-0.17, 1.33}, {0.12, 1.33}, {0.12, 1.06}, {-0.17, 1.06}};
const Edges::Profile BRIDGE_LOWER = {{-0.14, 0.48}, {-0.14, 0.69}, {0.08, 0.69}, {0.08, 0.48}, {-0.14, 0.48}};
const Edges::Profile BRIDGE_FASCIA = {{-0.27, -0.31}, {-0.27, 0.042}, {0, 0.042}, {0, -0.31}};

// One swept layer: all its quads over the whole track, one mesh.
struct Layer {
    SurfaceBuilder sb;
    bool any = false;
    Layer() { sb.begin(); }
    // Profile between frames a and b on side s (-1 left, +1 right) at signed lateral line e.
    void sweep(const Edges::Profile& prof, const Transform3D& a, const Transform3D& b, double s, double e) {
        // Heights use the world's up while the lateral shift follows the frame's own X axis. On a
        // banked road the foot of a wall follows the bank but its face stays vertical.
        const Vec3 up(0, 1, 0);
        // Written as `i + 1 < size` because the size is unsigned: with `size - 1` an empty profile
        // would wrap round to a huge count.
        for (size_t i = 0; i + 1 < prof.size(); ++i) {
            const Vec2 &p = prof[i], &q = prof[i + 1];
            Vec3 ap = a.origin + a.basis[0] * (e + p.x * s) + up * p.y, aq = a.origin + a.basis[0] * (e + q.x * s) + up * q.y;
            Vec3 bp = b.origin + b.basis[0] * (e + p.x * s) + up * p.y, bq = b.origin + b.basis[0] * (e + q.x * s) + up * q.y;
            // Walking a profile outwards keeps its road face towards the road on both sides.
            if (s > 0) VehicleGeometry::face(sb, ap, aq, bq, bp);
            else VehicleGeometry::face(sb, ap, bp, bq, aq);
        }
        // Lets a caller skip `finish` for a layer that this style did not sweep.
        any = true;
    }
    void finish(Node* holder, const std::string& name, std::shared_ptr<Material> mat) {
        sb.generate_normals();
        VehicleGeometry::mesh_instance(holder, sb.commit(), std::move(mat), name);
    }
};

// Instances of one box kind.
struct Boxes {
    Vec3 size;
    std::vector<Transform3D> at;
    explicit Boxes(const Vec3& s) : size(s) {}
    // Centred at `p`, turned like the frame (X across, Y up).
    void add(const Transform3D& f, const Vec3& p) {
        // Flattening the X axis before normalising keeps posts upright where the road banks. The
        // third axis is the cross product of the other two, so the basis stays right-handed and
        // the box's Z runs along the road.
        Vec3 x = normalized(flat(f.basis[0]));
        at.emplace_back(Basis(x, Vec3(0, 1, 0), glm::cross(x, Vec3(0, 1, 0))), p);
    }
    void finish(Node* holder, const std::string& name, std::shared_ptr<Material> mat) {
        // A style that added no boxes of this kind gets no node, so the callers can finish each
        // list without checking it first.
        if (at.empty()) return;
        auto mm = MultiMesh::create();
        mm->set_mesh(BoxMesh::create(size));
        mm->set_instance_count(int(at.size()));
        for (size_t i = 0; i < at.size(); ++i) mm->set_instance_transform(int(i), at[i]);
        auto* node = holder->add_child(std::make_unique<MultiMeshInstance3D>(name));
        node->set_multimesh(mm);
        node->set_material_override(std::move(mat));
    }
};

Vec3 at_lat(const Transform3D& f, double lat, double up) { return f.origin + f.basis[0] * lat + Vec3(0, up, 0); }

std::shared_ptr<StandardMaterial> plain(const Color& c, double rough, double metallic = 0.0, bool two_sided = false) {
    auto m = VehicleGeometry::material(c, rough);
    m->metallic = metallic;
    // Swept profiles are open sheets without thickness, so a rail that can be seen from behind
    // needs culling off or it vanishes from that side.
    if (two_sided) m->cull_mode = StandardMaterial::CullMode::DISABLED;
    return m;
}

std::shared_ptr<Material> glowing(const Color& c, double energy, double rough = 0.49) {
    auto m = plain(c, rough, 0.0, true);
    m->emission_enabled = true;
    m->emission = c;
    m->emission_energy = energy;
    return m;
}

struct Sampling {
    int count;
    double step;
    // Rounding the count up keeps the step at 2 or less and makes the last sample end exactly at
    // L, which closes the loop: L = 101 gives 51 steps of about 1.98. The minimum of 1 guards the
    // division for a tiny L.
    explicit Sampling(double L) : count(std::max(int(std::ceil(L / 2.0)), 1)), step(L / count) {}
};

void hide(RaceTrack* track, std::initializer_list<const char*> names) {
    // The nodes are only made invisible and names that are absent are skipped, so hiding twice
    // does no harm and a later lookup still finds them.
    for (const char* n : names)
        if (auto* node = track->get_node_as<Node3D>(n)) node->set_visible(false);
}

struct StyleRow {
    const char* body;
    const char* trim;
    double glow;  // trim emission energy, 0 for none
    // Posts and reflectors stand at each sample whose index divides by this, so 8 means one about
    // every 16 units. It is used as a divisor and must not be 0.
    int interval;
};

const std::map<std::string, StyleRow>& style_rows() {
    // `_route_edges` looks styles up with `at`, which throws on a missing key. Each value in
    // `ROUTES`, and both names `city_wall` can pass, therefore need a row here.
    static const std::map<std::string, StyleRow> rows = {
        {"circuit", {"#b1b4ad", "#bf362b", 0.0, 2}},  {"dock", {"#9c9b92", "#f4bb40", 0.0, 8}},
        {"wood", {"#d98226", "#ffbd56", 0.22, 2}},    {"jungle", {"#a85424", "#ffac41", 0.38, 2}},
        {"field", {"#835c35", "#ead7a6", 0.0, 6}},    {"snow", {"#1766a0", "#68dbff", 0.88, 2}},
        {"desert", {"#e38a21", "#ffd37a", 0.42, 2}},  {"basalt", {"#484148", "#ff9337", 2.0, 4}},
        {"space", {"#555279", "#ed95e3", 1.35, 1}},   {"castle", {"#a69272", "#c7ac7e", 0.0, 5}},
        {"warehouse", {"#3d4950", "#ffc34b", 0.0, 4}}, {"city", {"#787a79", "#e8dfb5", 0.0, 4}},
        {"industry", {"#545d63", "#ffc042", 0.0, 4}},
    };
    return rows;
}

}  // namespace

const std::map<std::string, std::string>& Edges::ROUTES() {
    static const std::map<std::string, std::string> routes = {
        {"teststrecke", "circuit"}, {"hafen", "dock"},    {"herbstwald", "wood"}, {"schnee", "snow"},
        {"wueste", "desert"},       {"dschungel", "jungle"}, {"vulkan", "basalt"}, {"regenbogen", "space"},
        {"bauernhof", "field"},     {"burg", "castle"},   {"lagerhalle", "warehouse"},
    };
    return routes;
}

bool Edges::_within_tunnel(const RaceTrack* track, double offset) {
    // Brings a curve distance into the range 0 to L counted from the finish line, the measure the
    // tunnel ranges use.
    double rel = fposmod(offset - track->finish_offset(), track->length());
    for (const Vec2& t : track->tunnels)
        if (rel > t.x + 2.0 && rel < t.y - 2.0) return true;
    return false;
}

bool Edges::_in_span(const std::vector<Vec2>& spans, double distance, double margin) {
    // Both ends are inclusive and a positive margin widens the span. The distance must already be
    // wrapped and counted from the finish line.
    for (const Vec2& s : spans)
        if (s.x - margin <= distance && distance <= s.y + margin) return true;
    return false;
}

void Edges::mountain(RaceTrack* track) {
    if (!track) return;
    track->_remove("MountainEdges");
    hide(track, {"WallLeft", "WallRight", "WallTopLeft", "WallTopRight"});
    auto* holder = track->create_child<Node3D>("MountainEdges");
    const double L = track->length();
    // The old edges are gone and the plain walls hidden by now, so a track without length ends up
    // with an empty holder.
    if (!(L > 0.0)) return;
    auto steel = plain(Color::html("#b9bec2"), 0.39, 0.61, true);
    auto zinc = plain(Color::html("#9ea4a8"), 0.5, 0.45);
    auto amber = glowing(Color::html("#ffb23d"), 0.45);
    auto masonry = WorldTextures::textured_material(WorldTextures::CASTLE_STONE, Color(1, 1, 1), 0.43, 0.65, 0.66);
    auto coping = WorldTextures::textured_material(WorldTextures::MOON_ROCK, Color(1, 1, 1), 0.37, 0.39, 0.59);
    const Vec2 open = track->world.rail_opening ? track->world.rail_opening(*track) : Vec2(0.0);
    // A pair of zeros stands for no opening. The opening is compared with `d` directly, so it
    // counts from the start of the curve and not from the finish line.
    const bool has_open = !(open.x == 0.0 && open.y == 0.0);
    Layer rail, wall, caps;
    Boxes posts(Vec3(0.22, 1.3, 0.25)), reflectors(Vec3(0.1, 0.16, 0.34)), bolts(Vec3(0.055, 0.1, 0.11));
    Sampling s(L);
    for (int i = 0; i < s.count; ++i) {
        double d = i * s.step;
        if (_within_tunnel(track, d + s.step * 0.5)) continue;
        Transform3D a = track->transform_at(d), b = track->transform_at(d + s.step);
        // A gap reaching over the lap's seam is open at the start of the lap too.
        const bool wrapped = has_open && open.y > L && d < open.y - L + s.step;
        const double lo = wrapped ? open.x - L : open.x, hi = wrapped ? open.y - L : open.y;
        if (has_open && d < hi && d + s.step > lo) {
            // Samples that straddle an end of the opening keep the part outside it: for an opening
            // from 33 to 41, sample 32 sweeps 32 to 33 and sample 40 sweeps 41 to 42, while those
            // between add no rail. The stone wall on the left runs on regardless.
            if (d < lo) rail.sweep(STEEL_PROFILE, a, track->transform_at(lo), 1.0, 10.11);
            if (d + s.step > hi) rail.sweep(STEEL_PROFILE, track->transform_at(hi), b, 1.0, 10.11);
        } else {
            rail.sweep(STEEL_PROFILE, a, b, 1.0, 10.11);
        }
        wall.sweep(STONE_PROFILE, a, b, -1.0, -10.02);
        // Stopping at 97.4 % of the step leaves a joint of about 0.05 units between neighbouring
        // coping stones.
        caps.sweep(COPING, a, track->transform_at(d + 0.974 * s.step), -1.0, -10.02);
        // Every second sample gets a post and bolt, about 4 units apart, and every fourth a
        // reflector too. The 0.15 widens the opening by a little more than half a post, so that no
        // post juts into it.
        if (i % 2 == 0 && !(has_open && lo - 0.15 < d && d < hi + 0.15)) {
            posts.add(a, at_lat(a, 10.29, 0.61));
            bolts.add(a, at_lat(a, 9.97, 1.07));
            if (i % 4 == 0) reflectors.add(a, at_lat(a, 9.96, 1.2));
        }
    }
    rail.finish(holder, "Stahlleitplanke", steel);
    wall.finish(holder, "Natursteinmauer", masonry);
    caps.finish(holder, "Decksteine", coping);
    posts.finish(holder, "Leitplankenpfosten", zinc);
    reflectors.finish(holder, "Bernsteinreflektoren", amber);
    bolts.finish(holder, "Schraubenköpfe", zinc);
}

void Edges::for_route(RaceTrack* track) {
    if (!track) return;
    // Done before the lookup, so edges from an earlier call disappear even when the scene name has
    // no entry.
    track->_remove("RouteEdges");
    auto it = ROUTES().find(track->scene_name);
    if (it == ROUTES().end()) return;
    auto* holder = track->create_child<Node3D>("RouteEdges");
    // Asks whether the wall node exists, not whether it shows. As `hide` leaves the node in place,
    // a second call gets the same answer. Without a wall, styles other than space get only posts,
    // reflectors or lamps.
    const bool has_wall = track->get_node_or_null("WallLeft") != nullptr;
    if (has_wall || it->second == "space")
        hide(track, {"WallLeft", "WallRight", "WallTopLeft", "WallTopRight", "RailLeft", "RailRight"});
    _route_edges(track, holder, it->second, has_wall);
}

void Edges::city_wall(RaceTrack* track, Node* holder) {
    if (!track || !holder) return;
    // Draws into the caller's holder and removes nothing first, so clearing earlier edges is up to
    // the caller. The `false` does not suppress the wall, since both street styles count as solid
    // anyway.
    _route_edges(track, holder, track->street_style == "industry" ? "industry" : "city", false);
}

void Edges::_route_edges(RaceTrack* track, Node* holder, const std::string& style, bool has_wall) {
    const double L = track->length();
    if (!(L > 0.0)) return;
    const StyleRow& row = style_rows().at(style);
    const bool solid = has_wall || style == "space" || style == "city" || style == "industry";
    const bool safety = style == "field" || style == "castle" || style == "city" || style == "industry" || style == "warehouse";
    const bool wooden = style == "wood" || style == "jungle" || style == "field";
    const double edge = (style == "space" || style == "city" || style == "industry") ? 10.3 : 10.02;
    const double post_line = solid ? 10.36 : 10.04;
    const Color body_c = Color::html(row.body), trim_c = Color::html(row.trim);

    std::shared_ptr<Material> body;
    if (style == "space" || style == "snow" || style == "desert") body = plain(body_c, 0.38, 0.5, true);
    else
        body = WorldTextures::textured_material(wooden ? WorldTextures::PLANKS
                                                : style == "castle" ? WorldTextures::CASTLE_STONE
                                                : style == "basalt" ? WorldTextures::MOON_ROCK
                                                                    : WorldTextures::CONCRETE,
                                                body_c, 0.4, 0.5, 0.56);
    std::shared_ptr<Material> trim;
    if (style == "basalt") trim = glowing(Color::html("#ff7b23"), row.glow);
    else if (row.glow > 0.0) trim = glowing(trim_c, row.glow);
    else trim = plain(trim_c, 0.49, 0.0, true);

    std::shared_ptr<Curve3D> lane;
    if (style == "field" && track->world.side_lane) lane = track->world.side_lane(*track);

    Layer wall, lower, upper, strip, strip2, crown, yellow, black;
    Boxes posts(style == "desert" || style == "basalt" ? Vec3(0.29, 1.28, 0.3)
                : style == "snow"                      ? Vec3(0.55, 1.65, 0.34)
                : wooden && solid                      ? Vec3(0.27, 1.27, 0.25)
                                                       : Vec3(0.27, 0.91, 0.25));
    Boxes refl(style == "desert" ? Vec3(0.19, 0.12, 0.25) : style == "snow" ? Vec3(0.58, 0.15, 0.39) : Vec3(0.095, 0.16, 0.26));
    Boxes lamps(Vec3(0.19, 0.23, 1.3));
    const double F = track->finish_offset();
    Sampling s(L);
    for (int i = 0; i < s.count; ++i) {
        double d = i * s.step;
        if (_within_tunnel(track, d + s.step * 0.5)) continue;
        // The safety styles test the start of the sample with 1 unit of margin, the others its
        // middle with none. For a bridge from 50 to 60, a finish offset of 0 and a step of 2, both
        // drop samples 50 to 58, and the safety styles also drop 60.
        double bridge_sample = fposmod((safety ? d : d + s.step * 0.5) - F, L);
        if (_in_span(track->bridges, bridge_sample, safety ? 1.0 : 0.0)) continue;
        if ((style == "city" || style == "industry") &&
            _in_span(track->street_sections, fposmod(d + s.step * 0.5 - F, L), 0.0))
            continue;
        Transform3D a = track->transform_at(d), b = track->transform_at(d + s.step);
        // Field posts are set at heights above world zero instead of above the road, so where the
        // road rises or dips by more than 0.7 they would no longer fit it.
        if (style == "field" && std::abs(a.origin.y) > 0.7) continue;
        for (double side : {-1.0, 1.0}) {
            if (!solid) break;
            double e = side * edge;
            if (style == "circuit" || style == "dock" || style == "castle" || style == "warehouse" || style == "city" ||
                style == "industry")
                wall.sweep(BLOCK_PROFILE, a, b, side, e);
            if (style == "dock") {
                // In each run of six samples three stay bare, two are yellow and one is black,
                // which makes about 4 units of yellow and 2 of black every 12.
                if (i % 6 == 3 || i % 6 == 4) yellow.sweep(WARNING_BAND, a, b, side, e);
                else if (i % 6 == 5) black.sweep(WARNING_BAND, a, b, side, e);
            }
            if (style == "industry" && i % 22 < 3) {
                // Splitting the sample at its middle gives stripes half as long: three yellow and
                // black pairs in a row, then 19 samples of bare wall.
                Transform3D m = track->transform_at(d + s.step * 0.5);
                yellow.sweep(WARNING_BAND, a, m, side, e);
                black.sweep(WARNING_BAND, m, b, side, e);
            }
            if (wooden) {
                lower.sweep(TIMBER_LOWER, a, b, side, e);
                upper.sweep(TIMBER_UPPER, a, b, side, e);
                if (style != "field") strip.sweep(HANDRAIL_STRIP, a, b, side, e);
            }
            if (style == "snow") {
                wall.sweep(SNOW_RAIL, a, b, side, e);
                crown.sweep(SNOW_CROWN, a, b, side, e);
                strip.sweep(SNOW_STRIP_LOW, a, b, side, e);
                strip2.sweep(SNOW_STRIP_HIGH, a, b, side, e);
            }
            if (style == "desert") {
                // The shift puts the rail at 10.02 + 0.09 = 10.11, the same line as the mountain
                // rail.
                wall.sweep(STEEL_PROFILE, a, b, side, e + side * 0.09);
                strip.sweep(DESERT_BAND, a, b, side, e + side * 0.09);
            }
            if (style == "basalt") {
                wall.sweep(STONE_PROFILE, a, b, side, e);
                strip.sweep(BASALT_STRIP, a, b, side, e);
            }
            if (style == "space") {
                wall.sweep(LOW_RAIL, a, b, side, e);
                strip.sweep(SPACE_EDGE, a, b, side, e);
            }
        }
        if (i % row.interval != 0 || style == "space") continue;
        for (double side : {-1.0, 1.0}) {
            Vec3 base = at_lat(a, side * post_line, 0.0);
            if (style == "field") {
                base.y = 0.0;
                // The point was dropped to height 0 for this test. Only the side that falls on the
                // lane loses its post; the other side is still set.
                if (lane && track->world.on_side_lane && track->world.on_side_lane(*lane, base)) continue;
            }
            auto lift = [&](double lat, double up) {
                Vec3 p = at_lat(a, lat, up);
                if (style == "field") p.y = up;
                return p;
            };
            if (style == "desert") {
                posts.add(a, lift(side * (edge + 0.28), 0.58));
                refl.add(a, lift(side * (edge + 0.28), 1.18));
                continue;
            }
            if (style == "snow") {
                posts.add(a, lift(side * (edge + 0.17), 0.78));
                // The cap is centred at 1.62 and the post top lies at 0.78 + 0.825 = 1.605, so it
                // encloses the top; its footprint is also slightly larger than the post's.
                // Resizing one means moving the other.
                refl.add(a, lift(side * (edge + 0.17), 1.62));
                continue;
            }
            if (style == "basalt") {
                posts.add(a, lift(side * (edge + 0.015), 0.57));
                continue;
            }
            if (style == "dock") {
                lamps.add(a, lift(side * (edge + 0.085), 0.69));
                continue;
            }
            if ((safety && style != "city" && style != "industry") || wooden)
                posts.add(a, lift(side * post_line, style == "field" ? 0.36 : wooden ? 0.58 : 0.43));
            double rh = style == "field" ? 0.68 : wooden ? 1.02 : solid ? 0.24 : 0.76;
            // On a wall the reflector sits 0.035 in front of the edge line with its back slightly
            // sunk in. Without one it goes on the post: the post's face is 0.135 from its axis,
            // the reflector reaches 0.1675, so 0.0325 sticks out.
            double rl = solid ? side * (edge - 0.035) : side * (post_line - 0.12);
            refl.add(a, lift(rl, rh));
        }
    }
    auto dark = [&](const char* hex) { return plain(Color::html(hex), 0.8); };
    // The wooden styles sweep beams and leave this layer empty, hence the check.
    if (solid && wall.any) wall.finish(holder, "Profilleitwand", body);
    if (solid) {
        if (wooden) {
            lower.finish(holder, "UntererHolm", body);
            upper.finish(holder, "ObererHolm", body);
            if (style == "wood") strip.finish(holder, "GoldenerHandlauf", trim);
            if (style == "jungle") strip.finish(holder, "OrangeLeitschienen", trim);
        }
        if (style == "dock" || style == "industry") {
            yellow.finish(holder, "GelbeWarnstreifen", plain(Color::html("#f2c230"), 0.6));
            black.finish(holder, "SchwarzeWarnstreifen", plain(Color::html("#1c1c1e"), 0.6));
        }
        if (style == "snow") {
            crown.finish(holder, "Schneeauflage", plain(Color::html("#f4f8fb"), 0.9));
            strip.finish(holder, "EisblaueSchienen", trim);
            strip2.finish(holder, "EisblaueSchienenOben", trim);
        }
        if (style == "desert") strip.finish(holder, "Bernsteinband", trim);
        if (style == "basalt") strip.finish(holder, "Glühende Leitkante", trim);
        if (style == "space") strip.finish(holder, "Lichtkante", trim);
    }
    std::shared_ptr<Material> post_mat = style == "desert" ? dark("#4a4038")
                                         : style == "snow" ? dark("#1d2f52")
                                         : style == "wood" ? dark("#4a2f1a")
                                                           : body;
    posts.finish(holder, "Randpfosten", post_mat);
    if (style == "dock") lamps.finish(holder, "Bernsteinleuchten", glowing(trim_c, 3.1));
    else if (style == "snow") refl.finish(holder, "Pfostenkappen", plain(Color::html("#f4f8fb"), 0.9));
    else refl.finish(holder, "Reflektoren", trim);
}

void Edges::timber_bridge(RaceTrack* track, Node* holder, const Vec2& span, std::shared_ptr<Material> wood) {
    if (!track || !holder || !(span.y > span.x)) return;
    // The span counts from the finish line, so adding the finish offset gives the curve distance
    // for `transform_at`.
    const double first = track->finish_offset() + span.x, len = span.y - span.x;
    const int n = std::max(int(std::ceil(len / 2.4)), 1);
    const double step = len / n;
    const bool ropes = track->tunnel_style == "temple";
    auto dark_planks = WorldTextures::textured_material(WorldTextures::PLANKS, Color::html("#5a3d24"), 0.6, 0.5, 0.6);
    auto iron = plain(Color::html("#2b2b2e"), 0.6, 0.38);
    Layer rails, fascia;
    Boxes posts(Vec3(0.4, 1.5, 0.4)), caps(Vec3(0.46, 0.1, 0.46)), bolts(Vec3(0.055, 0.1, 0.1));
    // Runs once more than there are pieces: the last round sweeps nothing and only sets the
    // closing posts.
    for (int i = 0; i <= n; ++i) {
        Transform3D a = track->transform_at(first + i * step), b = track->transform_at(first + (i + 1) * step);
        // Keeps the posts 0.3 inside both ends, so a post 0.4 wide does not overhang the bridge.
        // The inner `max` stops the upper limit from dropping below the lower one on spans shorter
        // than 0.6.
        Transform3D foot = track->transform_at(first + clampd(i * step, 0.3, std::max(len - 0.3, 0.3)));
        for (double side : {-1.0, 1.0}) {
            if (i < n) {
                if (!ropes) {
                    rails.sweep(BRIDGE_HANDRAIL, a, b, side, side * (TIMBER_POST_AXIS - 0.07));
                    rails.sweep(BRIDGE_LOWER, a, b, side, side * (TIMBER_POST_AXIS - 0.07));
                }
                fascia.sweep(BRIDGE_FASCIA, a, b, side, side * TIMBER_DECK_HALF_WIDTH);
            }
            // With an odd number of pieces the last two posts stand one step apart: n = 5 gives
            // posts at 0, 2, 4 and 5.
            if (i % 2 == 0 || i == n) {
                posts.add(foot, at_lat(foot, side * TIMBER_POST_AXIS, 0.72));
                caps.add(foot, at_lat(foot, side * TIMBER_POST_AXIS, 1.47));
                bolts.add(foot, at_lat(foot, side * (TIMBER_POST_AXIS - 0.29), 1.2));
            }
        }
    }
    if (ropes) {
        auto* rope_node = holder->create_child<Node3D>("Seilgeländer");
        auto hemp = VehicleGeometry::material(Color::html("#a88a5a"), 0.95);
        for (int i = 0; i < n; i += 2) {
            double a = clampd(i * step, 0.3, std::max(len - 0.3, 0.3));
            // Clamped exactly like the post positions, and capped at n for an odd count, so that
            // each rope ends at a post.
            double b = clampd(std::min(i + 2, n) * step, 0.3, std::max(len - 0.3, 0.3));
            for (double side : {-1.0, 1.0}) {
                Vec3 top[7], bottom[7];
                for (int k = 0; k <= 6; ++k) {
                    double t = k / 6.0;
                    // Zero at both posts and greatest halfway, in proportion to the distance: over
                    // 4 units the upper rope dips 0.064 * 4 = 0.256, from 1.3 to about 1.04.
                    double sag = std::sin(PI * t) * (b - a);
                    Transform3D f = track->transform_at(first + a + (b - a) * t);
                    top[k] = at_lat(f, side * TIMBER_POST_AXIS, 1.3 - 0.064 * sag);
                    bottom[k] = at_lat(f, side * TIMBER_POST_AXIS, 0.59 - 0.041 * sag);
                }
                for (int k = 0; k < 6; ++k) {
                    // On a span of 0.6 or less both ends clamp to 0.3 and the points coincide; a
                    // cylinder without length has no direction, so it is left out.
                    if (glm::length(top[k + 1] - top[k]) > 1e-4) FleetParts::cylinder(rope_node, top[k], top[k + 1], 0.075, hemp);
                    if (glm::length(bottom[k + 1] - bottom[k]) > 1e-4)
                        FleetParts::cylinder(rope_node, bottom[k], bottom[k + 1], 0.061, hemp);
                }
                for (int k : {2, 4}) FleetParts::cylinder(rope_node, bottom[k], top[k], 0.043, hemp);
            }
        }
        // Comes after the loops so that it covers the cylinders of both sides and all fields.
        VehicleGeometry::merge_solids(rope_node);
    } else {
        rails.finish(holder, "HolmUndHandlauf", wood);
    }
    fascia.finish(holder, "SeitlicherDeckbalken", dark_planks);
    posts.finish(holder, "Brückenpfosten", dark_planks);
    caps.finish(holder, "Pfostenkappen", wood);
    bolts.finish(holder, "Handlaufbolzen", iron);
}
