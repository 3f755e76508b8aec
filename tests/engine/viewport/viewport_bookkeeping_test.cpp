// Sub-viewports as CPU data (null renderer): update modes, own worlds, split-screen cameras.
#include "engine/audio/audio_listener.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/rigid_body_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/physics/world_physics.h"
#include "engine/render/box_mesh.h"
#include "engine/render/camera_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_world.h"
#include "engine/render/standard_material.h"
#include "engine/render/sub_viewport.h"
#include "engine/render/viewport_texture.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/world_3d.h"

#include <gtest/gtest.h>

namespace {

using Mode = SubViewport::UpdateMode;

// Each test gets its own tree and renderer, and no main loop is attached: nothing is drawn or
// stepped until a test calls frame(), draw_viewport(), draw_canvas() or physics_pass() itself. The
// tree is declared first, so the renderer is destroyed before it.
struct Viewports : ::testing::Test {
    SceneTree tree;
    NullRenderer renderer;

    MeshInstance3D* box(Node* parent, const Vec3& at, std::shared_ptr<Material> mat = nullptr) {
        auto* mi = parent->create_child<MeshInstance3D>();
        mi->set_mesh(BoxMesh::create(Vec3(1.0)));
        mi->set_material_override(std::move(mat));
        mi->set_position(at);
        return mi;
    }
    // Placed before it is turned, as look_at() works from the camera's position. It is not made
    // current here; a view without a camera takes its first one by itself, and several tests rely
    // on that.
    Camera3D* camera(Node* parent, const Vec3& at, const Vec3& target) {
        auto* c = parent->create_child<Camera3D>();
        c->set_position(at);
        c->look_at(target);
        return c;
    }
    // An own-world viewport with one box in front of its camera.
    SubViewport* preview(Mode mode) {
        // With a world of its own each preview counts just its own box, however many previews a
        // test creates. The box stands 4 m down -Z, the way the camera looks, so it is never
        // culled.
        auto* vp = tree.get_root()->create_child<SubViewport>("Vorschau");
        vp->set_use_own_world_3d(true);
        vp->set_size({64, 64});
        vp->set_update_mode(mode);
        box(vp, Vec3(0, 0, -4));
        camera(vp, Vec3(0), Vec3(0, 0, -1));
        return vp;
    }
    // Draws the main view at 320 x 180 and the sub-viewports that are due. It runs no process or
    // physics pass and does not free queued nodes; tests that need that call the tree.
    void frame() { renderer.draw_frame(tree, {320, 180}); }
};

TEST_F(Viewports, RenderOnceCostsNothingAfterItsFrame) {
    std::vector<SubViewport*> vps;
    for (int i = 0; i < 12; ++i) vps.push_back(preview(Mode::ONCE));
    frame();
    // This counter covers the last frame only (12 here, 0 in the idle frames below), while
    // get_render_count() adds up over the viewport's life.
    EXPECT_EQ(renderer.get_viewport_draws(), 12);
    for (SubViewport* vp : vps) {
        EXPECT_EQ(vp->get_render_count(), 1);
        // Drawing uses the request up: ONCE falls back to DISABLED, which is why the next frames
        // draw nothing and why asking again means setting ONCE again.
        EXPECT_EQ(vp->get_update_mode(), Mode::DISABLED);
        EXPECT_EQ(vp->get_last_stats().visible, 1);
    }
    for (int i = 0; i < 5; ++i) {
        frame();
        EXPECT_EQ(renderer.get_viewport_draws(), 0);
    }
    for (SubViewport* vp : vps) EXPECT_EQ(vp->get_render_count(), 1);
    // Asking again draws once more.
    vps[3]->set_update_mode(Mode::ONCE);
    frame();
    EXPECT_EQ(renderer.get_viewport_draws(), 1);
    EXPECT_EQ(vps[3]->get_render_count(), 2);
}

TEST_F(Viewports, UpdateModes) {
    SubViewport* always = preview(Mode::ALWAYS);
    SubViewport* disabled = preview(Mode::DISABLED);
    SubViewport* visible = preview(Mode::WHEN_VISIBLE);
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(always->get_render_count(), 4);
    EXPECT_EQ(disabled->get_render_count(), 0);
    // Before its first picture it draws; unseen afterwards it stops.
    EXPECT_EQ(visible->get_render_count(), 1);

    // Shown on a canvas in one frame: drawn in the next.
    CanvasList hud;
    // The picture counts as shown when a canvas using it is drawn. That happens after frame 4, so
    // frame 5 draws the viewport (1 to 2); no canvas follows, so frame 6 leaves it at 2.
    hud.add_rect(glm::vec4(0, 0, 10, 10), Color(1, 1, 1), visible->get_texture());
    renderer.draw_canvas(hud, {320, 180});
    frame();
    EXPECT_EQ(visible->get_render_count(), 2);
    frame();
    EXPECT_EQ(visible->get_render_count(), 2);

    // Shown by a drawn 3D material in the main view: drawn in the next frame.
    auto mat = StandardMaterial::create(Color(1, 1, 1));
    mat->albedo_texture = visible->get_texture();
    box(tree.get_root(), Vec3(0, 0, -5), mat);
    // The main world had no camera so far. Without one looking at the box, the material would not
    // be drawn and its texture would not count as shown.
    camera(tree.get_root(), Vec3(0), Vec3(0, 0, -1))->make_current();
    frame();  // shown here
    frame();  // drawn here
    // Exactly one more than before: had the frame that first shows the picture drawn it as well,
    // this would be 4.
    EXPECT_EQ(visible->get_render_count(), 3);
}

TEST_F(Viewports, ResizeRedrawsALostPictureOnce) {
    SubViewport* vp = preview(Mode::ONCE);
    frame();
    // The first frame has already used ONCE up, yet the new size throws the picture away, so one
    // more draw is due: the count goes from 1 to 2, and the third frame adds none.
    vp->set_size({128, 32});
    // The texture reports the new size at once, before anything is drawn at it.
    EXPECT_EQ(vp->get_texture()->get_width(), 128);
    frame();
    frame();
    EXPECT_EQ(vp->get_render_count(), 2);
    // Sizes stay within the target limits.
    vp->set_size({0, 100000});
    // Each axis is clamped on its own to 1..MAX_SIZE: 0 becomes 1 and 100000 becomes MAX_SIZE.
    EXPECT_EQ(vp->get_size(), glm::ivec2(1, SubViewport::MAX_SIZE));
    // The 2D size follows the render size until set_size_2d() gives it a value of its own.
    EXPECT_EQ(vp->get_size_2d(), vp->get_size());
    vp->set_size_2d({320, 180});
    EXPECT_EQ(vp->get_size_2d(), glm::ivec2(320, 180));
}

TEST_F(Viewports, OwnWorldIsIsolated) {
    box(tree.get_root(), Vec3(0, 0, -4));
    SubViewport* vp = preview(Mode::ALWAYS);
    // Different numbers of boxes tell the worlds apart: one in the main world, two in the
    // viewport's (this one and the one from preview()).
    box(vp, Vec3(1, 0, -4));
    World3D* own = vp->get_viewport_world_3d();
    ASSERT_NE(own, tree.get_world_3d());
    EXPECT_EQ(RenderWorld::of(tree.get_world_3d())->geometries().size(), 1u);
    EXPECT_EQ(RenderWorld::of(own)->geometries().size(), 2u);
    // Its camera is not the main view's.
    EXPECT_EQ(RenderWorld::of(tree.get_world_3d())->get_current_camera(), nullptr);
    ASSERT_NE(vp->get_camera(), nullptr);
    frame();
    EXPECT_EQ(vp->get_last_stats().geometries, 2);
    // The main view has no camera here, but its geometry count is filled in all the same.
    EXPECT_EQ(renderer.get_stats().geometries, 1);

    // Physics: a body in the viewport's world falls onto the viewport's floor; the main world
    // neither sees it nor steps it.
    auto* floor = vp->create_child<StaticBody3D>("Boden");
    floor->set_position(Vec3(0, -1, 0));
    // The box is 1 m high around y = -1, so its top is at -0.5. A ball of radius 0.5 comes to rest
    // on it with its centre at y = 0, the height expected below.
    floor->create_child<CollisionShape3D>()->set_shape(Shape3D::box(Vec3(20, 1, 20)));
    auto* ball = vp->create_child<RigidBody3D>("Ball");
    ball->set_position(Vec3(0, 3, 0));
    ball->create_child<CollisionShape3D>()->set_shape(Shape3D::sphere(0.5));
    ASSERT_NE(WorldPhysics::of(own), nullptr);
    EXPECT_NE(WorldPhysics::of(own), WorldPhysics::of(tree.get_world_3d()));
    // One pass over the tree steps the viewport's world too. 120 of them give the ball time to
    // fall 3 m and settle.
    for (int i = 0; i < 120; ++i) tree.physics_pass();
    EXPECT_NEAR(ball->get_global_position().y, 0.0, 0.05);
    EXPECT_TRUE(WorldPhysics::of(own)->intersect_ray(Vec3(0, 5, 0), Vec3(0, -5, 0)));
    WorldPhysics& main_physics = WorldPhysics::get(tree.get_world_3d(), &tree);
    EXPECT_FALSE(main_physics.intersect_ray(Vec3(0, 5, 0), Vec3(0, -5, 0)));
}

TEST_F(Viewports, SwitchingTheOwnWorldMovesTheSubtree) {
    // Without an own world the viewport shares the tree's, so its box is registered there first.
    // Each switch must take the box out of one render world and put it into the other, and keep
    // the view's camera.
    auto* vp = tree.get_root()->create_child<SubViewport>();
    box(vp, Vec3(0, 0, -3));
    auto* cam = camera(vp, Vec3(0), Vec3(0, 0, -1));
    RenderWorld* main = RenderWorld::of(tree.get_world_3d());
    EXPECT_EQ(main->geometries().size(), 1u);
    vp->set_use_own_world_3d(true);
    EXPECT_EQ(main->geometries().size(), 0u);
    EXPECT_EQ(RenderWorld::of(vp->get_viewport_world_3d())->geometries().size(), 1u);
    EXPECT_EQ(vp->get_camera(), cam);
    vp->set_use_own_world_3d(false);
    EXPECT_EQ(main->geometries().size(), 1u);
    EXPECT_EQ(vp->get_viewport_world_3d(), tree.get_world_3d());
    EXPECT_EQ(vp->get_camera(), cam);
}

TEST_F(Viewports, SplitScreenHasACameraPerView) {
    box(tree.get_root(), Vec3(-3, 0, 0));
    box(tree.get_root(), Vec3(3, 0, 0));
    // Becomes the main view's camera as the first one there, without make_current(). The views'
    // cameras live in the same world and must not displace it.
    Camera3D* main_cam = camera(tree.get_root(), Vec3(0, 10, 10), Vec3(0));
    SubViewport* views[2];
    Camera3D* cams[2];
    for (int i = 0; i < 2; ++i) {
        views[i] = tree.get_root()->create_child<SubViewport>();
        views[i]->set_size({320, 360});
        views[i]->set_update_mode(Mode::ALWAYS);
        cams[i] = camera(views[i], Vec3(i == 0 ? -3 : 3, 0, 5), Vec3(i == 0 ? -3 : 3, 0, 0));
        // Making the view's camera current leaves the other views and the main view alone.
        cams[i]->make_current();
    }
    RenderWorld* rw = RenderWorld::of(tree.get_world_3d());
    EXPECT_EQ(rw->get_current_camera(), main_cam);
    EXPECT_EQ(views[0]->get_camera(), cams[0]);
    EXPECT_EQ(views[1]->get_camera(), cams[1]);
    for (int i = 0; i < 2; ++i) {
        // Draws this one view directly, without a whole frame. The renderer keeps only the last
        // viewport frame, so it is checked before the next view is drawn.
        renderer.draw_viewport(*views[i]);
        const RenderFrame& f = renderer.get_last_viewport_frame();
        EXPECT_NEAR(f.camera_position.x, i == 0 ? -3 : 3, 1e-9);
        EXPECT_EQ(f.size, glm::ivec2(320, 360));
        EXPECT_EQ(cams[i]->get_viewport_size(), Vec2(320, 360));
    }
    // A view's camera leaving hands over within the view only.
    auto* spare = camera(views[0], Vec3(0), Vec3(0, 0, -1));
    // Only queued here; the camera leaves in end_of_frame(), and the handover to the spare one
    // happens then.
    cams[0]->queue_free();
    tree.end_of_frame();
    EXPECT_EQ(views[0]->get_camera(), spare);
    EXPECT_EQ(views[1]->get_camera(), cams[1]);
    EXPECT_EQ(rw->get_current_camera(), main_cam);
}

TEST_F(Viewports, EachViewHasItsOwnHud) {
    SubViewport* a = preview(Mode::ALWAYS);
    SubViewport* b = preview(Mode::ALWAYS);
    a->get_canvas().add_rect(glm::vec4(0, 0, 5, 5), Color(1, 0, 0));
    b->get_canvas().add_rect(glm::vec4(0, 0, 5, 5), Color(0, 1, 0));
    b->get_canvas().add_rect(glm::vec4(5, 5, 5, 5), Color(0, 1, 0), a->get_texture());
    frame();
    // Two canvas draws: a's plain rectangle, b's plain one and its textured one.
    EXPECT_EQ(renderer.get_canvas_draw_calls(), 3);
}

TEST_F(Viewports, FreedViewportLeavesNoTrace) {
    SubViewport* vp = preview(Mode::ALWAYS);
    // The shared pointer keeps the texture alive after its viewport is gone. It then has no
    // viewport but still knows its last width.
    std::shared_ptr<ViewportTexture> tex = vp->get_texture();
    frame();
    EXPECT_EQ(SubViewport::get_viewports(&tree).size(), 1u);
    vp->queue_free();
    tree.end_of_frame();
    EXPECT_TRUE(SubViewport::get_viewports(&tree).empty());
    EXPECT_EQ(tex->get_viewport(), nullptr);
    EXPECT_EQ(tex->get_width(), 64);
    CanvasList hud;
    hud.add_rect(glm::vec4(0, 0, 10, 10), Color(1, 1, 1), tex);
    // Showing a picture normally marks its viewport as seen. With the viewport freed, this must
    // neither crash nor make the next frame draw one.
    renderer.draw_canvas(hud, {320, 180});
    frame();
    EXPECT_EQ(renderer.get_viewport_draws(), 0);
}

TEST_F(Viewports, NestedViewportsDrawInnerFirst) {
    auto* outer = tree.get_root()->create_child<SubViewport>("Aussen");
    outer->set_use_own_world_3d(true);
    auto* inner = outer->create_child<SubViewport>("Innen");
    inner->set_use_own_world_3d(true);
    const auto& list = SubViewport::get_viewports(&tree);
    ASSERT_EQ(list.size(), 2u);
    // The outer viewport was created first but is listed last: the order goes by nesting, so an
    // inner picture can be ready before the outer view uses it.
    EXPECT_EQ(list[0], inner);
    EXPECT_EQ(list[1], outer);
    EXPECT_NE(inner->get_viewport_world_3d(), outer->get_viewport_world_3d());
}

TEST_F(Viewports, AudioListenerFollowsTheViewsCamera) {
    SubViewport* vp = preview(Mode::ALWAYS);
    EXPECT_EQ(vp->get_audio_listener(), nullptr);
    vp->set_audio_listener_enabled(true);
    ASSERT_NE(vp->get_audio_listener(), nullptr);
    Camera3D* cam = vp->get_camera();
    cam->set_position(Vec3(4, 5, 6));
    // The listener takes over the camera's pose during a frame, so the move above shows only after
    // this one.
    frame();
    EXPECT_TRUE(vp->get_audio_listener()->is_enabled());
    EXPECT_NEAR(length(vp->get_audio_listener()->get_transform().origin - Vec3(4, 5, 6)), 0.0, 1e-9);
    cam->queue_free();
    tree.end_of_frame();
    // Losing the camera is noticed in the next frame as well. The listener then stays but is
    // disabled; only switching the setting off removes it.
    frame();
    // No camera, nothing heard through this view.
    EXPECT_FALSE(vp->get_audio_listener()->is_enabled());
    vp->set_audio_listener_enabled(false);
    EXPECT_EQ(vp->get_audio_listener(), nullptr);
}

TEST_F(Viewports, NullRendererScreenshotReportsAnError) {
    // Starts as true, so the false expected below can only come from the callback. The callback
    // writes to these locals by reference, so they must outlive finish_frame().
    bool called = false, ok = true;
    std::string error;
    renderer.request_screenshot("/tmp/gibt_es_nicht.png", [&](bool o, const std::string& e) {
        called = true;
        ok = o;
        error = e;
    });
    EXPECT_TRUE(renderer.has_screenshot_request());
    frame();
    EXPECT_FALSE(called);  // served when the frame is finished
    renderer.finish_frame(nullptr);
    EXPECT_TRUE(called);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(renderer.has_screenshot_request());

    // A newer request replaces a waiting one, which hears so; an empty path is an error too.
    std::vector<std::string> errors;
    auto note = [&](bool o, const std::string& e) { errors.push_back(o ? "ok" : e); };
    renderer.request_screenshot("/tmp/a.png", note);
    // Both requests end in an error, in this order: first the waiting one is told it was replaced,
    // then this one fails for its missing file name.
    renderer.request_screenshot("", note);
    renderer.finish_frame(nullptr);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("ersetzt"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("kein Dateiname"), std::string::npos) << errors[1];
}

}  // namespace
