/*
 * Builds a rectangular quay around a sunken basin and answers questions about the same ground:
 * where cars start and items lie, when a driver should turn, what the map shows. _build takes a
 * holder from _fresh_built, lets the part builders fill it and textures the result last. The
 * queries read the half extents and STACKS, not the built nodes, so a changed extent shows there
 * at once but reaches the scene only with the next _build. The driving surface is y = 0. Stacks,
 * lamp posts and ramps stand at fixed coordinates and don't follow the extents.
 */
#include "battle/arenas/harbor_arena.h"

#include "engine/core/rng.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/box_mesh.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/shader_material.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/ui/control.h"
#include "toolkit/kit.h"
#include "toolkit/world_textures.h"
#include "track/props.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const Vec3 UP(0, 1, 0);

// Exactly zero gives 0, not 1, so a point on an axis has no outward side in edge_turn.
double sign_of(double v) { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); }

// A mesh node of a box without a collider.
MeshInstance3D* plain_box(Node* parent, const std::string& name, const Vec3& center, const Vec3& size,
                          std::shared_ptr<Material> material) {
    auto* node = parent->create_child<MeshInstance3D>(name);
    node->set_mesh(BoxMesh::create(size));
    node->set_material_override(std::move(material));
    node->set_position(center);
    return node;
}

// The position is relative to the parent: a lamp post passes a height above its own foot, the
// basin lights pass coordinates of the whole arena.
OmniLight3D* lamp(Node* parent, const Vec3& at, const Color& color, double energy, double range, double attenuation,
                  const std::string& name) {
    auto* light = parent->create_child<OmniLight3D>(name);
    light->set_color(color);
    light->set_param_energy(energy);
    light->omni_range = range;
    light->omni_attenuation = attenuation;
    light->set_position(at);
    return light;
}

std::shared_ptr<ShaderMaterial> water(const Color& deep, const Color& shallow) {
    auto m = ShaderMaterial::create("materials/water");
    m->set_shader_parameter("deep", deep);
    m->set_shader_parameter("shallow", shallow);
    return m;
}

}  // namespace

// _build_containers picks with a modulo of this list's size, so adding or removing a colour
// repaints the stacks throughout the arena.
const std::vector<Color>& HarborArena::CONTAINER_COLORS() {
    static const std::vector<Color> colors = {Color(0.75f, 0.16f, 0.1f),  Color(0.12f, 0.32f, 0.66f),
                                              Color(0.16f, 0.5f, 0.26f),  Color(0.92f, 0.52f, 0.12f),
                                              Color(0.6f, 0.6f, 0.62f),   Color(0.86f, 0.74f, 0.2f)};
    return colors;
}

// Both the colliders and the map read this table. At 0 degrees a container's long side runs along
// z, at 90 along x. Each entry has a partner at the point mirrored through the centre, such as
// (-52, 8) and (52, -8); the pair at z = -34 and 34 differs in height.
const std::vector<HarborArena::Stack>& HarborArena::STACKS() {
    static const std::vector<Stack> stacks = {
        {-52, 8, 0, 3},   {52, -8, 0, 3},  {-28, -32, 90, 2}, {28, 32, 90, 2}, {28, -32, 90, 1}, {-28, 32, 90, 1},
        {0, -34, 90, 2},  {0, 34, 90, 1},  {-50, -32, 0, 2},  {50, 32, 0, 2},  {-42, 22, 0, 2},  {42, -22, 0, 2},
        {-44, -6, 90, 1}, {44, 6, 90, 1},  {-12, 26, 0, 1},   {12, -26, 0, 1}};
    return stacks;
}

HarborArena::HarborArena(std::string name) : BattleArena(std::move(name)) { radius = std::max(half_x, half_z); }

// --- Queries

Transform3D HarborArena::spawn_transform(int index, int count) const {
    // Cars stand on an ellipse, 40 m by 31 m in half axes with the default extents, which clears
    // the basin. With four cars, index 0 gets TAU / 8 + PI / 4 = PI / 2 and stands at (0, 31),
    // index 1 at (-40, 0). The max keeps a count of 0 from dividing by zero.
    const double a = TAU * (index + 0.5) / std::max(count, 1) + PI / 4.0;
    const Vec3 spot(std::cos(a) * (half_x - 20.0), 0.0, std::sin(a) * (half_z - 13.0));
    return _facing(spot, Vec3(0.0));
}

