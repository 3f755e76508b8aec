/*
 * Lays out a round crater battlefield with four lava streams along the axes, a bridge over each
 * and a rock island in the middle, and answers questions about it. _build prepares the seeds and
 * shared materials, then runs the builders in turn under one fresh node. Hazard tests, spawn
 * points, routes and the map are computed from the same dimensions as the geometry, not from the
 * nodes, so a change to a dimension moves both. Quarter fields between the streams are the unit in
 * which route thinks.
 */
#include "battle/arenas/crater_arena.h"

#include "engine/core/features.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/box_mesh.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/gradient.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/control.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/special_fx.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/lava_surface.h"
#include "track/props.h"
#include "worlds/islands/volcano_course.h"

#include <cmath>

namespace {

const Vec3 UP(0, 1, 0);

// Bearing 0 is +X and a quarter turn is +Z, the same convention that _field reads back with atan2.
Vec3 at_bearing(double bearing, double distance) {
    return Vec3(std::cos(bearing) * distance, 0.0, std::sin(bearing) * distance);
}

// A frame whose X runs along `along`, Y up and Z across.
Basis along_basis(const Vec3& along) { return Basis(along, UP, glm::cross(along, UP)); }

OmniLight3D* glow(Node* parent, const Vec3& at, const std::string& color, double energy, double range,
                  const std::string& name) {
    auto* light = parent->create_child<OmniLight3D>(name);
    light->set_color(Color::html("#" + color));
    light->set_param_energy(energy);
    light->omni_range = range;
    light->set_position(at);
    return light;
}

// Base colour and emission are the same, so the part keeps its hue where no light falls on it.
std::shared_ptr<Material> glowing(const std::string& color, double energy) {
    auto m = VehicleGeometry::material(Color::html("#" + color), 0.6);
    m->emission_enabled = true;
    m->emission = Color::html("#" + color);
    m->emission_energy = energy;
    return m;
}

// A fall of molten rock along `profile` (distance from the centre, height) on a bearing.
void lava_ribbon(SurfaceBuilder& sb, const Vec3& direction, const std::vector<Vec2>& profile, double width) {
    // The profile needs at least two points: the first and last are read below, and the width is
    // spread over n - 1 steps.
    const size_t n = profile.size();
    // The two uses run in opposite directions: the island's falls move outward, the rim's inward.
    // Turning the crosswise axis round with the direction keeps one winding order valid for both.
    const bool inward = profile.front().x > profile.back().x;
    // Across to the side that makes the strips below face up whichever way the fall runs.
    const Vec3 across = inward ? -glm::cross(direction, UP) : glm::cross(direction, UP);
    std::vector<double> travelled(n, 0.0);
    // The texture coordinate comes from the distance travelled along the fall, not from the
    // point's index, so long and short profile sections are not stretched differently.
    for (size_t j = 1; j < n; ++j) travelled[j] = travelled[j - 1] + glm::length(profile[j] - profile[j - 1]);
    auto point = [&](size_t j, double side) {
        // The ribbon widens on its way, from 0.42 of the given width at the source to 0.86 at the
        // foot. A width of 10 starts 4.2 across and ends 8.6 across.
        const double w = width * lerp(0.42, 0.86, double(j) / double(n - 1));
        return direction * double(profile[j].x) + UP * double(profile[j].y) + across * (side * w / 2.0);
    };
    for (size_t j = 0; j + 1 < n; ++j) {
        const double v0 = LavaSurface::flow_progress(travelled[j]), v1 = LavaSurface::flow_progress(travelled[j + 1]);
        const Vec3 a = point(j, -1), b = point(j, 1), c = point(j + 1, 1), d = point(j + 1, -1);
        const Vec3 n0 = normalized(glm::cross(b - a, d - a));
        // One flat normal serves the whole strip, turned over if it points down, so that the
        // lighting does not depend on the order of the corners.
        sb.set_normal(n0.y < 0.0 ? -n0 : n0);
        sb.set_uv(Vec2(0, v0));
        sb.add_vertex(a);
        sb.set_uv(Vec2(1, v1));
        sb.add_vertex(c);
        sb.set_uv(Vec2(1, v0));
        sb.add_vertex(b);
        sb.set_uv(Vec2(0, v0));
        sb.add_vertex(a);
        sb.set_uv(Vec2(0, v1));
        sb.add_vertex(d);
        sb.set_uv(Vec2(1, v1));
        sb.add_vertex(c);
    }
}

// A quad seen from the side `outward` points to, whichever way its corners run.
void facing_quad(SurfaceBuilder& sb, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& outward) {
    // The first three corners decide the side, so they must not lie on one line. At the foot of an
    // island ramp the wall's last two corners fall together, but the first three still span a
    // triangle and the test holds.
    if (glm::dot(glm::cross(b - a, c - a), outward) >= 0.0) VehicleGeometry::face(sb, a, b, c, d);
    else VehicleGeometry::face(sb, d, c, b, a);
}

}  // namespace

// The radius is set here as well as in _build, so queries that depend on it already have the right
// size before anything is built.
CraterArena::CraterArena(std::string name) : BattleArena(std::move(name)) { radius = 68.0; }

