/*
 * Stamps tyre marks into SkidMarks and reads back the instance transforms, counters and bounds,
 * with no car or scene tree involved. The marks lie in a ring of MAX_MARKS slots: each valid stamp
 * fills the next slot, and once the ring is full the oldest mark is replaced. The tests cover that
 * order, the size and turn of a mark, the bounds around all marks, rejected values and stamping
 * without memory allocation.
 */
#include "vehicle/skid_marks.h"

#include "tests/support/alloc_counter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The mark's footprint on the ground: extent of the quad's corners under the instance transform.
Aabb mark_bounds(const SkidMarks& marks, int slot) {
    // Every mark shares this one mesh, so its size and place come from the slot's transform alone.
    // The slot must already have been stamped.
    Aabb local = marks.get_marks()->get_mesh()->get_aabb();
    return local.transformed(marks.get_marks()->get_instance_transform(slot));
}

TEST(SkidMarks, StartsEmptyWithTheSharedLook) {
    SkidMarks marks;
    EXPECT_EQ(marks.get_shown_count(), 0);
    EXPECT_EQ(marks.get_next_slot(), 0);
    // All slots exist from the start, while the shown count says how many of them are drawn.
    EXPECT_EQ(marks.get_marks()->get_instance_count(), SkidMarks::MAX_MARKS);
    EXPECT_FALSE(marks.is_casting_shadow());
    const auto& m = *marks.get_mark_material();
    EXPECT_NEAR(m.albedo_color.r, 0.04, 1e-6);
    EXPECT_NEAR(m.albedo_color.g, 0.04, 1e-6);
    EXPECT_NEAR(m.albedo_color.b, 0.04, 1e-6);
    EXPECT_NEAR(m.albedo_color.a, 0.55, 1e-6);
    EXPECT_EQ(m.transparency, StandardMaterial::Transparency::ALPHA);
    EXPECT_DOUBLE_EQ(m.roughness, 1.0);
    // One mesh, one material for every mark.
    EXPECT_EQ(marks.get_marks()->get_mesh()->get_surface_count(), 1);
}

TEST(SkidMarks, RingFillsThenReplacesTheOldest) {
    struct Case {
        int stamps, shown, next;
    };
    // The cases lie on both sides of the full ring. 2500 stamps fill it and bring the next slot
    // back to 0; 6000 go round twice and end at 6000 - 2 * 2500 = 1000.
    for (Case c : {Case{1, 1, 1}, Case{10, 10, 10}, Case{2499, 2499, 2499}, Case{2500, 2500, 0}, Case{2501, 2500, 1},
                   Case{6000, 2500, 1000}}) {
        SkidMarks marks;
        for (int i = 0; i < c.stamps; ++i) marks.stamp(Vec3(double(i), 0.04, 0.0), 0.0);
        EXPECT_EQ(marks.get_shown_count(), c.shown) << c.stamps << " stamps";
        EXPECT_EQ(marks.get_next_slot(), c.next) << c.stamps << " stamps";
    }
    SkidMarks marks;
    // Each mark carries its own number as x, so the transform in a slot tells which stamp wrote
    // it: x = 2500 in slot 0 is the last one.
    for (int i = 0; i < 2501; ++i) marks.stamp(Vec3(double(i), 0.04, 0.0), 0.0);
    // The 2501st mark sits where the first one was; the second is untouched.
    EXPECT_DOUBLE_EQ(marks.get_marks()->get_instance_transform(0).origin.x, 2500.0);
    EXPECT_DOUBLE_EQ(marks.get_marks()->get_instance_transform(1).origin.x, 1.0);
}

TEST(SkidMarks, MarkSizeAndTurn) {
    struct Case {
        double yaw, width_scale, size_x, size_z;
    };
    const double Q = PI / 2.0;
    // The scale changes only the width: 0.35 * 0.55 = 0.1925, while the length stays 0.7. A
    // quarter turn either way swaps the x and z extents.
    for (Case c : {Case{0.0, 1.0, 0.35, 0.7}, Case{0.0, 0.55, 0.1925, 0.7}, Case{Q, 1.0, 0.7, 0.35},
                   Case{-Q, 0.55, 0.7, 0.1925}}) {
        SkidMarks marks;
        marks.stamp(Vec3(3.0, 0.04, -7.0), c.yaw, c.width_scale);
        Aabb b = mark_bounds(marks, 0);
        EXPECT_NEAR(b.size.x, c.size_x, 1e-5) << "yaw " << c.yaw << " scale " << c.width_scale;
        EXPECT_NEAR(b.size.z, c.size_z, 1e-5) << "yaw " << c.yaw << " scale " << c.width_scale;
        // The mark has no thickness. Together with the centre check this keeps it exactly at the
        // stamped height.
        EXPECT_NEAR(b.size.y, 0.0, 1e-5);
        Vec3 centre = b.position + b.size * 0.5;
        EXPECT_NEAR(centre.x, 3.0, 1e-5);
        EXPECT_NEAR(centre.y, 0.04, 1e-5);
        EXPECT_NEAR(centre.z, -7.0, 1e-5);
        // Still flat and facing up.
        Vec3 up = marks.get_marks()->get_instance_transform(0).basis * Vec3(0, 1, 0);
        EXPECT_NEAR(up.y, 1.0, 1e-9);
    }
}

TEST(SkidMarks, BoundsHoldEveryMark) {
    SkidMarks marks;
    marks.stamp(Vec3(-20.0, 0.04, 5.0), 0.3);
    // The second mark lies far away, higher up and turned differently, so bounds taken from only
    // one of the two would miss the other.
    marks.stamp(Vec3(40.0, 2.0, -8.0), 1.1, 0.55);
    Aabb b = marks.get_aabb();
    EXPECT_TRUE(b.has_volume());
    for (int i = 0; i < 2; ++i) {
        Aabb m = mark_bounds(marks, i);
        // Both ends of a diagonal inside the bounds mean that the whole box of the mark is inside.
        EXPECT_TRUE(b.has_point(m.position) && b.has_point(m.end())) << i;
    }
}

TEST(SkidMarks, BadValuesLeaveNoMark) {
    SkidMarks marks;
    // Each call spoils one argument, in the order position, yaw and width scale, so no single
    // check can cover for another.
    marks.stamp(Vec3(NAN, 0.0, 0.0), 0.0);
    marks.stamp(Vec3(0.0), INFINITY);
    marks.stamp(Vec3(0.0), 0.0, NAN);
    EXPECT_EQ(marks.get_shown_count(), 0);
    // The slot must not move on either, or the ring would hold a place that was never filled.
    EXPECT_EQ(marks.get_next_slot(), 0);
}

TEST(SkidMarks, StampingNeverAllocates) {
    SkidMarks marks;
    // One stamp goes ahead of the counting, so memory taken on first use does not count against
    // the rule.
    marks.stamp(Vec3(0.0), 0.0);
    AllocCounter::start();
    // Three times the ring size covers both filling empty slots and replacing old marks.
    for (int i = 0; i < 3 * SkidMarks::MAX_MARKS; ++i) marks.stamp(Vec3(i * 0.5, 0.04, 0.0), i * 0.01, 0.55);
    EXPECT_EQ(AllocCounter::stop(), 0);
    EXPECT_EQ(marks.get_shown_count(), SkidMarks::MAX_MARKS);
}

}  // namespace
