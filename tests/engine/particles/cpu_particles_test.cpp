/*
 * Drives the CPU particle emitters by hand and checks the numbers that come out. Most tests build
 * a 3D emitter, set its properties, move time on with advance() or the run() helper, and then read
 * the active count or the particle array. Timing, random repeatability, motion, spawn shapes and
 * colour are checked that way, while one test goes through a scene tree to compare world and local
 * particles and the instances drawn. Tests that need a known birth moment set the explosiveness
 * ratio to 1, so every particle starts in the first step. The mobile switch in Features is shared
 * by the whole process and has to be put back after use.
 */
#include "engine/core/features.h"
#include "engine/render/cpu_particles_2d.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/curve.h"
#include "engine/render/gradient.h"
#include "engine/render/quad_mesh.h"
#include "engine/scene/scene_tree.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Gravity is zeroed here because the default of -9.8 would bend every exact position and speed
// checked below; a test that wants gravity sets it again. The fixed seed keeps random draws the
// same from run to run.
std::unique_ptr<CpuParticles3D> emitter(int amount, double lifetime, uint64_t seed = 7) {
    auto p = std::make_unique<CpuParticles3D>();
    p->set_amount(amount);
    p->set_lifetime(lifetime);
    p->set_seed(seed);
    p->set_gravity(Vec3(0.0));
    return p;
}

// The last step is cut to the time that is left, so the total is exactly what was asked for. The
// 1e-9 margin stops rounding in t from adding a sliver of a step: 1.3 s at 1/60 is 78 steps, not
// 79.
void run(CpuParticleSystem& p, double seconds, double step = 1.0 / 60.0) {
    for (double t = 0; t < seconds - 1e-9; t += step) p.advance(std::min(step, seconds - t));
}

}  // namespace

TEST(CpuParticles, DefaultsAreWhatEffectsRelyOn) {
    CpuParticles3D p;
    EXPECT_TRUE(p.is_emitting());
    EXPECT_FALSE(p.get_one_shot());
    EXPECT_FALSE(p.get_use_local_coordinates());
    EXPECT_EQ(p.get_direction(), Vec3(1, 0, 0));
    EXPECT_DOUBLE_EQ(p.get_spread(), 45.0);
    EXPECT_EQ(p.get_gravity(), Vec3(0, -9.8, 0));
    EXPECT_DOUBLE_EQ(p.get_initial_velocity_max(), 0.0);
    EXPECT_DOUBLE_EQ(p.get_explosiveness_ratio(), 0.0);
    EXPECT_DOUBLE_EQ(p.get_scale_amount_min(), 1.0);
    EXPECT_EQ(p.get_emission_shape(), CpuParticleSystem::EmissionShape::POINT);
}

TEST(CpuParticles, ContinuousEmissionSpreadsBirthsOverTheLifetime) {
    auto p = emitter(10, 1.0);
    struct Step {
        double advance;
        int active;
    } steps[] = {{0.01, 1}, {0.24, 3}, {0.25, 5}, {0.5, 10}, {0.5, 10}, {2.0, 10}};
    // Ten particles over 1 s means a birth every 0.1 s. At 0.25 s those of 0, 0.1 and 0.2 exist,
    // which makes 3; at 0.5 s there are 5. From 1.0 s on each death is matched by a rebirth, so
    // the count stays at 10.
    for (const Step& s : steps) {
        p->advance(s.advance);
        EXPECT_EQ(p->get_active_count(), s.active) << "after +" << s.advance;
    }
    // Emission stops at 3.5 s. The particles born from 2.5 to 2.9 s are gone by 4.0 s, and those
    // born from 3.0 to 3.4 s are gone by 4.5 s.
    p->set_emitting(false);
    p->advance(0.5);
    EXPECT_EQ(p->get_active_count(), 5);  // no new births, the older half died
    p->advance(0.5);
    EXPECT_EQ(p->get_active_count(), 0);
}

TEST(CpuParticles, ParticlesDieAfterTheirLifetime) {
    auto p = emitter(20, 1.0);
    p->set_explosiveness_ratio(1.0);
    p->set_lifetime_randomness(0.5);
    // Without one-shot a new cycle would begin at 1.0 s and the count could not reach zero at the
    // end.
    p->set_one_shot(true);
    p->advance(0.01);
    EXPECT_EQ(p->get_active_count(), 20);  // explosiveness 1: all at once
    std::set<double> lifetimes;
    for (const auto& q : p->get_particles()) {
        EXPECT_GE(q.lifetime, 0.5);
        EXPECT_LE(q.lifetime, 1.0);
        lifetimes.insert(q.lifetime);
    }
    // More than ten different values among twenty shows that the lifetime is drawn per particle,
    // not once per burst.
    EXPECT_GT(lifetimes.size(), 10u);
    // Total time is now 0.49 s, just under the shortest possible lifetime of 0.5 s. The next
    // advance brings it to 1.01 s, just past the longest.
    p->advance(0.48);
    EXPECT_EQ(p->get_active_count(), 20);
    p->advance(0.52);
    EXPECT_EQ(p->get_active_count(), 0);
}

