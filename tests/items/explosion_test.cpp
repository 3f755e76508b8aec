// The blast effect: its emitters at the position set after adding it, its tiny warm-up size, the
// vehicle fire without light that ends early, the clamp on intensities from elsewhere, and that
// both looks leave nothing behind.
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/scene/scene_tree.h"
#include "vehicle/explosion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Runs the blast effect in a bare scene tree and checks its start, its size limits and its
// removal. An explosion is added, then placed, and builds its look only at the end of the first
// frame, so tests run one frame before they look for emitters and lights. The tree owns each
// explosion and drops it when its time is up, so raw pointers are used only before that.
struct FxWorld {
    SceneTree tree;
    Node3D* world = nullptr;
    FxWorld() { world = tree.get_root()->create_child<Node3D>("World"); }
    void frames(double seconds) {
        // Rounding keeps a product that lands just under a whole number from losing a frame; 0.2 s
        // gives 12 frames.
        for (int i = 0; i < int(std::lround(seconds * 60.0)); ++i) {
            tree.process_pass(SceneTree::PHYSICS_STEP);
            tree.physics_pass();
            tree.end_of_frame();
        }
    }
    Explosion* add(double intensity, const Vec3& at) {
        auto e = std::make_unique<Explosion>();
        // The intensity is set before the node enters the tree and the position after it. The late
        // start is what lets the emitters still appear at that position.
        e->intensity = intensity;
        Explosion* raw = world->add_child(std::move(e));
        raw->set_global_position(at);
        return raw;
    }
    template <class T>
    std::vector<T*> all(Node* under) {
        std::vector<T*> out;
        collect(under, out);
        return out;
    }
    template <class T>
    static void collect(Node* n, std::vector<T*>& out) {
        // The starting node itself is tested too, then its whole subtree, parents before children.
        if (auto* t = dynamic_cast<T*>(n)) out.push_back(t);
        for (int i = 0; i < n->get_child_count(); ++i) collect(n->get_child(i), out);
    }
};

}  // namespace

TEST(Explosion, StartsWhereItWasPutWithEveryEmitterEvenTiny) {
    for (double s : {1.0, 0.05}) {
        SCOPED_TRACE(s);
        FxWorld w;
        const Vec3 at(12, 3, -7);
        Explosion* e = w.add(s, at);
        EXPECT_FALSE(e->is_started()) << "the look waits for the end of the frame";
        w.frames(1.0 / 60.0);
        ASSERT_TRUE(e->is_started());
        std::vector<CpuParticles3D*> emitters = w.all<CpuParticles3D>(e);
        ASSERT_EQ(emitters.size(), 3u);
        // The emitters sit a quarter of the intensity above the blast point, 0.25 m at full size
        // and 0.0125 m at 0.05, so the offset shrinks with the effect.
        for (CpuParticles3D* p : emitters)
            EXPECT_LT(glm::length(p->get_global_position() - (at + Vec3(0, 0.25 * s, 0))), 1e-9) << p->get_name();
        EXPECT_TRUE(e->find_child("Heisse_Gase"));
        EXPECT_TRUE(e->find_child("Aufsteigender_Rauch"));
        EXPECT_TRUE(e->find_child("Gluehende_Funken"));
        std::vector<OmniLight3D*> lights = w.all<OmniLight3D>(e);
        ASSERT_EQ(lights.size(), 1u);
        // The light's reach is bounded by 9.5 m per unit of intensity, which leaves a tiny blast
        // less than half a metre.
        EXPECT_LT(lights[0]->omni_range, 9.5 * s + 1e-9);
    }
}

TEST(Explosion, IntensityFromElsewhereIsKeptSane) {
    // Finite values are clamped to the nearer limit, while infinity and NaN become 1.0. NaN needs
    // its own case because each ordered comparison with it is false, so limits alone may not catch
    // it.
    const std::pair<double, double> cases[] = {{0.85, 0.85},
                                               {-4.0, Explosion::MIN_INTENSITY},
                                               {0.0, Explosion::MIN_INTENSITY},
                                               {1e9, Explosion::MAX_INTENSITY},
                                               {std::numeric_limits<double>::infinity(), 1.0},
                                               {std::nan(""), 1.0}};
    for (auto [given, used] : cases) {
        SCOPED_TRACE(given);
        EXPECT_DOUBLE_EQ(Explosion::safe_intensity(given), used);
        FxWorld w;
        Explosion* e = w.add(given, Vec3(0.0));
        w.frames(1.0 / 60.0);
        // The node replaces its own intensity when it starts, so the same rule is checked here on
        // the path that real blasts take.
        EXPECT_DOUBLE_EQ(e->intensity, used);
        for (OmniLight3D* l : w.all<OmniLight3D>(e)) {
            EXPECT_TRUE(std::isfinite(l->light_energy));
            EXPECT_LE(l->omni_range, 9.5 * Explosion::MAX_INTENSITY);
        }
    }
}

TEST(Explosion, GoesAfterItsTimeAndLeavesNothing) {
    FxWorld w;
    w.add(2.2, Vec3(0, 1, 0));
    // A strong blast is used to show that intensity does not stretch the lifetime: it is there 0.1
    // s before the end and gone 0.1 s after.
    w.frames(Explosion::DURATION - 0.1);
    EXPECT_EQ(w.world->get_child_count(), 1);
    w.frames(0.2);
    EXPECT_EQ(w.world->get_child_count(), 0);
}

TEST(Explosion, VehicleFireHasNoLightAndEndsEarly) {
    FxWorld w;
    Explosion::at_vehicle(w.world, Vec3(4, 1, 4));
    // The count is asserted first, because the effect is fetched as child 0.
    ASSERT_EQ(w.world->get_child_count(), 1);
    auto* e = dynamic_cast<Explosion*>(w.world->get_child(0));
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->vehicle_fire);
    w.frames(1.0 / 60.0);
    EXPECT_TRUE(w.all<OmniLight3D>(e).empty());
    EXPECT_EQ(w.all<CpuParticles3D>(e).size(), 2u) << "flames and core, no smoke or sparks";
    EXPECT_LT(glm::length(e->get_global_position() - Vec3(4, 1, 4)), 1e-9);
    // With the frame already run, about 1.22 s have passed, and e must not be used from here on.
    w.frames(1.2);
    EXPECT_EQ(w.world->get_child_count(), 0) << "gone with its flames, well before 1.85 s";
}
