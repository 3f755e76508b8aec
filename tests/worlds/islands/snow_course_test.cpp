// The snow track: the peak rings' determinism, the piers in place of the hidden pillar boxes
// (which still carry cars), the frozen lake's packed-snow collider and its grip, the cabins and
// the floodlights.
#include "tests/worlds/islands/islands_fixture.h"

#include "core/roster/car_params.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "vehicle/car_drive.h"
#include "worlds/islands/lake.h"
#include "worlds/islands/snow_course.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds one set of peaks under a throwaway holder and returns a copy of the vertex positions,
// since the holder and its mesh go away on return. When the child or its mesh is absent the result
// is empty, which the size assertions in the caller turn into a failure.
std::vector<glm::vec3> peak_points(double inner, double spacing, double scale, double width) {
    Node3D holder("H");
    SnowCourse::mountains(&holder, inner, spacing, scale, width);
    auto* m = holder.find_child_as<MeshInstance3D>("Alpengipfel", false);
    return m && m->get_mesh() ? m->get_mesh()->surface_get_arrays(0).positions : std::vector<glm::vec3>{};
}

// Mean horizontal distance from the world's y axis; height plays no part. An empty list gives 0
// instead of a division by zero.
double mean_radius(const std::vector<glm::vec3>& p) {
    double s = 0;
    for (const glm::vec3& v : p) s += std::hypot(v.x, v.z);
    return p.empty() ? 0 : s / double(p.size());
}

// Lateral and along offsets of a point in the pose at the crossing.
Vec2 in_pose(const Transform3D& P, const Vec3& p) {
    // Both axes are flattened and renormalised, so a sloping pose does not shorten the offsets.
    // The result's x is metres to the right, its y metres forward, forward being minus the third
    // basis column.
    const Vec3 d = p - P.origin;
    return Vec2(glm::dot(d, normalized(flat(P.basis[0]))), glm::dot(d, -normalized(flat(P.basis[2]))));
}

}  // namespace

TEST(SnowCourse, PeakRingsAreTheSameOnEveryCall) {
    const auto a = peak_points(194, 88, 1, 1), b = peak_points(194, 88, 1, 1);
    ASSERT_EQ(a.size(), size_t(26 * 8 * 5 * 3));
    // Compared float for float with no tolerance: a random draw that is not reseeded on each call
    // would show up here.
    EXPECT_EQ(a, b);
    const auto alpine = peak_points(448, 146, 1.73, 1.58);
    ASSERT_EQ(alpine.size(), a.size());
    // The inner radius grows by 448 / 194 = 2.31 and the spacing by 146 / 88 = 1.66, so the mean
    // radius should grow by something between the two; 1.8 is a loose lower bound.
    EXPECT_GT(mean_radius(alpine), 1.8 * mean_radius(a));
    double high = 0, alpine_high = 0;
    for (const auto& v : a) high = std::max(high, double(v.y));
    for (const auto& v : alpine) alpine_high = std::max(alpine_high, double(v.y));
    EXPECT_GT(alpine_high, 1.5 * high);
    EXPECT_LT(high, 104.0 + 34.0 + 1.0);
}