TEST(CpuParticles, OneShotSignalsFinishedOnceAndCanShootAgain) {
    for (double explosiveness : {0.0, 0.95, 1.0}) {
        auto p = emitter(12, 0.6);
        p->set_one_shot(true);
        p->set_explosiveness_ratio(explosiveness);
        int finished = 0;
        p->finished.connect([&] { ++finished; });
        int most = 0;
        // 120 steps are 2 s. Even with births spread out, the last one comes before 0.6 s and dies
        // before 1.2 s, so the shot is over well inside the loop.
        for (int i = 0; i < 120; ++i) {
            p->advance(1.0 / 60.0);
            most = std::max(most, p->get_active_count());
        }
        EXPECT_EQ(finished, 1) << explosiveness;
        EXPECT_FALSE(p->is_emitting());
        EXPECT_EQ(p->get_active_count(), 0);
        if (explosiveness == 1.0) {
            EXPECT_EQ(most, 12);
        }
        // Another idle second must not signal again; only switching emission back on starts a new
        // shot and earns a second signal.
        run(*p, 1.0);
        EXPECT_EQ(finished, 1) << explosiveness;
        p->set_emitting(true);
        run(*p, 2.0);
        EXPECT_EQ(finished, 2) << explosiveness;
    }
}

TEST(CpuParticles, MobileHalvingIsOptIn) {
    // The flag outlives this test, so it must be cleared below or later tests would run as mobile.
    // EXPECT checks do not return early, so that reset is reached even when one fails.
    Features::set_mobile(true);
    auto p = emitter(10, 1.0);
    EXPECT_EQ(p->get_effective_amount(), 10);
    p->set_halve_on_mobile(true);
    EXPECT_EQ(p->get_effective_amount(), 5);
    EXPECT_EQ(p->get_particles().size(), 5u);
    p->set_amount(3);
    // Half of 3 is rounded down to 1.
    EXPECT_EQ(p->get_effective_amount(), 1);
    p->set_explosiveness_ratio(1.0);
    p->advance(0.01);
    EXPECT_EQ(p->get_active_count(), 1);
    Features::set_mobile(false);
    p->set_amount(10);
    EXPECT_EQ(p->get_effective_amount(), 10);
}

TEST(CpuParticles, SameSeedRepeatsTheRun) {
    auto make = [](uint64_t seed) {
        auto p = emitter(16, 0.8, seed);
        p->set_emission_shape(CpuParticleSystem::EmissionShape::SPHERE);
        p->set_spread(180);
        p->set_initial_velocity_min(1);
        p->set_initial_velocity_max(4);
        p->set_angle_min(-180);
        p->set_angle_max(180);
        p->set_color_initial_ramp(Gradient::create(Color(1, 0, 0), Color(0, 0, 1)));
        // 1.3 s is longer than the 0.8 s lifetime, so the comparison also covers particles that
        // were born a second time.
        run(*p, 1.3);
        return p;
    };
    auto a = make(42), b = make(42), c = make(43);
    // A failed ASSERT leaves the test here, before the loop uses one index for all the arrays.
    ASSERT_EQ(a->get_particles().size(), b->get_particles().size());
    bool differs = false;
    for (size_t i = 0; i < a->get_particles().size(); ++i) {
        const auto &pa = a->get_particles()[i], &pb = b->get_particles()[i], &pc = c->get_particles()[i];
        EXPECT_EQ(pa.transform, pb.transform);
        EXPECT_EQ(pa.color, pb.color);
        differs |= pa.transform != pc.transform;
    }
    EXPECT_TRUE(differs);
    // restart() begins the same sequence again.
    a->restart();
    run(*a, 1.3);
    for (size_t i = 0; i < a->get_particles().size(); ++i) EXPECT_EQ(a->get_particles()[i].transform, b->get_particles()[i].transform);
}

