// Kept 2D drawings placed as one picture: on llvmpipe (offscreen), against the same triangles
// drawn one by one over the same frame.
#include "engine/render/box_mesh.h"
#include "engine/ui/canvas_commands.h"
#include "engine/ui/canvas_painter.h"

#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int W = 160, H = 90;

struct GlCanvasPicture : GlTestContext<W, H> {
    SceneTree tree;

    void SetUp() override {
        if (!renderer) GTEST_SKIP() << NO_GL_CONTEXT;
        // Something under the layer that is not one colour: a box over a plain background.
        add_plain_background(tree.get_root(), Color(0.2f, 0.5f, 0.3f));
        add_camera(tree.get_root(), Vec3(0, 0, 5), Vec3(0));
        add_mesh(tree.get_root(), BoxMesh::create(Vec3(1.5)), Vec3(0), unlit(Color(0.9f, 0.1f, 0.1f)));
    }
    // A minimap in small: a see-through panel, an outlined antialiased line and a dot over it.
    static void paint(CanvasCommands& out) {
        CanvasPainter p(out);
        p.rounded_rect(Rect2(0, 0, 70, 50), 8.0, Color(0, 0, 0, 0.35f));
        const Vec2 line[] = {{8, 40}, {20, 9}, {37, 30}, {62, 12}, {50, 44}};
        p.polyline(line, Color(1, 1, 1, 0.85f), 8.0);
        p.polyline(line, Color(0.22f, 0.24f, 0.28f), 5.0);
        p.circle(Vec2(37, 30), 6.5, Color(1.0f, 0.8f, 0.1f, 0.7f));
    }
    std::shared_ptr<Image> frame(const CanvasList& list) {
        renderer->draw_world(tree.get_world_3d(), {W, H});
        renderer->draw_canvas(list, {W, H});
        return window->read_pixels();
    }
};

// Placed whole, unmodulated, at whole and fractional pixels and scaled (also far past the frame):
// the picture shows what its triangles show, to the rounding of the picture's own bytes;
// modulated it goes as triangles.
TEST_F(GlCanvasPicture, APlacedPictureLooksLikeItsTrianglesDrawnOneByOne) {
    const struct {
        const char* name;
        CanvasTransform at;
        Color modulate;
    } cases[] = {
        {"whole pixels", {{10, 12}, {1, 1}}, Color(1, 1, 1, 1)},
        {"between pixels", {{40.5, 20.25}, {1, 1}}, Color(1, 1, 1, 1)},
        {"scaled", {{75.3, 5.7}, {1.25, 1.5}}, Color(1, 1, 1, 1)},
        {"modulated", {{30, 30}, {1, 1}}, Color(1, 1, 1, 0.5f)},
        // 17,500 x 12,500 pixels, more than a texture may hold: the frame shows the dot's edge.
        {"far past the frame", {{-10795, -7455}, {250, 250}}, Color(1, 1, 1, 1)},
    };
    CanvasCommands triangles, kept;
    paint(triangles);
    paint(kept);
    kept.keep_as_picture();
    const auto unplaced = frame(CanvasList());
    for (const auto& c : cases) {
        CanvasList direct, placed;
        triangles.emit(direct, c.at, c.modulate, glm::ivec4(0, 0, -1, -1));
        kept.emit(placed, c.at, c.modulate, glm::ivec4(0, 0, -1, -1));
        const bool whole = c.modulate == Color(1, 1, 1, 1);
        EXPECT_EQ(placed.vertices().size(), whole ? 6u : direct.vertices().size()) << c.name;
        const auto want = frame(direct), got = frame(placed);
        const auto [most, differing] = picture_difference(*want, *got);
        if (whole)
            EXPECT_LE(most, 2.5f / 255.0f) << c.name;
        else
            EXPECT_EQ(differing, 0) << c.name;
        // And it drew: the panel darkens what lies under it.
        EXPECT_GT(picture_difference(*unplaced, *got).differing, 1000) << c.name;
    }
}

// A picture is drawn into its texture once and placed again from it; a new place between other
// pixels, or a new drawing kept, draws it again.
TEST_F(GlCanvasPicture, IsDrawnOnceUntilItMovesBetweenPixelsOrIsDrawnAnew) {
    CanvasCommands kept;
    paint(kept);
    kept.keep_as_picture();
    auto place = [&](CanvasCommands& cmds, Vec2 at) {
        CanvasList list;
        cmds.emit(list, {at, Vec2(1.0)}, Color(1, 1, 1, 1), glm::ivec4(0, 0, -1, -1));
        return frame(list);
    };
    const uint64_t before = renderer->get_pictures_drawn();
    place(kept, Vec2(10, 10));
    place(kept, Vec2(10, 10));
    EXPECT_EQ(renderer->get_pictures_drawn(), before + 1);
    // Whole pixels further: the same texels.
    const auto moved = place(kept, Vec2(30, 20));
    EXPECT_EQ(renderer->get_pictures_drawn(), before + 1);
    CanvasCommands triangles;
    paint(triangles);
    CanvasList direct;
    triangles.emit(direct, {Vec2(30, 20), Vec2(1.0)}, Color(1, 1, 1, 1), glm::ivec4(0, 0, -1, -1));
    EXPECT_LE(picture_difference(*frame(direct), *moved).most, 2.5f / 255.0f);
    place(kept, Vec2(30.5, 20));
    EXPECT_EQ(renderer->get_pictures_drawn(), before + 2);
    // Drawn anew (another picture): only the new drawing shows.
    CanvasCommands redrawn;
    CanvasPainter(redrawn).rect(Rect2(0, 0, 20, 20), Color(0, 0, 1, 1));
    redrawn.keep_as_picture();
    const auto blue = place(redrawn, Vec2(10, 10));
    EXPECT_EQ(renderer->get_pictures_drawn(), before + 3);
    EXPECT_GT(blue->get_pixel(15, 15).b, 0.99f);
    EXPECT_LT(blue->get_pixel(15, 15).r, 0.01f);
    EXPECT_FALSE(blue->get_pixel(45, 35) == blue->get_pixel(15, 15));  // the old drawing is not there
}