// The order is +X, -X, -Z, +Z, which is not the order of bearings. Index k therefore does not
// match field k, and route works out its arm from the bearing instead. posmod lets negative
// indices wrap: -1 gives the fourth stream.
Vec3 CraterArena::_stream(int index) {
    static const Vec3 STREAMS[4] = {Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(0, 0, -1), Vec3(0, 0, 1)};
    return STREAMS[posmod(index, 4)];
}

// --- Queries

bool CraterArena::_near_lava(const Vec3& p, double margin) const {
    // The margin widens a stream sideways but does not move its inner end. Taking absolute values
    // folds opposite arms together, so two tests cover all four. Only x and z count, not the
    // height.
    const double half = lava_width / 2.0 + margin;
    const double s = _lava_start();
    return (std::abs(p.z) < half && std::abs(p.x) > s) || (std::abs(p.x) < half && std::abs(p.z) > s);
}

bool CraterArena::_on_bridge(const Vec3& p) const {
    // A bridge counts as lava_width along the stream and twice that across it, so the zone reaches
    // half a lava width past either bank.
    const double half = lava_width / 2.0;
    return (std::abs(std::abs(p.x) - bridge_distance) < half && std::abs(p.z) < lava_width) ||
           (std::abs(std::abs(p.z) - bridge_distance) < half && std::abs(p.x) < lava_width);
}

// The bridge test takes precedence: a point over the stream is harmless while it lies within a
// bridge's zone.
bool CraterArena::is_hazard(const Vec3& point) const { return _near_lava(point, 0.0) && !_on_bridge(point); }

int CraterArena::_field(const Vec3& p) {
    // atan2 gives -PI to PI, and fposmod brings that to a full positive turn before it is cut into
    // quarters. The point (-1, 0, -1) has a bearing of 225 degrees and lies in field 2. The final
    // modulo catches a bearing that rounds up to a whole turn.
    const double bearing = fposmod(std::atan2(p.z, p.x), TAU);
    return int(std::floor(bearing / (PI / 2.0))) % 4;
}

// Field 0 points to 45 degrees, field 1 to 135 and so on: the middle of the ground between two
// streams, as a unit vector.
Vec3 CraterArena::_diagonal(int field) {
    const double bearing = field * (PI / 2.0) + PI / 4.0;
    return Vec3(std::cos(bearing), 0.0, std::sin(bearing));
}

Transform3D CraterArena::spawn_transform(int index, int count) const {
    // Cars are spread evenly from 45 degrees on, so four of them land on the diagonals. A count of
    // zero is treated as one to avoid dividing by it.
    double bearing = TAU * index / std::max(count, 1) + PI / 4.0;
    const double out = radius - 15.0;
    Vec3 spot = at_bearing(bearing, out);
    // A spot too near a stream moves on in steps of 11 degrees; 33 of them make 363, a full turn,
    // so the search ends even if nothing fits. With a lava width of 8, car 1 of 8 starts at 90
    // degrees on a stream and settles at 101, about 10.1 from its axis.
    for (int turn = 0; turn < 33 && _near_lava(spot, 6.0); ++turn) {
        bearing += deg_to_rad(11.0);
        spot = at_bearing(bearing, out);
    }
    return _facing(spot, Vec3(0.0));
}

std::vector<Transform3D> CraterArena::item_spots() const {
    std::vector<Transform3D> spots;
    // Four spots lie on the diagonals, clear of the axes where the streams run, and a fifth on top
    // of the island.
    for (int k = 0; k < 4; ++k) spots.push_back(_facing(at_bearing(PI / 4.0 + k * PI / 2.0, 32.0), Vec3(0.0)));
    spots.push_back(Transform3D(Basis(1.0), Vec3(0.0, island_height, 0.0)));
    return spots;
}

// Returns only the next point to steer for, not a whole path; it keeps no state, so it is asked
// again as the car moves. Crossing to a neighbouring field leads over a bridge when the car is far
// out, and round the island otherwise. Opposite fields are reached by the ring, one field after
// another.
Vec3 CraterArena::route(const Vec3& from_point, const Vec3& to_point) const {
    const Vec3 from = flat(from_point), to = flat(to_point);
    const double ring = island_radius + RING_WIDTH / 2.0;
    const double from_r = length(from);
    // On a bridge or near the island the goal is taken directly, so that a car halfway across is
    // not sent back to the entry.
    if (_on_bridge(from) || from_r < island_radius + 1.0) return to;
    const int a = _field(from), b = _field(to);
    if (a == b || length(to) < island_radius + 1.0) return to;
    // The difference modulo 4 says how the fields lie: 1 is the next one by rising bearing, 3 the
    // one before, 2 the opposite. From field 0 to 1 the arm between them is at 90 degrees, and
    // from 0 to 3 it is at 0. Opposite fields go by the rising side.
    const int turn = int(posmod(b - a, 4));
    const int arm_field = turn == 3 ? a : a + 1;
    const double arm_bearing = arm_field * (PI / 2.0);
    // Rounding removes the tiny remainders of sine and cosine, so the arm is an exact axis vector
    // such as (0, 0, 1).
    const Vec3 arm(std::round(std::cos(arm_bearing)), 0.0, std::round(std::sin(arm_bearing)));
    if (turn != 2 && from_r > bridge_distance - 10.0) {
        const Vec3 across(-arm.z, 0.0, arm.x);
        const Vec3 centre = arm * bridge_distance;
        const double d = glm::dot(from, across);
        const double side = d > 0.0 ? 1.0 : (d < 0.0 ? -1.0 : 0.0);
        // Half the lava, the deck's overhang of 1, the ramp and 4 more metres put the entry on
        // open ground before the ramp. With a lava width of 8 and a ramp of 6 this is 4 + 1 + 6 +
        // 4 = 15 from the stream's axis.
        const double reach = lava_width / 2.0 + 1.0 + BRIDGE_RAMP + 4.0;
        const Vec3 entry = centre + across * side * reach;
        // Within 5 of the entry, the mirrored point on the far bank becomes the target, which
        // leads the car straight across the deck.
        if (length(from - entry) < 5.0) return centre - across * side * reach;
        return entry;
    }
    // From far out, the car first comes in along its own field's diagonal before it turns round
    // the island.
    if (from_r > ring + RING_WIDTH) return _diagonal(a) * ring;
    const Vec3 tip = arm * ring;
    // Once within 5 of the arm's tip, the target moves on to the next field's diagonal. From field
    // 0 to 2 that is field 1, from where the next call sees a neighbour and goes on in the same
    // sense.
    if (length(from - tip) < 5.0) return _diagonal(int(posmod(turn == 3 ? a - 1 : a + 1, 4))) * ring;
    return tip;
}

