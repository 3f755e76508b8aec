/*
 * Checks the effects SpecialFx puts into a scene, from particle counts and emitter defaults to how
 * long each effect lives. The timed tests call an effect, look at the node it added, step the tree
 * by hand and look again, until the node has removed itself. Node pointers are therefore read only
 * while the effect still runs; after that the tests just count children. Elapsed times add up over
 * successive run calls within a test.
 */
#include "toolkit/special_fx.h"

#include "engine/core/features.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/scene_tree.h"
#include "tests/toolkit/toolkit_test_util.h"

#include <gtest/gtest.h>

namespace {

// A tree whose clock the test moves on by hand.
struct FxWorld : testing::Test {
    // gtest builds a new fixture for every test, so no effect or clock carries over from one to
    // the next.
    SceneTree tree;
    Node3D* world = nullptr;
    void SetUp() override { world = tree.get_root()->create_child<Node3D>("Welt"); }
    void run(double seconds, double step = 1.0 / 60.0) {
        // The small margin absorbs rounding in the summed steps. Without it, run(0.1) could take a
        // seventh step of 1/60 s instead of six.
        for (double t = 0; t < seconds - 1e-9; t += step) {
            tree.process_pass(step);
            tree.physics_pass();
            tree.end_of_frame();
        }
    }
};

// Resets the flag in the destructor, so it is cleared even when an ASSERT leaves the test early.
// It goes back to false, not to the earlier value, so these objects should not be nested.
struct MobileSwitch {
    explicit MobileSwitch(bool on) { Features::set_mobile(on); }
    ~MobileSwitch() { Features::set_mobile(false); }
};

}  // namespace

TEST(SpecialFxAmounts, HalvedOnMobileButAtLeastFour) {
    EXPECT_EQ(SpecialFx::particle_amount(6), 6);
    MobileSwitch mobile(true);
    // Half of 6 is 3, which the minimum lifts to 4; half of 10 is 5 and stays. A request for 3
    // even ends up above what was asked.
    EXPECT_EQ(SpecialFx::particle_amount(6), 4);
    EXPECT_EQ(SpecialFx::particle_amount(10), 5);
    EXPECT_EQ(SpecialFx::particle_amount(3), 4);
    auto p = SpecialFx::particles("smoke_01", 1.0, Color(1, 1, 1), Color(1, 1, 1, 0), 10, 0.5);
    EXPECT_EQ(p->get_effective_amount(), 5);
}

TEST(SpecialFxAmounts, EmitterDefaultsThatCallersRelyOn) {
    auto p = SpecialFx::particles("spark_02", 0.4, Color(1, 0.5f, 0), Color(1, 0, 0, 0), 12, 0.8, true);
    EXPECT_TRUE(p->is_emitting());
    EXPECT_EQ(p->get_amount(), 12);
    EXPECT_DOUBLE_EQ(p->get_lifetime(), 0.8);
    // Particles live in world space by default, so they stay behind when the emitter moves. The
    // crackle effect needs the opposite.
    EXPECT_FALSE(p->get_use_local_coordinates());
    EXPECT_DOUBLE_EQ(p->get_spread(), 45.0);
    EXPECT_NEAR(p->get_gravity().y, -9.8, 1e-9);
    EXPECT_DOUBLE_EQ(p->get_angle_min(), -180.0);
    EXPECT_DOUBLE_EQ(p->get_angle_max(), 180.0);
    EXPECT_FALSE(p->is_casting_shadow());
    EXPECT_EQ(p->get_color_ramp()->sample(0.0), Color(1, 0.5f, 0));
    EXPECT_EQ(p->get_color_ramp()->sample(1.0), Color(1, 0, 0, 0));
    auto* m = dynamic_cast<StandardMaterial*>(p->get_material_override().get());
    ASSERT_NE(m, nullptr);
    // Follows from the last argument, true, in the call above.
    EXPECT_EQ(m->blend_mode, StandardMaterial::BlendMode::ADD);
    EXPECT_EQ(m->billboard_mode, StandardMaterial::BillboardMode::ENABLED);
    EXPECT_TRUE(m->vertex_color_use_as_albedo);
    EXPECT_NE(m->albedo_texture, nullptr);  // the soft dot stands in for a missing image
}