TEST(CpuParticles, VelocityGravityDampingAndSpin) {
    auto p = emitter(1, 10.0);
    p->set_explosiveness_ratio(1.0);
    p->set_direction(Vec3(0, 1, 0));
    p->set_spread(0);
    p->set_initial_velocity_min(10);
    p->set_initial_velocity_max(10);
    p->set_damping_min(4);
    p->set_damping_max(4);
    p->set_angular_velocity_min(90);
    p->set_angular_velocity_max(90);
    // The small step keeps integration error inside the tolerance. A first-order scheme is off by
    // about half of acceleration × step × time: 0.008 m here and 0.021 m for the gravity case, but
    // 0.083 m at 1/60 s.
    run(*p, 1.0, 1.0 / 240.0);
    const auto& q = p->get_particles()[0];
    ASSERT_TRUE(q.active);
    EXPECT_NEAR(q.velocity.y, 6.0, 1e-6);  // 10 − 4 × 1
    EXPECT_NEAR(q.position.y, 8.0, 0.05);  // 10 t − 2 t²
    EXPECT_NEAR(q.position.x, 0.0, 1e-9);
    // Angular velocity is set in degrees per second, while the particle's angle is in radians: 90°
    // after one second is π/2.
    EXPECT_NEAR(q.angle, PI / 2, 1e-6);

    // Gravity pulls; damping never reverses a particle.
    auto g = emitter(1, 10.0);
    g->set_explosiveness_ratio(1.0);
    g->set_gravity(Vec3(0, -10, 0));
    run(*g, 1.0, 1.0 / 240.0);
    EXPECT_NEAR(g->get_particles()[0].velocity.y, -10.0, 1e-6);
    EXPECT_NEAR(g->get_particles()[0].position.y, -5.0, 0.05);
    auto d = emitter(1, 10.0);
    d->set_explosiveness_ratio(1.0);
    d->set_initial_velocity_min(1);
    d->set_initial_velocity_max(1);
    d->set_damping_min(5);
    d->set_damping_max(5);
    // A speed of 1 damped by 5 per second is used up after 0.2 s. The other 0.8 s would take it to
    // -4 if damping did not stop at zero.
    run(*d, 1.0);
    EXPECT_DOUBLE_EQ(glm::length(d->get_particles()[0].velocity), 0.0);
}

TEST(CpuParticles, EmissionShapesAndSpreadStayInBounds) {
    using S = CpuParticleSystem::EmissionShape;
    auto sphere = emitter(200, 1.0);
    sphere->set_emission_shape(S::SPHERE);
    sphere->set_emission_sphere_radius(2.0);
    sphere->set_explosiveness_ratio(1.0);
    sphere->set_spread(180);
    // The speed is tiny but not zero: positions stay at their spawn points, yet the sign of the
    // velocity still tells its direction.
    sphere->set_initial_velocity_min(1e-9);
    sphere->set_initial_velocity_max(1e-9);
    sphere->advance(1e-6);
    int below = 0;
    for (const auto& q : sphere->get_particles()) {
        EXPECT_LE(glm::length(q.position), 2.0 + 1e-6);
        below += q.velocity.y < 0;
    }
    EXPECT_GT(below, 50);  // 180° spread: every direction, downwards too

    auto box = emitter(200, 1.0);
    box->set_emission_shape(S::BOX);
    box->set_emission_box_extents(Vec3(1, 0.01, 3));
    box->set_explosiveness_ratio(1.0);
    box->set_direction(Vec3(0, 1, 0));
    box->set_spread(20);
    box->set_initial_velocity_min(1);
    box->set_initial_velocity_max(1);
    box->advance(1e-6);
    double max_z = 0;
    for (const auto& q : box->get_particles()) {
        EXPECT_LE(std::abs(q.position.x), 1.0 + 1e-5);
        EXPECT_LE(std::abs(q.position.y), 0.01 + 1e-5);
        max_z = std::max(max_z, std::abs(q.position.z));
        // Speed is 1 and the tilt from straight up is at most 20°, so the upward part is at least
        // cos 20°, about 0.94.
        EXPECT_GE(q.velocity.y, std::cos(deg_to_rad(20)) - 1e-9);
    }
    // The extents are half sizes, so z may reach 3; a value beyond 2 shows that the long axis is
    // really filled.
    EXPECT_GT(max_z, 2.0);
}