std::vector<Transform3D> HarborArena::item_spots() const {
    std::vector<Transform3D> spots;
    for (const Vec3& at : {Vec3(-38, 0, -16), Vec3(38, 0, 16), Vec3(-14, 0, -24), Vec3(14, 0, 24)})
        spots.push_back(_facing(at, Vec3(0.0)));
    // The fifth spot follows the basin's size and lies 7 m off its long edge, at z = 18 by
    // default.
    spots.push_back(Transform3D(Basis(1.0), Vec3(0.0, 0.0, basin_half.y + 7.0)));
    return spots;
}

Vec3 HarborArena::edge_turn(const Vec3& p, const Vec3& forward) const {
    const double margin = 10.0;
    // Multiplying by the sign of the position makes the test mean "heading outward" on both sides.
    // At x = 52 with forward.x = 0.5 it fires, since 52 > 50 and 0.5 > 0.2; a car running along
    // the wall or back inward is left alone. The result is a direction with a length of its own,
    // not a unit vector.
    if ((std::abs(p.x) > half_x - margin && forward.x * sign_of(p.x) > 0.2) ||
        (std::abs(p.z) > half_z - margin && forward.z * sign_of(p.z) > 0.2))
        return Vec3(-p.x, 0.0, -p.z);
    return _basin_turn(p, forward);
}

Vec3 HarborArena::_basin_turn(const Vec3& p, const Vec3& forward) const {
    const Vec3 fwd = flat(forward);
    // A car pointing straight up or down has no heading, and normalizing a zero vector would give
    // NaN.
    if (length_squared(fwd) < 1e-12) return Vec3(0.0);
    const Vec3 heading = normalized(fwd);
    // Far from the basin nothing ahead can be water.
    const Vec2 box = basin_half + Vec2(1.0);
    // Clamping gives the closest point of the basin with its 1 m band, the same box that is_hazard
    // tests. Inside the box the point is its own nearest, so out is zero.
    const Vec3 nearest(std::clamp(p.x, -box.x, box.x), 0.0, std::clamp(p.z, -box.y, box.y));
    const Vec3 out = flat(p) - nearest;
    if (length(out) > BASIN_LOOKAHEAD) return Vec3(0.0);
    // Water straight ahead within the look-ahead? A pier's deck counts as dry.
    bool water = false;
    // Samples the heading every metre through is_hazard. From (0, 25) heading towards -z the first
    // wet sample is 13 m ahead, at z = 12; from (9, 25) the same heading stays on a pier and finds
    // none.
    for (double d = 1.0; d <= BASIN_LOOKAHEAD && !water; d += 1.0) water = is_hazard(p + heading * d);
    if (!water) return Vec3(0.0);
    // Along the nearer edge of the basin, the way the car already leans, and a little away.
    const bool beside_x = length(out) > 1e-9 ? std::abs(out.x) > std::abs(out.z)
                                             : box.x - std::abs(p.x) < box.y - std::abs(p.z);
    // The normal points out of the basin, and turning it a quarter gives the edge's direction,
    // flipped if it runs against the heading. For the car at (0, 25) the normal is (0, 0, 1) and
    // the result (-1, 0, 0.3), about 17 degrees away from the edge.
    const Vec3 normal = beside_x ? Vec3(sign_of(p.x), 0, 0) : Vec3(0, 0, sign_of(p.z));
    Vec3 along(-normal.z, 0.0, normal.x);
    if (glm::dot(along, heading) < 0.0) along = -along;
    return along + normal * 0.3;
}

Vec3 HarborArena::route(const Vec3&, const Vec3& to) const { return to; }

// Height is not read, so a car in the air above the water counts as well. The outer abs on x folds
// both piers into one test: with the defaults, |x| from 6.6 to 11.4 is dry and the rest of the box
// is water.
bool HarborArena::is_hazard(const Vec3& p) const {
    if (std::abs(p.x) > basin_half.x + 1.0 || std::abs(p.z) > basin_half.y + 1.0) return false;
    return std::abs(std::abs(p.x) - pier_x) > pier_width / 2.0 - 0.6;
}