// Later shapes cover earlier ones, so the order is the layering: a pale disc 2 larger than the
// floor that remains as an outline, then floor, lava, bridges and island. Lava stops at the radius
// here, although the built streams run on under the rim.
void CraterArena::draw_map(Control& map, const ToMap& to_map, double scale) const {
    const Vec2 c = to_map(Vec3(0.0));
    map.draw_circle(c, radius * scale + 2.0, Color(1, 1, 1, 0.85f));
    map.draw_circle(c, radius * scale, Color(0.25f, 0.22f, 0.21f));
    const double lava_length = radius - _lava_start();
    for (int k = 0; k < 4; ++k) {
        const Vec3 d = _stream(k);
        const Vec3 middle = d * (_lava_start() + lava_length / 2.0);
        const bool along_x = std::abs(d.x) > 0.5;
        // Map rectangles are aligned with the axes, so length and width change places for the two
        // streams along Z.
        _map_rect(map, to_map, middle, along_x ? Vec2(lava_length, lava_width) : Vec2(lava_width, lava_length),
                  Color(1.0f, 0.4f, 0.08f));
    }
    for (int k = 0; k < 4; ++k) {
        const Vec3 d = _stream(k);
        const bool along_x = std::abs(d.x) > 0.5;
        _map_rect(map, to_map, d * bridge_distance,
                  along_x ? Vec2(lava_width, lava_width + 4.0) : Vec2(lava_width + 4.0, lava_width),
                  Color(0.6f, 0.58f, 0.55f));
    }
    map.draw_circle(c, island_radius * scale, Color(0.45f, 0.4f, 0.38f));
}

// --- Build

void CraterArena::_build() {
    // These three come first because the builders below read the radius, and the platform values
    // pass the island's size on to the base class.
    radius = 68.0;
    platform_radius = island_radius;
    platform_height = island_height;
    // Both from the scene's generator: a seeded battle erupts the same way again.
    _rng.set_seed(SceneTree::rng_of(this).randi());
    // This second draw has to stay after the first: swapping the two would give both generators
    // other seeds for the same scene seed.
    _eruption_seeds.set_seed(SceneTree::rng_of(this).randi());
    _next_eruption = 15.0 + _rng.randf_range(0.0, 5.0);
    _rocks_in_flight = 0;
    // All builders add under this node, and the materials that several of them share are made
    // before the first one runs.
    Node3D* built = _fresh_built();
    _lava_material = ShaderMaterial::create("materials/lava");
    _rock = WorldTextures::textured_material(WorldTextures::ROCK, Color(0.3f, 0.25f, 0.23f), 0.15, 0.7, 1.0);
    _build_floor(built);
    _build_bridges(built);
    _build_island(built);
    _build_columns(built);
    _build_rim(built);
    _build_fortifications(built);
    _build_surroundings(built);
    WorldTextures::apply(this);
}

