/*
 * Puts up the structures of a raised road and the buildings of a works from simple solids, merged
 * by material. build_viaduct() samples the track once, walks its raised stretches for girders,
 * lamps and piers, then hands the same samples and the growing list of blocked points to
 * _foundry(). That list is its result, in the order piers, foundry halls, warning posts. factory()
 * copies halls and tanks from models kept per thread, while crane() builds a new one on each call;
 * both leave the node to the caller.
 */
#include "worlds/city/industrial_park.h"

#include "engine/render/cpu_particles_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/node_3d.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/special_fx.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/props.h"
#include "track/race_track.h"
#include "worlds/city/foundry_crane.h"
#include "worlds/common/loop_clock.h"

#include <array>
#include <cmath>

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

// Returns the instance so that a caller can still turn it: the edge lamps are made at the origin
// and then given the road's transform.
MeshInstance3D* box(Node* parent, const Vec3& center, const Vec3& size, const std::shared_ptr<Material>& material) {
    return VehicleGeometry::solid(parent, center, size, material, BEVEL);
}

// Merges the root's parts by material and hands the whole tree to the root.
void finish(Node3D* root) {
    VehicleGeometry::merge_solids(root);
    VehicleGeometry::set_owner(root, root);
}

}  // namespace

std::vector<Vec3> IndustrialPark::build_viaduct(RaceTrack* track) {
    if (!track) return {};
    // The holder of an earlier build goes first, so building again replaces the viaduct instead of
    // doubling it.
    track->_remove(HOLDER);
    auto* holder = track->create_child<Node3D>(HOLDER);
    std::vector<Vec3> blocked;
    const double L = track->length();
    auto concrete = WorldTextures::wall_material(hex("807689"));
    auto metal = VehicleGeometry::material(hex("47495b"), 0.62);
    auto amber = glowing(hex("ffb353"), 2.1);

    // A track without length gives 0, and both walks along it are skipped.
    const double end = L > 0.0 ? std::ceil(L) : 0.0;
    std::vector<Vec3> samples;
    // One centre-line point per 3 m, raised stretches included; _lower_road_clear() sorts those
    // out by height.
    for (double s = 0.0; s < end; s += 3.0) samples.push_back(track->transform_at(s).origin);

    SurfaceBuilder girders;
    girders.begin();
    girders.set_smooth_group(1);
    bool any_girder = false;
    auto* lights = holder->create_child<Node3D>("Randleuchten");
    // Marks hold the earliest offset at which the next lamp pair or pier may stand. At 0 they let
    // the first raised step have both, wherever the raised stretch begins.
    double light_mark = 0.0, pier_mark = 0.0;
    int piers = 0;
    for (double s = 0.0; s < end; s += 2.0) {
        const Transform3D a = track->transform_at(s), b = track->transform_at(s + 2.0);
        // A step counts as raised when both its ends are, so the girder begins and ends with the
        // first and last full step at that height.
        if (a.origin.y < ELEVATED || b.origin.y < ELEVATED) continue;
        // Going sideways along flattened axes keeps the girder level across. Each step takes its
        // end from the same offset as the next one's start, so neighbouring pieces meet without a
        // gap.
        const Vec3 xa = normalized(flat(a.basis[0])), xb = normalized(flat(b.basis[0]));
        const Vec3 drop(0, -0.56, 0);
        const Vec3 al = a.origin - xa * 10.06, ar = a.origin + xa * 10.06;
        const Vec3 bl = b.origin - xb * 10.06, br = b.origin + xb * 10.06;
        // Underside facing down, the two outer faces facing out.
        VehicleGeometry::face(girders, al + drop, bl + drop, br + drop, ar + drop);
        VehicleGeometry::face(girders, ar, ar + drop, br + drop, br);
        VehicleGeometry::face(girders, bl, bl + drop, al + drop, al);
        any_girder = true;

        if (s >= light_mark) {
            const Basis turn(xa, Vec3(0, 1, 0), glm::cross(xa, Vec3(0, 1, 0)));
            for (double side : {-1.0, 1.0}) {
                auto* housing = box(lights, Vec3(0.0), Vec3(0.28, 0.29, 1.13), metal);
                housing->set_transform(Transform3D(turn, a.origin + xa * (side * 10.91) + Vec3(0, 1.08, 0)));
                // The housing's outer face is at 10.91 + 0.14 = 11.05 and the lens reaches 11.06 +
                // 0.042 = 11.102, so the lit face shows on the side away from the road.
                auto* lens = box(lights, Vec3(0.0), Vec3(0.084, 0.17, 0.88), amber);
                lens->set_transform(Transform3D(turn, a.origin + xa * (side * 11.06) + Vec3(0, 1.08, 0)));
            }
            light_mark = s + 12.0;
        }
        // The mark moves on after a pier is placed, not after a refusal, so a blocked spot is
        // tried again 2 m further. With a pier at 40 the next is due at 68; if the road below
        // blocks 68 and 70, it stands at 72 and the one after is due at 100.
        if (s >= pier_mark && _lower_road_clear(samples, a.origin, 14.0)) {
            _pier(holder, a, concrete, metal, amber);
            blocked.push_back(Vec3(a.origin.x, 0.0, a.origin.z));
            pier_mark = s + 28.0;
            ++piers;
        }
    }
    // A track without raised steps has no faces to commit, so no girder mesh is made for it.
    // Normals have to be generated before the commit.
    if (any_girder) {
        girders.generate_normals();
        VehicleGeometry::mesh_instance(holder, girders.commit(), concrete, "Hochstraßenträger");
    }
    VehicleGeometry::merge_solids(lights);

    // Comes after the pier loop because it appends to the same list, which keeps the piers first
    // in the result.
    _foundry(*track, holder, samples, blocked);
    if (track->tunnel_style == "industry")
        for (const Vec2& span : track->tunnels) FoundryCrane::build(track, holder, span);
    holder->set_meta("support_count", int64_t(piers));
    return blocked;
}