// Painted from back to front: outline, quay, basin, piers, stacks. Another order would cover the
// smaller shapes.
void HarborArena::draw_map(Control& map, const ToMap& to_map, double scale) const {
    // Dividing by the scale keeps the outline equally thick on the map at different zooms. At
    // scale 2 it adds 2 m to the width, 1 m on each side; a scale of 0 or less drops it.
    const double border = scale > 0.0 ? 4.0 / scale : 0.0;
    _map_rect(map, to_map, Vec3(0.0), Vec2(2 * half_x + border, 2 * half_z + border), Color(1, 1, 1, 0.85f));
    _map_rect(map, to_map, Vec3(0.0), Vec2(2 * half_x, 2 * half_z), Color(0.22f, 0.24f, 0.28f));
    _map_rect(map, to_map, Vec3(0.0), basin_half * 2.0, Color(0.15f, 0.35f, 0.6f));
    for (double side : {-1.0, 1.0})
        _map_rect(map, to_map, Vec3(side * pier_x, 0, 0), Vec2(pier_width, 2 * basin_half.y), Color(0.55f, 0.4f, 0.25f));
    // A turn other than 0 is drawn as a quarter turn, so STACKS should keep to 0 and 90 degrees.
    // The sizes repeat the x and z of CONTAINER.
    for (const Stack& s : STACKS())
        _map_rect(map, to_map, Vec3(s.x, 0, s.z), s.turn_degrees == 0.0 ? Vec2(2.5, 6.1) : Vec2(6.1, 2.5),
                  Color(0.5f, 0.5f, 0.5f));
}

// --- Build

void HarborArena::_build() {
    // Worked out again because the extents are public and may have changed since the constructor
    // ran.
    radius = std::max(half_x, half_z);
    Node3D* built = _fresh_built();
    _build_quay(built);
    _build_basin(built);
    _build_walls(built);
    _build_containers(built);
    _build_ramps(built);
    _build_lights(built);
    _build_surroundings(built);
    WorldTextures::apply(this);
}

void HarborArena::_build_quay(Node3D* built) {
    const double x0 = half_x + 3, z0 = half_z + 3, bx = basin_half.x, bz = basin_half.y;
    auto asphalt = WorldTextures::textured_material(WorldTextures::ASPHALT, Color(0.26f, 0.27f, 0.3f), 0.12, 0.6, 0.6);
    auto slab = [&](const Vec3& center, const Vec3& size) {
        _body(built, BoxMesh::create(size), asphalt, Shape3D::box(size), Transform3D(Basis(1.0), center))
            ->set_name("Kaiplatte");
    };
    // Four slabs leave the basin open without overlapping. By default the long ones cover |z| from
    // 11 to 47 over the full width, and the short ones fill |x| from 18 to 63 between them. One
    // metre thick and centred at -0.5, they have their top at y = 0.
    for (double s : {-1.0, 1.0}) {
        slab(Vec3(0, -0.5, s * (z0 + bz) / 2), Vec3(2 * x0, 1, z0 - bz));
        slab(Vec3(s * (x0 + bx) / 2, -0.5, 0), Vec3(x0 - bx, 1, 2 * bz));
    }
    auto yellow = _material(Color(0.95f, 0.75f, 0.1f));
    for (double s : {-1.0, 1.0}) {
        // The lines float 5 mm above the asphalt so that the two surfaces don't flicker. The extra
        // 3 m of length lets them meet at the corners.
        plain_box(built, "Warnlinie", Vec3(0, 0.02, s * (bz + 1.3)), Vec3(2 * bx + 3, 0.03, 0.35), yellow);
        plain_box(built, "Warnlinie", Vec3(s * (bx + 1.3), 0.02, 0), Vec3(0.35, 0.03, 2 * bz + 3), yellow);
    }
}