TEST_F(FxWorld, BurstRemovesItselfOnceItsParticlesDied) {
    SpecialFx::burst(world, Vec3(0, 1, 0), "smoke_04", 3.0, Color(0.9f, 0.9f, 0.9f, 0.9f), Color(0.8f, 0.8f, 0.8f, 0),
                     12, 0.6, 5.0);
    ASSERT_EQ(world->get_child_count(), 1);
    auto* p = dynamic_cast<CpuParticles3D*>(world->get_child(0));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->get_one_shot());
    EXPECT_NEAR(p->get_global_position().y, 1.0, 1e-9);
    run(0.1);
    EXPECT_GT(p->get_active_count(), 0);
    // 1.1 s have passed by the end of this run, well beyond the 0.6 s lifetime, which leaves time
    // for the last particles to die before the node goes.
    run(1.0);
    EXPECT_EQ(world->get_child_count(), 0);
}

TEST_F(FxWorld, GlowGrowsFadesAndGoes) {
    SpecialFx::glow(world, Vec3(1, 2, 3), "star_06", 2.2, Color(1, 0.7f, 0.3f), 0.35);
    auto* g = dynamic_cast<MeshInstance3D*>(world->get_child(0));
    ASSERT_NE(g, nullptr);
    EXPECT_NEAR(g->get_scale().x, 0.5, 1e-9);
    run(0.2);
    // 0.2 of 0.35 s is 57 % of the time, but a cubic ease-out has then covered 1 - 0.43^3, about
    // 92 % of the way.
    EXPECT_GT(g->get_scale().x, 0.8);  // cubic ease-out: most of the growth comes first
    auto* m = dynamic_cast<StandardMaterial*>(g->get_material_override().get());
    EXPECT_LT(m->albedo_color.a, 0.6f);
    run(0.2);
    EXPECT_EQ(world->get_child_count(), 0);
}

TEST_F(FxWorld, GroundRingWaitsForItsDelay) {
    SpecialFx::ground_ring(world, Vec3(0, 1, 0), Color(1, 0.8f, 0.2f), 3.0, 0.45, 0.3);
    auto* ring = dynamic_cast<MeshInstance3D*>(world->get_child(0));
    ASSERT_NE(ring, nullptr);
    // The ring lies 0.6 below the point passed in, which was at y = 1.
    EXPECT_NEAR(ring->get_global_position().y, 0.4, 1e-9);
    EXPECT_FALSE(ring->is_visible());
    // The checks fall at 0.25 s (still waiting), 0.35 s (just past the 0.3 s delay), 0.65 s
    // (growing) and 0.8 s (gone).
    run(0.25);
    EXPECT_FALSE(ring->is_visible());
    run(0.1);
    EXPECT_TRUE(ring->is_visible());
    run(0.3);
    ASSERT_EQ(world->get_child_count(), 1);  // delay + duration = 0.75 s in all
    EXPECT_GT(ring->get_scale().x, 2.0);
    // The ring spreads along the ground, so its height scale stays near 1 while x passes 2.
    EXPECT_NEAR(ring->get_scale().y, 1.0, 0.2);
    run(0.15);
    EXPECT_EQ(world->get_child_count(), 0);
}

TEST_F(FxWorld, LightFlashFadesOut) {
    SpecialFx::light_flash(world, Vec3(0, 2, 0), Color(1, 0.6f, 0.2f), 4.0, 9.0, 0.5);
    auto* light = dynamic_cast<OmniLight3D*>(world->get_child(0));
    ASSERT_NE(light, nullptr);
    EXPECT_DOUBLE_EQ(light->omni_range, 9.0);
    run(0.25);
    // Half the time leaves half of the energy of 4. The light loses 8 per second, about 0.13 per
    // step, so the tolerance allows for one frame of offset.
    EXPECT_NEAR(light->light_energy, 2.0, 0.15);
    run(0.3);
    EXPECT_EQ(world->get_child_count(), 0);
}

