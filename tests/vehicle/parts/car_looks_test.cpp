// The car's looks are built once, under the frame they are given.
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "vehicle/car_looks.h"

#include <gtest/gtest.h>

#include <memory>

// Smoke and shield are built twice on purpose: a second call must keep the existing node, or the
// child count below would exceed six.
TEST(CarLooks, EmittersAndAurasAreBuiltOnceAndWheelsFound) {
    Node3D frame("CarMesh");
    CarLooks looks;
    looks.build_smoke(&frame, false);
    looks.build_smoke(&frame, false);
    looks.build_shield(&frame);
    looks.build_shield(&frame);
    looks.build_flames(&frame);
    looks.build_sparks(&frame);
    looks.build_exhaust(&frame);
    looks.build_leaf_wake(&frame);  // no leaf mesh given: none
    ASSERT_NE(looks.smoke, nullptr);
    ASSERT_NE(looks.shield_mesh, nullptr);
    ASSERT_NE(looks.flames, nullptr);
    ASSERT_NE(looks.drift_sparks[1], nullptr);
    ASSERT_NE(looks.exhaust, nullptr);
    EXPECT_EQ(looks.leaf_wake, nullptr);
    EXPECT_EQ(frame.get_child_count(), 6);  // smoke, shield, flames, two sparks, exhaust
    // Building the shield leaves it hidden, so a new car shows none.
    EXPECT_FALSE(looks.shield_mesh->is_visible());

    looks.show_sparks(true, 2);
    EXPECT_TRUE(looks.drift_sparks[0]->is_emitting());
    looks.stop_sparks();
    EXPECT_FALSE(looks.drift_sparks[1]->is_emitting());

    Node3D holder("Model");
    holder.create_child<Node3D>("wheelFrontLeft");
    // A wheel can carry its own radius as metadata; the one without it gets the default 0.35.
    holder.create_child<Node3D>("WheelBackRight")->set_meta("wheel_radius", Variant(0.5));
    // Starts like a wheel name but must not be taken for one.
    holder.create_child<Node3D>("wheelCover");
    // find_wheels searches below holder, so this has to be set first.
    looks.holder = &holder;
    looks.find_wheels();
    ASSERT_EQ(looks.wheels.size(), 2u);
    // wheel_radii runs parallel to wheels: the same index means the same wheel, here in the order
    // the children were added.
    EXPECT_DOUBLE_EQ(looks.wheel_radii[0], 0.35);
    EXPECT_DOUBLE_EQ(looks.wheel_radii[1], 0.5);
}
