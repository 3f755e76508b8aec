// The HUD widgets: minimap framing and dots, the speedometer's scale, and the native-resolution
// view's render size and multisampling.
#include "engine/core/features.h"
#include "engine/scene/path_3d.h"
#include "engine/render/sub_viewport.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/gui.h"
#include "engine/ui/sub_viewport_container.h"
#include "hud/hi_res_view.h"
#include "hud/minimap.h"
#include "toolkit/speedometer.h"
#include "track/race_track.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// A square arena plan that only counts its draws.
class Plan : public MapArena {
public:
    mutable int draws = 0;
    double map_radius() const override { return 48.0; }
    void draw_map(Control&, const std::function<Vec2(const Vec3&)>&, double) const override { ++draws; }
};

void draw(SceneTree& tree) {
    tree.process_pass(SceneTree::PHYSICS_STEP);  // the widgets ask for their redraw every frame
    CanvasList list;
    Gui::of(tree).build(list);
}

}  // namespace

TEST(MinimapWidget, WithoutSetupDrawsNothing) {
    SceneTree tree;
    auto* map = tree.get_root()->create_child<Minimap>();
    map->set_size(Vec2(200, 200));
    draw(tree);
    EXPECT_TRUE(map->get_canvas_commands().empty());
}

TEST(MinimapWidget, ArenaFramingAndDots) {
    SceneTree tree;
    auto* map = tree.get_root()->create_child<Minimap>();
    map->set_size(Vec2(224, 124));  // wide: the square fits the height and is centred across
    Plan plan;
    auto a = ArcadeCar::instantiate_scene();
    auto b = ArcadeCar::instantiate_scene();
    ArcadeCar* own = tree.get_root()->add_child(std::move(a));
    ArcadeCar* other = tree.get_root()->add_child(std::move(b));
    own->ball->set_position(Vec3(50, 0, 50));
    other->ball->set_position(Vec3(-50, 0, -50));
    map->setup_arena(&plan, {other, own}, {Color(0, 0, 1), Color(1, 0, 0)}, own);
    draw(tree);
    EXPECT_EQ(plan.draws, 1);
    // Room 200 x 100 for a 100 m square: 1 px per metre, 50 px free on each side.
    EXPECT_DOUBLE_EQ(map->get_scale(), 1.0);
    EXPECT_NEAR(map->to_map(Vec3(-50, 0, -50)).x, 12.0 + 50.0, 1e-9);
    EXPECT_NEAR(map->to_map(Vec3(-50, 0, -50)).y, 12.0, 1e-9);
    EXPECT_NEAR(map->to_map(Vec3(50, 7, 50)).y, 112.0, 1e-9);
    const size_t with_both = map->get_canvas_commands().triangle_count();
    // A car in its respawn sequence (hidden) leaves the map; the own car always stays.
    other->set_visible(false);
    own->set_visible(false);
    draw(tree);
    const size_t own_only = map->get_canvas_commands().triangle_count();
    EXPECT_LT(own_only, with_both);
    // An own car that is not among the cars gets no dot; the others still do.
    other->set_visible(true);
    map->cars = {other};
    map->colors = {Color(0, 0, 1)};
    draw(tree);
    EXPECT_LT(map->get_canvas_commands().triangle_count(), with_both);
    EXPECT_GT(map->get_canvas_commands().triangle_count(), 0u);
}

TEST(MinimapWidget, TrackLineCostsWhatTheMapShowsNotWhatTheCurveHolds) {
    // A ring of 100 m radius on a 200 px map (under 1 px a metre): baked every 10 cm it holds ten
    // times the points it does baked every 1.5 m, and draws about the same.
    auto triangles = [](double bake) {
        SceneTree tree;
        auto* path = tree.get_root()->create_child<Path3D>();
        auto curve = Curve3D::create();
        for (int i = 0; i < 16; ++i) {
            const double a = double(i) / 16.0 * 2.0 * M_PI;
            const Vec3 tangent = Vec3(-std::sin(a), 0, std::cos(a)) * 100.0 * 0.1309;
            curve->add_point(Vec3(std::cos(a), 0, std::sin(a)) * 100.0, -tangent, tangent);
        }
        curve->set_closed(true);
        curve->set_bake_interval(bake);
        path->set_curve(curve);
        RaceTrack track;
        track.path = path;
        auto* map = tree.get_root()->create_child<Minimap>();
        map->set_size(Vec2(200, 200));
        map->setup(&track, {}, {}, nullptr);
        draw(tree);
        return std::pair(map->world_points().size(), map->get_canvas_commands().triangle_count());
    };
    const auto [dense_points, dense] = triangles(0.1);
    const auto [coarse_points, coarse] = triangles(1.5);
    ASSERT_GT(dense_points, coarse_points * 10);
    EXPECT_GT(coarse, 0u);
    EXPECT_LT(double(dense), double(coarse) * 1.6);
}

