// The temple rain chamber and its flood cycle: the pool floor's extent, the 24 s timeline with its
// coverage, sound and burst, the long-tunnel rule and the lit niches.
#include "tests/support/alloc_counter.h"
#include "tests/worlds/islands/islands_fixture.h"

#include "core/audio/sfx.h"
#include "engine/audio/audio_stream_player_3d.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/shader_material.h"
#include "track/tunnels.h"
#include "worlds/islands/rain_chamber.h"
#include "worlds/islands/rain_cycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Checks the temple rain chamber on a plain circle, where offsets along the road and distances to
// its side are easy to state. RainChamber::build makes a RainCycle whose elapsed time drives the
// water edge, the extra rain, the shower's volume and the answer of water_covers. Tests set that
// time by hand or let physics passes move it. The last test goes through the track's own tunnel
// building to see which tunnels get a chamber.
constexpr double LAP = 2000.0;

// The tree owns the track and what is built under it, so both pointers are good only while the
// Chamber lives. The default span of 38 m is the shortest that gives a temple tunnel its chamber.
struct Chamber {
    SceneTree tree;
    RaceTrack* track = nullptr;
    RainCycle* cycle = nullptr;
    explicit Chamber(double from = 100.0, double to = 138.0) {
        track = make_track(tree, circle_curve(LAP), circle_point(LAP, 0.0));
        cycle = RainChamber::build(track, track, from, to);
    }
    // A ground point `lateral` metres right of the centre line, `along` from the middle.
    Vec3 point(double lateral, double along = 0.0) const {
        // The right-hand axis is flattened and made unit length again, so lateral is in true
        // metres on the ground. The 0.038 is the pool floor's height above the road, which the
        // floor test checks.
        Transform3D f = track->transform_at(cycle->center + along);
        return f.origin + normalized(flat(f.basis[0])) * lateral + Vec3(0, 0.038, 0);
    }
    // Jumps to a moment of the cycle without a physics pass; evaluate then brings the edge, the
    // rain and the sound to that moment.
    void at(double e) {
        cycle->elapsed = e;
        cycle->evaluate();
    }
};

StaticBody3D* floor_of(RainCycle* c) { return c->find_child_as<StaticBody3D>("Boden im flachen Wasser", false); }

}  // namespace

TEST(RainCycle, TimelineDrivesEdgeBurstAndSound) {
    Chamber c;
    ASSERT_NE(c.cycle, nullptr);
    ASSERT_NE(c.cycle->extra_rain, nullptr);
    ASSERT_NE(c.cycle->shower, nullptr);
    EXPECT_EQ(c.cycle->shower->get_name(), "Prasseln am Regenbecken");
    EXPECT_DOUBLE_EQ(c.cycle->shower->get_unit_size(), 13.0);
    EXPECT_DOUBLE_EQ(c.cycle->shower->get_max_distance(), 65.0);
    EXPECT_TRUE(c.cycle->is_physics_processing());
    c.at(0.0);
    EXPECT_DOUBLE_EQ(c.cycle->water_edge, RainCycle::CALM_EDGE);
    EXPECT_FALSE(c.cycle->extra_rain->is_emitting());
    EXPECT_NEAR(c.cycle->shower->get_volume_db(), -25.0, 1e-9);
    EXPECT_NEAR(c.cycle->water_material->get_shader_parameter("water_edge").as_float(), 1.68, 1e-6);
    c.at(12.0);
    EXPECT_DOUBLE_EQ(c.cycle->water_edge, RainCycle::FLOODED_EDGE);
    EXPECT_TRUE(c.cycle->extra_rain->is_emitting());
    EXPECT_NEAR(c.cycle->shower->get_volume_db(), -8.0, 1e-9);
    EXPECT_NEAR(c.cycle->water->get_position().y, 0.034, 1e-9);
    EXPECT_NEAR(c.cycle->water_material->get_shader_parameter("rain_strength").as_float(), 1.0, 1e-6);
    // The burst is on from about 5.6 s to about 14.6 s.
    double on = -1, off = -1;
    // Steps of 0.01 s find the first change each way. -1 marks a change not seen yet, and off is
    // looked for only once on is known. A burst that does not come leaves -1, which fails the
    // checks below.
    for (double e = 0; e < 24.0; e += 0.01) {
        c.at(e);
        if (on < 0 && c.cycle->extra_rain->is_emitting()) on = e;
        if (on >= 0 && off < 0 && !c.cycle->extra_rain->is_emitting()) off = e;
    }
    EXPECT_NEAR(on, 5.6, 0.1);
    EXPECT_NEAR(off, 14.6, 0.1);
}

