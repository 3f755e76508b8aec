/*
 * Builds a factory hall in two variants, a storage tank and a works crane out of simple solids.
 * Each builder works on a root it owns, places parts in the root's own frame with the ground at y
 * = 0, merges them and returns the root to the caller. factory keeps one model of each kind and
 * gives out scaled duplicates, while crane assembles a new tree per call. build_viaduct stands
 * apart and only renews its holder node on the track.
 */
#include "worlds/industrial_park.h"

#include "engine/render/standard_material.h"
#include "engine/scene/node_3d.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/props.h"
#include "track/race_track.h"

#include <array>

namespace {

constexpr double BEVEL = 0.03;

Color hex(const char* text) { return Color::html(text); }

// A material that shows its own colour as light; lamp lenses and lit panes.
std::shared_ptr<StandardMaterial> glowing(const Color& color, double energy) {
    auto m = VehicleGeometry::material(color, 0.42);
    m->emission_enabled = true;
    m->emission = color;
    m->emission_energy = energy;
    return m;
}

// Takes the centre, not the base: a plinth 0.72 high that stands on the ground is centred at y =
// 0.36.
void box(Node* parent, const Vec3& center, const Vec3& size, const std::shared_ptr<Material>& material) {
    VehicleGeometry::solid(parent, center, size, material, BEVEL);
}

// Merges the root's parts by material and hands the whole tree to the root.
void finish(Node3D* root) {
    VehicleGeometry::merge_solids(root);
    // Follows the merge so that the ownership pass runs over the tree in its final form.
    VehicleGeometry::set_owner(root, root);
}

}  // namespace

std::vector<Vec3> IndustrialPark::build_viaduct(RaceTrack* track) {
    if (!track) return {};
    // The old holder goes first, so building again leaves one holder and not two.
    track->_remove(HOLDER);
    track->create_child<Node3D>(HOLDER);
    return {};
}

std::unique_ptr<Node3D> IndustrialPark::_hall(bool chimneys) {
    auto root = std::make_unique<Node3D>("Werkhalle");
    Node3D* r = root.get();
    auto concrete = WorldTextures::wall_material(hex("77717d"));
    auto metal = WorldTextures::textured_material(WorldTextures::METAL, hex("615d70"), 0.32, 0.5, 0.38);
    auto steel = VehicleGeometry::material(hex("333744"), 0.6);
    auto tube = VehicleGeometry::material(hex("a9aeb8"), 0.5);
    tube->metallic = 0.36;
    auto red = VehicleGeometry::material(hex("ad3c39"), 0.6);
    auto pane = glowing(hex("ffbf65"), 1.95);

    // The stacked blocks overlap in height to avoid gaps: the plinth ends at 0.72 and the walls
    // start at 0.425, the walls end at 7.875 and the roof slab starts at 7.825.
    box(r, Vec3(0, 0.36, 0), Vec3(16.6, 0.72, 12.5), concrete);
    box(r, Vec3(0, 4.15, 0), Vec3(16.0, 7.45, 12.0), metal);
    box(r, Vec3(0, 8.04, 0), Vec3(16.55, 0.43, 12.6), steel);
    box(r, Vec3(3.2, 8.74, -2.15), Vec3(4.7, 1.15, 3.7), metal);

    const double floor = 0.72;
    for (double face : {-1.0, 1.0}) {
        // Both long walls share this code. Each offset from the wall is multiplied by face, so
        // parts stand outwards on either side.
        const double wall = 6.0 * face;
        for (double x : {-3.75, 3.75}) {
            box(r, Vec3(x, floor + 2.22, wall + 0.08 * face), Vec3(5.4, 4.44, 0.16), steel);
            // The layers step outwards from the wall plane: the steel surround reaches 0.16, this
            // leaf 0.19 and the slats 0.235, so none of their front faces coincide.
            box(r, Vec3(x, floor + 2.005, wall + 0.14 * face), Vec3(4.95, 4.01, 0.1), concrete);
            for (int k = 0; k < 8; ++k) {
                // The half step centres each slat in its eighth of the door: the first is at y =
                // 0.97, the last at 4.48.
                double y = floor + 4.01 * (double(k) + 0.5) / 8.0;
                box(r, Vec3(x, y, wall + 0.21 * face), Vec3(4.85, 0.09, 0.05), steel);
            }
            for (int k = 0; k < 4; ++k)
                box(r, Vec3(x + (double(k) - 1.5) * 1.2, 6.15, wall + 0.03 * face), Vec3(0.96, 0.91, 0.06), pane);
        }
        for (double x : {-7.75, 0.0, 7.75})
            box(r, Vec3(x, floor + 7.13 * 0.5, wall + 0.145 * face), Vec3(0.19, 7.13, 0.29), tube);
        // 0.29 is the front of the middle column and 0.245 half the lamp's depth, so the lamp's
        // back sits flush on the column.
        box(r, Vec3(0, 5.02, wall + (0.29 + 0.245) * face), Vec3(0.61, 0.28, 0.49), pane);
    }

    if (chimneys) {
        for (double x : {-4.9, -2.9}) {
            const double z = -2.7;
            // The height depends on x, so the two chimneys differ: 15.0 at x = -4.9 and 17.2 at x
            // = -2.9. Bands and caps are measured down from top and follow it.
            const double top = 15.0 + 1.1 * (x + 4.9);
            FleetParts::cylinder(r, Vec3(x, 7.9, z), Vec3(x, top, z), 0.53, steel);
            for (double below : {3.1, 1.15})
                FleetParts::cylinder(r, Vec3(x, top - below, z), Vec3(x, top - below + 0.72, z), 0.57, red);
            FleetParts::cylinder(r, Vec3(x, top - 0.27, z), Vec3(x, top + 0.16, z), 0.64, steel);
        }
    } else {
        // Up the wall, over the eaves and along the roof, near opposite ends of the two long faces.
        for (double s : {-1.0, 1.0}) {
            // Using s for both x and z makes the second pipe the first one turned half way round
            // the hall.
            const double x = 6.7 * s;
            const Vec3 foot(x, 1.3, 6.61 * s), bend(x, 7.58, 6.61 * s), eave(x, 8.53, 5.72 * s),
                end(x, 8.53, 2.3 * s);
            FleetParts::cylinder(r, foot, bend, 0.37, tube);
            FleetParts::cylinder(r, bend, eave, 0.37, tube);
            FleetParts::cylinder(r, eave, end, 0.37, tube);
            // Straight cylinders leave an open wedge where they meet at an angle; a ball of the
            // pipe's own 0.37 fills it.
            for (const Vec3& joint : {bend, eave}) FleetParts::ellipsoid(r, joint, Vec3(0.37), tube);
            for (double y : {2.9, 6.3})
                FleetParts::cylinder(r, Vec3(x, y - 0.1, 6.61 * s), Vec3(x, y + 0.1, 6.61 * s), 0.43, red);
        }
    }
    finish(r);
    return root;
}