// Plan distance to the samples of the low road; no samples means clear. Raised samples are passed
// over, or a pier would be refused by the very deck it carries. The samples are 3 m apart, so a
// straight road can pass slightly nearer than the margin: about 13.9 m for a margin of 14.
bool IndustrialPark::_lower_road_clear(const std::vector<Vec3>& samples, const Vec3& point, double margin) {
    for (const Vec3& s : samples)
        if (s.y < ELEVATED && std::hypot(s.x - point.x, s.z - point.z) < margin) return false;
    return true;
}

void IndustrialPark::_pier(Node3D* holder, const Transform3D& at, const std::shared_ptr<Material>& concrete,
                           const std::shared_ptr<Material>& metal, const std::shared_ptr<Material>& amber) {
    // The pier's origin sits at road height, so the ground, taken as world height 0, is at -h in
    // its own space.
    const double h = at.origin.y;
    const Vec3 x = normalized(flat(at.basis[0])), up(0, 1, 0);
    auto* pier = holder->create_child<Node3D>("Betonpfeiler");
    pier->set_transform(Transform3D(Basis(x, up, glm::cross(x, up)), at.origin));
    box(pier, Vec3(0, -h + 0.18, 0), Vec3(4.1, 0.47, 4.07), concrete);
    // For any h the shaft runs from -h - 0.09, just under the ground, up to -0.27. With h = 8 the
    // centre is -4.18 and the height 7.82, giving -8.09 to -0.27.
    box(pier, Vec3(0, -h / 2.0 - 0.18, 0), Vec3(2.55, h - 0.18, 2.9), concrete);
    // The cap's top at -0.89 + 0.375 = -0.515 reaches a little into the girder, whose underside is
    // at -0.56, so the two join without a slit.
    box(pier, Vec3(0, -0.89, 0), Vec3(14.6, 0.75, 2.85), concrete);
    for (double side : {-7.1, 7.1}) {
        box(pier, Vec3(side, -1.3, 0), Vec3(1.26, 0.22, 0.79), metal);
        box(pier, Vec3(side, -1.42, 0), Vec3(1.04, 0.085, 0.57), amber);
    }
    VehicleGeometry::merge_solids(pier);
    auto* light = pier->create_child<OmniLight3D>("Pfeilerlicht");
    light->set_position(Vec3(0, -1.55, 0));
    light->set_color(hex("ffc27c"));
    light->set_param_energy(2.0);
    light->omni_range = 13.0;
}