void HarborArena::_build_basin(Node3D* built) {
    const double bx = basin_half.x, bz = basin_half.y, depth = basin_depth;
    auto concrete = WorldTextures::wall_material(Color(0.45f, 0.46f, 0.48f), 0.25);
    const double wall_h = depth + 1.0;
    for (double s : {-1.0, 1.0}) {
        // The walls' inner faces lie flush with the basin's edge. The pair along x is 1 m longer
        // to close the corners.
        const Vec3 along_x(2 * bx + 1, wall_h, 0.5), along_z(0.5, wall_h, 2 * bz);
        _body(built, BoxMesh::create(along_x), concrete, Shape3D::box(along_x),
              Transform3D(Basis(1.0), Vec3(0, -wall_h / 2, s * (bz + 0.25))))
            ->set_name("Beckenwand");
        _body(built, BoxMesh::create(along_z), concrete, Shape3D::box(along_z),
              Transform3D(Basis(1.0), Vec3(s * (bx + 0.25), -wall_h / 2, 0)))
            ->set_name("Beckenwand");
    }
    auto* surface = built->create_child<MeshInstance3D>("Beckenwasser");
    surface->set_mesh(PlaneMesh::create(Vec2(2 * bx, 2 * bz)));
    surface->set_material_override(water(Color::html("#123447"), Color::html("#226277")));
    surface->set_position(Vec3(0, -depth + 1.0, 0));
    // An invisible collider whose top, at y = -3 by default, lies half a metre below the drawn
    // water, so a car dips in before it touches. The two groups mark it off from the quay's
    // ordinary bodies.
    auto* floor = _body(built, nullptr, nullptr, Shape3D::box(Vec3(2 * bx, 1, 2 * bz)),
                        Transform3D(Basis(1.0), Vec3(0, -depth, 0)));
    floor->set_name("Beckengrund");
    floor->add_to_group("lava");
    floor->add_to_group("water");

    auto planks = WorldTextures::textured_material(WorldTextures::PLANKS, Color(0.5f, 0.36f, 0.22f), 0.5, 0.6, 0.8);
    auto wood = _material(Color(0.3f, 0.22f, 0.15f));
    auto amber = StandardMaterial::create(Color::html("#ffbb64"), 0.5);
    amber->emission_enabled = true;
    amber->emission = Color::html("#ffbb64");
    auto beam = BoxMesh::create(Vec3(pier_width + 0.7, 0.32, 0.32));
    auto pile = CylinderMesh::create(0.25, 0.25, depth + 1.5, 10);
    auto cap = CylinderMesh::create(0.2, 0.2, 0.07, 10);
    for (double side : {-1.0, 1.0}) {
        const double px = side * pier_x;
        // The deck is level with the quay and reaches half a metre over it at both ends, leaving
        // no gap for a wheel.
        const Vec3 deck(pier_width, 0.5, 2 * bz + 1);
        _body(built, BoxMesh::create(deck), planks, Shape3D::box(deck), Transform3D(Basis(1.0), Vec3(px, -0.25, 0)))
            ->set_name("Steg");
        for (double z = -bz + 2; z < bz - 1; z += 5.0) {
            auto* b = built->create_child<MeshInstance3D>("Querträger");
            b->set_mesh(beam);
            b->set_material_override(wood);
            b->set_position(Vec3(px, -0.65, z));
            for (double s : {-1.0, 1.0}) {
                const double x = px + s * (pier_width / 2 + 0.1);
                auto* p = built->create_child<MeshInstance3D>("Stegpfahl");
                p->set_mesh(pile);
                p->set_material_override(wood);
                // The piles are drawn only and have no collider. With a depth of 3.5 they are 5 m
                // long, from -4.05 below the basin's floor up to 0.95 above the deck, and the
                // glowing cap rests on that top.
                p->set_position(Vec3(x, -depth / 2 + 0.2, z));
                auto* c = built->create_child<MeshInstance3D>("Stegmarkierung");
                c->set_mesh(cap);
                c->set_material_override(amber);
                c->set_position(Vec3(x, -depth / 2 + 0.2 + (depth + 1.5) / 2 + 0.035, z));
            }
        }
    }
}

