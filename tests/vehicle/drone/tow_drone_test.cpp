/*
 * The tests pin down the drone's rope and hook geometry, its beacon light curve, its per-frame
 * motion and its finished model. A drone becomes usable either by joining a SceneTree, which
 * builds it, or by a direct call to build(); until then the rope length is a stored number and
 * there is no hook. After that, set_rope_length moves the hook and stretches the rope mesh
 * together, both measured down from WINCH_Y. Frame passes add up the drone's age, and beacon
 * energy and rotor angle follow from that age.
 */
#include "vehicle/tow_drone.h"

#include "drone_geometry.h"
#include "engine/render/label_3d.h"
#include "engine/scene/scene_tree.h"
#include "vehicle/drone_airframe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

namespace {

// The drone has to be built first: before that get_hook() is null and this would dereference it.
double hook_y(const TowDrone& d) { return d.get_hook()->get_position().y; }

// Top and bottom of the rope in the drone's frame.
std::pair<double, double> rope_span(const TowDrone& d) {
    // The cast is unchecked, so it relies on the rope node being a MeshInstance3D.
    auto* rope = static_cast<MeshInstance3D*>(d.get_rope());
    // The mesh bounds are in the rope's own space; applying the rope's transform brings its
    // position and stretch into the result, so the span shows what the length setting did.
    Aabb b = rope->get_mesh()->get_aabb().transformed(rope->get_transform());
    return {b.end().y, b.position.y};
}

// Covers both ways of building. A length set early is kept and applied later by build(), while a
// drone entering a tree builds itself at once.
TEST(TowDrone, RopeLengthIsStoredUntilBuilt) {
    TowDrone d;
    EXPECT_FALSE(d.is_built());
    EXPECT_DOUBLE_EQ(d.get_rope_length(), 2.0);
    d.set_rope_length(1.25);
    EXPECT_DOUBLE_EQ(d.get_rope_length(), 1.25);
    EXPECT_EQ(d.get_hook(), nullptr);

    SceneTree tree;
    auto* drone = tree.get_root()->add_child(std::make_unique<TowDrone>());
    EXPECT_TRUE(drone->is_built());
    // The winch sits at -0.4, so the default length of 2.0 puts the hook at -0.4 - 2.0 = -2.4, and
    // 1.25 below puts it at -1.65.
    EXPECT_NEAR(hook_y(*drone), -2.4, 1e-12);  // default length applied at build
    drone->set_rope_length(1.25);
    EXPECT_NEAR(hook_y(*drone), -1.65, 1e-12);

    // This drone never joined a tree; build() now has to pick up the 1.25 stored earlier and not
    // fall back to the default.
    d.build();
    EXPECT_NEAR(hook_y(d), TowDrone::WINCH_Y - 1.25, 1e-12);
}

// Checks hook, rope top and rope bottom for the same length, so the rope can neither leave the
// winch nor end away from the hook.
TEST(TowDrone, RopeStretchesFromTheWinchToTheHook) {
    struct Case {
        double set, length;
    };
    // Zero, negative and NaN lengths all end at the minimum of 0.06. NaN compares false with
    // everything, so it needs its own case; 0.06 itself and the larger lengths pass unchanged.
    for (Case c : {Case{0.0, 0.06}, Case{-3.0, 0.06}, Case{NAN, 0.06}, Case{0.06, 0.06}, Case{0.1, 0.1},
                   Case{2.05, 2.05}, Case{6.0, 6.0}}) {
        TowDrone d;
        d.build();
        d.set_rope_length(c.set);
        EXPECT_DOUBLE_EQ(d.get_rope_length(), c.length) << c.set;
        EXPECT_NEAR(hook_y(d), TowDrone::WINCH_Y - c.length, 1e-12) << c.set;
        auto [top, bottom] = rope_span(d);
        EXPECT_NEAR(top, TowDrone::WINCH_Y, 1e-5) << c.set;
        EXPECT_NEAR(bottom, TowDrone::WINCH_Y - c.length, 1e-5) << c.set;
    }
    // The same minimum with the order turned round: the length is set before there is a rope, and
    // the hook still lands at -0.4 - 0.06 = -0.46.
    TowDrone d;
    d.set_rope_length(0.0);
    d.build();
    EXPECT_NEAR(hook_y(d), -0.46, 1e-12);
    // Infinity counts as invalid input and gives the shortest rope, not a very long one.
    d.set_rope_length(INFINITY);
    EXPECT_DOUBLE_EQ(d.get_rope_length(), 0.06);
    d.set_rope_length(-INFINITY);
    EXPECT_DOUBLE_EQ(d.get_rope_length(), 0.06);
}

TEST(TowDrone, BeaconsDoubleFlashOverAFaintGlow) {
    struct Case {
        double age, energy;
    };
    // The pattern repeats after 0.84 s with peaks at 0 and 0.22, each 0.18 glow plus 3.4 flash =
    // 3.58. At 0.04 the first flash has lost 12 * 0.04 = 0.48 of its height, which leaves 0.18 +
    // 3.4 * 0.52 = 1.948.
    for (Case c : {Case{0.0, 3.58}, Case{0.22, 3.58}, Case{0.84, 3.58}, Case{0.84 * 5 + 0.22, 3.58},
                   Case{0.04, 0.18 + 3.4 * (1 - 0.48)}, Case{0.3, 0.18}, Case{0.5, 0.18}, Case{0.83, 0.18}}) {
        EXPECT_NEAR(TowDrone::beacon_energy_at(c.age), c.energy, 1e-6) << c.age;
    }
    // Sweep one period: never below the glow, never above the peak; lit for the two short flashes only
    // (1/12 s from the first peak on, 1/13 s either side of the second).
    double lo = 1e9, hi = -1e9, lit = 0.0;
    // The step also sets how exact the measured time can be: each edge of a flash may be off by
    // about one step, well inside the 1e-3 allowed below.
    const double dt = 1e-4;
    for (double t = 0.0; t < 0.84; t += dt) {
        double e = TowDrone::beacon_energy_at(t);
        lo = std::min(lo, e);
        hi = std::max(hi, e);
        // The small margin keeps rounding noise on the glow from being counted as lit.
        if (e > 0.18 + 1e-9) lit += dt;
    }
    EXPECT_NEAR(lo, 0.18, 1e-9);
    EXPECT_LE(hi, 3.58 + 1e-9);
    // About 0.083 + 0.154 = 0.237 s lit. The first flash starts at its peak, so it has a falling
    // side but no rising one.
    EXPECT_NEAR(lit, 1.0 / 12.0 + 2.0 / 13.0, 1e-3);
}

// Uses two unequal frames, so the age has to be the sum of the deltas and not a frame count.
TEST(TowDrone, EveryFrameAgesSpinsAndFlashes) {
    SceneTree tree;
    auto* d = tree.get_root()->add_child(std::make_unique<TowDrone>());
    tree.process_pass(0.1);
    tree.process_pass(0.2);
    EXPECT_NEAR(d->get_age(), 0.3, 1e-12);
    EXPECT_NEAR(d->get_beacon_energy(), TowDrone::beacon_energy_at(0.3), 1e-12);
    // 50 rad/s for 0.3 s, first rotor one way, second the other.
    double turned = std::remainder(15.0, TAU);
    // A positive turn about y by an angle a carries the x axis to z = -sin(a). Opposite signs on
    // the two rotors therefore prove opposite spin directions.
    Vec3 x0 = d->get_airframe()->get_rotors()[0]->get_basis() * Vec3(1, 0, 0);
    Vec3 x1 = d->get_airframe()->get_rotors()[1]->get_basis() * Vec3(1, 0, 0);
    EXPECT_NEAR(x0.z, -std::sin(turned), 1e-9);
    EXPECT_NEAR(x1.z, std::sin(turned), 1e-9);
}

TEST(TowDrone, ModelCastsNoShadowAndReadsFromTheFront) {
    SceneTree tree;
    auto* d = tree.get_root()->add_child(std::make_unique<TowDrone>());
    EXPECT_DOUBLE_EQ(d->get_airframe()->get_scale().x, 1.6);
    int geometry = 0;
    Label3D* label = nullptr;
    // A std::function, because the lambda has to call itself to reach nested nodes.
    std::function<void(Node*)> walk = [&](Node* n) {
        if (auto* g = dynamic_cast<GeometryInstance3D*>(n)) {
            EXPECT_FALSE(g->is_casting_shadow()) << n->get_path();
            ++geometry;
        }
        if (auto* l = dynamic_cast<Label3D*>(n)) label = l;
        for (Node* c : n->get_children()) walk(c);
    };
    walk(d);
    // Guards the shadow check: without it, a model with no geometry would pass the walk.
    EXPECT_GT(geometry, 30);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->get_text(), "RETTUNG");
    EXPECT_EQ(label->get_font_size(), 38);
    EXPECT_DOUBLE_EQ(label->get_pixel_size(), 0.0026);
    EXPECT_EQ(label->get_outline_size(), 3);
    // The label reads from its +Z side, which must face forwards (-Z) and sit in front of the nose.
    Vec3 facing = label->get_basis() * Vec3(0, 0, 1);
    EXPECT_NEAR(facing.z, -1.0, 1e-9);
    // The first placed mesh is taken as the hull, so this depends on the order in which the
    // airframe adds its meshes.
    std::vector<PlacedMesh> hull = {placed_meshes(d->get_airframe()).front()};
    // Forward is -Z, so the minimum corner of the bounds carries the nose's z. The airframe's
    // transform brings it, with the 1.6 scale, into the drone's frame where the label is placed.
    Vec3 nose = d->get_airframe()->get_transform().xform(model_bounds(hull).position);
    EXPECT_LT(label->get_position().z, nose.z);

    // Everything hangs below the hull within the winch and hook reach.
    d->set_rope_length(0.06);
    // With the shortest rope the lowest point must stay above -0.4 - 0.06 - 0.2 = -0.66, which
    // leaves the hook 0.2 of reach below its origin.
    Aabb all = model_bounds(placed_meshes(d));
    EXPECT_GT(all.position.y, TowDrone::WINCH_Y - 0.06 - 0.2);
}

}  // namespace
