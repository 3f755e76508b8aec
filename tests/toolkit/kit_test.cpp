/*
 * Checks how Kit places, scales and measures models. Most spawning tests write a small model to a
 * scratch path, load it through Kit and compare the result with numbers that follow from the box
 * corners; the bounds test builds its nodes directly instead. Two further tests feed it a missing
 * and a damaged file, where a holder must still come back. In the spawned results the holder
 * carries the scale, and its first child is the model.
 */
#include "toolkit/kit.h"

#include "engine/render/mesh_instance_3d.h"
#include "tests/toolkit/glb_fixture.h"
#include "tests/toolkit/toolkit_test_util.h"
#include "toolkit/vehicle_geometry.h"

#include <gtest/gtest.h>

namespace {

void expect_vec(const Vec3& a, const Vec3& b, double eps = 1e-5) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Measures the model with its own transform, so the box is in the holder's space: the centring
// offset counts, the holder's scale does not.
Aabb placed_box(const Node3D& holder) {
    const auto* model = dynamic_cast<const Node3D*>(holder.get_child(0));
    return Kit::_bounds(model, model->get_transform());
}

}  // namespace

TEST(Kit, SpawnCentresTheModelOnItsHolder) {
    ScratchFolder dir;
    std::string path = dir.file("grandStand.glb");
    ASSERT_TRUE(write_glb(path, {{"Tribuene", {-1, 2, -2}, {3, 5, 0}, 0}}, {{"wood", Color(0.6f, 0.4f, 0.2f)}}));
    auto holder = Kit::spawn_file(path, 2.0);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->get_name(), "grandStand");
    ASSERT_EQ(holder->get_child_count(), 1);
    Aabb b = placed_box(*holder);
    // The source box spans x -1..3, y 2..5, z -2..0. Its middle in x and z is (1, -1) and its
    // floor is 2, so the model moves by (-1, -2, 1) and stands on the holder's origin.
    expect_vec(b.position, Vec3(-2, 0, -1));
    expect_vec(b.end(), Vec3(2, 3, 1));
    expect_vec(holder->get_scale(), Vec3(2.0));
    // The height does include the holder's scale: 3 units times 2.
    EXPECT_NEAR(Kit::height_of(holder.get()), 6.0, 1e-5);
}

TEST(Kit, FittingUsesTheLongerSideAndTheHeight) {
    ScratchFolder dir;
    std::string long_z = dir.file("long_z.glb"), long_x = dir.file("long_x.glb");
    ASSERT_TRUE(write_glb(long_z, {{"Auto", {-1, 0, -2}, {1, 1.5, 2}, -1}}, {}));
    ASSERT_TRUE(write_glb(long_x, {{"Auto", {-2, 0, -1}, {2, 1.5, 1}, -1}}, {}));
    // The longer ground side is 4 in both files, once along z and once along x, so a target of 8
    // gives a scale of 2 either way.
    EXPECT_NEAR(Kit::spawn_fitted(long_z, 8.0)->get_scale().x, 2.0, 1e-6);
    EXPECT_NEAR(Kit::spawn_fitted(long_x, 8.0)->get_scale().x, 2.0, 1e-6);
    auto tall = Kit::spawn_height(long_z, 5.0);
    EXPECT_NEAR(Kit::height_of(tall.get()), 5.0, 1e-6);
}