void HarborArena::_build_walls(Node3D* built) {
    auto kerb = WorldTextures::wall_material(Color(0.7f, 0.7f, 0.68f), 0.55);
    auto stripe = _material(Color(0.95f, 0.75f, 0.1f));
    // Takes the wall's centre at ground level and its footprint, whose y is ignored. The drawn
    // kerb and the invisible collider have separate heights, so changing KERB_HEIGHT doesn't alter
    // what stops a car.
    auto side = [&](const Vec3& center, const Vec3& footprint) {
        plain_box(built, "Kaimauer", center + Vec3(0, KERB_HEIGHT / 2, 0), Vec3(footprint.x, KERB_HEIGHT, footprint.z),
                  kerb);
        _body(built, nullptr, nullptr, Shape3D::box(Vec3(footprint.x, BARRIER_HEIGHT, footprint.z)),
              Transform3D(Basis(1.0), center + Vec3(0, BARRIER_HEIGHT / 2, 0)))
            ->set_name("Sperre");
        const Vec3 stripe_size = footprint.x > footprint.z ? Vec3(footprint.x, 0.15, 1.6) : Vec3(1.6, 0.15, footprint.z);
        plain_box(built, "Kaimauerstreifen", center + Vec3(0, KERB_HEIGHT + 0.075, 0), stripe_size, stripe);
    };
    for (double s : {-1.0, 1.0}) {
        // The offset of 0.75 is half the wall's thickness, which puts the inner face exactly at
        // half_z. The extra 3 m fills the corners.
        side(Vec3(0, 0, s * (half_z + 0.75)), Vec3(2 * half_x + 3, 0, 1.5));
        side(Vec3(s * (half_x + 0.75), 0, 0), Vec3(1.5, 0, 2 * half_z + 3));
    }
}

void HarborArena::_build_containers(Node3D* built) {
    // The fixed seed gives the same colours and twists on every build. Changing a stack's levels
    // shifts the draws for the stacks after it.
    Rng rng(11);
    const auto& colors = CONTAINER_COLORS();
    for (const Stack& s : STACKS()) {
        for (int level = 0; level < s.levels; ++level) {
            const Color color = colors[rng.randi() % colors.size()];
            // Only upper containers are twisted, so the bottom one stays true to its rectangle on
            // the map.
            const double twist = level > 0 ? rng.randf_range(-3.0, 3.0) : 0.0;
            const Basis turn = basis_from_axis_angle(UP, deg_to_rad(s.turn_degrees + twist));
            // Centres lie at 1.3, 3.9 and 6.5 m for three levels. The 2.6 must match CONTAINER's
            // height, or the boxes overlap or float.
            auto* body = _body(built, nullptr, nullptr, Shape3D::box(CONTAINER),
                               Transform3D(turn, Vec3(s.x, 2.6 * (level + 0.5), s.z)));
            body->set_name("Container");
            Props::cargo_container(body, Vec3(0.0), color);
        }
    }
}

// The jump lines run along z = 20 and z = -20, in opposite directions, and so pass beside the
// basin instead of over it.
void HarborArena::_build_ramps(Node3D* built) {
    auto metal = WorldTextures::textured_material(WorldTextures::METAL, Color(0.75f, 0.6f, 0.2f), 0.3, 0.5, 0.8);
    // Each high edge faces the way the cars fly off; the slope falls behind it.
    _wedge(built, _facing(Vec3(-30, 0, 20), Vec3(30, 0, 20)), 7.0, 8.0, 1.6, metal)->set_name("Sprungrampe");
    _wedge(built, _facing(Vec3(30, 0, -20), Vec3(-30, 0, -20)), 7.0, 8.0, 1.6, metal)->set_name("Sprungrampe");
}

