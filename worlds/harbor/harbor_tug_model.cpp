/*
 * Assembles the tug from lofted skins, boxes, bars and cylinders, all added under one boat node.
 * STATIONS is the shared table of cross-sections: the hull skins, rubber strips, rails and rubber
 * rings read it and move together when it changes. The deckhouse, winch and bollards use fixed
 * coordinates instead and have to be refitted by hand. The three part builders do not depend on
 * each other's order, but the merge in build must follow them all.
 */
#include "worlds/harbor/harbor_tug_model.h"

#include "engine/render/omni_light_3d.h"
#include "engine/render/standard_material.h"
#include "engine/scene/node_3d.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"

#include <vector>

namespace {

constexpr double BEVEL = 0.03;

struct TugMaterials {
    std::shared_ptr<Material> hull, boot, deck, house;
    std::shared_ptr<StandardMaterial> steel, rubber, ochre, frame;
};

std::shared_ptr<StandardMaterial> plain(const char* color, double roughness) {
    return VehicleGeometry::material(Color::html(color), roughness);
}

// One set of materials per run: the tug is built once per harbour, and every build looks the same.
const TugMaterials& materials() {
    // A static inside the function is filled on the first call, not at program start, so no
    // texture is requested before a tug is built. Later calls return the same set.
    static const TugMaterials m = [] {
        TugMaterials t;
        const char* METAL = WorldTextures::METAL;
        t.hull = WorldTextures::textured_material(METAL, Color::html("3e4e61"), 0.36, 0.47, 0.36);
        t.boot = WorldTextures::textured_material(METAL, Color::html("9c4b3b"), 0.4, 0.42, 0.4);
        t.deck = WorldTextures::textured_material(METAL, Color::html("525c60"), 0.46, 0.46, 0.44);
        t.house = WorldTextures::textured_material(METAL, Color::html("d4ccc0"), 0.49, 0.23, 0.2);
        t.steel = plain("57616a", 0.56);
        t.rubber = plain("1c242c", 0.93);
        t.ochre = plain("a95837", 0.66);
        t.frame = plain("262e38", 0.64);
        return t;
    }();
    return m;
}

}  // namespace

// Cross-sections from stern to bow: z, half width, and the height of the deck edge. Neighbouring
// entries are joined into skins and bars, so the order matters; reversing it would turn the skins
// inside out. Both ends narrow to 0.09, which nearly closes the hull without end caps. The widest
// entry, 3.58 at z = -0.55, gives a beam of 7.16.
const std::array<TugModel::Station, 12> TugModel::STATIONS = {{
    {-8.4, 0.09, 2.47}, {-8.12, 1.3, 2.46}, {-7.6, 2.23, 2.42}, {-6.65, 2.89, 2.38},
    {-5.1, 3.32, 2.34}, {-3.05, 3.52, 2.31}, {-0.55, 3.58, 2.31}, {2.2, 3.47, 2.37},
    {4.36, 3.04, 2.5},  {6.12, 2.17, 2.67},  {7.47, 1.14, 2.84},  {8.55, 0.09, 3.02},
}};

// Each call makes a new material, unlike materials(), so a caller keeps the result when several
// parts are to share it, as the window panes do.
std::shared_ptr<StandardMaterial> TugModel::_glow(const char* color, double energy) {
    auto m = VehicleGeometry::material(Color::html(color), 0.43);
    m->emission_enabled = true;
    m->emission = Color::html(color);
    m->emission_energy = energy;
    return m;
}

