// Sub-viewports, split screen and screenshots on llvmpipe (offscreen): a few pixels each.
#include "engine/render/box_mesh.h"
#include "engine/render/camera_3d.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/render_world.h"
#include "engine/render/standard_material.h"
#include "engine/render/sub_viewport.h"
#include "engine/render/viewport_texture.h"
#include "engine/render/window.h"
#include "engine/render/world_environment.h"
#include "engine/scene/main_loop.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/gui.h"

#include "tests/support/gl_test_context.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

constexpr int W = 160, H = 90;

struct GlViewports : GlTestContext<W, H> {
    SceneTree tree;

    void SetUp() override {
        if (!renderer) GTEST_SKIP() << NO_GL_CONTEXT;
        add_plain_background(tree.get_root(), Color(0, 0, 0));
    }
    // An own-world viewport: green in its top half, blue below.
    SubViewport* green_over_blue(SubViewport::UpdateMode mode) {
        auto* vp = tree.get_root()->create_child<SubViewport>("Vorschau");
        vp->set_use_own_world_3d(true);
        vp->set_size({32, 32});
        vp->set_update_mode(mode);
        add_plain_background(vp, Color(0, 0, 1));
        add_camera(vp, Vec3(0, 0, 5), Vec3(0));
        add_mesh(vp, BoxMesh::create(Vec3(20, 10, 1)), Vec3(0, 5, 0), unlit(Color(0, 1, 0)));
        return vp;
    }
    std::shared_ptr<Image> frame() {
        renderer->draw_frame(tree, {W, H});
        return window->read_pixels();
    }
};

::testing::AssertionResult pixel_is(const Image& img, int x, int y, const Color& want) {
    Color c = img.get_pixel(x, y);
    if (std::abs(c.r - want.r) < 0.06f && std::abs(c.g - want.g) < 0.06f && std::abs(c.b - want.b) < 0.06f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << c.r << " " << c.g << " " << c.b
                                         << ", want " << want.r << " " << want.g << " " << want.b;
}

}  // namespace

TEST_F(GlViewports, OwnWorldPictureAsTextureIn3DAndIn2D) {
    SubViewport* vp = green_over_blue(SubViewport::UpdateMode::ONCE);
    // The main view: a quad filling the view shows the picture (top of the picture at the top).
    add_camera(tree.get_root(), Vec3(0, 0, 1), Vec3(0));
    add_mesh(tree.get_root(), QuadMesh::create(Vec2(4, 4)), Vec3(0), unlit(Color(1, 1, 1), vp->get_texture()));
    auto img = frame();
    auto pic = renderer->read_viewport_pixels(*vp);
    ASSERT_TRUE(pic);
    EXPECT_TRUE(pixel_is(*pic, 16, 4, Color(0, 1, 0)));
    EXPECT_TRUE(pixel_is(*pic, 16, 28, Color(0, 0, 1)));
    EXPECT_TRUE(pixel_is(*img, W / 2, H / 4, Color(0, 1, 0)));
    EXPECT_TRUE(pixel_is(*img, W / 2, H * 3 / 4, Color(0, 0, 1)));
    // Drawn once: the picture stays in later frames without being drawn again.
    img = frame();
    img = frame();
    EXPECT_EQ(vp->get_render_count(), 1);
    EXPECT_EQ(renderer->get_viewport_draws(), 0);
    EXPECT_TRUE(pixel_is(*img, W / 2, H / 4, Color(0, 1, 0)));

    // 2D: a canvas rectangle over the left half shows the same picture.
    CanvasList hud;
    hud.add_rect(glm::vec4(0, 0, W / 2, H), Color(1, 1, 1), vp->get_texture());
    renderer->draw_world(tree.get_world_3d(), {W, H});
    renderer->draw_canvas(hud, {W, H});
    img = window->read_pixels();
    EXPECT_TRUE(pixel_is(*img, W / 4, 5, Color(0, 1, 0)));
    EXPECT_TRUE(pixel_is(*img, W / 4, H - 5, Color(0, 0, 1)));
}