void IndustrialPark::_foundry(const RaceTrack& track, Node3D* holder, const std::vector<Vec3>& samples,
                              std::vector<Vec3>& blocked) {
    for (const Vec3& spot : FOUNDRY_SPOTS) {
        // 23 is measured from the hall's centre. Its plinth has a half diagonal of about 10.4, or
        // 12.8 at scale 1.23, which leaves some 10 m between the nearest corner and the low road's
        // centre line.
        if (!_lower_road_clear(samples, spot, 23.0)) continue;
        auto hall = factory(1.23, 1);
        hall->set_name("Gießereihalle");
        hall->set_position(spot);
        holder->add_child(std::move(hall));
        blocked.push_back(spot);
        // In the editor the hall still stands and still blocks its spot; just the smoke is left
        // out.
        if (LoopClock::in_editor()) continue;
        auto smoke = SpecialFx::particles("smoke_07", 3.15, Color(0.31f, 0.24f, 0.32f, 0.63f),
                                          Color(0.49f, 0.31f, 0.39f, 0.0f), 23, 7.0);
        smoke->set_name("Schlotrauch");
        // The mouth of the taller chimney in _hall(), which must be changed together with this.
        // The smoke hangs on the holder and not on the scaled hall, so the hall's 1.23 is applied
        // to the offset by hand.
        smoke->set_position(spot + Vec3(-2.9, 17.2, -2.7) * 1.23);
        smoke->set_direction(Vec3(0.39, 1, -0.16));
        smoke->set_spread(16.0);
        smoke->set_gravity(Vec3(0.61, 0.08, -0.19));
        smoke->set_initial_velocity_min(1.4);
        smoke->set_initial_velocity_max(2.9);
        smoke->set_scale_amount_min(0.76);
        smoke->set_scale_amount_max(1.86);
        smoke->set_pre_process_time(6.8);
        holder->add_child(std::move(smoke));
    }

    // Warning posts before and after every lava strip, two on each side, kept clear of the
    // scattered scenery so that they stand in the open.
    auto* posts = holder->create_child<Node3D>("Warnpfosten");
    auto red = VehicleGeometry::material(hex("b64248"), 0.6);
    auto white = VehicleGeometry::material(hex("d9cecb"), 0.6);
    auto dark = VehicleGeometry::material(hex("3a3c4a"), 0.6);
    const double f = track.finish_offset();
    // Lava positions count from the finish line, so the finish offset is added before asking the
    // track. Each strip gets eight posts: two ends, two sides, two posts.
    for (double c : track.lava)
        for (double d : {c - 6.6, c + 6.6})
            for (double side : {-1.0, 1.0}) {
                const Transform3D t = track.transform_at(f + d);
                const Vec3 out = normalized(flat(t.basis[0])) * side, back = normalized(flat(t.basis[2]));
                const Vec3 base(t.origin.x, 0.0, t.origin.z);
                // The second post stands further out and a little along the road. The centres are
                // about 1.5 apart with radii of 0.48, so the pair does not touch.
                for (const Vec3& at : {base + out * 12.75, base + out * 14.07 + back * 0.71}) {
                    FleetParts::cylinder(posts, at, at + Vec3(0, 1.22, 0), 0.48, red);
                    // Slightly wider than the post, 0.487 against 0.48, so the band covers the red
                    // surface instead of sharing it and flickering.
                    FleetParts::cylinder(posts, at + Vec3(0, 0.43, 0), at + Vec3(0, 0.72, 0), 0.487, white);
                    FleetParts::cylinder(posts, at + Vec3(0, 1.17, 0), at + Vec3(0, 1.25, 0), 0.51, dark);
                    blocked.push_back(at);
                }
            }
    // Must run before the loop below, which marks the meshes that merging leaves under this node.
    VehicleGeometry::merge_solids(posts);
    // The posts stand far from the holder's origin, where the merged mesh has its own: their
    // coarse lists go by the distance to the posts themselves, or a car passing them sees slivers.
    for (Node* part : posts->get_children())
        if (auto* mi = dynamic_cast<MeshInstance3D*>(part); mi && mi->get_mesh()) mi->get_mesh()->set_spread(true);
}