std::unique_ptr<Node3D> IndustrialPark::_tank() {
    auto root = std::make_unique<Node3D>("Lagertank");
    Node3D* r = root.get();
    auto concrete = WorldTextures::wall_material(hex("77717d"));
    auto steel = VehicleGeometry::material(hex("333744"), 0.6);
    auto red = VehicleGeometry::material(hex("b64642"), 0.55);
    auto cream = VehicleGeometry::material(hex("e2d6cd"), 0.55);

    const double L = 3.1;
    for (double x : {-L, L})
        for (double z : {-L, L}) {
            box(r, Vec3(x, 0.31, z), Vec3(1.65, 0.62, 1.65), concrete);
            VehicleGeometry::bar(r, Vec3(x, 0.4, z), Vec3(x, 10.48, z), 0.46, steel);
        }
    // Each side runs between two neighbouring legs: along x at z = ±L, along z at x = ±L.
    for (int side = 0; side < 4; ++side) {
        // Sides 0 and 1 lie at z = -L and +L, sides 2 and 3 at x = -L and +L; at() swaps the axes
        // to match.
        double fixed = side % 2 ? L : -L;
        auto at = [&](double along, double y) {
            return side < 2 ? Vec3(along, y, fixed) : Vec3(fixed, y, along);
        };
        // Two tiers of crossed braces, from 0.8 to 5.3 and from 5.5 to 10.0, each with a level bar
        // at its foot. The upper one ends at the platform, which starts at 9.995.
        for (double foot : {0.8, 5.5}) {
            double head = foot + 4.5;
            VehicleGeometry::bar(r, at(-L, foot), at(L, head), 0.23, steel);
            VehicleGeometry::bar(r, at(L, foot), at(-L, head), 0.23, steel);
            VehicleGeometry::bar(r, at(-L, foot), at(L, foot), 0.28, steel);
        }
    }
    box(r, Vec3(0, 10.25, 0), Vec3(6.7, 0.51, 6.7), steel);
    const std::array<std::shared_ptr<StandardMaterial>, 3> bands = {red, cream, red};
    for (int k = 0; k < 3; ++k) {
        // Each band starts where the last one ended: 10.44, 12.34 and 14.24, up to 16.14. The
        // lowest starts just inside the platform, whose top is at 10.505.
        double y = 10.44 + 1.9 * k;
        FleetParts::cylinder(r, Vec3(0, y, 0), Vec3(0, y + 1.9, 0), 4.09, bands[size_t(k)]);
    }
    for (double y : {10.55, 16.13}) FleetParts::cylinder(r, Vec3(0, y - 0.22, 0), Vec3(0, y + 0.22, 0), 4.28, steel);
    FleetParts::ellipsoid(r, Vec3(0, 16.25, 0), Vec3(4.05, 0.65, 4.05), cream);
    finish(r);
    return root;
}