TEST_F(GlViewports, SplitScreenTwoCamerasGiveDifferentPictures) {
    add_mesh(tree.get_root(), BoxMesh::create(Vec3(2)), Vec3(-5, 0, 0), unlit(Color(1, 0, 0)));
    add_mesh(tree.get_root(), BoxMesh::create(Vec3(2)), Vec3(5, 0, 0), unlit(Color(1, 1, 0)));
    SubViewport* views[2];
    for (int i = 0; i < 2; ++i) {
        views[i] = tree.get_root()->create_child<SubViewport>();
        views[i]->set_size({W / 2, H});
        views[i]->set_update_mode(SubViewport::UpdateMode::ALWAYS);
        double x = i == 0 ? -5 : 5;
        add_camera(views[i], Vec3(x, 0, 4), Vec3(x, 0, 0));
        // Each view's HUD: a white corner mark in its own picture only.
        views[i]->get_canvas().add_rect(glm::vec4(0, 0, 6, 6), Color(1, 1, 1));
    }
    frame();
    auto left = renderer->read_viewport_pixels(*views[0]);
    auto right = renderer->read_viewport_pixels(*views[1]);
    ASSERT_TRUE(left && right);
    EXPECT_TRUE(pixel_is(*left, W / 4, H / 2, Color(1, 0, 0)));
    EXPECT_TRUE(pixel_is(*right, W / 4, H / 2, Color(1, 1, 0)));
    EXPECT_TRUE(pixel_is(*left, 2, 2, Color(1, 1, 1)));
    EXPECT_TRUE(pixel_is(*right, 2, 2, Color(1, 1, 1)));
    // The frame's figures are both views' (the window's own world draws nothing here).
    const RenderFrame::Stats& drawn = renderer->get_drawn_stats();
    EXPECT_GT(views[0]->get_last_stats().draw_calls, 0);
    EXPECT_EQ(drawn.draw_calls, views[0]->get_last_stats().draw_calls + views[1]->get_last_stats().draw_calls);
    EXPECT_EQ(drawn.triangles, views[0]->get_last_stats().triangles + views[1]->get_last_stats().triangles);

    // Shown side by side on the window.
    CanvasList screen;
    screen.add_rect(glm::vec4(0, 0, W / 2, H), Color(1, 1, 1), views[0]->get_texture());
    screen.add_rect(glm::vec4(W / 2, 0, W / 2, H), Color(1, 1, 1), views[1]->get_texture());
    renderer->draw_canvas(screen, {W, H});
    auto img = window->read_pixels();
    EXPECT_TRUE(pixel_is(*img, W / 4, H / 2, Color(1, 0, 0)));
    EXPECT_TRUE(pixel_is(*img, W * 3 / 4, H / 2, Color(1, 1, 0)));
}

TEST_F(GlViewports, TransparentBackgroundAndMsaa) {
    auto* vp = tree.get_root()->create_child<SubViewport>();
    vp->set_use_own_world_3d(true);
    vp->set_size({40, 40});
    vp->set_transparent_background(true);
    vp->set_msaa(SubViewport::Msaa::MSAA_4X);
    vp->set_update_mode(SubViewport::UpdateMode::ONCE);
    add_plain_background(vp, Color(0, 0, 1));
    add_camera(vp, Vec3(0, 0, 5), Vec3(0));
    add_mesh(vp, BoxMesh::create(Vec3(1.5)), Vec3(0), unlit(Color(1, 0, 0)))->set_rotation(Vec3(0, 0, 0.5));
    frame();
    auto pic = renderer->read_viewport_pixels(*vp);
    ASSERT_TRUE(pic);
    EXPECT_LT(pic->get_pixel(1, 1).a, 0.02f);
    Color c = pic->get_pixel(20, 20);
    EXPECT_GT(c.a, 0.98f);
    EXPECT_GT(c.r, 0.95f);
    EXPECT_GE(renderer->get_viewport_samples(*vp), 2);
    // An edge pixel of the box is blended by the samples (neither all box nor all background) in
    // at least one place along the edge.
    bool blended = false;
    for (int y = 0; y < 40 && !blended; ++y)
        for (int x = 0; x < 40; ++x) {
            float a = pic->get_pixel(x, y).a;
            if (a > 0.1f && a < 0.9f) {
                blended = true;
                break;
            }
        }
    EXPECT_TRUE(blended);
}