void CraterArena::_build_floor(Node3D* built) {
    // The floor reaches out under the whole rim. It is 1 thick and centred at -0.5, so its top is
    // at height 0.
    const double r = radius + RIM_WIDTH;
    _body(built, CylinderMesh::create(r, r, 1.0, SEGMENTS), _rock, Shape3D::cylinder(r, 1.0),
          Transform3D(Basis(1.0), Vec3(0, -0.5, 0)))
        ->set_name("Kraterboden");
    // The stream runs 4 past the radius so that its end disappears under the rising rim instead of
    // stopping at its foot.
    const double length = radius + 4.0 - _lava_start();
    auto sheet = LavaSurface::flow_sheet(Vec2(length, lava_width), 2.7);
    auto flow = LavaSurface::flow_material(0.76, true);
    auto crust = _material(Color(0.12f, 0.09f, 0.08f));
    for (int k = 0; k < 4; ++k) {
        const Vec3 d = _stream(k);
        const Vec3 middle = d * (_lava_start() + length / 2.0);
        const Basis frame = along_basis(d);
        // The body carries only the collision shape, and the group name marks it as lava. The
        // visible sheet is a separate mesh, laid slightly below the top of that shape.
        auto* lava = _body(built, nullptr, nullptr, Shape3D::box(Vec3(length, 0.2, lava_width)),
                           Transform3D(frame, middle + Vec3(0, 0.02, 0)));
        lava->set_name("Lavastrom");
        lava->add_to_group("lava");
        auto* look = VehicleGeometry::mesh_instance(built, sheet, flow, "Fließender Lavastrom");
        look->set_transform(Transform3D(frame, middle + Vec3(0, 0.08, 0)));
        look->set_cast_shadow(false);
        for (double side : {-1.0, 1.0}) {
            auto* strip = built->create_child<MeshInstance3D>("Lavakruste");
            // The strip is 0.8 wide and centred 0.3 outside the lava's edge, so it overlaps the
            // sheet by 0.1 and hides the seam with the floor.
            strip->set_mesh(BoxMesh::create(Vec3(length, 0.25, 0.8)));
            strip->set_material_override(crust);
            strip->set_transform(
                Transform3D(frame, middle + Vec3(0, 0.1, 0) + frame[2] * (side * (lava_width / 2.0 + 0.3))));
        }
        glow(built, d * (radius - 6.0) + Vec3(0, 1.5, 0), "ff6b1a", 2.5, 18.0, "Lavaschein");
    }
}

void CraterArena::_build_bridges(Node3D* built) {
    // In the bridge's frame X follows the stream and Z is the driving direction across it. w is
    // half the deck's width, and L adds 1 of support on either bank.
    const double w = lava_width / 2.0, L = lava_width + 2.0;
    auto stone = WorldTextures::textured_material(WorldTextures::ROCK, Color(0.2f, 0.18f, 0.18f), 0.3, 0.6, 0.9);
    auto landing = WorldTextures::textured_material(WorldTextures::ROCK, Color(0.33f, 0.3f, 0.28f), 0.2, 0.6, 0.8);
    auto grey = _material(Color(0.42f, 0.4f, 0.38f));
    auto gold = _material(Color::html("#ffc454"), 0.5);
    auto amber = glowing("ffc46c", 2.8);
    for (int k = 0; k < 4; ++k) {
        const Vec3 d = _stream(k);
        auto* bridge = built->create_child<Node3D>("Basaltbrücke");
        bridge->set_transform(Transform3D(along_basis(d), d * bridge_distance));
        // Deck and parapets collide; cars enter and leave at the two ends only.
        _body(bridge, nullptr, nullptr, Shape3D::box(Vec3(lava_width, BRIDGE_HEIGHT, L)),
              Transform3D(Basis(1.0), Vec3(0, BRIDGE_HEIGHT / 2.0, 0)))
            ->set_name("Brückendeck");
        for (double side : {-1.0, 1.0})
            _body(bridge, nullptr, nullptr, Shape3D::box(Vec3(0.6, 0.8, L)),
                  Transform3D(Basis(1.0), Vec3(side * (w - 0.3), BRIDGE_HEIGHT + 0.4, 0)))
                ->set_name("Brüstung");
        for (double end : {-1.0, 1.0}) {
            // The wedge is built for the +Z end; a half turn makes the same shape descend outward
            // at the other one.
            const Basis turn = end > 0 ? Basis(1.0) : basis_from_axis_angle(UP, PI);
            _wedge(bridge, Transform3D(turn, Vec3(0, 0, end * L / 2.0)), lava_width, BRIDGE_RAMP, BRIDGE_HEIGHT,
                   landing)
                ->set_name("Brückenrampe");
            glow(bridge, Vec3(0, 2.0, end * (L / 2.0 - 0.5)), "ffb055", 1.6, 8.0, "Brückenlicht");
        }
        // Stonework: the arched body, parapet blocks with copings, glowing insets and lanterns.
        auto* work = bridge->create_child<Node3D>("Mauerwerk");
        std::vector<std::vector<Vec3>> rings;
        for (int i = 0; i <= 16; ++i) {
            const double t = i / 16.0, z = -L / 2.0 + L * t;
            // The underside follows a half sine from -0.19 at the banks to 0.38 in the middle,
            // which opens the arch over the lava. The collision deck stays a plain box down to the
            // ground.
            const double top = BRIDGE_HEIGHT - 0.04, under = -0.19 + 0.57 * std::sin(PI * t);
            rings.push_back({Vec3(-w, under, z), Vec3(-w, top, z), Vec3(w, top, z), Vec3(w, under, z)});
        }
        FleetParts::loft(work, rings, stone, true);
        // The parapet is cut into blocks of at most 1.45, and at least two. With L = 10 that makes
        // 7 rows of about 1.43, less a joint of 0.06.
        const int rows = std::max(2, int(std::ceil(L / 1.45)));
        for (int r = 0; r < rows; ++r) {
            const double z = -L / 2.0 + L * (r + 0.5) / rows;
            for (double side : {-1.0, 1.0}) {
                VehicleGeometry::solid(work, Vec3(side * (w - 0.3), BRIDGE_HEIGHT + 0.35, z),
                                       Vec3(0.6, 0.7, L / rows - 0.06), stone, 0.05);
                VehicleGeometry::solid(work, Vec3(side * (w - 0.3), BRIDGE_HEIGHT + 0.76, z),
                                       Vec3(0.7, 0.12, L / rows - 0.02), r % 2 == 0 ? gold : grey, 0.03);
            }
        }
        for (double at : {-0.28, 0.0, 0.28})
            for (double side : {-1.0, 1.0})
                VehicleGeometry::solid(work, Vec3(side * (w + 0.02), 0.2, at * L), Vec3(0.06, 0.3, 0.8), amber, 0.01);
        for (double end : {-1.0, 1.0})
            for (double side : {-1.0, 1.0}) {
                // The parts stack without gaps: the post ends at 2.2, the lamp reaches from there
                // to 2.7, and the cap sits on it up to 2.9.
                const Vec3 post(side * (w - 0.3), 0, end * (L / 2.0 - 0.3));
                VehicleGeometry::solid(work, post + Vec3(0, 1.1, 0), Vec3(0.8, 2.2, 0.8), stone, 0.06);
                VehicleGeometry::solid(work, post + Vec3(0, 2.45, 0), Vec3(0.5, 0.5, 0.5), amber, 0.04);
                VehicleGeometry::solid(work, post + Vec3(0, 2.8, 0), Vec3(0.64, 0.2, 0.64), gold, 0.04);
            }
        // Only the stonework is merged. Bodies, ramps and lights hang directly under the bridge
        // and are left out of it.
        VehicleGeometry::merge_solids(work);
    }
}