// The background and the track line are kept between frames: only a new size or a new track draws
// them again, while the dots follow the cars every frame.
TEST(MinimapWidget, KeepsItsTrackLineUntilSizeOrTrackChange) {
    SceneTree tree;
    auto ring = [&](double radius) {
        auto* path = tree.get_root()->create_child<Path3D>();
        auto curve = Curve3D::create();
        for (int i = 0; i < 8; ++i) {
            const double a = double(i) / 8.0 * 2.0 * M_PI;
            curve->add_point(Vec3(std::cos(a), 0, std::sin(a)) * radius);
        }
        curve->set_closed(true);
        path->set_curve(curve);
        return path;
    };
    RaceTrack small, large;
    small.path = ring(50.0);
    large.path = ring(120.0);
    ArcadeCar* car = tree.get_root()->add_child(ArcadeCar::instantiate_scene());
    car->ball->set_position(Vec3(50, 0, 0));
    auto* map = tree.get_root()->create_child<Minimap>();
    map->set_size(Vec2(200, 200));
    map->setup(&small, {car}, {Color(1, 0, 0)}, car);
    draw(tree);
    ASSERT_EQ(map->static_draws(), 1);
    const size_t first = map->get_canvas_commands().triangle_count();
    // The car moves for a few frames: same drawing, the dot elsewhere, nothing static drawn again.
    const Vec2 dot_before = map->to_map(car->ball->get_global_position());
    for (int i = 1; i <= 5; ++i) {
        car->ball->set_position(Vec3(50.0 * std::cos(i * 0.3), 0, 50.0 * std::sin(i * 0.3)));
        draw(tree);
    }
    EXPECT_EQ(map->static_draws(), 1);
    EXPECT_EQ(map->get_canvas_commands().triangle_count(), first);
    EXPECT_NE(map->to_map(car->ball->get_global_position()), dot_before);
    // The own (red) dot lies where the car is now, over the kept track line.
    bool dot_at_car = false;
    const glm::vec2 at(map->to_map(car->ball->get_global_position()));
    for (const auto& item : map->get_canvas_commands().items())
        for (const CanvasVertex& v : item.vertices)
            if (v.color.r > 0.9f && v.color.g < 0.1f)
                dot_at_car = dot_at_car || glm::distance(v.position, at) < float(Minimap::OWN_DOT_RADIUS + 1.0);
    EXPECT_TRUE(dot_at_car);
    const struct {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"resized", [&] { map->set_size(Vec2(160, 120)); }},
        {"another track", [&] { map->setup(&large, {car}, {Color(1, 0, 0)}, car); }},
        {"the same track set up again", [&] { map->setup(&large, {car}, {Color(1, 0, 0)}, car); }},
    };
    int want = 1;
    for (const auto& c : changes) {
        c.apply();
        draw(tree);
        draw(tree);
        EXPECT_EQ(map->static_draws(), ++want) << c.change;
    }
    // A smaller map frames the larger ring at a smaller scale: what was drawn is the new track's.
    EXPECT_NEAR(map->get_scale(), (120.0 - 24.0) / 240.0, 0.01);
}

// The dial keeps its face: a new speed moves the needle and the value arc over the same face, a
// new size draws the face again.
TEST(SpeedometerWidget, KeepsItsFaceUntilResized) {
    SceneTree tree;
    auto* dial = tree.get_root()->create_child<Speedometer>();
    dial->set_size(Vec2(150, 150));
    auto needle_tip = [&] {
        // The needle is the only part of that red.
        glm::vec2 far(75.0f);
        for (const auto& item : dial->get_canvas_commands().items())
            for (const CanvasVertex& v : item.vertices)
                if (std::abs(v.color.g - 0.35f) < 0.01f && v.color.r > 0.99f &&
                    glm::distance(v.position, glm::vec2(75.0f)) > glm::distance(far, glm::vec2(75.0f)))
                    far = v.position;
        return far;
    };
    dial->speed_kmh = 0.0;
    draw(tree);
    const size_t at_rest = dial->get_canvas_commands().triangle_count();
    const glm::vec2 rest_tip = needle_tip();
    EXPECT_EQ(dial->face_draws(), 1);
    dial->speed_kmh = 120.0;
    draw(tree);
    draw(tree);
    EXPECT_EQ(dial->face_draws(), 1);
    EXPECT_GT(dial->get_canvas_commands().triangle_count(), at_rest);  // the value arc
    EXPECT_GT(needle_tip().x, rest_tip.x + 50.0f);                      // lower left to lower right
    dial->speed_kmh = 0.0;
    draw(tree);
    EXPECT_EQ(dial->get_canvas_commands().triangle_count(), at_rest);
    EXPECT_EQ(needle_tip(), rest_tip);
    dial->set_size(Vec2(100, 100));
    draw(tree);
    EXPECT_EQ(dial->face_draws(), 2);
    for (const auto& item : dial->get_canvas_commands().items())
        for (const CanvasVertex& v : item.vertices) EXPECT_LE(v.position.x, 101.0f);
}

