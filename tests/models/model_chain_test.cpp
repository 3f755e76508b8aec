/*
 * Checks how a kit model in a holder node is swapped for a built vehicle and then given lights,
 * paint and wheel materials. VehicleDetails::apply replaces the holder's child and corrects the
 * holder's scale, and the tests read the results back through the holder. Copies from
 * FleetModels::build share meshes and materials, so a repaint has to stay on its own copy. Later
 * tests call the wheel and roof helpers directly with small inputs.
 */
#include "core/game/game.h"
#include "core/roster/vehicles.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "models/coachwork_details.h"
#include "models/fleet_models.h"
#include "models/paint_jobs.h"
#include "models/vehicle_details.h"
#include "models/wheel_look.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/kit.h"
#include "toolkit/vehicle_geometry.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Collects the node itself and its descendants, parent first and in child order, so two trees of
// the same shape give lists that can be compared index by index.
std::vector<MeshInstance3D*> meshes_below(Node* n) {
    std::vector<MeshInstance3D*> out;
    std::function<void(Node*)> walk = [&](Node* x) {
        if (auto* m = dynamic_cast<MeshInstance3D*>(x)) out.push_back(m);
        for (Node* c : x->get_children()) walk(c);
    };
    walk(n);
    return out;
}

}  // namespace

// The fitted 4.5 m must survive the swap, so the new scale is 4.5 divided by the new model's own
// length. A native length of 3 m, for example, would give a scale of 1.5.
TEST(ModelChain, SwapScalesTheModelToTheFittedLengthAndKeepsTheFirstModel) {
    // A holder whose kit model is a 2 m box fitted to 4.5 m (scale 2.25).
    Node3D holder("kit");
    Node3D* kit = holder.create_child<Node3D>("kit_model");
    VehicleGeometry::solid(kit, Vec3(0, 0.5, 0), Vec3(1, 1, 2), VehicleGeometry::material(Color(1, 1, 1, 1)), 0.0);
    holder.set_scale(Vec3(2.25));
    ASSERT_TRUE(VehicleDetails::apply(&holder, "racecar"));
    ASSERT_EQ(holder.get_child_count(), 1);
    Node3D* root = cast<Node3D>(holder.get_child(0));
    EXPECT_EQ(root->get_name(), "Vehicle_racecar");
    const double native = root->get_meta("model_length").as_real();
    EXPECT_NEAR(holder.get_scale().x, 4.5 / native, 1e-9);
    EXPECT_NEAR(Kit::_bounds(root, Transform3D()).size.z * holder.get_scale().z, 4.5, 1e-6);
    EXPECT_EQ(holder.get_meta("custom_vehicle_id").as_string(), "racecar");
    EXPECT_FALSE(holder.has_meta("custom_police"));
    // The height comes back in the holder's outer units, so the model's own 0.245 is multiplied by
    // the holder's y scale.
    EXPECT_NEAR(VehicleDetails::headlight_height(&holder), 0.245 * holder.get_scale().y, 1e-9);
    EXPECT_TRUE(VehicleDetails::enable_lights(&holder));
    // Twice with the same id: the first model stays.
    EXPECT_TRUE(VehicleDetails::apply(&holder, "racecar"));
    EXPECT_EQ(holder.get_child(0), root);
}

TEST(ModelChain, IdWithoutBuilderLeavesTheKitModel) {
    Node3D holder("kit");
    Node3D* kit = holder.create_child<Node3D>("kit_model");
    holder.set_scale(Vec3(3.0));
    EXPECT_FALSE(VehicleDetails::apply(&holder, "gibt_es_nicht"));
    EXPECT_EQ(holder.get_child(0), kit);
    // With no model swapped in, the height is a fixed 1.2 that the holder's scale of 3 does not
    // multiply.
    EXPECT_DOUBLE_EQ(VehicleDetails::headlight_height(&holder), 1.2);
    EXPECT_FALSE(VehicleDetails::enable_lights(&holder));
    EXPECT_TRUE(WheelLook::apply(&holder).empty());
}