// On a software rasterizer a large view drawn every frame trades its samples for the edge filter,
// whether it is drawn always or whenever it is shown (the race's player views are the latter); a
// picture drawn once keeps them.
TEST_F(GlViewports, SoftwareRasterizerDropsSamplesOfLargeViewsDrawnEveryFrame) {
    struct Case {
        SubViewport::UpdateMode mode;
        bool samples_kept;
    };
    const Case cases[] = {{SubViewport::UpdateMode::ALWAYS, false},
                          {SubViewport::UpdateMode::WHEN_VISIBLE, false},
                          {SubViewport::UpdateMode::ONCE, true}};
    const bool was_software = renderer->is_software();
    renderer->set_software(true);
    for (const Case& c : cases) {
        SubViewport* vp = green_over_blue(c.mode);
        vp->set_size({640, 400});
        vp->set_msaa(SubViewport::Msaa::MSAA_4X);
        frame();
        if (c.samples_kept)
            EXPECT_GE(renderer->get_viewport_samples(*vp), 2) << int(c.mode);
        else
            EXPECT_EQ(renderer->get_viewport_samples(*vp), 1) << int(c.mode);
        auto pic = renderer->read_viewport_pixels(*vp);
        ASSERT_TRUE(pic);
        EXPECT_TRUE(pixel_is(*pic, 320, 100, Color(0, 1, 0))) << int(c.mode);
        std::unique_ptr<Node> gone = vp->get_parent()->remove_child(vp);
    }
    renderer->set_software(was_software);
}

