// The living lagoon: ships at anchor and far out at sea, circling sailing and speed boats, the fixed
// landmarks (wreck, watch tower, pirate flag), gulls, flag buoys where the road runs through the
// water, wooden docks with rowing boats, shells, crabs and monkeys on the beach, and pennants at the
// bridge ends. Whatever moves is handed to the one animator "Life".
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/node_3d.h"
#include "toolkit/asset_paths/asset_entry.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/race_track.h"
#include "worlds/lagoon/lagoon.h"
#include "worlds/lagoon/lagoon_life.h"

#include <cmath>

namespace {

constexpr Vec3 UP(0.0, 1.0, 0.0);


// Every mesh piece below `node` takes `look`.
void retexture(Node* node, const std::shared_ptr<Material>& look) {
    // Accepting null lets a caller pass on a model that did not load; it is also tested again for
    // each child.
    if (!node) return;
    if (auto* piece = dynamic_cast<MeshInstance3D*>(node)) piece->set_material_override(look);
    for (Node* child : node->get_children()) retexture(child, look);
}

// The heading (turn about up) that points a model's +z along `dir`.
double heading(const Vec3& dir) { return std::atan2(dir.x, dir.z); }

Color hex(const char* text) { return Color::html(text); }

// `kit` is a path pattern that `model` is filled into, `turn` is in degrees as `_prop` expects,
// and `rocking` goes unchanged to the animator's bob.
struct Ship {
    const char* kit;
    const char* model;
    double length, x, z, turn, rocking;
};

// The height in `center` sets how deep the hull sits in the water. A `wake` with x = 0 marks a
// sailing boat, which `_build_ships` then numbers by name.
struct Boat {
    const char* model;
    double length;
    Vec3 center;
    double radius, speed, start;
    Vec2 wake;
};

struct Critter {
    const char* model;
    double length;
};

// The index here is the shell kind drawn in `_build_critters`; a new entry also needs the draw's
// modulus and the `shells` array there enlarged.
const Critter SHELLS[4] = {{"clam", 0.85}, {"nautilus", 0.75}, {"seashell", 0.8}, {"starfish", 0.95}};
const Critter CRABS[2] = {{"crab_red", 1.7}, {"crab_sand", 1.7}};
// Order matters: the entry at index 2 is the one whose hop is started with a true flag.
const Critter MONKEYS[3] = {{"capuchin", 2.4}, {"spider_monkey", 2.4}, {"chimpanzee", 2.1}};

}  // namespace

void Lagoon::_texture_wreck(Node* model) {
    retexture(model, WorldTextures::textured_material(WorldTextures::SHIP_WRECK, Color(0.5f, 0.36f, 0.25f), 0.5, 0.85, 0.8));
}

// Gulls, docks, beach life, flowers and critters share one random stream, which the caves go on
// using afterwards. An extra draw in any of them therefore moves everything placed later. Ships,
// buoys and pennants draw nothing and can change freely in that respect.
void Lagoon::_build_life(const RaceTrack& track, Node3D* holder, const Land& land, Rng& rng) {
    auto* life = holder->create_child<LagoonLife>(LagoonLife::NAME);
    _build_ships(holder, life, land);
    _build_gulls(track, life, rng);
    _build_buoys(track, life, land);
    _build_docks(track, holder, life, land, rng);
    _build_beach_life(track, holder, land, rng);
    _build_flowers(track, holder, land, rng);
    _build_critters(track, holder, life, land, rng);
    _build_pennants(track, holder);
}