std::unique_ptr<Node3D> IndustrialPark::factory(double size, int64_t variant) {
    // Built once: streets, scatterer and foundry all place copies of these.
    static std::array<std::unique_ptr<Node3D>, 3> models;
    // The three models are filled together, so testing the first slot is enough.
    if (!models[0]) {
        models[0] = _hall(false);
        models[1] = _hall(true);
        models[2] = _tank();
    }
    // In C++ the remainder of a negative number is negative or zero, so 3 is added before the
    // second modulo: -1 becomes 2 and 4 becomes 1.
    int64_t index = ((variant % 3) + 3) % 3;
    std::unique_ptr<Node> copy = models[size_t(index)]->duplicate();
    // duplicate returns a plain Node pointer. The cast holds because every model's root is a
    // Node3D, and release passes ownership on without a second owner. Name and scale are set on
    // the copy, so the stored model stays at scale 1.
    std::unique_ptr<Node3D> node(static_cast<Node3D*>(copy.release()));
    node->set_name(index == 2 ? "Lagertank" : "Werkhalle");
    node->set_scale(Vec3(size));
    return node;
}

std::unique_ptr<Node3D> IndustrialPark::crane(double size) {
    auto root = std::make_unique<Node3D>("Werkkran");
    Node3D* r = root.get();
    auto frame = VehicleGeometry::material(hex("c47a31"), 0.55);
    auto steel = VehicleGeometry::material(hex("494050"), 0.6);
    auto lamp = glowing(hex("ffb34a"), 2.4);

    // Legs lean in from the footings to the top; the bracing follows them.
    const double foot_y = 0.54, top_y = 28.8, foot_x = 5.6, top_x = 3.9, Z = 4.5;
    // Linear between (foot_y, foot_x) and (top_y, top_x), the same line the leg bars follow, so
    // brace ends meet the legs: at y = 9.5 it gives about 5.06.
    auto leg_x = [&](double y) { return foot_x + (top_x - foot_x) * (y - foot_y) / (top_y - foot_y); };
    for (double sx : {-1.0, 1.0}) {
        for (double sz : {-1.0, 1.0}) {
            box(r, Vec3(sx * foot_x, 0.27, sz * Z), Vec3(2.02, 0.54, 1.88), steel);
            VehicleGeometry::bar(r, Vec3(sx * foot_x, foot_y, sz * Z), Vec3(sx * top_x, top_y, sz * Z), 0.64, frame);
        }
        for (double y0 : {1.5, 9.5, 17.5}) {
            double y1 = y0 + 8.0;
            VehicleGeometry::bar(r, Vec3(sx * leg_x(y0), y0, -Z), Vec3(sx * leg_x(y1), y1, Z), 0.31, frame);
            VehicleGeometry::bar(r, Vec3(sx * leg_x(y0), y0, Z), Vec3(sx * leg_x(y1), y1, -Z), 0.31, frame);
        }
    }
    for (double sz : {-1.0, 1.0})
        VehicleGeometry::bar(r, Vec3(-leg_x(28.1), 28.1, sz * Z), Vec3(leg_x(28.1), 28.1, sz * Z), 0.68, steel);

    // The jib: four chords, 11 panels with a diagonal and a vertical per side and a tie below.
    const double jx = 1.17, low = 28.4, high = 31.5, front = -41.0, back = 17.0, panel = 5.25;
    for (double sx : {-1.0, 1.0})
        for (double y : {low, high})
            VehicleGeometry::bar(r, Vec3(sx * jx, y, front), Vec3(sx * jx, y, back), 0.45, frame);
    // Twelve frames bound eleven panels, so k runs to 11 but diagonals stop at 10. The last frame
    // is at z = -41 + 57.75 = 16.75, a little short of the chords' end at 17.
    for (int k = 0; k <= 11; ++k) {
        double z = front + panel * k;
        for (double sx : {-1.0, 1.0}) {
            VehicleGeometry::bar(r, Vec3(sx * jx, low, z), Vec3(sx * jx, high, z), 0.23, frame);
            if (k < 11) VehicleGeometry::bar(r, Vec3(sx * jx, low, z), Vec3(sx * jx, high, z + panel), 0.24, frame);
        }
        VehicleGeometry::bar(r, Vec3(-jx, low, z), Vec3(jx, low, z), 0.28, frame);
    }

    const double hook_z = -26.0;
    box(r, Vec3(0, 27.95, hook_z), Vec3(3.08, 0.76, 2.3), steel);
    // The ropes end inside the blocks they join: 27.65 lies above the trolley's underside at
    // 27.57, and 15.0 below the spreader's top at 15.03.
    for (double sx : {-1.0, 1.0})
        FleetParts::cylinder(r, Vec3(sx * 0.84, 15.0, hook_z), Vec3(sx * 0.84, 27.65, hook_z), 0.055, steel);
    box(r, Vec3(0, 14.87, hook_z), Vec3(2.45, 0.32, 5.7), steel);
    box(r, Vec3(0, 31.7, -40.75), Vec3(0.38, 0.3, 0.38), lamp);
    VehicleGeometry::merge_solids(r);
    // The container keeps its shared mesh and per-surface colour, so it stays out of the merge.
    Props::cargo_container(r, Vec3(0, 13.42, hook_z), hex("b7403d"));
    // Placed after the container is added so that it is covered too. The scale on the root then
    // applies to container and crane alike.
    VehicleGeometry::set_owner(r, r);
    r->set_scale(Vec3(size));
    return root;
}