void HarborArena::_build_lights(Node3D* built) {
    static const Vec2 POSTS[] = {{-40, -41}, {0, -41}, {40, -41}, {-40, 41}, {0, 41},   {40, 41},
                                 {-57, -20}, {-57, 20}, {57, -20}, {57, 20}, {-21, -14}, {21, 14}};
    auto bulb_mesh = SphereMesh::create(0.35, 12, 6);
    auto bulb = _material(Color(1.0f, 0.85f, 0.55f), 6.0);
    char post_model[256];
    // RACING_KIT serves as the format string and takes the model's name; snprintf cuts a path that
    // would overrun the buffer.
    std::snprintf(post_model, sizeof(post_model), Kit::RACING_KIT, "lightPostModern");
    for (const Vec2& p : POSTS) {
        auto* post = built->create_child<Node3D>("Laterne");
        post->set_position(Vec3(p.x, 0, p.y));
        // A missing model leaves an empty holder standing in.
        post->add_child(Kit::spawn_height(post_model, 6.6));
        // Bulb and light hang on the holder, not on the model, so the post still shines if the
        // model is missing.
        auto* b = post->create_child<MeshInstance3D>("Lampe");
        b->set_mesh(bulb_mesh);
        b->set_material_override(bulb);
        b->set_position(Vec3(0, 6.3, 0));
        lamp(post, Vec3(0, 6, 0), Color(1.0f, 0.78f, 0.45f), 4.0, 30.0, 0.7, "Laternenlicht");
    }
    for (int i = 0; i < 6; ++i) {
        const bool even = i % 2 == 0;
        // Six lights from x = -14 to 14, red on one long side and green on the other, 0.4 m above
        // the basin's water. The step of 5.6 fits a half width of 18 and doesn't follow
        // basin_half.x.
        const double x = -basin_half.x + 4 + 5.6 * i;
        const double z = even ? -(basin_half.y - 2) : basin_half.y - 2;
        lamp(built, Vec3(x, -basin_depth + 1.4, z), even ? Color(1.0f, 0.2f, 0.1f) : Color(0.2f, 1.0f, 0.3f), 1.0, 6.0,
             1.0, "Bojenlicht");
    }
}

void HarborArena::_build_surroundings(Node3D* built) {
    const double x0 = half_x + 3, z0 = half_z + 3, bx = basin_half.x, bz = basin_half.y;
    auto* sea = built->create_child<MeshInstance3D>("Hafenwasser");
    sea->set_mesh(PlaneMesh::create(Vec2(900.0)));
    sea->set_material_override(water(Color(0.02f, 0.06f, 0.12f), Color(0.04f, 0.12f, 0.2f)));
    // The sea also runs under the basin, 0.1 m below its water at the default depth, which keeps
    // the two planes apart.
    sea->set_position(Vec3(0, -2.6, 0));
    auto grey = WorldTextures::wall_material(Color(0.4f, 0.4f, 0.42f));
    for (double s : {-1.0, 1.0}) {
        // Same layout as the quay's slabs, from their underside at -1 down to -5, so the quay
        // reaches below the sea's surface and the basin stays open.
        plain_box(built, "Kaisockel", Vec3(0, -3, s * (z0 + bz) / 2), Vec3(2 * x0, 4, z0 - bz), grey);
        plain_box(built, "Kaisockel", Vec3(s * (x0 + bx) / 2, -3, 0), Vec3(x0 - bx, 4, 2 * bz), grey);
    }
    plain_box(built, "Krankai", Vec3(0, -2, -z0 - 11), Vec3(2 * x0, 4, 22), grey);
    for (double s : {-1.0, 1.0}) {
        auto crane = Props::landmark("crane", 1.0);
        // Placed before the move, because afterwards the holder owns the crane and this variable
        // no longer does.
        crane->set_transform(Transform3D(basis_from_axis_angle(UP, PI), Vec3(s * 30, 0, -half_z - 14)));
        built->add_child(std::move(crane));
    }
    auto ship = Props::landmark("ship", 1.0);
    ship->set_transform(Transform3D(basis_from_axis_angle(UP, PI / 2), Vec3(0, -2, half_z + 22)));
    built->add_child(std::move(ship));
    auto land = WorldTextures::textured_material(WorldTextures::CONCRETE, Color(0.35f, 0.35f, 0.37f), 0.1, 0.5, 0.5);
    for (double s : {-1.0, 1.0}) plain_box(built, "Hafengelände", Vec3(s * (half_x + 39), -2, 0), Vec3(70, 4, 220), land);
    Rng rng(3);
    for (int i = 0; i < 6; ++i) {
        auto building = Props::kit_scenery("industry", 1.0, rng);
        if (!building) continue;
        const double side = i < 3 ? -1.0 : 1.0;
        // The place comes from i and not from a running count, so a building that could not be
        // made leaves a gap and the others stay where they are.
        building->set_position(Vec3(side * (half_x + 30 + 8 * (i % 3)), 0, -40 + 40 * (i % 3)));
        built->add_child(std::move(building));
    }
}