TEST(SnowCourse, PiersReplaceThePillarsWhichStillCarryCars) {
    SceneTree tree;
    RaceTrack* t = load_scene(tree, "schnee");
    ASSERT_NE(t, nullptr);
    const std::vector<Vec3> keep = SnowCourse::build(t);
    EXPECT_EQ(children_named(*t, SnowCourse::HOLDER), 1);
    // The order of the returned points matters: 54 first, then the two cabins at 54 and 55, then
    // the two floodlights at 56 and 57. This has to be an assertion that stops the test, because
    // the lines below index up to 57.
    ASSERT_EQ(keep.size(), 54u + 2u + 2u);
    EXPECT_EQ(keep[54], Lake::CABINS()[0]);
    EXPECT_EQ(keep[55], Lake::CABINS()[1]);
    for (const char* letter : {"A", "B"}) {
        auto* box = t->find_child_as<MeshInstance3D>(std::string("BridgePillar") + letter, false);
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->is_visible());
        auto* pier = cast<Node3D>(t->get_node_or_null(std::string("SnowCourse/Eisüberfahrt/Brückenpfeiler") + letter));
        ASSERT_NE(pier, nullptr) << letter;
        EXPECT_NEAR(glm::length(pier->get_global_position() - box->get_global_position()), 0.0, 1e-9);
        // The hidden box's collider is still there: a ray from the side stops at it.
        WorldPhysics* physics = WorldPhysics::of(tree.get_world_3d());
        physics->flush();
        const Vec3 mid = box->get_global_position();
        const Vec3 side = normalized(box->get_global_transform().basis[0]);
        // The ray starts 4 m out on the box's right and ends at its centre. A collider on the pier
        // that reached further out than the box would be hit first and fail the parent check
        // below.
        CollisionObject3D* hit = physics->intersect_ray(mid + side * 4.0, mid).collider;
        ASSERT_NE(hit, nullptr) << letter;
        EXPECT_EQ(hit->get_parent(), box);
        // Its lamp on the side that faces the world origin.
        OmniLight3D* lamp = nullptr;
        for (Node* c : pier->get_children())
            if (auto* l = cast<OmniLight3D>(c)) lamp = l;
        ASSERT_NE(lamp, nullptr);
        const Vec3 out = lamp->get_global_position() - pier->get_global_position();
        // Minus the pier's position points from the pier to the origin, so a positive product puts
        // the lamp on the half that faces it; heights are dropped on both sides.
        EXPECT_GT(glm::dot(flat(out), -flat(pier->get_global_position())), 0.0) << letter;
    }
    // The floodlights stand 7 m before the line, 20 m either side, and aim across it.
    const Transform3D F = t->transform_at(t->finish_offset());
    for (int k = 0; k < 2; ++k) {
        const Vec3 p = keep[56 + size_t(k)];
        // The third basis column points backwards along the track, so +7 means 7 m before the
        // line.
        EXPECT_NEAR(glm::dot(p - F.origin, normalized(F.basis[2])), 7.0, 0.2);
        EXPECT_NEAR(std::abs(glm::dot(p - F.origin, normalized(F.basis[0]))), 20.0, 0.2);
    }
}

