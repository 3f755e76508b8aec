// How the item boxes draw: the parts of every box of a kind share meshes and materials, a box's
// see-through parts sort in one order however it turns, and rows drawn with their parts joined
// across boxes show the very same picture in fewer calls (llvmpipe, offscreen).
#include "engine/physics/area_3d.h"
#include "engine/render/camera_3d.h"
#include "engine/render/geometry_instance_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_world.h"
#include "engine/render/shader_material.h"
#include "items/item_capsule.h"
#include "items/item_row.h"

#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int W = 200, H = 120;

struct Rows {
    SceneTree tree;
    Node3D* world = nullptr;
    Camera3D* camera = nullptr;
    std::vector<ItemRow*> rows;
    Rows() {
        world = tree.get_root()->create_child<Node3D>("World");
        camera = add_camera(world, Vec3(0, 3, 8), Vec3(0, 1, -10));
        for (int k = 0; k < 3; ++k) {
            auto* row = world->create_child<ItemRow>();
            row->setup(Transform3D(Basis(1.0), Vec3(0.0, 0.0, -8.0 * k)), uint64_t(11 + k));
            rows.push_back(row);
        }
        frames(0.4);
    }
    void frames(double seconds) {
        for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) {
            tree.process_pass(SceneTree::PHYSICS_STEP);
            tree.physics_pass();
            tree.end_of_frame();
        }
    }
    MeshInstance3D* part(int row, int box, const char* name) const {
        return rows[size_t(row)]->trigger_of(box)->find_child_as<MeshInstance3D>(name);
    }
};

}  // namespace

TEST(ItemBoxDraws, BeamsAndRingsOfAKindShareOneMeshAndMaterial) {
    Rows r;
    for (const char* name : {"Lichtsaeule", "Bodenring"}) {
        const MeshInstance3D* first = r.part(0, 0, name);
        ASSERT_TRUE(first) << name;
        for (int row = 0; row < 3; ++row)
            for (int box = 0; box < ItemRow::BOXES; ++box) {
                const MeshInstance3D* p = r.part(row, box, name);
                EXPECT_EQ(p->get_mesh(), first->get_mesh()) << name;
                const bool same_kind = r.rows[size_t(row)]->is_trap(box) == r.rows[0]->is_trap(0);
                EXPECT_EQ(p->get_material_override() == first->get_material_override(), same_kind) << name;
            }
    }
    // A trap box shown again as an item box takes the item boxes' look.
    ItemRow* row = r.rows[0];
    int trap = 0;
    while (!row->is_trap(trap)) ++trap;
    const int green = (trap + 1) % ItemRow::BOXES;
    row->set_box(trap, true, false);
    for (const char* name : {"Lichtsaeule", "Bodenring"})
        EXPECT_EQ(r.part(0, trap, name)->get_material_override(), r.part(0, green, name)->get_material_override());
}

TEST(ItemBoxDraws, ABoxsPartsSortFilmGlowSignHoweverItTurns) {
    SceneTree tree;
    auto* holder = tree.get_root()->create_child<Node3D>("Blase");
    holder->add_child(ItemCapsule::create(false));
    Camera3D* camera = add_camera(tree.get_root(), Vec3(0, 2, 9), Vec3(0));
    camera->set_viewport_size(Vec2(W, H));
    RenderFrame frame;
    for (double yaw = 0.0; yaw < 6.3; yaw += 0.35)
        for (const Vec3& eye : {Vec3(0, 2, 9), Vec3(7, 0.5, -3), Vec3(-2, 6, 2)}) {
            holder->set_rotation(Vec3(0.05, yaw, -0.04));
            camera->set_position(eye);
            camera->look_at(Vec3(0));
            FrameBuilder::build(*RenderWorld::of(tree.get_world_3d()), camera, {W, H}, 0.0, frame);
            std::vector<std::string> order;
            for (const DrawItem& it : frame.transparent)
                if (it.priority == 0) order.push_back(it.node->get_name());
            EXPECT_EQ(order, (std::vector<std::string>{"SoapFilm", "InnerGlow", "LightSign"})) << yaw;
        }
}

namespace {

struct GlItemBoxes : GlTestContext<W, H> {};

}  // namespace

TEST_F(GlItemBoxes, RowsDrawTheSamePictureWithTheirPartsJoinedInFewerCalls) {
    if (!renderer) GTEST_SKIP() << NO_GL_CONTEXT;
    Rows r;
    add_plain_background(r.world, Color(0.1f, 0.1f, 0.15f));
    // The bubbles' colours drift with the time, which runs on between two pictures: held still.
    std::vector<std::pair<std::shared_ptr<ShaderMaterial>, ShaderParam>> drifting;
    for (bool trap : {false, true})
        for (const char* name : {"SoapFilm", "InnerGlow"}) {
            auto* part = ItemCapsule::prototype(trap).find_child_as<MeshInstance3D>(name);
            auto m = std::static_pointer_cast<ShaderMaterial>(part->get_material_override());
            drifting.emplace_back(m, m->get_shader_parameter("pulse_speed"));
            m->set_shader_parameter("pulse_speed", 0.0);
        }
    struct Pose {
        Vec3 eye, target;
        int fewer;  // calls saved at least: seen across, the boxes of a row stand side by side
    };
    for (const Pose& pose : {Pose{{0, 3, 8}, {0, 1, -10}, 35}, Pose{{2, 2.5, 6}, {0, 1, -16}, 20},
                             Pose{{16, 2, 0}, {0, 1, -8}, 0}}) {
        r.camera->set_position(pose.eye);
        r.camera->look_at(pose.target);
        auto draw = [&](bool join) {
            renderer->set_see_through_joining(join);
            renderer->draw_world(r.tree.get_world_3d(), {W, H});
            return std::make_pair(window->read_pixels(), renderer->get_stats().draw_calls);
        };
        draw(true);  // programs and uploads
        const auto [apart, apart_calls] = draw(false);
        const auto [joined, joined_calls] = draw(true);
        ASSERT_TRUE(apart && joined);
        EXPECT_TRUE(apart->get_data() == joined->get_data()) << pose.eye.x;
        // Fifteen boxes of five see-through parts each, in three rows one behind the other.
        EXPECT_LE(joined_calls, apart_calls - pose.fewer) << pose.eye.x;
    }
    renderer->set_see_through_joining(true);
    for (auto& [m, speed] : drifting) m->set_shader_parameter("pulse_speed", speed);
}