void CraterArena::_build_island(Node3D* built) {
    const double r = island_radius, h = island_height;
    // The collision shape is a plain cylinder of the nominal radius; the ribs and foot that stand
    // out below are only seen, not felt.
    _body(built, nullptr, nullptr, Shape3D::cylinder(r, h), Transform3D(Basis(1.0), Vec3(0, h / 2.0, 0)))
        ->set_name("Felsinsel");
    // Layered basalt: top edge, a ribbed flank ring and a wider foot ring.
    SurfaceBuilder sb;
    sb.begin();
    const int n = 48;
    // Whole-number frequencies make the pattern repeat after a full turn, so the last segment
    // meets the first. The value stays between -1 and 1, so the middle ring shifts by at most 0.33
    // and the foot stands 0.27 to 0.73 outside the edge.
    auto rib = [](double t) { return 0.5 * std::sin(19 * t) + 0.5 * std::cos(11 * t); };
    auto ring_point = [&](int ring, int i) {
        const double t = TAU * i / n, v = rib(t);
        const Vec3 d(std::cos(t), 0, std::sin(t));
        if (ring == 0) return d * r + Vec3(0, h, 0);
        if (ring == 1) return d * (r + 0.33 * v) + Vec3(0, h * (0.48 + 0.12 * v), 0);
        return d * (r + 0.5 + 0.23 * v);
    };
    for (int i = 0; i < n; ++i) {
        const float shade = float(0.15 + 0.08 * std::sin(4.0 * i));
        sb.set_color(Color(0.16f + 0.5f * shade, 0.14f + 0.4f * shade, 0.19f + 0.5f * shade));
        VehicleGeometry::triangle(sb, Vec3(0, h, 0), ring_point(0, i + 1), ring_point(0, i));
        for (int ring = 0; ring < 2; ++ring)
            _quad(sb, ring_point(ring + 1, i), ring_point(ring, i), ring_point(ring, i + 1), ring_point(ring + 1, i + 1));
    }
    sb.generate_normals();
    VehicleGeometry::mesh_instance(
        built, sb.commit(),
        WorldTextures::textured_material(WorldTextures::ROCK, Color(1, 1, 1), 0.15, 0.7, 1.0, true),
        "Geschichteter Basalt");
    auto dark = _material(Color(0.18f, 0.16f, 0.16f));
    for (int k = 0; k < 4; ++k)
        for (double side : {-1.0, 1.0}) {
            // Two crags flank each stream at 0.24 radians to either side, a low one of 1.15 and a
            // tall one of 1.9. They stand 1.4 inside the island's edge, with their feet on its
            // top.
            const double bearing = k * PI / 2.0 + side * 0.24;
            const double height = side < 0 ? 1.15 : 1.9;
            auto mesh = CylinderMesh::create(0.2, 1.15, height, 5);
            std::vector<Vec3> hull;
            for (int i = 0; i < 5; ++i) {
                const double a = TAU * i / 5;
                // The hull takes a wide pentagon at the bottom and a narrow one at the top,
                // centred on the middle of the height as the mesh is placed.
                hull.push_back(Vec3(std::cos(a) * 1.15, -height / 2, std::sin(a) * 1.15));
                hull.push_back(Vec3(std::cos(a) * 0.2, height / 2, std::sin(a) * 0.2));
            }
            _body(built, mesh, dark, Shape3D::convex(hull),
                  Transform3D(basis_from_axis_angle(UP, -bearing), at_bearing(bearing, r - 1.4) + Vec3(0, h + height / 2, 0)))
                ->set_name("Felszacke");
        }
    // Four ramps up the diagonals: a gentle S profile with vertical side walls.
    static const Vec2 PROFILE[] = {{0, 1}, {0.08, 0.98}, {0.17, 0.9}, {0.83, 0.1}, {0.92, 0.02}, {1, 0}};
    // The length grows with the height, so the steepness is the same for any island: the middle
    // part drops 0.8 h over 0.66 of 3.9 h, about 17 degrees. The ramp starts 0.65 inside the edge
    // so that no crack shows at the top.
    const double length = h * 3.9, half = 3.8, start = r - 0.65;
    for (int k = 0; k < 4; ++k) {
        const double bearing = PI / 4.0 + k * PI / 2.0;
        const Vec3 d = at_bearing(bearing, 1.0), side = glm::cross(d, UP);
        SurfaceBuilder ramp;
        ramp.begin();
        std::vector<Vec3> faces;
        auto p = [&](int j, double s, bool top) {
            return d * (start + length * PROFILE[j].x) + side * (s * half) + UP * (top ? h * PROFILE[j].y : 0.0);
        };
        for (int j = 0; j + 1 < 6; ++j) {
            const Vec3 a = p(j, -1, true), b = p(j, 1, true), c = p(j + 1, 1, true), e = p(j + 1, -1, true);
            facing_quad(ramp, a, b, c, e, UP);
            // Collision uses the same corners as the visible surface, so wheels follow the curved
            // profile exactly. facing_quad may reverse the drawn order, but these triangles keep
            // the order in which they are listed.
            faces.insert(faces.end(), {a, b, c, a, c, e});
            for (double s : {-1.0, 1.0}) {
                const Vec3 t0 = p(j, s, true), t1 = p(j + 1, s, true), f0 = p(j, s, false), f1 = p(j + 1, s, false);
                facing_quad(ramp, f0, t0, t1, f1, side * s);
                faces.insert(faces.end(), {f0, t0, t1, f0, t1, f1});
            }
        }
        ramp.generate_normals();
        _body(built, ramp.commit(), _rock, Shape3D::concave(std::move(faces)), Transform3D())->set_name("Inselauffahrt");
    }
    // Lava pours from the island's top into each stream.
    SurfaceBuilder falls;
    falls.begin();
    // Distances are relative to the island's edge and start on its top, a little above the rock.
    // From there the fall tips over the rim, keeps clear of the ribbed flank and ends 1.6 outside,
    // just above the floor.
    const std::vector<Vec2> profile = {{r - 1.45, h + 0.025}, {r - 0.35, h + 0.042}, {r + 0.12, h + 0.04},
                                       {r + 0.46, 0.64 * h},  {r + 0.87, 0.26 * h},  {r + 1.17, 0.14},
                                       {r + 1.6, 0.025}};
    for (int k = 0; k < 4; ++k) {
        const Vec3 d = _stream(k);
        const double width = std::abs(d.x) > 0.5 ? 4.6 : 5.4;
        lava_ribbon(falls, d, profile, width);
        glow(built, d * (r + 1.25) + Vec3(0, 0.6 * h, 0), "ff731c", 1.5, 7.5, "Lavafallschein");
        // The glow above is created in any case; only the particles are left out when nothing is
        // displayed.
        if (Features::headless()) continue;
        // Smoke and embers at the fall's foot; only where someone can see them.
        const Vec3 foot = d * double(profile.back().x) + Vec3(0, profile.back().y + 0.15, 0);
        auto* spray = built->create_child<Node3D>("Rauch und Glut am Lavafall");
        spray->set_transform(_facing(foot, Vec3(0, foot.y, 0)));
        auto smoke = SpecialFx::particles("smoke_07", 2.4, Color(0.81f, 0.65f, 0.54f, 0.5f), Color(0.46f, 0.39f, 0.41f, 0.0f),
                                          10, 1.9);
        smoke->set_name("Rauch");
        if (auto ramp = smoke->get_color_ramp()) ramp->add_point(0.28, Color(0.7f, 0.57f, 0.51f, 0.4f));
        // Running the system ahead by this time means the plume already stands when the arena
        // first appears, instead of starting from nothing.
        smoke->set_pre_process_time(1.9);
        // The smoke rises beside the middle of the fall and drifts back across it, since its
        // direction has a negative X. The sparks below start centred and are pulled down in an arc
        // by their stronger gravity.
        smoke->set_position(Vec3(0.28 * width, 0, 0.45));
        smoke->set_emission_shape(CpuParticleSystem::EmissionShape::BOX);
        smoke->set_emission_box_extents(Vec3(0.3 * width, 0.06, 0.22));
        smoke->set_direction(normalized(Vec3(-0.65, 1, 0.5)));
        smoke->set_spread(26);
        smoke->set_initial_velocity_min(0.65);
        smoke->set_initial_velocity_max(1.2);
        smoke->set_gravity(Vec3(0, 0.1, 0.15));
        smoke->set_scale_amount_min(0.42);
        smoke->set_scale_amount_max(1.2);
        spray->add_child(std::move(smoke));
        auto sparks = SpecialFx::particles("spark_02", 0.38, Color(1, 0.78f, 0.29f, 1), Color(1, 0.25f, 0.04f, 0), 14,
                                           0.9, true);
        sparks->set_name("Glutfunken");
        sparks->set_pre_process_time(0.9);
        sparks->set_emission_shape(CpuParticleSystem::EmissionShape::BOX);
        sparks->set_emission_box_extents(Vec3(0.36 * width, 0.08, 0.23));
        sparks->set_direction(normalized(Vec3(0, 1, 0.65)));
        sparks->set_spread(32);
        sparks->set_initial_velocity_min(2.2);
        sparks->set_initial_velocity_max(4.8);
        sparks->set_gravity(Vec3(0, -5.8, 0));
        sparks->set_scale_amount_min(0.45);
        sparks->set_scale_amount_max(1.0);
        spray->add_child(std::move(sparks));
    }
    auto* fall_mesh = VehicleGeometry::mesh_instance(built, falls.commit(), LavaSurface::flow_material(0.9),
                                                     "Lavafälle der Felsinsel");
    fall_mesh->set_cast_shadow(false);
}

