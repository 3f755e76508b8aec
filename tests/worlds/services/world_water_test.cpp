// The worlds' own waters: each keeps the colours its builder gives it through the whole track build,
// no water in the program's own colours lies over or under it, and the shared water program draws
// each material's colours, also for waters that set no ripple speed (a moat, a harbour).
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/render_world.h"
#include "engine/render/shader_material.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/gl_test_context.h"
#include "tests/worlds/world_fixture.h"
#include "track/race_track.h"
#include "worlds/common/world_builders.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

ShaderMaterial* water_of(const MeshInstance3D& mi, int surface) {
    for (const auto& m : {mi.get_material_override(), mi.get_surface_override_material(surface),
                          mi.get_mesh() ? mi.get_mesh()->surface_get_material(surface) : nullptr}) {
        if (!m) continue;
        auto* sm = dynamic_cast<ShaderMaterial*>(m.get());
        return sm && sm->get_program_name() == "water" ? sm : nullptr;
    }
    return nullptr;
}


void expect_colour(const ShaderMaterial& m, const char* name, const Color& want, const std::string& where) {
    ASSERT_TRUE(m.has_shader_parameter(name)) << where << ": " << name;
    const Color got = m.get_shader_parameter(name).as_color();
    EXPECT_NEAR(got.r, want.r, 1e-3) << where << ": " << name;
    EXPECT_NEAR(got.g, want.g, 1e-3) << where << ": " << name;
    EXPECT_NEAR(got.b, want.b, 1e-3) << where << ": " << name;
}

}  // namespace

TEST(WorldWater, EachWorldsWaterKeepsItsOwnColoursThroughTheBuild) {
    WorldBuilders::install();
    const struct {
        const char* track;
        const char* node;
        Color deep, shallow;
    } cases[] = {
        {"burg", "Castle/Burggraben", Color(0.05f, 0.22f, 0.28f), Color(0.12f, 0.45f, 0.42f)},
        {"dschungel", "JungleCourse/Wasserfallbecken", Color::html("147e79"), Color::html("62bbae")},
        {"herbstwald", "AutumnCourse/Mühlbach und Waldsee", Color::html("295268"), Color::html("56838a")},
        {"bauernhof", "FarmCourse/Bachlauf", Color::html("26768d"), Color::html("6abfc6")},
        {"hafen", "Sea", Color::html("06141f"), Color::html("123547")},
    };
    // All tracks stay built side by side, so that a material one builder shares with another, or a
    // later step that writes over it, shows in the values read at the end.
    std::vector<std::unique_ptr<SceneTree>> trees;
    std::vector<RaceTrack*> tracks;
    for (const auto& c : cases) {
        trees.push_back(std::make_unique<SceneTree>());
        tracks.push_back(load_world_track(*trees.back(), c.track));
        ASSERT_NE(tracks.back(), nullptr) << c.track;
    }
    for (size_t i = 0; i < tracks.size(); ++i) {
        const auto& c = cases[i];
        auto* node = cast<MeshInstance3D>(tracks[i]->get_node_or_null(c.node));
        ASSERT_NE(node, nullptr) << c.track << "/" << c.node;
        ShaderMaterial* own = water_of(*node, 0);
        ASSERT_NE(own, nullptr) << c.track;
        expect_colour(*own, "deep", c.deep, c.track);
        expect_colour(*own, "shallow", c.shallow, c.track);
        // No plane in the program's own blue-green (such as the bridges' river plane) lies with it.
        for_each_mesh(tracks[i], [&](MeshInstance3D& mi) {
            for (int s = 0; s < mi.get_mesh()->get_surface_count(); ++s)
                if (ShaderMaterial* m = water_of(mi, s))
                    EXPECT_TRUE(m->has_shader_parameter("deep") && m->has_shader_parameter("shallow"))
                        << c.track << ": " << mi.get_path() << " draws the program's own colours";
        });
    }
}

namespace {

constexpr int W = 160, H = 90;

struct WaterPicture : GlTestContext<W, H> {
    SceneTree tree;
    void SetUp() override {
        if (!renderer) GTEST_SKIP() << NO_GL_CONTEXT;
        add_plain_background(tree.get_root(), Color(1, 1, 1), true);
        add_camera(tree.get_root(), Vec3(0, 8, 0.01), Vec3(0));
    }
};

std::shared_ptr<ShaderMaterial> water(const Color& deep, const Color& shallow, double wave_speed = 0.0) {
    auto m = ShaderMaterial::create("materials/water");
    m->set_shader_parameter("deep", deep);
    m->set_shader_parameter("shallow", shallow);
    if (wave_speed > 0.0) m->set_shader_parameter("wave_speed", wave_speed);
    return m;
}

}  // namespace

TEST_F(WaterPicture, EveryWaterDrawsInItsOwnColours) {
    const Color red(0.8f, 0.1f, 0.1f), yellow(0.8f, 0.8f, 0.1f);
    auto plane = PlaneMesh::create(Vec2(2.0));
    // Left to right: the program's own colours, a red moat, a yellow moat, a red creek with ripples.
    const double xs[4] = {-3.6, -1.2, 1.2, 3.6};
    add_mesh(tree.get_root(), plane, Vec3(xs[0], 0, 0), ShaderMaterial::create("materials/water"));
    add_mesh(tree.get_root(), plane, Vec3(xs[1], 0, 0), water(red, red));
    add_mesh(tree.get_root(), plane, Vec3(xs[2], 0, 0), water(yellow, yellow));
    add_mesh(tree.get_root(), plane, Vec3(xs[3], 0, 0), water(red, red, 0.5));
    renderer->draw_world(tree.get_world_3d(), {W, H});
    auto img = window->read_pixels();
    Camera3D* cam = RenderWorld::of(tree.get_world_3d())->get_current_camera();
    auto at = [&](double x) {
        const Vec2 p = cam->unproject_position(Vec3(x, 0, 0));
        return img->get_pixel(int(p.x), int(p.y));
    };
    const Color plain = at(xs[0]), moat_red = at(xs[1]), moat_yellow = at(xs[2]), creek = at(xs[3]);
    EXPECT_GT(plain.b, plain.r + 0.05f) << "blue-green where nothing is set";
    for (const Color& c : {moat_red, creek}) {
        EXPECT_GT(c.r, c.g + 0.3f);
        EXPECT_GT(c.r, c.b + 0.3f);
    }
    EXPECT_GT(moat_yellow.g, moat_red.g + 0.3f) << "two moats, two colours";
    EXPECT_GT(moat_yellow.r, moat_yellow.b + 0.3f);
}