void TugModel::_hull(Node3D* boat) {
    const TugMaterials& m = materials();
    std::vector<std::vector<Vec3>> sides, bottom, deck;
    for (const Station& s : STATIONS) {
        const double w = s.w, h = s.sheer, z = s.z;
        // The side and bottom rings run from +X under the keel to -X (the loft's -X-over-the-top
        // order turned round), so their skins face outwards; the deck runs -X to +X and faces up.
        sides.push_back({{w, h, z}, {0.98 * w, h - 0.52, z}, {0.87 * w, 0.74, z},
                         {-0.87 * w, 0.74, z}, {-0.98 * w, h - 0.52, z}, {-w, h, z}});
        // The first and last points repeat the lowest points of the topside ring, 0.87 w at 0.74,
        // so the two skins meet without a gap; at the widest station that seam is at x = 3.11. A
        // change to either number has to be made in both rings.
        bottom.push_back({{0.87 * w, 0.74, z}, {0.68 * w, 0.1, z}, {0.4 * w, -0.27, z},
                          {-0.4 * w, -0.27, z}, {-0.68 * w, 0.1, z}, {-0.87 * w, 0.74, z}});
        // The deck reuses the topside's upper corners (w, h), which closes the hull along its
        // edge.
        deck.push_back({{-w, h, z}, {w, h, z}});
    }
    // The topside ring's middle span (0.87 w at 0.74 m) is inside the hull: the bottom covers it.
    FleetParts::loft(boat, sides, m.hull);
    FleetParts::loft(boat, bottom, m.boot);
    FleetParts::loft(boat, deck, m.deck);

    for (double side : {-1.0, 1.0})
        for (size_t k = 0; k + 1 < STATIONS.size(); ++k) {
            const Station& a = STATIONS[k];
            const Station& b = STATIONS[k + 1];
            VehicleGeometry::bar(boat, Vec3(side * a.w, a.sheer - 0.2, a.z), Vec3(side * b.w, b.sheer - 0.2, b.z), 0.23,
                                 m.rubber);
            // The rails span stations 2 to 10. At the very ends the hull is narrower than the 0.14
            // inset: 0.09 - 0.14 is negative, and the rails of the two sides would cross over.
            if (k >= 2 && k <= 9) {
                for (double up : {0.74, 0.38})
                    VehicleGeometry::bar(boat, Vec3(side * (a.w - 0.14), a.sheer + up, a.z),
                                         Vec3(side * (b.w - 0.14), b.sheer + up, b.z), 0.05, m.steel);
                FleetParts::cylinder(boat, Vec3(side * (a.w - 0.14), a.sheer, a.z),
                                     Vec3(side * (a.w - 0.14), a.sheer + 0.75, a.z), 0.043, m.steel);
            }
        }
    for (size_t k : {4u, 5u, 6u, 7u})
        for (double side : {-1.0, 1.0}) {
            const Station& s = STATIONS[k];
            // The ring's centre sits 0.07 outside the hull side, and the short bar below ties its
            // upper part to the deck edge.
            const Vec3 at(side * (s.w + 0.07), s.sheer - 0.28, s.z);
            FleetParts::ring(boat, at, Vec3(1, 0, 0), 0.33, 0.56, m.rubber);
            VehicleGeometry::bar(boat, Vec3(side * s.w, s.sheer, s.z), at + Vec3(0, 0.45, 0), 0.06, m.steel);
        }
}