void CraterArena::_build_columns(Node3D* built) {
    auto basalt = WorldTextures::textured_material(WorldTextures::ROCK, Color(0.18f, 0.16f, 0.16f), 0.3, 0.6, 1.0);
    for (int i = 0; i < 8; ++i) {
        // Two columns share a field: the inner one 22.5 degrees past a stream at distance 26, the
        // outer one at 67.5 degrees and 50. That leaves the inner one about 9.9 from the stream's
        // axis and the outer one about 19.1.
        const int k = i / 2;
        const bool inner = i % 2 == 0;
        const double bearing = k * PI / 2.0 + deg_to_rad(inner ? 22.5 : 67.5);
        // The heights cycle through 4, 5.5 and 7. The collision cylinder keeps the foot's radius
        // of 2.2 all the way up, although the column narrows to 1.8.
        const double height = 4.0 + 1.5 * (i % 3);
        _body(built, CylinderMesh::create(1.8, 2.2, height, 6), basalt, Shape3D::cylinder(2.2, height),
              Transform3D(basis_from_axis_angle(UP, i * 0.7), at_bearing(bearing, inner ? 26.0 : 50.0) +
                                                                  Vec3(0, height / 2.0, 0)))
            ->set_name("Basaltsäule");
    }
}

void CraterArena::_build_rim(Node3D* built) {
    // A fixed seed of its own gives the same rim for each build and leaves the battle's generators
    // untouched.
    Rng heights(7);
    std::vector<double> h(SEGMENTS);
    for (int i = 0; i < SEGMENTS; ++i) {
        const double bearing = TAU * i / SEGMENTS;
        // The rim varies by 30 percent either way and dips to 0.55 of that at the streams. cos(4 *
        // bearing) is 1 on the axes and passes 0.94 about 5 degrees to either side, so the dip is
        // confined to the place where the lava comes over.
        h[size_t(i)] = RIM_HEIGHT * heights.randf_range(0.7, 1.3) *
                       lerp(1.0, 0.55, smoothstep(0.94, 1.0, std::cos(4.0 * bearing)));
    }
    SurfaceBuilder sb;
    sb.begin();
    std::vector<Vec3> wall;
    for (int i = 0; i < SEGMENTS; ++i) {
        // The last segment takes its second height from the first entry, so the ring closes
        // without a step. This is why all heights are drawn before any segment is built.
        const int j = (i + 1) % SEGMENTS;
        const Vec3 a = at_bearing(TAU * i / SEGMENTS, 1.0), b = at_bearing(TAU * (i + 1) / SEGMENTS, 1.0);
        const double ha = h[size_t(i)], hb = h[size_t(j)];
        const Vec3 a0 = a * radius, b0 = b * radius;
        const Vec3 a1 = a * (radius + 6.0) + UP * (0.6 * ha), b1 = b * (radius + 6.0) + UP * (0.6 * hb);
        const Vec3 a2 = a * (radius + RIM_WIDTH) + UP * ha, b2 = b * (radius + RIM_WIDTH) + UP * hb;
        // Up the slope and along the rim (clockwise seen from above): facing up and inward.
        _quad(sb, a0, b0, b1, a1);
        _quad(sb, a1, b1, b2, a2);
        const Vec3 lo(0, -1.0, 0), hi(0, BARRIER_HEIGHT, 0);
        // Cars collide with an upright wall at the foot of the slope, from -1 to BARRIER_HEIGHT,
        // and not with the slope that is drawn. The part below the floor leaves no gap at the
        // bottom.
        wall.insert(wall.end(), {a0 + lo, b0 + lo, b0 + hi, a0 + lo, b0 + hi, a0 + hi});
    }
    sb.generate_normals();
    _body(built, sb.commit(), _rock, Shape3D::concave(std::move(wall)), Transform3D())->set_name("Kraterrand");
}