// One kept drawing placed twice in one frame, at two scales and between other pixels: each place
// shows what the triangles show there.
TEST_F(GlCanvasPicture, APicturePlacedTwiceInOneFrameShowsRightInBoth) {
    CanvasCommands triangles, kept;
    paint(triangles);
    paint(kept);
    kept.keep_as_picture();
    const CanvasTransform places[] = {{{6.5, 4.25}, {1, 1}}, {{82.3, 30.7}, {1.1, 0.8}}};
    CanvasList direct, placed;
    for (const CanvasTransform& at : places) {
        triangles.emit(direct, at, Color(1, 1, 1, 1), glm::ivec4(0, 0, -1, -1));
        kept.emit(placed, at, Color(1, 1, 1, 1), glm::ivec4(0, 0, -1, -1));
    }
    const auto want = frame(direct), got = frame(placed);
    EXPECT_LE(picture_difference(*want, *got).most, 2.5f / 255.0f);
    // Placed again as they were: neither is drawn anew.
    const uint64_t drawn = renderer->get_pictures_drawn();
    frame(placed);
    EXPECT_EQ(renderer->get_pictures_drawn(), drawn);
}

// Triangles drawn after a picture was kept stay triangles of their own, and a kept list copied
// into another (a control placing its kept drawing each frame) keeps its picture apart from what
// that list draws around it.
TEST(CanvasCommandsPicture, LaterTrianglesAndCopiesKeepThePictureApart) {
    CanvasCommands kept;
    CanvasPainter(kept).rect(Rect2(0, 0, 10, 10), Color(1, 0, 0, 1));
    kept.keep_as_picture();
    CanvasPainter(kept).rect(Rect2(20, 0, 10, 10), Color(0, 1, 0, 1));
    ASSERT_EQ(kept.items().size(), 2u);
    EXPECT_TRUE(kept.items()[0].picture);
    EXPECT_FALSE(kept.items()[1].picture);
    EXPECT_EQ(kept.items()[0].picture->get_width(), 10);
    CanvasCommands frame;
    CanvasPainter(frame).rect(Rect2(0, 0, 5, 5), Color(1, 1, 1, 1));
    frame.append(kept);
    CanvasPainter(frame).rect(Rect2(0, 0, 5, 5), Color(1, 1, 1, 1));
    // The white rectangle, the picture, then the green and the second white one joined.
    ASSERT_EQ(frame.items().size(), 3u);
    EXPECT_EQ(frame.items()[1].picture, kept.items()[0].picture);
    EXPECT_FALSE(frame.items()[2].picture);
    EXPECT_EQ(frame.triangle_count(), 8u);  // what it shows, read as triangles
    CanvasList list;
    frame.emit(list, {Vec2(0.0), Vec2(1.0)}, Color(1, 1, 1, 1), glm::ivec4(0, 0, -1, -1));
    ASSERT_EQ(list.draws().size(), 3u);
    EXPECT_EQ(list.draws()[1].texture, kept.items()[0].picture);
    EXPECT_EQ(list.draws()[1].count, 6u);
    EXPECT_EQ(list.draws()[2].count, 12u);
}

}  // namespace

namespace {

// The triangles' corners a list shows, with each placed picture read as the triangles it holds.
std::vector<glm::vec2> shown_corners(const CanvasList& list) {
    std::vector<glm::vec2> out;
    for (const CanvasList::Draw& d : list.draws()) {
        if (const auto* picture = dynamic_cast<const CanvasPicture*>(d.texture.get())) {
            for (const CanvasVertex& v : picture->list().vertices()) out.push_back(v.position);
            continue;
        }
        for (uint32_t i = d.first; i < d.first + d.count; ++i) out.push_back(list.vertices()[i].position);
    }
    return out;
}

}  // namespace

// Kept where a kept drawing placed again lies among what was drawn: each part keeps its place in
// the drawing order, and each is placed once.
TEST(CanvasCommandsPicture, KeepingAroundAnEarlierPictureKeepsTheDrawingOrder) {
    CanvasCommands icon;
    CanvasPainter(icon).rect(Rect2(4, 4, 10, 10), Color(0, 0, 1, 0.5f));
    icon.keep_as_picture();
    auto draw = [&](CanvasCommands& out) {
        CanvasPainter(out).rect(Rect2(0, 0, 20, 20), Color(1, 0, 0, 0.5f));
        out.append(icon);
        CanvasPainter(out).rect(Rect2(8, 8, 20, 20), Color(0, 1, 0, 0.5f));
    };
    CanvasCommands triangles, kept;
    draw(triangles);
    draw(kept);
    kept.keep_as_picture();
    CanvasList direct, placed;
    const CanvasTransform at{Vec2(0.0), Vec2(1.0)};
    triangles.emit(direct, at, Color(1, 1, 1, 1), glm::ivec4(0, 0, -1, -1));
    kept.emit(placed, at, Color(1, 1, 1, 1), glm::ivec4(0, 0, -1, -1));
    EXPECT_EQ(shown_corners(placed), shown_corners(direct));
}