TEST_F(FxWorld, CrackleTravelsWithTheCarAndStops) {
    auto* car = world->create_child<Node3D>("Auto");
    auto* frame = car->create_child<Node3D>("CarMesh");
    SpecialFx::crackle(car, 0.5);
    // The sparks hang on the CarMesh child, not on the car node that was passed in.
    ASSERT_EQ(frame->get_child_count(), 1);
    auto* sparks = dynamic_cast<CpuParticles3D*>(frame->get_child(0));
    ASSERT_NE(sparks, nullptr);
    EXPECT_TRUE(sparks->get_use_local_coordinates());
    EXPECT_NEAR(sparks->get_position().y, 0.9, 1e-9);
    EXPECT_EQ(sparks->get_gravity(), Vec3(0.0));
    run(0.55);
    EXPECT_FALSE(sparks->is_emitting());
    // Emission has ended after 0.5 s, but the node stays until the sparks already in flight have
    // faded. Removing it at once would make them vanish in mid-air.
    ASSERT_EQ(frame->get_child_count(), 1);
    run(0.3);
    EXPECT_EQ(frame->get_child_count(), 0);

    // A car that goes first takes its sparks along.
    SpecialFx::crackle(car, 2.0);
    run(0.1);
    car->queue_free();
    run(0.1);
    EXPECT_EQ(world->get_child_count(), 0);
    // Runs past the 2 s the crackle was meant to last, so a tween still holding on to the deleted
    // sparks would reach its end here.
    run(3.0);  // the bound tween ends quietly
}

TEST_F(FxWorld, FlashConeOpensAlongForward) {
    SpecialFx::flash_cone(world, Vec3(0, 1, 0), Vec3(1, 0, 0), 10.0, 0.3);
    auto* holder = dynamic_cast<Node3D*>(world->get_child(0));
    ASSERT_NE(holder, nullptr);
    auto* cone = dynamic_cast<MeshInstance3D*>(holder->get_child(0));
    ASSERT_NE(cone, nullptr);
    // Measured in world space, so the placement of both holder and cone counts and the cone must
    // really point along +x from the given origin.
    Aabb box = cone->get_mesh()->get_aabb().transformed(cone->get_global_transform());
    EXPECT_NEAR(box.position.x, 0.0, 1e-4);
    EXPECT_NEAR(box.end().x, 10.0, 1e-4);
    // The radius at the far end is 0.48 per unit of length, 4.8 here, so the cone is 9.6 across.
    EXPECT_NEAR(box.size.y, 2 * 0.48 * 10.0, 0.05);
    run(0.35);
    EXPECT_EQ(world->get_child_count(), 0);
}

TEST_F(FxWorld, EnergyWavesDifferAndGo) {
    SpecialFx::energy_wave(world, Vec3(0.0), 12.0);
    SpecialFx::energy_wave(world, Vec3(0.0), 12.0);
    // Each wave adds two nodes, a shell and then its group of arcs, which puts the arcs at 1 and
    // 3.
    ASSERT_EQ(world->get_child_count(), 4);
    auto arcs_of = [&](int i) {
        auto* group = world->get_child(i);
        auto* merged = dynamic_cast<MeshInstance3D*>(group->get_child(0));
        EXPECT_NE(merged, nullptr);
        EXPECT_EQ(merged->get_mesh()->get_surface_count(), 1);  // all arcs share one material
        return merged->get_mesh()->get_aabb();
    };
    Aabb a = arcs_of(1), b = arcs_of(3);
    // Both calls had the same arguments, so the difference has to come from variation inside the
    // effect.
    EXPECT_NE(a.size, b.size);
    EXPECT_LT(a.end().y, 3.5 + 0.3 + 0.1);
    run(0.45);
    EXPECT_EQ(world->get_child_count(), 2);  // the arcs are gone, the shells still grow
    run(0.25);
    EXPECT_EQ(world->get_child_count(), 0);
}