TEST(ModelChain, MissingKitModelTakesTheCatalogueLength) {
    // The kit file is missing: the holder is empty and scaled for a zero-sized model.
    auto holder = Kit::spawn_fitted("assets/car-kit/models/gibt_es_nicht.glb", 4.0);
    ASSERT_TRUE(VehicleDetails::apply(holder.get(), "taxi"));
    Node3D* root = cast<Node3D>(holder->get_child(0));
    // An empty holder has no length to preserve, so the expected value comes from the taxi's
    // catalogue row and not from the 4.0 passed to spawn_fitted.
    EXPECT_NEAR(Kit::_bounds(root, Transform3D()).size.z * holder->get_scale().z, Vehicles::find("taxi").length, 1e-6);
}

TEST(ModelChain, CopiesShareMeshesAndMaterialsButNotLooks) {
    auto first = FleetModels::build("racecar_green");
    auto second = FleetModels::build("racecar_green");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->get_name(), second->get_name());
    EXPECT_DOUBLE_EQ(first->get_meta("model_length").as_real(), second->get_meta("model_length").as_real());
    auto a = meshes_below(first.get()), b = meshes_below(second.get());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->get_mesh(), b[i]->get_mesh());
        EXPECT_EQ(a[i]->get_material_override(), b[i]->get_material_override());
    }
    // A paint job on one copy leaves the other as built.
    Node3D h1("h1"), h2("h2");
    // Moving the pointers leaves first and second null, so the bodies are looked up through the
    // holders from here on.
    h1.add_child(std::move(first));
    h2.add_child(std::move(second));
    PaintJobs::apply(&h1, "racecar_green", "gold");
    auto* body1 = h1.find_child_as<MeshInstance3D>("BodyAndDetails");
    auto* body2 = h2.find_child_as<MeshInstance3D>("BodyAndDetails");
    ASSERT_TRUE(body1 && body2);
    bool repainted = false;
    // Both bodies show the same mesh, as compared above, so the surface count of the first also
    // bounds the second.
    for (int s = 0; s < body1->get_mesh()->get_surface_count(); ++s) {
        auto m = std::dynamic_pointer_cast<ShaderMaterial>(body1->get_active_material(s));
        if (m && m->get_program_name() == "livery") repainted = true;
        auto other = std::dynamic_pointer_cast<ShaderMaterial>(body2->get_active_material(s));
        EXPECT_FALSE(other && other->get_program_name() == "livery");
    }
    EXPECT_TRUE(repainted);
}

TEST(ModelChain, WheelNamesInBothStylesMatchTheCatalogue) {
    // The arguments are front, side and style. Side 1.0 is left, while -1.0 and 0.0 are right, and
    // the last flag chooses camel case over dashes.
    EXPECT_EQ(FleetModels::_wheel_name(true, 1.0, true), "wheelFrontLeft");
    EXPECT_EQ(FleetModels::_wheel_name(false, -1.0, true), "wheelBackRight");
    EXPECT_EQ(FleetModels::_wheel_name(true, -1.0, false), "wheel-front-right");
    EXPECT_EQ(FleetModels::_wheel_name(false, 0.0, false), "wheel-back-right");
    for (const char* id : FleetModels::IDS) {
        const VehicleRow& row = Vehicles::find(id);
        auto root = FleetModels::build(id);
        ASSERT_TRUE(root) << id;
        // The hover craft has no wheels (its own test checks that nothing is named like one).
        if (root->get_meta("antigrav").as_bool(false)) continue;
        EXPECT_NE(root->find_child(row.wheels[0]), nullptr) << id;
        EXPECT_NE(root->find_child(row.wheels[1]), nullptr) << id;
    }
    auto suv = FleetModels::build("suv");
    EXPECT_NE(suv->find_child("wheel-spare"), nullptr);
    EXPECT_EQ(FleetModels::build("nix"), nullptr);
}

TEST(ModelChain, FireEngineNozzleSitsAheadOfTheMuzzle) {
    auto truck = FleetModels::build("firetruck");
    auto* nozzle = truck->find_child_as<Node3D>("water_nozzle");
    ASSERT_NE(nozzle, nullptr);
    EXPECT_NEAR(nozzle->get_position().z, 2.08, 1e-9);
    EXPECT_GT(nozzle->get_position().y, 2.31);
}