// Ships and landmarks stand at fixed coordinates that do not follow the route. Floating ones take
// their height from the sea level and hang below the animator; the wreck, tower and flag take
// theirs from the terrain and hang below the holder, as they never move.
void Lagoon::_build_ships(Node3D* holder, LagoonLife* life, const Land& land) {
    static const Ship SHIPS[] = {{PIRATE, "ship-pirate-large", 36, -176, 48, 35, 1.2},
                                 {PIRATE, "ship-medium", 24, 150, -40, 200, 1.5},
                                 {BOATS, "ship-ocean-liner", 130, 760, -620, 70, 0.2},
                                 {BOATS, "ship-cargo-a", 90, -800, 520, -30, 0.2}};
    for (const Ship& s : SHIPS)
        if (Node3D* ship = _prop(life, asset_path(s.kit, s.model), s.length, Vec3(s.x, WATER_Y - 0.25, s.z), s.turn))
            life->bob(ship, s.rocking);

    // Sunk 0.8 below the nearest grid vertex, which beds the hull in the ground and hides the
    // coarseness of that height.
    if (Node3D* wreck = _prop(holder, asset_path(PIRATE, "ship-wreck"), 40.0,
                              Vec3(-40, _height_at(land, -40, -190) - 0.8, -190), 40.0))
        _texture_wreck(wreck);
    _prop_tall(holder, asset_path(PIRATE, "tower-watch"), 22.0, Vec3(34, _height_at(land, 34, 190) - 0.3, 190), 0.0);
    _prop_tall(holder, asset_path(PIRATE, "flag-pirate-high"), 12.0, Vec3(196, _height_at(land, 196, 2), 2), 0.0);

    // The sailing boats share two centres in pairs. Within a pair the radii differ by 16 m (110
    // and 126, 142 and 158) at equal speed, so their circles never cross.
    static const Boat CIRCLING[] = {
        {"boat-sail-a", 15, Vec3(-40, WATER_Y - 0.2, -362), 110, 8, 0.0, Vec2(0.0)},
        {"boat-sail-b", 15, Vec3(-40, WATER_Y - 0.2, -362), 126, 8, 2.2, Vec2(0.0)},
        {"boat-sail-a", 15, Vec3(40, WATER_Y - 0.2, 392), 142, 8, 4.4, Vec2(0.0)},
        {"boat-sail-b", 15, Vec3(40, WATER_Y - 0.2, 392), 158, 8, 6.6, Vec2(0.0)},
        {"boat-speed-a", 10, Vec3(40, WATER_Y - 0.36, 182), 52, 17, 1.0, Vec2(4.3, 17.0)},
        {"boat-speed-e", 9, Vec3(-222, WATER_Y - 0.32, -14), 48, 15, 3.5, Vec2(4.0, 15.5)}};
    int sailing = 0;
    for (const Boat& b : CIRCLING) {
        Node3D* boat = _prop(life, asset_path(BOATS, b.model), b.length, b.center, 0.0);
        // Checked before the counter rises, so the names stay consecutive even if a model is
        // missing.
        if (!boat) continue;
        if (b.wake.x == 0.0) boat->set_name("Segler_" + std::to_string(++sailing));
        life->circle(boat, b.center, b.radius, b.speed, b.start, b.wake);
    }
}

void Lagoon::_build_gulls(const RaceTrack& track, LagoonLife* life, Rng& rng) {
    auto white = _look(Color(0.98f, 0.98f, 0.98f));
    const double L = track.length();
    // Twelve gulls at even shares of the lap: on 1200 m, one every 100 m before the scatter of up
    // to 20 m along x and z. Their number of draws does not depend on the track's length.
    for (int i = 0; i < 12; ++i) {
        // Spread over the whole curve from its own start, not from the finish line.
        Vec3 c = track.transform_at(L * i / 12.0).origin;
        c.x += rng.randf_range(-20.0, 20.0);
        c.z += rng.randf_range(-20.0, 20.0);
        const double radius = rng.randf_range(24.0, 60.0);
        const double height = rng.randf_range(14.0, 26.0);
        const double start = rng.randf_range(0.0, TAU);
        life->gull(c, radius, height, start, white);
    }
}

void Lagoon::_build_buoys(const RaceTrack& track, LagoonLife* life, const Land& land) {
    const double L = track.length();
    for (double d = 0.0; d < L; d += 18.0) {
        const Transform3D pose = _station(track, d);
        // Buoys mark only road that dips below -0.12. The negated comparison also skips a height
        // that is not a number.
        if (!(pose.origin.y < -0.12)) continue;
        for (double side : {-1.0, 1.0}) {
            const Vec3 p = pose.origin + Lagoon::_right_of(pose) * (21.0 * side);
            // Needs ground below -0.4, so a side that is still beach gets no buoy while the
            // opposite side may.
            if (!(_height_at(land, p.x, p.z) < WATER_Y - 0.1)) continue;
            if (Node3D* buoy = _prop_tall(life, asset_path(BOATS, "buoy-flag"), 3.2, Vec3(p.x, WATER_Y - 0.5, p.z), 0.0))
                life->bob(buoy, 7.0);
        }
    }
}