TEST(RainCycle, CoverageFollowsTheFlood) {
    Chamber c;
    // Calm: 1.2 m right is under water, 1.4 m is dry; in full flood both are wet.
    c.at(0.0);
    EXPECT_TRUE(c.cycle->water_covers(c.point(1.2)));
    EXPECT_FALSE(c.cycle->water_covers(c.point(1.4)));
    EXPECT_TRUE(c.cycle->water_covers(c.point(-5.0)));
    c.at(12.0);
    EXPECT_TRUE(c.cycle->water_covers(c.point(1.2)));
    EXPECT_TRUE(c.cycle->water_covers(c.point(1.4)));
    EXPECT_FALSE(c.cycle->water_covers(c.point(2.3)));
    // A car 2 m right of the middle line is wet from about 9.7 s to about 15.0 s.
    double wet_from = -1, wet_to = -1;
    // The water reaches 2 m about four seconds after the burst starts and leaves it shortly after
    // the burst ends, so the wet time lags behind the rain.
    for (double e = 0; e < 24.0; e += 0.01) {
        c.at(e);
        const bool wet = c.cycle->water_covers(c.point(2.0));
        if (wet && wet_from < 0) wet_from = e;
        if (!wet && wet_from >= 0 && wet_to < 0) wet_to = e;
    }
    EXPECT_NEAR(wet_from, 9.7, 0.1);
    EXPECT_NEAR(wet_to, 15.0, 0.1);
    // Towards the pool's ends the water edge narrows with the pool.
    c.at(0.0);
    // The same 0.5 m to the right is wet in the middle and dry 12.5 m along, although the chamber
    // reaches 19 m each way.
    EXPECT_TRUE(c.cycle->water_covers(c.point(0.5, 0.0)));
    EXPECT_FALSE(c.cycle->water_covers(c.point(0.5, 12.5)));
}

// Offsets past LAP mean the same places one lap on. Both chambers are still at the start of their
// cycle and stand on equal circles, so a point taken from one must get the same answer from both.
TEST(RainCycle, ChamberPastTheCurveEndMeasuresTheSame) {
    Chamber plain;
    Chamber wrapped(LAP + 100.0, LAP + 138.0);
    for (double along : {-10.0, 0.0, 6.0, 11.0})
        for (double lateral : {-3.0, 0.0, 1.0, 1.3, 2.0}) {
            const Vec3 p = plain.point(lateral, along);
            EXPECT_EQ(plain.cycle->water_covers(p), wrapped.cycle->water_covers(p)) << along << " / " << lateral;
        }
}

TEST(RainCycle, TicksWrapAndMuteWithoutAllocating) {
    Chamber c;
    Sfx* sfx = Sfx::create(c.tree);
    ASSERT_NE(sfx, nullptr);
    c.tree.physics_pass();
    EXPECT_NEAR(c.cycle->elapsed, 1.0 / 60.0, 1e-9);
    // The volume follows the mute flag on the next pass, so each change needs a pass before it is
    // read. The clock runs on while muted.
    sfx->world_muted = true;
    c.tree.physics_pass();
    EXPECT_DOUBLE_EQ(c.cycle->shower->get_volume_db(), -75.0);
    sfx->world_muted = false;
    c.tree.physics_pass();
    EXPECT_NEAR(c.cycle->shower->get_volume_db(), -25.0, 1e-9);
    // 1440 passes are one whole period. With the three before them that makes 1443 / 60 = 24.05 s,
    // which wraps to 0.05 s, or 3 / 60.
    for (int i = 0; i < 24 * 60; ++i) c.tree.physics_pass();
    EXPECT_LT(c.cycle->elapsed, RainCycle::PERIOD);
    EXPECT_NEAR(c.cycle->elapsed, 3.0 / 60.0, 1e-6);

    // The floor's coverage as the car asks it: one reused argument list, nothing allocated.
    StaticBody3D* floor = floor_of(c.cycle);
    ASSERT_NE(floor, nullptr);
    const Variant cover = floor->get_meta("water_coverage");
    ASSERT_TRUE(cover.is_callable());
    // Made before the counting starts; the loop only overwrites its one element.
    VariantArray args(1);
    const Vec3 p = c.point(2.0);
    long wet = 0;
    AllocScope scope;
    for (int i = 0; i < 600; ++i) {
        c.cycle->elapsed = i * 0.04;
        c.cycle->evaluate();
        args[0] = Variant(p);
        wet += cover.call(args).as_bool(false);
    }
    EXPECT_EQ(scope.stop(), 0);
    // Shows that the call really reaches the cycle. The 600 steps of 0.04 s cover one period, and
    // 2 m to the right is wet for about 5.3 s of it, some 130 steps.
    EXPECT_GT(wet, 0);
}