TEST(Kit, BoundsSkipExcludedSubtreesAndEmptyChildren) {
    Node3D model;
    auto mat = VehicleGeometry::material(Color(1, 1, 1));
    VehicleGeometry::solid(&model, Vec3(0, 0.5, 0), Vec3(2, 1, 4), mat, 0.05);
    auto* flame_holder = model.create_child<Node3D>("Auspuff");
    flame_holder->set_position(Vec3(0, 0.3, -3));
    auto* flame = VehicleGeometry::solid(flame_holder, Vec3(0.0), Vec3(0.3, 0.3, 2), mat, 0.05);
    // Reaches back to about z = -5.1 (-3 - 2 - 0.1). It carries no tag itself, so it drops out of
    // the bounds only if the tag on its parent covers the whole subtree.
    VehicleGeometry::solid(flame, Vec3(0, 0, -2), Vec3(0.2), mat, 0.05);  // below the tagged node
    Aabb before = Kit::_bounds(&model, Transform3D());
    EXPECT_LT(before.position.z, -3.0);
    flame->set_meta("exclude_vehicle_bounds", true);
    Aabb after = Kit::_bounds(&model, Transform3D());
    expect_vec(after.position, Vec3(-1, 0, -2));
    expect_vec(after.size, Vec3(2, 1, 4));
    // The measuring frame: the root's own transform is not applied, the given one is.
    model.set_position(Vec3(100, 0, 0));
    // x stays at -1 although the model now stands at 100, while y rises from 0 to 10 through the
    // transform passed in.
    Aabb moved = Kit::_bounds(&model, Transform3D(Basis(1.0), Vec3(0, 10, 0)));
    expect_vec(moved.position, Vec3(-1, 10, -2));

    Node3D only_flame;
    auto* tagged = only_flame.create_child<Node3D>("Duese");
    tagged->set_meta("exclude_vehicle_bounds", true);
    VehicleGeometry::solid(tagged, Vec3(0.0), Vec3(1), mat, 0.1);
    // With everything excluded the result must be a plain zero box, not the inverted or infinite
    // start value of a running minimum and maximum.
    Aabb none = Kit::_bounds(&only_flame, Transform3D());
    expect_vec(none.position, Vec3(0.0));
    expect_vec(none.size, Vec3(0.0));

    // A flat mesh still counts.
    Node3D flat;
    // All three corners lie at y = 1, so the box has no height. A test for zero volume would
    // wrongly drop it.
    VehicleGeometry::polygon(&flat, {Vec3(0, 1, 0), Vec3(2, 1, 0), Vec3(2, 1, 3)}, mat, Vec3(0, 1, 0));
    EXPECT_NEAR(Kit::_bounds(&flat, Transform3D()).size.z, 3.0, 1e-6);
}

TEST(Kit, AMissingModelGivesAnEmptyHolderWithOneWarning) {
    testing::internal::CaptureStderr();
    // Both spawns run inside one capture, so a repeated warning would show up in the same text.
    auto a = Kit::spawn("gibt_es_nicht");
    auto b = Kit::spawn("gibt_es_nicht", 3.0);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->get_name(), "gibt_es_nicht");
    ASSERT_EQ(a->get_child_count(), 1);
    EXPECT_EQ(a->get_child(0)->get_child_count(), 0);
    EXPECT_NEAR(Kit::height_of(b.get()), 0.0, 1e-12);
    size_t first = err.find("assets/racing-kit/models/gibt_es_nicht.glb");
    ASSERT_NE(first, std::string::npos) << err;
    // The inner search finds the first "Kit:", the outer one starts a character later and must
    // find no second.
    EXPECT_EQ(err.find("Kit:", err.find("Kit:") + 1), std::string::npos) << err;
    // Fitting a model without meshes divides by the floor instead of zero.
    auto fitted = Kit::spawn_fitted("assets/racing-kit/models/gibt_es_nicht.glb", 4.0);
    // A measured size of 0 is raised to 0.001, which makes the scale 4000 and keeps it finite.
    EXPECT_NEAR(fitted->get_scale().x, 4.0 / 0.001, 1e-6);
}

TEST(Kit, CopiesOfOneFileShareTheirMaterials) {
    ScratchFolder dir;
    std::string path = dir.file("tree.glb");
    ASSERT_TRUE(write_glb(path, {{"Stamm", {-0.2, 0, -0.2}, {0.2, 2, 0.2}, 0}}, {{"bark", Color(0.4f, 0.3f, 0.2f)}}));
    auto a = Kit::spawn_file(path), b = Kit::spawn_file(path);
    auto* ma = dynamic_cast<MeshInstance3D*>(a->get_child(0)->find_child("Stamm"));
    auto* mb = dynamic_cast<MeshInstance3D*>(b->get_child(0)->find_child("Stamm"));
    ASSERT_NE(ma, nullptr);
    ASSERT_NE(mb, nullptr);
    // Compares pointers, not colours: changing the material through one copy changes it for the
    // other as well.
    EXPECT_EQ(ma->get_mesh()->surface_get_material(0), mb->get_mesh()->surface_get_material(0));
}

TEST(Kit, AnUnreadableModelStillGivesAHolder) {
    ScratchFolder dir;
    std::string path = dir.file("broken.glb");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The right first four bytes, but 11 in all, fewer than the 12 of a glTF header. The file
    // exists and looks like a model at first, so this takes another path than a missing one.
    std::fputs("glTF kaputt", f);
    std::fclose(f);
    testing::internal::CaptureStderr();
    auto holder = Kit::spawn_fitted(path, 3.0);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->get_name(), "broken");
    EXPECT_EQ(holder->get_child_count(), 1);
    EXPECT_NE(err.find("broken.glb"), std::string::npos) << err;
}