// Looks along the route for flat shore road and puts a dock where the ground on one side falls
// below the water. The right side is tried first, and the left only if the right has no water
// within 44 m.
void Lagoon::_build_docks(const RaceTrack& track, Node3D* holder, LagoonLife* life, const Land& land, Rng& rng) {
    const double L = track.length();
    auto boat_wood = WorldTextures::textured_material(WorldTextures::PLANKS, hex("b78558"), 0.6, 0.38, 0.7);
    int docks = 0;
    for (double d = 90.0; d < L && docks < MAX_DOCKS; d += 37.0) {
        const Transform3D pose = _station(track, d);
        if (pose.origin.y < -0.05 || pose.origin.y > 0.5 || _in_cave(track, d, 40.0)) continue;
        for (double side : {1.0, -1.0}) {
            const Vec3 out = Lagoon::_right_of(pose) * side;
            double edge = -1.0;
            // Walks outwards in 2 m steps and keeps the first spot more than 0.1 under water. If
            // that is 24 m out, the dock starts at 18 m on the beach, its 17 m of boards end at 35
            // m, and the rowing boat lies at 36 m, shifted 5 m back along the road.
            for (double f = 16.0; f <= 44.0; f += 2.0) {
                const Vec3 p = pose.origin + out * f;
                if (_height_at(land, p.x, p.z) < WATER_Y - 0.1) {
                    edge = f;
                    break;
                }
            }
            if (edge < 0.0) continue;
            const double turn = heading(out);
            _shore_dock(holder, pose.origin + out * (edge - 6.0), turn, land);
            ++docks;
            const Vec3 at = pose.origin + out * (edge + 12.0) + Lagoon::_back_of(pose) * 5.0;
            // `turn` is in radians for the dock, while `_prop` wants degrees, hence the conversion
            // after the random swing of up to 0.4 rad.
            if (Node3D* boat = _prop(life, asset_path(PIRATE, "boat-row-small"), 6.0, Vec3(at.x, WATER_Y - 0.15, at.z),
                                     rad_to_deg(turn + rng.randf_range(-0.4, 0.4)))) {
                boat->set_name("Ruderboot_" + std::to_string(docks));
                retexture(boat, boat_wood);
                life->bob(boat, 3.0);
            }
            // Together with the loop's own 37 this puts the next candidate 127 m on, which keeps
            // docks apart. The break leaves the other side of this station empty.
            d += 90.0;
            break;
        }
    }
}

// Builds in local coordinates where y = 0 is deck level, 0.64 above the sea, and +z leads out over
// the water. `turn` is in radians, and `origin` gives only x and z; its height is ignored.
Node3D* Lagoon::_shore_dock(Node3D* holder, const Vec3& origin, double turn, const Land& land) {
    std::string name = "Strandsteg";
    // Tries the plain name, then 2, 3 and so on, until one is free below the holder.
    for (int n = 2; holder->get_node_or_null(name); ++n) name = "Strandsteg" + std::to_string(n);
    auto* dock = holder->create_child<Node3D>(name);
    const double deck = WATER_Y + 0.64;
    const Transform3D frame(basis_from_axis_angle(UP, turn), Vec3(origin.x, deck, origin.z));
    dock->set_transform(frame);
    auto boards = WorldTextures::textured_material(WorldTextures::PLANKS, hex("b5855c"), 0.52, 0.45, 0.8);
    auto piles = WorldTextures::textured_material(WorldTextures::PLANKS, hex("76614b"), 0.48, 0.4, 0.8);
    // Height of the sand at the landward end relative to the deck, usually negative: sand at 0.1
    // with the deck at 0.34 gives -0.24.
    const double s = _ground_height_at(land, origin.x, origin.z) - deck;
    const double ramp = std::atan(s / 4.0);
    for (int i = 0; i < 34; ++i) {
        const double z = 0.25 + 0.5 * i;
        // Only the first 4 m climb from the sand to deck level. That is boards 0 to 7; from board
        // 8 at z = 4.25 on, the clamp keeps them level.
        const double t = clampd(z / 4.0, 0.0, 1.0);
        // Widths cycle through 3.5, 3.455 and 3.41 to give the deck an uneven edge.
        const double width = 3.5 - 0.045 * (i % 3);
        MeshInstance3D* board = VehicleGeometry::solid(dock, Vec3(0, lerp(s, 0.0, t) - 0.05, z), Vec3(width, 0.16, 0.47), boards, 0.02);
        if (board && t < 1.0) board->set_rotation(Vec3(-ramp, 0, 0));
    }
    for (double z : {4.15, 8.3, 12.45, 16.6}) {
        VehicleGeometry::solid(dock, Vec3(0, -0.24, z), Vec3(3.92, 0.27, 0.27), piles, 0.02);
        for (double x : {-1.73, 1.73}) {
            const Vec3 world = frame.xform(Vec3(x, 0, z));
            // Each post measures the ground below itself and goes 0.24 deeper, so it reaches the
            // seabed however steeply that falls. With ground at -1.3 the foot is -1.3 - 0.34 -
            // 0.24 = -1.88 in dock coordinates, which makes the post 2.32 long up to its top at
            // 0.44.
            const double foot = _ground_height_at(land, world.x, world.z) - deck - 0.24, top = 0.44;
            VehicleGeometry::solid(dock, Vec3(x, (foot + top) * 0.5, z), Vec3(0.23, top - foot, 0.23), piles, 0.02);
            VehicleGeometry::solid(dock, Vec3(x, top + 0.0375, z), Vec3(0.29, 0.075, 0.29), boards, 0.01);
        }
    }
    VehicleGeometry::merge_solids(dock);
    return dock;
}