TEST(RainChamber, PoolFloorCoversOnlyTheDeepMiddle) {
    Chamber c;
    StaticBody3D* floor = floor_of(c.cycle);
    ASSERT_NE(floor, nullptr);
    EXPECT_TRUE(floor->is_in_group("shallow_water"));
    auto* shape = floor->find_child_as<CollisionShape3D>("Form", false);
    ASSERT_TRUE(shape && shape->get_shape());
    const std::vector<Vec3>& faces = shape->get_shape()->get_points();
    ASSERT_FALSE(faces.empty());
    double lo = 1e9, hi = -1e9, first = 1e9, last = -1e9;
    for (const Vec3& v : faces) {
        const double o = c.track->closest_offset(v) - c.cycle->center;
        const Transform3D f = c.track->transform_at(c.cycle->center + o);
        const double lateral = glm::dot(v - f.origin, normalized(flat(f.basis[0])));
        first = std::min(first, o), last = std::max(last, o);
        // The side limits are taken only within 8 m of the middle, because the pool narrows
        // towards its ends.
        if (std::abs(o) < 8.0) lo = std::min(lo, lateral), hi = std::max(hi, lateral);
        EXPECT_NEAR(v.y - f.origin.y, 0.038, 1e-3);
    }
    // The floor is a fixed shape and does not follow the water. Its right side reaches 2.51 m,
    // beyond the 2.3 m that stays dry even in full flood, so standing on it does not yet mean
    // standing in water; the coverage call decides that.
    EXPECT_NEAR(lo, -5.28, 0.02);
    EXPECT_NEAR(hi, 2.51, 0.02);
    // Both neighbouring rows at an inset of 0.4 or more: about 11.57 m either side of the middle.
    EXPECT_NEAR(first, -11.33, 0.3);
    EXPECT_NEAR(last, 11.33, 0.3);
    EXPECT_LT(last, 11.6);
    for (double e : {0.0, 12.0}) {
        c.at(e);
        EXPECT_FALSE(ground_under(c.tree, c.point(0.0, 12.8)) == floor) << "the fading end is plain road";
    }
    EXPECT_EQ(ground_under(c.tree, c.point(-3.0)), floor);
}

TEST(RainChamber, LampsOnlyInTheNichesBeforeLeftAndAfterRight) {
    Chamber c;
    int niches = 0, lit = 0;
    for (Node* n : c.cycle->get_children()) {
        if (n->get_name().rfind("Steinnische mit Bernsteinlicht", 0) != 0) continue;
        ++niches;
        auto* niche = cast<Node3D>(n);
        const Vec3 at = niche->get_global_position();
        const double o = c.track->closest_offset(at) - c.cycle->center;
        const Transform3D f = c.track->transform_at(c.cycle->center + o);
        const double lateral = glm::dot(at - f.origin, normalized(flat(f.basis[0])));
        EXPECT_NEAR(std::abs(lateral), 9.9, 0.05);
        bool has_light = false;
        for (Node* k : n->get_children()) has_light |= cast<OmniLight3D>(k) != nullptr;
        lit += has_light;
        // Lit means left before the middle or right after it. With o = -6 and lateral = -9.9 both
        // comparisons are true and the niche is lit; with lateral = 9.9 they differ and it stays
        // dark.
        EXPECT_EQ(has_light, (o < 0) == (lateral < 0)) << o << " / " << lateral;
    }
    EXPECT_EQ(niches, 8);
    EXPECT_EQ(lit, 4);
    EXPECT_NE(c.cycle->find_child("Regen durch das offene Dach", false), nullptr);
    EXPECT_NE(c.cycle->find_child("Tageslicht im Gewölbe", false), nullptr);
}

TEST(RainChamber, OnlyLongTempleTunnelsGetOne) {
    struct Case {
        double length;
        const char* style;
        bool chamber;
    };
    // 38.0 itself is long enough while 37.9 is not, and at 70 m only the style decides.
    for (const Case& k : {Case{37.9, "temple", false}, Case{38.0, "temple", true}, Case{70.0, "rock", false},
                          Case{70.0, "temple", true}}) {
        SceneTree tree;
        // The tunnel is set in the callback so that it is known when the track builds its tunnels;
        // nothing here calls the tunnel builder directly.
        RaceTrack* t = make_track(tree, circle_curve(LAP), circle_point(LAP, 0.0), std::function<void(RaceTrack&)>([&](RaceTrack& r) {
            r.tunnels = {Vec2(300.0, 300.0 + k.length)};
            r.tunnel_style = k.style;
        }));
        Node* holder = t->find_child(Tunnels::HOLDER, false);
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(children_named(*holder, "Regenkammer"), k.chamber ? 1 : 0) << k.length << " " << k.style;
        // A chamber takes the place of the ordinary tunnel lights, so a tunnel has one or the
        // other.
        EXPECT_EQ(children_named(*holder, "Tunnellicht") > 0, !k.chamber) << k.length << " " << k.style;
    }
}
