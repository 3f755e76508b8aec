// The roof lamps under a covered grandstand in the snow.
#include "engine/render/box_mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/scene/node_3d.h"
#include "toolkit/kit.h"
#include "worlds/islands/snow_course.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A stand like the kit's: a seat block 10 x 3 x 6 and a roof 12 x 0.4 x 7 whose front edge is at
// z = 4, its underside at 5.8 m. The model sits one level down, as kit holders have it.
Node3D* make_stand(Node3D* parent, const Transform3D& pose) {
    auto* stand = parent->create_child<Node3D>("grandStandCovered");
    stand->set_transform(pose);
    auto* model = stand->create_child<Node3D>("Modell");
    auto* seats = model->create_child<MeshInstance3D>("Sitze");
    seats->set_mesh(BoxMesh::create(Vec3(10, 3, 6)));
    seats->set_position(Vec3(0, 1.5, -1));
    auto* roof = model->create_child<MeshInstance3D>("Dach");
    roof->set_mesh(BoxMesh::create(Vec3(12, 0.4, 7)));
    roof->set_position(Vec3(0, 6.0, 0.5));
    return stand;
}

struct Rig {
    Node3D* node = nullptr;
    OmniLight3D* light = nullptr;
};

Rig rig_of(Node* parent) {
    Rig r;
    r.node = dynamic_cast<Node3D*>(parent->get_node_or_null("Tribünenlicht"));
    if (r.node)
        for (Node* c : r.node->get_children())
            if (auto* l = dynamic_cast<OmniLight3D*>(c)) r.light = l;
    return r;
}

TEST(SnowStandLight, HangsAWarmLightUnderTheFrontOfTheRoof) {
    Node3D world("Welt");
    Node3D* stand = make_stand(&world, Transform3D(Basis(1.0), Vec3(20, 0, -5)));
    SnowCourse::light_stand(stand);
    Rig rig = rig_of(&world);
    ASSERT_NE(rig.node, nullptr);
    EXPECT_EQ(rig.node->get_parent(), &world);
    EXPECT_EQ(world.get_child_count(), 2);
    ASSERT_NE(rig.light, nullptr);
    EXPECT_EQ(rig.light->get_color(), Color::html("ffcc94"));
    EXPECT_DOUBLE_EQ(rig.light->get_param_energy(), 1.55);
    EXPECT_DOUBLE_EQ(rig.light->omni_range, 14.0);
    // Below the roof's underside (5.8) at its front edge (z = 4), centred across the stand.
    Vec3 at = rig.light->get_global_position();
    EXPECT_NEAR(at.x, 20.0, 1e-5);
    EXPECT_NEAR(at.y, 5.8 - 1.05, 1e-5);
    EXPECT_NEAR(at.z, -5.0 + 4.0, 1e-5);
    // The lamps hang from the roof: everything of the rig lies just below its underside.
    Aabb lamps = Kit::_bounds(rig.node, rig.node->get_transform());
    ASSERT_TRUE(lamps.has_volume());
    EXPECT_NEAR(lamps.end().y, 5.8 - 0.09 + 0.13, 0.02);
    EXPECT_LT(lamps.end().z, -1.0 + 0.4);
    // Two lamps 0.24 of the stand's 12 m width either side of the middle, each 1.12 m wide.
    EXPECT_NEAR(lamps.size.x, 2 * 0.24 * 12.0 + 1.12, 0.02);
}

TEST(SnowStandLight, ScaledAndTurnedStandsKeepLampsInMetres) {
    Node3D world("Welt");
    Basis turn = basis_from_axis_angle(Vec3(0, 1, 0), PI / 2);
    Node3D* stand = make_stand(&world, Transform3D(turn * Basis(2.0), Vec3(0, 0, 0)));
    SnowCourse::light_stand(stand);
    Rig rig = rig_of(&world);
    ASSERT_NE(rig.node, nullptr);
    ASSERT_NE(rig.light, nullptr);
    // The rig takes the stand's turn but not its scale.
    Transform3D pose = rig.node->get_global_transform();
    EXPECT_NEAR(glm::length(pose.basis[0]), 1.0, 1e-5);
    EXPECT_NEAR(glm::length(pose.basis[1]), 1.0, 1e-5);
    // The light follows the doubled stand: under the roof at twice the height, front edge on +X.
    Vec3 at = rig.light->get_global_position();
    EXPECT_NEAR(at.y, 2 * 5.8 - 1.05, 1e-5);
    EXPECT_NEAR(at.x, 2 * 4.0, 1e-5);
    EXPECT_NEAR(at.z, 0.0, 1e-5);
    // Lamp housings are still 1.12 m wide (along the rig's X): width over both lamps is
    // 0.48 of the doubled 24 m width plus one housing.
    Aabb lamps = Kit::_bounds(rig.node, Transform3D());
    EXPECT_NEAR(lamps.size.x, 0.48 * 24.0 + 1.12, 0.02);
    EXPECT_NEAR(lamps.size.z, 0.64, 0.02);
}

TEST(SnowStandLight, AStandWithoutMeshesOrParentGetsNothing) {
    Node3D world("Welt");
    auto* empty = world.create_child<Node3D>("grandStandCovered");
    empty->create_child<Node3D>("Modell");
    SnowCourse::light_stand(empty);
    EXPECT_EQ(world.get_child_count(), 1);
    EXPECT_EQ(world.get_node_or_null("Tribünenlicht"), nullptr);

    Node3D lonely("grandStandCovered");
    lonely.create_child<MeshInstance3D>("Dach")->set_mesh(BoxMesh::create(Vec3(4, 1, 4)));
    SnowCourse::light_stand(&lonely);
    EXPECT_EQ(lonely.get_child_count(), 1);
    SnowCourse::light_stand(nullptr);
}

}  // namespace