// One body for two models: with chimneys it is the foundry hall, without them it gets two wall
// pipes instead.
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

    box(r, Vec3(0, 0.36, 0), Vec3(16.6, 0.72, 12.5), concrete);
    box(r, Vec3(0, 4.15, 0), Vec3(16.0, 7.45, 12.0), metal);
    box(r, Vec3(0, 8.04, 0), Vec3(16.55, 0.43, 12.6), steel);
    box(r, Vec3(3.2, 8.74, -2.15), Vec3(4.7, 1.15, 3.7), metal);

    // Top of the plinth, 0.36 + 0.36; doors and columns are measured up from here.
    const double floor = 0.72;
    for (double face : {-1.0, 1.0}) {
        // face mirrors the long side: offsets multiplied by it point out of the wall on both
        // sides.
        const double wall = 6.0 * face;
        for (double x : {-3.75, 3.75}) {
            // Frame, door leaf and slats each stand further out than the last, at 0.16, 0.19 and
            // 0.235 from the wall, so no two front faces coincide.
            box(r, Vec3(x, floor + 2.22, wall + 0.08 * face), Vec3(5.4, 4.44, 0.16), steel);
            box(r, Vec3(x, floor + 2.005, wall + 0.14 * face), Vec3(4.95, 4.01, 0.1), concrete);
            for (int k = 0; k < 8; ++k) {
                double y = floor + 4.01 * (double(k) + 0.5) / 8.0;
                box(r, Vec3(x, y, wall + 0.21 * face), Vec3(4.85, 0.09, 0.05), steel);
            }
            for (int k = 0; k < 4; ++k)
                box(r, Vec3(x + (double(k) - 1.5) * 1.2, 6.15, wall + 0.03 * face), Vec3(0.96, 0.91, 0.06), pane);
        }
        // From the plinth at 0.72 up to 7.85, a little into the roof slab that starts at 7.825.
        for (double x : {-7.75, 0.0, 7.75})
            box(r, Vec3(x, floor + 7.13 * 0.5, wall + 0.145 * face), Vec3(0.19, 7.13, 0.29), tube);
        // 0.29 is how far the middle column stands out and 0.245 is half the lamp's depth, so the
        // lamp begins exactly at the column's front.
        box(r, Vec3(0, 5.02, wall + (0.29 + 0.245) * face), Vec3(0.61, 0.28, 0.49), pane);
    }

    if (chimneys) {
        for (double x : {-4.9, -2.9}) {
            const double z = -2.7;
            // Ties height to position: 15.0 at x = -4.9 and 15.0 + 1.1 * 2 = 17.2 at x = -2.9.
            // _foundry() repeats the second chimney's numbers for its smoke.
            const double top = 15.0 + 1.1 * (x + 4.9);
            FleetParts::cylinder(r, Vec3(x, 7.9, z), Vec3(x, top, z), 0.53, steel);
            for (double below : {3.1, 1.15})
                FleetParts::cylinder(r, Vec3(x, top - below, z), Vec3(x, top - below + 0.72, z), 0.57, red);
            FleetParts::cylinder(r, Vec3(x, top - 0.27, z), Vec3(x, top + 0.16, z), 0.64, steel);
        }
    } else {
        // Up the wall, over the eaves and along the roof, near opposite ends of the two long faces.
        for (double s : {-1.0, 1.0}) {
            const double x = 6.7 * s;
            // s flips x and z together, which puts the two pipes at diagonally opposite corners.
            const Vec3 foot(x, 1.3, 6.61 * s), bend(x, 7.58, 6.61 * s), eave(x, 8.53, 5.72 * s),
                end(x, 8.53, 2.3 * s);
            FleetParts::cylinder(r, foot, bend, 0.37, tube);
            FleetParts::cylinder(r, bend, eave, 0.37, tube);
            FleetParts::cylinder(r, eave, end, 0.37, tube);
            // Balls of the pipe's own radius fill the wedge left open where two straight cylinders
            // meet at an angle.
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
        // Sides 0 and 1 lie at z = -L and z = L, sides 2 and 3 at x = -L and x = L; at() swaps the
        // axes, so the bracing is written once.
        double fixed = side % 2 ? L : -L;
        auto at = [&](double along, double y) {
            return side < 2 ? Vec3(along, y, fixed) : Vec3(fixed, y, along);
        };
        // Two tiers of crossed braces, 0.8 to 5.3 and 5.5 to 10.0, each with a level bar at its
        // foot.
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
        // The drum starts at 10.44, sunk into the platform whose top is at 10.505. Bands of 1.9
        // follow without a gap and end at 16.14.
        double y = 10.44 + 1.9 * k;
        FleetParts::cylinder(r, Vec3(0, y, 0), Vec3(0, y + 1.9, 0), 4.09, bands[size_t(k)]);
    }
    for (double y : {10.55, 16.13}) FleetParts::cylinder(r, Vec3(0, y - 0.22, 0), Vec3(0, y + 0.22, 0), 4.28, steel);
    // The lower half of this flat ellipsoid hides in the drum; its radius of 4.05 stays inside the
    // drum's 4.09, and the upper half forms the domed lid.
    FleetParts::ellipsoid(r, Vec3(0, 16.25, 0), Vec3(4.05, 0.65, 4.05), cream);
    finish(r);
    return root;
}