TEST(CpuParticles, ColourRampScaleCurveAndAlignment) {
    auto p = emitter(1, 1.0);
    p->set_explosiveness_ratio(1.0);
    p->set_color(Color(1, 0.5, 1, 1));
    p->set_color_ramp(Gradient::create(Color(2.0f, 2.0f, 2.0f, 1.0f), Color(0, 0, 0, 0)));
    p->set_scale_amount_min(2);
    p->set_scale_amount_max(2);
    p->set_scale_amount_curve(Curve::create_line(1.0, 0.0));
    p->set_direction(Vec3(0, 0, 1));
    p->set_spread(0);
    p->set_initial_velocity_min(3);
    p->set_initial_velocity_max(3);
    p->set_particle_flag_align_y(true);
    p->advance(0.001);
    EXPECT_NEAR(p->get_particles()[0].color.r, 2.0f, 0.01f);  // above 1 is kept
    // Age is now 0.5 of a 1 s life. The ramp gives (1, 1, 1, 0.5) there, and multiplied by the
    // base colour (1, 0.5, 1, 1) that makes (1, 0.5, 1, 0.5).
    p->advance(0.499);
    const auto& q = p->get_particles()[0];
    EXPECT_NEAR(q.color.r, 1.0f, 1e-4f);
    EXPECT_NEAR(q.color.g, 0.5f, 1e-4f);
    EXPECT_NEAR(q.color.a, 0.5f, 1e-4f);
    Vec3 y = q.transform.basis[1];
    EXPECT_NEAR(glm::length(y), 1.0, 1e-6);  // scale 2 × curve 0.5
    EXPECT_NEAR(glm::normalize(y).z, 1.0, 1e-9);  // Y along the velocity
}

TEST(CpuParticles, WorldParticlesStayBehindLocalOnesFollow) {
    SceneTree tree;
    for (bool local : {false, true}) {
        auto* p = tree.get_root()->add_child(emitter(1, 5.0));
        p->set_explosiveness_ratio(1.0);
        p->set_use_local_coordinates(local);
        p->set_mesh(QuadMesh::create());
        p->set_position(Vec3(1, 0, 0));
        tree.process_pass(0.1);
        ASSERT_EQ(p->get_active_count(), 1);
        p->set_position(Vec3(5, 0, 0));
        tree.process_pass(0.1);
        // The draw transform is relative to the node, which now stands at x = 5. A world particle
        // born at x = 1 has draw origin -4 and lands at 1 again, while a local one has origin 0
        // and moves along to 5.
        Vec3 world = p->get_global_transform() * p->get_particle_draw_transform(0).origin;
        EXPECT_NEAR(world.x, local ? 5.0 : 1.0, 1e-9) << local;
        // What the renderer draws: one instance per live particle, relative to the node.
        const MultiMesh& mm = *p->get_multimesh();
        EXPECT_EQ(mm.get_visible_instance_count(), 1);
        EXPECT_NEAR((p->get_global_transform() * mm.get_instance_transform(0)).origin.x, local ? 5.0 : 1.0, 1e-9);
        p->queue_free();
        tree.end_of_frame();
    }
}

TEST(CpuParticles, PreProcessFillsTheColumnBeforeTheFirstFrame) {
    auto p = emitter(40, 8.0);
    // At one birth every 0.2 s it takes a full lifetime to fill all 40 slots. The second emitter,
    // without this, has a single particle after its first frame.
    p->set_pre_process_time(8.0);
    p->advance(1.0 / 60.0);
    EXPECT_EQ(p->get_active_count(), 40);
    auto q = emitter(40, 8.0);
    q->advance(1.0 / 60.0);
    EXPECT_EQ(q->get_active_count(), 1);
}

TEST(CpuParticles, TwoDimensionalEmitterWorksInThePlane) {
    CpuParticles2D p;
    p.set_seed(3);
    p.set_amount(50);
    p.set_explosiveness_ratio(1.0);
    EXPECT_EQ(p.get_gravity(), Vec2(0, 980));  // screen space: down
    p.set_position(Vec2(100, 50));
    p.set_emission_shape(CpuParticleSystem::EmissionShape::RECTANGLE);
    p.set_emission_rect_extents(Vec2(10, 5));
    p.set_gravity(Vec2(0, 0));
    p.set_direction(Vec2(0, -1));
    p.set_spread(30);
    p.set_initial_velocity_min(100);
    p.set_initial_velocity_max(100);
    p.set_angle_min(45);
    p.set_angle_max(45);
    p.advance(1e-6);
    for (int i = 0; i < 50; ++i) {
        const auto& q = p.get_particles()[size_t(i)];
        // The 2D emitter uses the same three-component particles, so z has to stay exactly zero.
        EXPECT_EQ(q.position.z, 0.0);
        EXPECT_EQ(q.velocity.z, 0.0);
        // This position includes the node's own place, hence the offsets of 100 and 50.
        Vec2 pos = p.get_particle_position(i);
        EXPECT_LE(std::abs(pos.x - 100), 10 + 1e-3);
        EXPECT_LE(std::abs(pos.y - 50), 5 + 1e-3);
        // The slowest upward speed is 100 × cos 30°, about 86.6, so the limit of 80 leaves some
        // slack.
        EXPECT_LT(q.velocity.y, -80.0);  // within 30° of straight up
        EXPECT_NEAR(p.get_particle_angle(i), PI / 4, 1e-9);
        EXPECT_NEAR(p.get_particle_scale(i), 1.0, 1e-9);
    }
}