void CraterArena::_build_fortifications(Node3D* built) {
    auto* fort = built->create_child<Node3D>("Befestigter Kraterrand");
    auto wall = WorldTextures::textured_material(WorldTextures::ROCK, Color(0.22f, 0.19f, 0.19f), 0.25, 0.6, 0.9);
    auto cap = _material(Color(0.3f, 0.27f, 0.26f));
    auto banner = _material(Color(0.62f, 0.12f, 0.08f));
    auto lamp = glowing("ffb347", 2.0);
    // Twenty-four straight walls form a closed polygon at 79 from the centre. Each is 2 * 79 *
    // tan(7.5 degrees), about 20.8 wide, and the extra 0.15 makes them overlap at the corners.
    const double out = radius + 11.0, width = 2.0 * out * std::tan(PI / 24.0) + 0.15;
    auto part = [&](const Transform3D& frame, const Vec3& center, const Vec3& size, std::shared_ptr<Material> m) {
        auto* node = VehicleGeometry::solid(fort, center, size, std::move(m), 0.08);
        // The solid is created at its local centre, then this transform replaces that position
        // with the same centre carried into the segment's frame.
        node->set_transform(frame * Transform3D(Basis(1.0), center));
    };
    for (int i = 0; i < 24; ++i) {
        // The half step puts the joints between walls, not their middles, on the axes where the
        // lava comes down. The eight towers are shifted in the same way and stand 22.5 degrees
        // from the streams.
        const Vec3 at = at_bearing(TAU * (i + 0.5) / 24.0, out);
        const Transform3D frame = _facing(at, Vec3(0.0));  // -Z toward the arena
        part(frame, Vec3(0, 10, 0), Vec3(width, 14, 4), wall);
        part(frame, Vec3(0, 17.2, 0), Vec3(width + 0.3, 0.4, 4.4), cap);
        for (double m : {-0.33, 0.0, 0.33}) part(frame, Vec3(m * width, 18.2, 0), Vec3(2.2, 1.6, 3.0), wall);
        part(frame, Vec3(0, 12.5, -2.05), Vec3(3.0, 5.0, 0.1), banner);
        part(frame, Vec3(0, 8.6, -2.08), Vec3(width * 0.6, 0.3, 0.12), lamp);
    }
    for (int i = 0; i < 8; ++i) {
        const Vec3 at = at_bearing(TAU * (i + 0.5) / 8.0, out);
        const Transform3D frame = _facing(at, Vec3(0.0));
        part(frame, Vec3(0, 14, 0), Vec3(7.8, 22, 7.8), wall);
        part(frame, Vec3(0, 25.4, 0), Vec3(8.6, 0.8, 8.6), cap);
        for (double s : {-1.5, 1.5}) part(frame, Vec3(s, 20, -3.95), Vec3(0.9, 1.8, 0.12), lamp);
    }
    // The fort is merged before the falls are made. These go directly under `built`, so the
    // flowing material keeps a mesh of its own.
    VehicleGeometry::merge_solids(fort);
    SurfaceBuilder falls;
    falls.begin();
    // These are absolute distances fitted to a radius of 68: the fall starts at the wall's outer
    // face at 81, passes just over the coping at 17.4 and ends at 67, inside the arena's edge. A
    // different radius would need a new profile.
    const std::vector<Vec2> profile = {{81, 17.48}, {76.6, 17.48}, {75.5, 15.5}, {74.8, 11.0},
                                       {73.1, 8.7}, {70.5, 5.6},   {67.0, 0.11}};
    for (int k = 0; k < 4; ++k) lava_ribbon(falls, _stream(k), profile, lava_width);
    VehicleGeometry::mesh_instance(built, falls.commit(), LavaSurface::flow_material(), "Lavafälle am Kraterrand")
        ->set_cast_shadow(false);
}