std::unique_ptr<Node3D> IndustrialPark::factory(double size, int64_t variant) {
    // Built once: streets, scatterer and foundry all place copies of these.
    thread_local std::array<std::unique_ptr<Node3D>, 3> models;
    // The three models are filled together, so testing the first is enough. Each thread has its
    // own set and builds it at its first call.
    if (!models[0]) {
        models[0] = _hall(false);
        models[1] = _hall(true);
        models[2] = _tank();
    }
    // The remainder keeps the sign of a negative variant, so 3 is added and the remainder taken
    // again: 4 gives 1 and -1 gives 2.
    int64_t index = ((variant % 3) + 3) % 3;
    std::unique_ptr<Node> copy = models[size_t(index)]->duplicate();
    std::unique_ptr<Node3D> node(static_cast<Node3D*>(copy.release()));
    node->set_name(index == 2 ? "Lagertank" : "Werkhalle");
    // The size goes on the copy, so the kept model stays at scale 1 for later calls.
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
    // Half the width between the legs at height y, by a straight line from 5.6 at the footing to
    // 3.9 at the top. At 9.5 it is about 5.06, so braces that use it end on the leg's axis.
    auto leg_x = [&](double y) { return foot_x + (top_x - foot_x) * (y - foot_y) / (top_y - foot_y); };
    for (double sx : {-1.0, 1.0}) {
        for (double sz : {-1.0, 1.0}) {
            box(r, Vec3(sx * foot_x, 0.27, sz * Z), Vec3(2.02, 0.54, 1.88), steel);
            VehicleGeometry::bar(r, Vec3(sx * foot_x, foot_y, sz * Z), Vec3(sx * top_x, top_y, sz * Z), 0.64, frame);
        }
        // Three tiers of crossed braces; one tier's upper end is the next one's foot, from 1.5 to
        // 25.5.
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
    for (int k = 0; k <= 11; ++k) {
        double z = front + panel * k;
        for (double sx : {-1.0, 1.0}) {
            VehicleGeometry::bar(r, Vec3(sx * jx, low, z), Vec3(sx * jx, high, z), 0.23, frame);
            // The last vertical has no panel behind it; a diagonal there would run out past the
            // chords to z = 22.
            if (k < 11) VehicleGeometry::bar(r, Vec3(sx * jx, low, z), Vec3(sx * jx, high, z + panel), 0.24, frame);
        }
        VehicleGeometry::bar(r, Vec3(-jx, low, z), Vec3(jx, low, z), 0.28, frame);
    }

    // Trolley, ropes, spreader and container share this z, so the load can be shifted along the
    // jib by this one number.
    const double hook_z = -26.0;
    box(r, Vec3(0, 27.95, hook_z), Vec3(3.08, 0.76, 2.3), steel);
    // The ropes end inside the trolley and the spreader, at 27.65 and 15.0, so neither end hangs
    // free.
    for (double sx : {-1.0, 1.0})
        FleetParts::cylinder(r, Vec3(sx * 0.84, 15.0, hook_z), Vec3(sx * 0.84, 27.65, hook_z), 0.055, steel);
    box(r, Vec3(0, 14.87, hook_z), Vec3(2.45, 0.32, 5.7), steel);
    box(r, Vec3(0, 31.7, -40.75), Vec3(0.38, 0.3, 0.38), lamp);
    VehicleGeometry::merge_solids(r);
    // The container keeps its shared mesh and per-surface colour, so it stays out of the merge.
    Props::cargo_container(r, Vec3(0, 13.42, hook_z), hex("b7403d"));
    // finish() would set owners right after merging; here the container is added in between and
    // must be covered too.
    VehicleGeometry::set_owner(r, r);
    r->set_scale(Vec3(size));
    return root;
}