TEST(WheelLookTest, AxleAndRadiusFromTheMeshBox) {
    // The axle is the box's shortest side, 0.264 along x here, and the radius is half the
    // diameter, 0.7 / 2 = 0.35. When all sides are equal, axis 0 wins.
    EXPECT_EQ(WheelLook::axle_axis(Aabb(Vec3(0), Vec3(0.264, 0.7, 0.7))), 0);
    EXPECT_NEAR(WheelLook::wheel_radius(Aabb(Vec3(0), Vec3(0.264, 0.7, 0.7))), 0.35, 1e-12);
    EXPECT_EQ(WheelLook::axle_axis(Aabb(Vec3(0), Vec3(0.7, 0.3, 0.7))), 1);
    EXPECT_EQ(WheelLook::axle_axis(Aabb(Vec3(0), Vec3(0.7, 0.7, 0.2))), 2);
    EXPECT_EQ(WheelLook::axle_axis(Aabb(Vec3(0), Vec3(1, 1, 1))), 0);

    // The toolkit wheel: its tyre gets the fleet wheel program with part 1 and the wheel's radius.
    Node3D model("m");
    FleetParts::wheel(&model, Vec3(0, 0.35, 0), "wheel-spare", 0.35, 0.264, Color::html("a1b0b7"), 2);
    auto wheels = WheelLook::apply(&model);
    ASSERT_EQ(wheels.size(), 2u);
    auto tire = std::dynamic_pointer_cast<ShaderMaterial>(wheels[0]->get_surface_override_material(0));
    ASSERT_TRUE(tire);
    EXPECT_EQ(tire->get_program_name(), "fleet_wheel");
    EXPECT_EQ(tire->get_shader_parameter("part").as_int(), 1);
    EXPECT_EQ(tire->get_shader_parameter("axis").as_int(), 0);
    EXPECT_NEAR(tire->get_shader_parameter("radius").as_float(), 0.35, 1e-4);
    EXPECT_EQ(tire->get_shader_parameter("wheel_style").as_int(), 2);
}

TEST(CoachworkTest, SmoothRoofResamplesMonotonously) {
    // One segment becomes eight steps plus the end point, nine in all. A straight line must stay
    // straight, so a sample at x = 1 would have y = 1.5.
    auto line = CoachworkDetails::smooth_roof({{0, 1}, {2, 2}});
    ASSERT_EQ(line.size(), 9u);
    for (size_t i = 0; i < line.size(); ++i) EXPECT_NEAR(line[i].y, 1.0 + line[i].x / 2.0, 1e-12);

    const std::vector<Vec2> roof = {{-1.88, 0.925}, {-1.78, 1.23}, {-1.63, 1.48}, {-1.48, 1.525},
                                    {0.15, 1.53},   {0.29, 1.49},  {0.78, 0.925}};
    auto out = CoachworkDetails::smooth_roof(roof);
    ASSERT_EQ(out.size(), 8 * (roof.size() - 1) + 1);
    for (size_t i = 0; i + 1 < roof.size(); ++i) {
        // Samples of a segment must stay between its two end heights; a curve that overshoots
        // would bulge out of the nearly flat stretch from 1.525 to 1.53. Seven points give 6 * 8 +
        // 1 = 49 samples, and segment i starts at index 8 * i.
        const double lo = std::min(roof[i].y, roof[i + 1].y), hi = std::max(roof[i].y, roof[i + 1].y);
        for (int j = 0; j < 8; ++j) {
            EXPECT_GE(out[8 * i + j].y, lo - 1e-12);
            EXPECT_LE(out[8 * i + j].y, hi + 1e-12);
        }
    }
    // The loop above ends at index 47, so the closing point is checked on its own.
    EXPECT_EQ(out.back(), roof.back());
}

TEST(CoachworkTest, MissingShellBuildsWithoutIt) {
    Node3D root("r");
    EXPECT_EQ(CoachworkDetails::shell(&root, "gibt_es_nicht", nullptr), 0);
    EXPECT_EQ(root.get_child_count(), 0);
    CoachworkDetails::wheel_liner(&root, 1.0, Vec3(0.8, 0.34, 1.2), 0.37, 0.5, 0.87);
    EXPECT_NE(root.get_node_or_null("InnerArch_0"), nullptr);
}
