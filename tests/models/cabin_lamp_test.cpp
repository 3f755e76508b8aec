#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "models/fleet_cabin.h"
#include "models/fleet_lamp.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace {

int count_tagged(Node* n, const std::string& prefix) {
    int c = 0;
    std::function<void(Node*)> walk = [&](Node* x) {
        if (x->get_meta("vehicle_lamp").as_bool(false) && x->get_name().rfind(prefix, 0) == 0) ++c;
        for (Node* k : x->get_children()) walk(k);
    };
    walk(n);
    return c;
}

}  // namespace

TEST(FleetLampTest, ModulesGuidesAndFacing) {
    Node3D root("r");
    FleetLamp::build(&root, Vec3(0.3, 0.7, 1.5), Vec2(0.2, 0.2), 0.1, false, true);
    FleetLamp::build(&root, Vec3(0.3, 0.8, -1.3), Vec2(0.14, 0.1), 0.05, true, false);
    auto* head = cast<Node3D>(root.get_child(0));
    auto* tail = cast<Node3D>(root.get_child(1));
    ASSERT_TRUE(head && tail);
    EXPECT_EQ(head->get_name(), "Scheinwerfer");
    EXPECT_EQ(tail->get_name(), "Ruecklicht");
    // Round: one module, no guides; rectangular: two modules with two guides each.
    EXPECT_EQ(count_tagged(head, "Lichtmodul"), 1);
    EXPECT_EQ(count_tagged(tail, "Lichtmodul"), 2);
    EXPECT_EQ(count_tagged(head, ""), 2);      // module and lens
    EXPECT_EQ(count_tagged(tail, ""), 2 + 4 + 1);
    // The tail lamp's lens looks backwards, tinted apart from its modules.
    EXPECT_NEAR(tail->get_global_transform().basis[2].z, -1.0, 1e-9);
    auto* lens = cast<MeshInstance3D>(tail->get_child(-1));
    auto tint = std::dynamic_pointer_cast<ShaderMaterial>(lens->get_material_override());
    ASSERT_TRUE(tint);
    EXPECT_EQ(tint->get_shader_parameter("tint").as_color().to_html(false), "fa4854");
    EXPECT_FALSE(lens->is_casting_shadow());
}

TEST(FleetCabinTest, RoofLineLookupAndSharedGlass) {
    Node3D root("r");
    // A flat top from z -1 to 0.5 between a steep rear and a raked front.
    FleetCabin cab(&root, {{-1.5, 1.0}, {-1.0, 1.5}, {0.5, 1.5}, {1.2, 1.0}}, 1.0, 0.8, 0.2, FleetParts::trim(),
                   FleetParts::trim());
    EXPECT_DOUBLE_EQ(cab.x(1.5), 0.8 - 0.5 * 0.2);
    // The front slope starts at the first of the two peaks; the flat segment is skipped.
    EXPECT_NEAR(cab._roof_z(1.25, true), 0.85, 1e-12);
    EXPECT_NEAR(cab._roof_z(1.25, false), -1.25, 1e-12);
    // Above the roof the peak stands in.
    EXPECT_DOUBLE_EQ(cab._roof_z(1.7, true), -1.0);
    const int before = root.get_child_count();
    cab.windscreen(true, 1.05, 1.45, 0.7, 0.6);
    cab.side_window(1.0, {{0.4, 1.05}, {-0.8, 1.05}, {-0.8, 1.45}, {0.3, 1.45}});
    EXPECT_EQ(root.get_child_count(), before + 4);
    cab.glass->set_shader_parameter("reflection_height", 1.4);
    int sharing = 0;
    for (Node* n : root.get_children())
        if (auto* m = cast<MeshInstance3D>(n); m && m->get_material_override() == cab.glass) ++sharing;
    EXPECT_EQ(sharing, 2);
}