TEST(SpeedometerWidget, RatioNeedleAndColours) {
    struct Case {
        double speed, max, ratio;
    };
    const Case cases[] = {
        {0.0, 140.0, 0.0}, {70.0, 140.0, 0.5}, {200.0, 140.0, 1.0}, {10.0, 0.0, 1.0}, {0.5, 0.0, 0.5}, {-5.0, 100.0, 0.0},
    };
    for (const Case& c : cases) {
        Speedometer s;
        s.speed_kmh = c.speed;
        s.max_kmh = c.max;
        EXPECT_NEAR(s.ratio(), c.ratio, 1e-12) << c.speed << "/" << c.max;
    }
    Speedometer s;
    EXPECT_NEAR(s.needle_angle(), Speedometer::START_ANGLE, 1e-12);  // lower left at rest
    s.speed_kmh = 500.0;
    EXPECT_NEAR(std::cos(s.needle_angle()), std::cos(Speedometer::START_ANGLE + Speedometer::SWEEP), 1e-12);
    EXPECT_GT(std::sin(s.needle_angle()), 0.0);  // lower right: +y points down
    const Color red = Speedometer::arc_color(1.0), yellow = Speedometer::arc_color(0.5), green = Speedometer::arc_color(0.0);
    EXPECT_NEAR(red.r, 1.0, 1e-6);
    EXPECT_NEAR(red.g, 0.3, 1e-6);
    EXPECT_NEAR(yellow.g, 0.8, 1e-6);
    EXPECT_NEAR(green.g, 0.9, 1e-6);
}

TEST(HiResViewWidget, RenderSizeScaleAndMultisampling) {
    SceneTree tree;
    auto* box = tree.get_root()->create_child<SubViewportContainer>("View1");
    box->set_size(Vec2(640, 360));
    SubViewport* inner = box->create_child<SubViewport>("Viewport");
    SubViewport* vp = HiResView::prepare(box);
    ASSERT_EQ(vp, inner);
    EXPECT_FALSE(box->stretch);
    auto* view = dynamic_cast<HiResView*>(vp->get_parent());
    ASSERT_TRUE(view);
    struct Case {
        Vec2 size;
        double scale;
        glm::ivec2 pixels, units;
        SubViewport::Msaa msaa;
    };
    const Case cases[] = {
        {{640, 360}, 1.0, {640, 360}, {640, 360}, SubViewport::Msaa::MSAA_4X},
        {{640, 360}, 2.0, {1280, 720}, {640, 360}, SubViewport::Msaa::MSAA_4X},  // the HUD keeps its layout
        {{1920, 1080}, 2.0, {3840, 2160}, {1920, 1080}, SubViewport::Msaa::MSAA_2X},  // a 4K picture
        {{1280, 720}, 2.0, {2560, 1440}, {1280, 720}, SubViewport::Msaa::MSAA_4X},   // at most 4,000,000 px
    };
    for (const Case& c : cases) {
        HiResView::display_scale = c.scale;
        view->set_size(c.size);
        view->refit();
        EXPECT_EQ(vp->get_size(), c.pixels);
        EXPECT_EQ(vp->get_size_2d(), c.units);
        EXPECT_EQ(vp->get_msaa(), c.msaa);
    }
    // A hidden view (no size) keeps its last render size.
    view->set_size(Vec2(0, 0));
    view->refit();
    EXPECT_EQ(vp->get_size(), (glm::ivec2{2560, 1440}));
    HiResView::display_scale = 1.0;
}

TEST(HiResViewWidget, MobileKeepsTheContainersOwnView) {
    SceneTree tree;
    auto* box = tree.get_root()->create_child<SubViewportContainer>("View1");
    SubViewport* inner = box->create_child<SubViewport>("Viewport");
    Features::set_mobile(true);
    SubViewport* vp = HiResView::prepare(box);
    Features::set_mobile(false);
    EXPECT_EQ(vp, inner);
    EXPECT_EQ(vp->get_parent(), box);
    EXPECT_TRUE(box->stretch);
}