TEST(Lake, PackedSnowStripAndItsGrip) {
    SceneTree tree;
    RaceTrack* t = load_scene(tree, "schnee");
    ASSERT_NE(t, nullptr);
    auto* body = cast<StaticBody3D>(t->get_node_or_null("SnowCourse/Zugefrorener See/Festgefahrener Schnee"));
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->is_in_group("packed_snow"));
    auto* shape = body->find_child_as<CollisionShape3D>("Form", false);
    ASSERT_TRUE(shape && shape->get_shape());
    const std::vector<Vec3>& faces = shape->get_shape()->get_points();
    // 396 points are 132 triangles, two for each metre on average over the 66 m checked below.
    EXPECT_EQ(faces.size(), size_t(66 * 6));
    const double c = Lake::crossing(*t);
    const Transform3D P = t->transform_at(c);
    double lo = 1e9, hi = -1e9, first = 1e9, last = -1e9;
    for (const Vec3& v : faces) {
        const double L = t->length();
        // Signed distance from the crossing, wrapped into half a lap either way so the lap seam
        // does no harm. With L = 1000, c = 990 and a vertex at offset 5: 5 - 990 + 500 = -485,
        // wrapped to 515, less 500 gives 15 m past the crossing.
        const double o = fposmod(t->closest_offset(v) - c + L / 2, L) - L / 2;
        // The side offset is taken in the pose at the vertex's own offset, not at the crossing, so
        // a bend in the road does not distort the strip's measured width.
        const Transform3D f = t->transform_at(c + o);
        const double lateral = glm::dot(v - f.origin, normalized(flat(f.basis[0])));
        lo = std::min(lo, lateral), hi = std::max(hi, lateral), first = std::min(first, o), last = std::max(last, o);
    }
    EXPECT_NEAR(lo, Lake::SNOW_FROM, 1e-3);
    EXPECT_NEAR(hi, Lake::SNOW_TO, 1e-3);
    EXPECT_NEAR(first, -33.0, 0.05);
    EXPECT_NEAR(last, 33.0, 0.05);
    // On the right half within 33 m: packed snow; on the ice line or in the fading ends: not.
    auto at = [&](double along, double lateral) {
        const Transform3D f = t->transform_at(c + along);
        return f.origin + normalized(flat(f.basis[0])) * lateral;
    };
    EXPECT_EQ(ground_under(tree, at(0, 3.0)), body);
    EXPECT_EQ(ground_under(tree, at(-30, 1.5)), body);
    EXPECT_NE(ground_under(tree, at(0, -3.0)), body);
    EXPECT_NE(ground_under(tree, at(35, 3.0)), body);
    EXPECT_NE(ground_under(tree, at(0, 6.0)), body);

    CarParams car;
    car.max_speed = 30.0;
    CarDrive drive;
    drive.packed_snow = true;
    EXPECT_DOUBLE_EQ(drive.track_grip(car, t->grip_factor), 0.79);
    // A factor already above 0.79 passes through unchanged: packed snow lifts a low grip but does
    // not pull a higher one down.
    EXPECT_DOUBLE_EQ(drive.track_grip(car, 0.9), 0.9);
    EXPECT_NEAR(drive.ground_top_speed(car, 0.0, 0.0), 30.0 * 0.93, 1e-9);
    drive.packed_snow = false;
    EXPECT_DOUBLE_EQ(drive.track_grip(car, t->grip_factor), t->grip_factor);

    // The cabins stand on their fixed points, fronts to the origin; drifts keep off the road.
    Node* lake = t->get_node_or_null("SnowCourse/Zugefrorener See");
    ASSERT_NE(lake, nullptr);
    int cabins = 0;
    for (Node* n : lake->get_children()) {
        // A starts-with test, so the lake's other children are skipped and numbered cabin names
        // still match.
        if (n->get_name().rfind("Beleuchtete Uferhütte", 0) != 0) continue;
        auto* cabin = cast<Node3D>(n);
        const Vec3 p = cabin->get_global_position();
        // The running count doubles as the index, so the cabins must be added in the order of
        // CABINS().
        EXPECT_NEAR(glm::length(p - Lake::CABINS()[size_t(cabins)]), 0.0, 1e-9);
        const Vec3 front = -cabin->get_global_transform().basis[2];
        // A cosine of 0.999 allows about 2.6 degrees between the front and the line to the origin,
        // height difference included.
        EXPECT_GT(glm::dot(normalized(front), normalized(-p)), 0.999);
        ++cabins;
    }
    EXPECT_EQ(cabins, 2);
    auto* drifts = cast<Node3D>(lake->find_child("Schneeverwehungen am Ufer", false));
    ASSERT_NE(drifts, nullptr);
    // Each vertex is moved to world space first, then measured sideways in the crossing's pose.
    // The bound works out at 11.79 m on either side of the road's centre line.
    for (Node* d : drifts->get_children())
        if (auto* mi = cast<MeshInstance3D>(d); mi && mi->get_mesh())
            for (int s = 0; s < mi->get_mesh()->get_surface_count(); ++s)
                for (const glm::vec3& v : mi->get_mesh()->surface_get_arrays(s).positions)
                    EXPECT_GT(std::abs(in_pose(P, mi->get_global_transform().xform(Vec3(v))).x), 14.2 - 2.4 - 0.01);
}