// Player views that the window's layer shows first, whole and unscaled go straight into the
// window (with their HUD and, on a software rasterizer, the edge filter), each at its own place,
// with the window's background between them; a view also shown elsewhere keeps its picture.
TEST_F(GlViewports, ViewsShownWholeAreDrawnStraightIntoTheWindow) {
    constexpr int WW = 1280, WH = 720, VW = 638;
    // A window larger than the test's own: an FBO of its size as the target.
    unsigned fbo = 0, tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, WW, WH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    renderer->set_target_framebuffer(fbo);
    const bool was_software = renderer->is_software();
    renderer->set_software(true);
    // Each view: its own world, one colour in the top half and another below; a white HUD mark.
    auto view = [&](const Color& top, const Color& bottom) {
        auto* vp = tree.get_root()->create_child<SubViewport>();
        vp->set_use_own_world_3d(true);
        vp->set_size({VW, WH});
        vp->set_update_mode(SubViewport::UpdateMode::WHEN_VISIBLE);
        vp->set_msaa(SubViewport::Msaa::MSAA_4X);
        add_plain_background(vp, bottom);
        add_camera(vp, Vec3(0, 0, 5), Vec3(0));
        add_mesh(vp, BoxMesh::create(Vec3(40, 10, 1)), Vec3(0, 5, 0), unlit(top));
        vp->get_canvas().add_rect(glm::vec4(0, 0, 6, 6), Color(1, 1, 1));
        return vp;
    };
    SubViewport* left = view(Color(0, 1, 0), Color(0, 0, 1));
    SubViewport* right = view(Color(1, 0, 0), Color(1, 1, 0));
    CanvasList screen;
    screen.add_rect(glm::vec4(0, 0, VW, WH), Color(1, 1, 1), left->get_texture());
    screen.add_rect(glm::vec4(WW - VW, 0, VW, WH), Color(1, 1, 1), right->get_texture());
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            renderer->draw_frame(tree, {WW, WH});
            renderer->draw_canvas(screen, {WW, WH});
        }
        auto img = Image::create(WW, WH);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, WW, WH, GL_RGBA, GL_UNSIGNED_BYTE, img->data());
        return img;  // bottom row first
    };
    auto img = frames(3);
    EXPECT_FALSE(renderer->read_viewport_pixels(*left)) << "drawn into the window, no picture of its own";
    EXPECT_FALSE(renderer->read_viewport_pixels(*right));
    EXPECT_TRUE(pixel_is(*img, 319, WH - 100, Color(0, 1, 0)));
    EXPECT_TRUE(pixel_is(*img, 319, 100, Color(0, 0, 1)));
    EXPECT_TRUE(pixel_is(*img, 961, WH - 100, Color(1, 0, 0)));
    EXPECT_TRUE(pixel_is(*img, 961, 100, Color(1, 1, 0)));
    EXPECT_TRUE(pixel_is(*img, 3, WH - 3, Color(1, 1, 1)));
    EXPECT_TRUE(pixel_is(*img, WW - VW + 3, WH - 3, Color(1, 1, 1)));
    EXPECT_TRUE(pixel_is(*img, WW / 2, WH / 2, Color(0, 0, 0))) << "the background between the views";
    EXPECT_TRUE(pixel_is(*img, WW - VW - 1, WH - 3, Color(0, 0, 0)));

    // Shown a second time, small: the left view keeps its picture for that.
    screen.add_rect(glm::vec4(1000, 600, 64, 72), Color(1, 1, 1), left->get_texture());
    img = frames(3);
    EXPECT_TRUE(renderer->read_viewport_pixels(*left));
    EXPECT_FALSE(renderer->read_viewport_pixels(*right));
    EXPECT_TRUE(pixel_is(*img, 319, WH - 100, Color(0, 1, 0)));
    EXPECT_TRUE(pixel_is(*img, 1032, WH - 610, Color(0, 1, 0)));
    EXPECT_TRUE(pixel_is(*img, 1032, WH - 668, Color(0, 0, 1)));
    EXPECT_TRUE(pixel_is(*img, 961, WH - 100, Color(1, 0, 0)));

    // Views covering the window whole leave no background to make; once one is no longer shown
    // (a frame later: the layer drawn last tells where views show), the background is there again.
    left->set_size({WW / 2, WH});
    right->set_size({WW / 2, WH});
    screen = CanvasList();
    screen.add_rect(glm::vec4(0, 0, WW / 2, WH), Color(1, 1, 1), left->get_texture());
    screen.add_rect(glm::vec4(WW / 2, 0, WW / 2, WH), Color(1, 1, 1), right->get_texture());
    img = frames(3);
    EXPECT_FALSE(renderer->read_viewport_pixels(*left));
    EXPECT_FALSE(renderer->read_viewport_pixels(*right));
    EXPECT_TRUE(pixel_is(*img, WW / 2 - 1, WH - 100, Color(0, 1, 0)));
    EXPECT_TRUE(pixel_is(*img, WW / 2, WH - 100, Color(1, 0, 0)));
    EXPECT_TRUE(pixel_is(*img, WW - 1, 100, Color(1, 1, 0)));
    EXPECT_TRUE(pixel_is(*img, 0, 0, Color(0, 0, 1)));
    screen = CanvasList();
    screen.add_rect(glm::vec4(0, 0, WW / 2, WH), Color(1, 1, 1), left->get_texture());
    img = frames(2);
    EXPECT_TRUE(pixel_is(*img, WW / 2 - 1, WH - 100, Color(0, 1, 0)));
    EXPECT_TRUE(pixel_is(*img, WW / 2, WH - 100, Color(0, 0, 0))) << "the background where the right view was";
    EXPECT_TRUE(pixel_is(*img, WW - 1, 100, Color(0, 0, 0)));

    renderer->set_software(was_software);
    renderer->set_target_framebuffer(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
}