void CraterArena::_build_surroundings(Node3D* built) {
    SurfaceBuilder sb;
    sb.begin();
    // The plain starts 1 inside the rim's outer edge, so the two surfaces overlap instead of
    // meeting on a line.
    const double inner = radius + RIM_WIDTH - 1.0, outer = 450.0, y = 0.9 * RIM_HEIGHT;
    sb.set_normal(UP);
    for (int i = 0; i < SEGMENTS; ++i) {
        const Vec3 a = at_bearing(TAU * i / SEGMENTS, 1.0), b = at_bearing(TAU * (i + 1) / SEGMENTS, 1.0);
        _quad(sb, a * inner + UP * y, b * inner + UP * y, b * outer + UP * y, a * outer + UP * y);
    }
    VehicleGeometry::mesh_instance(built, sb.commit(), _material(Color(0.09f, 0.07f, 0.06f)), "Hochebene")
        ->set_cast_shadow(false);
    // The island's volcano on the horizon.
    auto* volcano = built->create_child<Node3D>("Vulkan am Horizont");
    // The volcano stands about 234 from the centre, well within the plain's outer edge of 450, and
    // is sunk 2 below its surface so that its foot does not float.
    volcano->set_transform(Transform3D(basis_from_scale(Vec3(1.8)), Vec3(142, y - 2.0, -186)));
    VolcanoCourse::build_landmark(volcano);
    // Five plumes are spaced 72 degrees apart from a bearing of 0.4 radians, at 82 from the centre
    // and so just behind the fortress wall.
    for (int k = 0; k < 5; ++k)
        Props::_smoke(built, at_bearing(0.4 + k * TAU / 5.0, radius + 14.0) + UP * RIM_HEIGHT,
                      Color(0.2f, 0.16f, 0.15f, 0.45f), 6.0, 12);
}