TEST(FleetLampTest, TwinLampsShareWhatTheRendererDrawsTogether) {
    Node3D root("r");
    for (double s : {-1.0, 1.0}) FleetLamp::build(&root, Vec3(s * 0.3, 0.8, -1.3), Vec2(0.14, 0.1), 0.05, true, false);
    FleetLamp::build(&root, Vec3(0.3, 0.7, 1.5), Vec2(0.2, 0.2), 0.1, false, true);
    ASSERT_EQ(root.get_child_count(), 3);
    auto* left = cast<Node3D>(root.get_child(0));
    auto* right = cast<Node3D>(root.get_child(1));
    auto* head = cast<Node3D>(root.get_child(2));
    ASSERT_EQ(left->get_child_count(), right->get_child_count());
    for (int i = 0; i < left->get_child_count(); ++i) {
        auto* a = cast<MeshInstance3D>(left->get_child(i));
        auto* b = cast<MeshInstance3D>(right->get_child(i));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->get_mesh(), b->get_mesh()) << i;
        EXPECT_EQ(a->get_material_override(), b->get_material_override()) << i;
        EXPECT_EQ(a->get_meta("vehicle_lamp").as_bool(false), b->get_meta("vehicle_lamp").as_bool(false)) << i;
    }
    // Each sits and faces where it was asked to.
    EXPECT_NEAR(left->get_position().x, -0.3, 1e-12);
    EXPECT_NEAR(right->get_position().x, 0.3, 1e-12);
    EXPECT_NEAR(right->get_global_transform().basis[2].z, -1.0, 1e-9);
    // A head lamp of another shape keeps its own tint but shares the casing and bezel.
    auto material = [](Node3D* lamp, int i) { return cast<MeshInstance3D>(lamp->get_child(i))->get_material_override(); };
    EXPECT_EQ(material(head, 0), material(left, 0));
    EXPECT_EQ(material(head, 2), material(left, 2));
    EXPECT_NE(material(head, 1), material(left, 1));
    auto lens = std::dynamic_pointer_cast<ShaderMaterial>(material(head, head->get_child_count() - 1));
    ASSERT_TRUE(lens);
    EXPECT_EQ(lens->get_shader_parameter("tint").as_color().to_html(false), "d9edff");
}

TEST(FleetLampTest, ShellsJoinTheBodyAndTheGlowingPartsStay) {
    Node3D root("r");
    VehicleGeometry::solid(&root, Vec3(0, 0.5, 0), Vec3(1.6, 1.0, 3.0), VehicleGeometry::material(Color(1, 0, 0)), 0.05);
    VehicleGeometry::merge_solids(&root);
    FleetLamp::build(&root, Vec3(0.5, 0.7, 1.6), Vec2(0.2, 0.2), 0.1, false, true);
    FleetLamp::build(&root, Vec3(0.5, 0.8, -1.6), Vec2(0.14, 0.1), 0.05, true, false);
    auto* body = cast<MeshInstance3D>(root.find_child("BodyAndDetails", false));
    ASSERT_NE(body, nullptr);
    const std::shared_ptr<Mesh> before = body->get_mesh();
    auto* head = cast<Node3D>(root.find_child("Scheinwerfer", false));
    ASSERT_NE(head, nullptr);
    const int glowing = count_tagged(head, "");

    FleetLamp::join_shells(&root);

    // The body's own mesh was not changed: the joined one is new, with the three shells of each lamp.
    EXPECT_EQ(before->get_surface_count(), 1);
    ASSERT_NE(body->get_mesh(), before);
    EXPECT_EQ(body->get_mesh()->get_surface_count(), 1 + 3 + 3);
    EXPECT_EQ(head->get_child_count(), glowing);
    EXPECT_EQ(count_tagged(head, ""), glowing);
    EXPECT_EQ(head->get_meta("lamp_shape").as_string().empty(), false);
    // Each bezel stands out of its lamp's plane by 0.07 of the depth, the rear one turned backwards.
    const Aabb box = body->get_mesh()->get_aabb();
    EXPECT_NEAR(box.position.z, -1.6 - 0.05 * 0.07, 1e-4);
    EXPECT_NEAR(box.end().z, 1.6 + 0.1 * 0.07, 1e-4);
}