TEST_F(GlViewports, AViewNoLongerDrawnLetsItsWorkTargetsGoAndKeepsItsPicture) {
    // Hidden, a view drawn when shown is drawn once (before anyone knows) and then no more.
    SubViewport* idle = green_over_blue(SubViewport::UpdateMode::WHEN_VISIBLE);
    SubViewport* busy = green_over_blue(SubViewport::UpdateMode::ALWAYS);
    frame();
    EXPECT_TRUE(renderer->holds_viewport_work(*idle));
    for (uint64_t i = 0; i < GlRenderer::IDLE_VIEW_FRAMES; ++i) frame();
    EXPECT_TRUE(renderer->holds_viewport_work(*idle)) << "let go too early";
    frame();
    EXPECT_FALSE(renderer->holds_viewport_work(*idle));
    EXPECT_TRUE(renderer->holds_viewport_work(*busy));
    auto kept = renderer->read_viewport_pixels(*idle);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(pixel_is(*kept, 16, 4, Color(0, 1, 0)));
    EXPECT_TRUE(pixel_is(*kept, 16, 28, Color(0, 0, 1)));
    // Drawn again, it works as before.
    idle->set_update_mode(SubViewport::UpdateMode::ALWAYS);
    frame();
    EXPECT_TRUE(renderer->holds_viewport_work(*idle));
    auto again = renderer->read_viewport_pixels(*idle);
    ASSERT_TRUE(again);
    EXPECT_TRUE(pixel_is(*again, 16, 4, Color(0, 1, 0)));
    EXPECT_TRUE(pixel_is(*again, 16, 28, Color(0, 0, 1)));
}

TEST_F(GlViewports, AnUnusedViewLetsItsPictureGoAndIsDrawnAnewBeforeItIsShown) {
    for (bool unused : {false, true}) {
        SubViewport* idle = green_over_blue(SubViewport::UpdateMode::WHEN_VISIBLE);
        idle->set_picture_unused(unused);
        for (uint64_t i = 0; i <= GlRenderer::IDLE_VIEW_FRAMES + 1; ++i) frame();
        EXPECT_FALSE(renderer->holds_viewport_work(*idle)) << unused;
        EXPECT_EQ(renderer->read_viewport_pixels(*idle) == nullptr, unused) << unused;
        // Used again: one that let its picture go is drawn in the next frame, before anything shows it.
        const int drawn = idle->get_render_count();
        idle->set_picture_unused(false);
        frame();
        EXPECT_EQ(idle->get_render_count(), drawn + (unused ? 1 : 0)) << unused;
        auto pic = renderer->read_viewport_pixels(*idle);
        ASSERT_TRUE(pic) << unused;
        EXPECT_TRUE(pixel_is(*pic, 16, 4, Color(0, 1, 0))) << unused;
        EXPECT_TRUE(pixel_is(*pic, 16, 28, Color(0, 0, 1))) << unused;
        idle->queue_free();
        frame();
    }
}

TEST_F(GlViewports, ScreenshotOfTheFinishedFrame) {
    add_camera(tree.get_root(), Vec3(0, 0, 5), Vec3(0));
    add_mesh(tree.get_root(), BoxMesh::create(Vec3(1)), Vec3(0), unlit(Color(1, 0, 0)));
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("quimo_shot_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A folder that cannot exist: its parent is a plain file.
    { std::ofstream(dir / "datei") << "x"; }
    std::string bad = (dir / "datei" / "bild.png").string();
    bool ok = true;
    std::string error;
    renderer->request_screenshot(bad, [&](bool o, const std::string& e) {
        ok = o;
        error = e;
    });
    frame();
    renderer->finish_frame(window.get());
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("bild.png"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(bad));

    std::string good = (dir / "bild.png").string();
    renderer->request_screenshot(good, [&](bool o, const std::string& e) {
        ok = o;
        error = e;
    });
    frame();
    renderer->finish_frame(window.get());
    EXPECT_TRUE(ok) << error;
    auto shot = Image::load_from_file(good);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->get_width(), W);
    EXPECT_TRUE(pixel_is(*shot, W / 2, H / 2, Color(1, 0, 0)));
    fs::remove_all(dir);
}