// Each station on low, open road picks one side for everything it places. Shells are only
// collected here and scattered at the end, one scatter per kind, while crabs and monkeys become
// single models because the animator moves them.
void Lagoon::_build_critters(const RaceTrack& track, Node3D* holder, LagoonLife* life, const Land& land, Rng& rng) {
    const double L = track.length();
    std::vector<Transform3D> shells[4];
    int crabs = 0, monkeys = 0;
    for (double d = 6.0; d < L; d += 5.0) {
        const Transform3D pose = _station(track, d);
        if (pose.origin.y > 0.5 || pose.origin.y < -0.05 || _in_cave(track, d, 8.0)) continue;
        const double side = rng.randf() < 0.5 ? -1.0 : 1.0;
        const Vec3 out = Lagoon::_right_of(pose) * side;
        for (int k = 0; k < 2; ++k) {
            // The shift of up to 3 m along the road exceeds half the 5 m step, so the strips of
            // neighbouring stations overlap and no rows show.
            const double lateral = rng.randf_range(11.0, 19.0), along = rng.randf_range(-3.0, 3.0);
            const Vec3 p = pose.origin + out * lateral + Lagoon::_back_of(pose) * along;
            const double h = _height_at(land, p.x, p.z);
            if (!(h >= WATER_Y + 0.03)) continue;
            const double size = rng.randf_range(0.8, 1.3), turn = rng.randf_range(0.0, TAU);
            const int kind = int(rng.randi() % 4);
            shells[kind].push_back(Transform3D(basis_from_axis_angle(UP, turn) * basis_from_scale(Vec3(size)), Vec3(p.x, h, p.z)));
        }
        // Once the limit is reached the chance is no longer drawn, so changing MAX_CRABS also
        // changes the placements that follow.
        if (crabs < MAX_CRABS && rng.randf() < 0.35) {
            // Searches outwards for the first ground below -0.05, the edge of the water, and tries
            // one crab there. If the beach stays higher up to 43 m, this station gets none.
            for (double f = 13.0; f <= 43.0; f += 2.0) {
                const Vec3 p = pose.origin + out * f;
                const double h = _height_at(land, p.x, p.z);
                if (!(h < WATER_Y + 0.25)) continue;
                // The count picks the model, so the two kinds alternate; it rises only after a
                // successful load.
                const Critter& c = CRABS[crabs % 2];
                const double turn = rng.randf_range(0.0, TAU);
                if (Node3D* crab = _prop(life, asset_path(SEA_LIFE, c.model), c.length, Vec3(p.x, h + 0.02, p.z), rad_to_deg(turn))) {
                    ++crabs;
                    life->scuttle(crab, rng.randf_range(1.5, 3.5));
                }
                break;
            }
        }
        if (monkeys < MAX_MONKEYS && rng.randf() < 0.18) {
            const Vec3 p = pose.origin + out * rng.randf_range(13.0, 18.0);
            const double h = _height_at(land, p.x, p.z);
            if (h > WATER_Y + 0.2 && !_rock_at(land, p.x, p.z)) {
                const int kind = monkeys % 3;
                const Critter& c = MONKEYS[kind];
                // Turned by the direction back to the station, so the monkey faces the road.
                if (Node3D* monkey = _prop(life, asset_path(SEA_LIFE, c.model), c.length, Vec3(p.x, h, p.z),
                                           rad_to_deg(heading(pose.origin - p)))) {
                    ++monkeys;
                    life->hop(monkey, kind == 2);
                }
            }
        }
    }
    for (int k = 0; k < 4; ++k)
        if (!shells[k].empty()) _scatter_fitted(holder, asset_path(SEA_LIFE, SHELLS[k].model), SHELLS[k].length, shells[k]);
}

// Two flags at each end of a bridge, four in all per bridge. They stand 11.6 to the side, just
// past ROAD_EDGE, and take their height from the road and not from the terrain, sunk by 0.5 to
// hide the foot.
void Lagoon::_build_pennants(const RaceTrack& track, Node3D* holder) {
    for (const Vec2& span : track.bridges)
        for (double d : {span.x, span.y}) {
            const Transform3D pose = _station(track, d);
            for (double side : {-1.0, 1.0}) {
                const Vec3 p = pose.origin + Lagoon::_right_of(pose) * (11.6 * side) - UP * 0.5;
                _prop_tall(holder, asset_path(PIRATE, "flag-high-pennant"), 9.0, p, 0.0);
            }
        }
}