TEST(FleetLampTest, GlowingPartsBesideEachOtherDrawAsOneWithTheirTints) {
    // Two head lamps of different shapes and a tail lamp on the body, one head lamp on a steered
    // fork that must stay apart.
    Node3D root("r");
    FleetLamp::build(&root, Vec3(0.3, 0.7, 1.5), Vec2(0.2, 0.2), 0.1, false, true);
    FleetLamp::build(&root, Vec3(-0.3, 0.7, 1.5), Vec2(0.3, 0.12), 0.08);
    FleetLamp::build(&root, Vec3(0.3, 0.8, -1.3), Vec2(0.14, 0.1), 0.05, true);
    auto* fork = root.create_child<Node3D>("fork");
    FleetLamp::build(fork, Vec3(0.0, 0.9, 1.0), Vec2(0.2, 0.2), 0.1, false, true);
    const int tagged = count_tagged(&root, "");
    // What the glowing parts below `under` draw and cast: the drawn nodes and the world boxes.
    struct Glow {
        std::vector<MeshInstance3D*> drawn;
        Aabb drawn_box;
        std::vector<std::pair<const Mesh*, Aabb>> casters;
    };
    auto glow = [&](Node* under) {
        Glow g;
        bool any = false;
        std::function<void(Node*)> walk = [&](Node* n) {
            auto* m = cast<MeshInstance3D>(n);
            if (m && m->get_meta("vehicle_lamp").as_bool(false) && m->get_mesh() && m->get_mesh()->get_surface_count() > 0) {
                const Aabb b = m->get_mesh()->get_aabb().transformed(m->get_global_transform());
                if (m->get_cast_shadows_setting() != GeometryInstance3D::ShadowCasting::SHADOWS_ONLY) {
                    g.drawn.push_back(m);
                    g.drawn_box = any ? g.drawn_box.merge(b) : b;
                    any = true;
                }
                if (m->is_casting_shadow()) g.casters.emplace_back(m->get_mesh().get(), b);
            }
            for (Node* c : n->get_children())
                if (c != fork || under == fork) walk(c);
        };
        walk(under);
        return g;
    };
    const Glow body_before = glow(&root), fork_before = glow(fork);
    ASSERT_GT(body_before.drawn.size(), 2u);
    ASSERT_FALSE(body_before.casters.empty());

    FleetLamp::join_glow(&root);

    // Every glowing node stays; on the body and on the fork one draws, filling what all drew.
    EXPECT_EQ(count_tagged(&root, ""), tagged);
    for (const auto& [under, before] : {std::pair{(Node*)&root, body_before}, std::pair{(Node*)fork, fork_before}}) {
        SCOPED_TRACE(under->get_name());
        const Glow after = glow(under);
        ASSERT_EQ(after.drawn.size(), 1u);
        EXPECT_LT(glm::length(after.drawn_box.position - before.drawn_box.position), 1e-5);
        EXPECT_LT(glm::length(after.drawn_box.size - before.drawn_box.size), 1e-5);
        // The modules still cast their shadows from where they were.
        ASSERT_EQ(after.casters.size(), before.casters.size());
        for (size_t i = 0; i < before.casters.size(); ++i) {
            EXPECT_EQ(after.casters[i].first, before.casters[i].first);
            EXPECT_LT(glm::length(after.casters[i].second.position - before.casters[i].second.position), 1e-9);
        }
        auto sm = std::dynamic_pointer_cast<ShaderMaterial>(after.drawn[0]->get_active_material(0));
        ASSERT_NE(sm, nullptr);
        EXPECT_EQ(sm->get_shader(), FleetLamp::LENS_SHADER);
        EXPECT_EQ(sm->get_shader_parameter("tint").as_color(), Color(1, 1, 1, 1));
        EXPECT_FALSE(after.drawn[0]->is_casting_shadow());
    }
    // The body's joined surface: each part's tint, modules and guides told apart from lenses.
    const SurfaceArrays& a = glow(&root).drawn[0]->get_mesh()->surface_get_arrays(0);
    ASSERT_EQ(a.colors.size(), a.positions.size());
    ASSERT_EQ(a.uv2s.size(), a.positions.size());
    std::set<std::pair<std::string, float>> looks;
    for (size_t i = 0; i < a.colors.size(); ++i)
        looks.insert({Color(a.colors[i].r, a.colors[i].g, a.colors[i].b, a.colors[i].a).to_html(false), a.uv2s[i].x});
    const std::set<std::pair<std::string, float>> want = {{"d9edff", 1.0f}, {"d9edff", 0.0f}, {"ff3440", 1.0f}, {"fa4854", 0.0f}};
    EXPECT_EQ(looks, want);
}