TEST_F(GlViewports, WindowContentScaleAndFrameRateCapReachTheLoop) {
    MainLoop loop;
    add_plain_background(loop.tree().get_root(), Color(0, 0, 0));
    // A cap of the loop's own stays while the window sets none.
    loop.set_max_fps(60);
    renderer->attach(loop, window.get());
    loop.step(1.0 / 60.0);
    EXPECT_EQ(loop.get_max_fps(), 60);
    window->set_content_scale(2.0);
    window->set_max_fps(30);
    EXPECT_EQ(window->get_canvas_size(), glm::ivec2(W / 2, H / 2));
    glm::ivec2 overlay_size{0};
    std::shared_ptr<Image> img;
    renderer->overlay = [&](Renderer& r, glm::ivec2 size) {
        overlay_size = size;
        CanvasList list;
        // The left half of the canvas, in canvas units.
        list.add_rect(glm::vec4(0, 0, size.x / 2, size.y), Color(0, 1, 0));
        r.draw_canvas(list, size);
        img = window->read_pixels();
    };
    loop.step(1.0 / 60.0);
    EXPECT_EQ(loop.get_max_fps(), 30);
    EXPECT_EQ(overlay_size, glm::ivec2(W / 2, H / 2));
    ASSERT_TRUE(img);
    EXPECT_TRUE(pixel_is(*img, W / 2 - 4, H / 2, Color(0, 1, 0)));
    EXPECT_TRUE(pixel_is(*img, W / 2 + 4, H / 2, Color(0, 0, 0)));
    // Bad values fall back to sane ones.
    window->set_content_scale(std::nan(""));
    EXPECT_EQ(window->get_content_scale(), 1.0);
    window->set_max_fps(-5);
    loop.step(1.0 / 60.0);
    EXPECT_EQ(loop.get_max_fps(), 0);
    renderer->overlay = nullptr;
    renderer->set_content_scale(1.0);
}

TEST_F(GlViewports, OnASoftwareRasterizerEachFrameIsShownWhenTheNextBegins) {
    MainLoop loop;
    add_plain_background(loop.tree().get_root(), Color(1, 0, 0));
    renderer->attach(loop, window.get());
    loop.step(1.0 / 60.0);
    ASSERT_EQ(window->swaps_late(), renderer->is_software());
    if (!window->swaps_late()) GTEST_SKIP() << "Hardware-Renderer: jedes Bild wird sofort gezeigt";
    // Handed to the rasterizer, not shown yet, and still the picture that was drawn.
    EXPECT_TRUE(window->has_pending_frame());
    auto img = window->read_pixels();
    ASSERT_TRUE(img);
    EXPECT_TRUE(pixel_is(*img, W / 2, H / 2, Color(1, 0, 0)));
    // The next frame shows it first and leaves its own pending; switching back shows that one.
    loop.step(1.0 / 60.0);
    EXPECT_TRUE(window->has_pending_frame());
    window->set_swap_late(false);
    EXPECT_FALSE(window->has_pending_frame());
    window->swap();
    EXPECT_FALSE(window->has_pending_frame());
}

// A view's HUD is built from the frame's own step: a colour set in a step is the one the view
// draws that frame, not a frame later.
TEST_F(GlViewports, AViewDrawsTheHudOfItsOwnFrame) {
    MainLoop loop;
    add_plain_background(loop.tree().get_root(), Color(0, 0, 0));
    auto* vp = loop.tree().get_root()->create_child<SubViewport>("Spieler");
    vp->set_use_own_world_3d(true);
    vp->set_size({32, 32});
    vp->set_update_mode(SubViewport::UpdateMode::ALWAYS);
    add_plain_background(vp, Color(0, 0, 1));
    add_camera(vp, Vec3(0, 0, 5), Vec3(0));
    auto* mark = vp->create_child<ColorRect>("Anzeige", Color(1, 0, 0));
    mark->set_size(Vec2(8, 8));
    Gui::of(loop.tree());
    Gui::attach_overlay(*renderer, loop.tree());
    renderer->attach(loop, window.get());
    glm::vec4 drawn(-1);
    renderer->viewport_drawn = [&](const SubViewport& v, const RenderFrame&) {
        if (&v == vp && !vp->get_canvas().vertices().empty()) drawn = vp->get_canvas().vertices()[0].color;
    };
    for (const Color& c : {Color(1, 0, 0), Color(0, 1, 0), Color(1, 1, 0)}) {
        mark->set_color(c);
        drawn = glm::vec4(-1);
        loop.step(1.0 / 60.0);
        EXPECT_NEAR(drawn.r, c.r, 1e-3);
        EXPECT_NEAR(drawn.g, c.g, 1e-3);
    }
    renderer->viewport_drawn = nullptr;
    renderer->overlay = nullptr;
    renderer->before_frame = nullptr;
}