void TugModel::_wheelhouse(Node3D* boat) {
    const TugMaterials& m = materials();
    auto windows = _glow("dfc8a1", 0.68);
    auto white = _glow("dfebf1", 2.85);
    // The blocks overlap so that no gap shows between them. The deckhouse spans y = 2.22 to 3.72,
    // starting below the lowest deck edge at 2.31, and the wheelhouse starts at 3.54. The roof
    // slab rests on the wheelhouse's top at 5.42.
    VehicleGeometry::solid(boat, Vec3(0, 2.97, -0.05), Vec3(4.27, 1.5, 6.42), m.house, BEVEL);
    VehicleGeometry::solid(boat, Vec3(0, 4.48, 0.87), Vec3(4.62, 1.88, 4.78), m.house, BEVEL);
    VehicleGeometry::solid(boat, Vec3(0, 5.56, 0.87), Vec3(4.88, 0.28, 5.0), m.steel, BEVEL);
    for (double side : {-1.0, 1.0})
        for (double z : {-0.77, 0.52, 1.8}) {
            // The wall is at x = 2.31, the frame reaches 2.35 and the pane 2.36. These small steps
            // keep the outer surfaces from coinciding, which would make them flicker.
            VehicleGeometry::solid(boat, Vec3(side * 2.32, 4.6, z), Vec3(0.06, 0.95, 1.1), m.frame, 0.01);
            VehicleGeometry::solid(boat, Vec3(side * 2.34, 4.6, z), Vec3(0.04, 0.8, 0.95), windows, 0.01);
        }
    for (double face : {-1.0, 1.0})
        for (double x : {-1.25, 0.0, 1.25}) {
            // 2.39 is half the wheelhouse's depth of 4.78, so z is the wall plane itself, 3.26 or
            // -1.52. Multiplying the pane's offset by face pushes it outwards on both walls.
            const double z = 0.87 + face * 2.39;
            VehicleGeometry::solid(boat, Vec3(x, 4.6, z), Vec3(1.1, 0.95, 0.06), m.frame, 0.01);
            VehicleGeometry::solid(boat, Vec3(x, 4.6, z + face * 0.02), Vec3(0.95, 0.8, 0.04), windows, 0.01);
        }
    // Starboard (green) on -X, port (red) on +X: the model's own convention.
    VehicleGeometry::solid(boat, Vec3(-2.32, 4.1, 0.37), Vec3(0.2, 0.22, 0.34), _glow("37e397", 3.4), 0.02);
    VehicleGeometry::solid(boat, Vec3(2.32, 4.1, 0.37), Vec3(0.2, 0.22, 0.34), _glow("ec3b36", 3.4), 0.02);
    for (double side : {-1.0, 1.0}) {
        // The foot is 0.02 inside the deckhouse roof at 3.72, and z = -2.36 keeps the funnel
        // behind the wheelhouse's rear wall at -1.52.
        const Vec3 foot(side * 1.08, 3.7, -2.36);
        FleetParts::cylinder(boat, foot, foot + Vec3(0, 1.67, 0), 0.42, m.ochre);
        FleetParts::cylinder(boat, foot + Vec3(0, 1.67, 0), foot + Vec3(0, 1.9, 0), 0.46, m.frame);
    }
    // The mast starts inside the roof slab, whose top is at 5.70, and ends at 7.91. The yard, the
    // stays and the masthead lamp are placed from these two points, so they follow when the mast
    // moves.
    const Vec3 mast(0, 5.64, 0.34), top = mast + Vec3(0, 2.27, 0);
    FleetParts::cylinder(boat, mast, top, 0.08, m.steel);
    VehicleGeometry::bar(boat, top + Vec3(-1.1, -0.5, 0), top + Vec3(1.1, -0.5, 0), 0.07, m.steel);
    for (double side : {-1.0, 1.0})
        VehicleGeometry::bar(boat, mast + Vec3(side * 1.8, 0.05, 0), top + Vec3(0, -0.9, 0), 0.04, m.steel);
    FleetParts::ellipsoid(boat, top + Vec3(0, 0.12, 0), Vec3(0.14), white);
    FleetParts::ellipsoid(boat, Vec3(0, 3.13, -7.68), Vec3(0.13), white);

    auto* light = boat->create_child<OmniLight3D>("Decklicht");
    light->set_position(Vec3(0, 4.55, -3.4));
    light->set_color(Color::html("ffe0bc"));
    light->set_param_energy(1.85);
    // The light hangs just behind the deckhouse's rear wall at z = -3.26. Its range covers the
    // after-deck: the deck edge at the stern, z = -8.4, is about 5.4 away.
    light->omni_range = 6.3;
}

void TugModel::_deck_gear(Node3D* boat) {
    const TugMaterials& m = materials();
    VehicleGeometry::solid(boat, Vec3(0, 2.52, -4.72), Vec3(2.64, 0.39, 1.35), m.steel, BEVEL);
    FleetParts::cylinder(boat, Vec3(-1.0, 3.08, -4.72), Vec3(1.0, 3.08, -4.72), 0.45, m.rubber);
    for (double side : {-1.0, 1.0})
        FleetParts::cylinder(boat, Vec3(side * 1.0, 3.08, -4.72), Vec3(side * 1.12, 3.08, -4.72), 0.54, m.ochre);
    // Both pairs start at 2.31, below the deck at either place (about 2.38 aft and 2.6 forward),
    // so the forward pair shows only about 0.2 of its length.
    for (double side : {-1.0, 1.0})
        for (double z : {-6.57, 5.38})
            FleetParts::cylinder(boat, Vec3(side * 1.14, 2.31, z), Vec3(side * 1.14, 2.79, z), 0.16, m.steel);
    const Vec3 l0(-2.26, 2.47, -6.52), l1(-1.78, 3.65, -6.12), r0(2.26, 2.47, -6.52), r1(1.78, 3.65, -6.12);
    VehicleGeometry::bar(boat, l0, l1, 0.16, m.steel);
    VehicleGeometry::bar(boat, r0, r1, 0.16, m.steel);
    VehicleGeometry::bar(boat, l1, r1, 0.16, m.steel);
}

void TugModel::build(Node3D* boat) {
    if (!boat) return;
    _hull(boat);
    _wheelhouse(boat);
    _deck_gear(boat);
    // Comes last so that the parts of all three builders are there to be merged.
    VehicleGeometry::merge_solids(boat);
}
