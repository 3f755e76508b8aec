/*
 * Runs WorldTextures against a scratch asset folder and checks which materials it builds, shares
 * or swaps in. A Library object writes tiny images for the texture sets a test names and registers
 * the folder; a test of the plain fallback asks for a set it did not list. The first tests inspect
 * materials returned directly, the later ones hang materials on mesh nodes, run a pass over that
 * small tree and read the result through handles they kept. The extra folder and the road length
 * are static state, so they outlast a single call and carry over from one step to the next.
 */
#include "toolkit/world_textures.h"

#include "engine/render/image.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/path_3d.h"
#include "tests/toolkit/toolkit_test_util.h"
#include "toolkit/asset_images.h"
#include "toolkit/vehicle_geometry.h"

#include <gtest/gtest.h>

namespace {

// Declare it first in a test: locals die in reverse order, so the folder stays registered until
// the materials and nodes made after it are gone.
struct Library {
    ScratchFolder dir;
    explicit Library(std::initializer_list<const char*> names) {
        std::filesystem::create_directories(dir.path / "assets/textures");
        // Two files per name, so two names give four images. The mid grey matters for the colour
        // map, because the mean brightness read back later is checked against 0.5.
        for (const char* n : names)
            for (const char* map : {"Color", "NormalGL"})
                Image::create(2, 2, Color(0.5f, 0.5f, 0.5f))->save_png(dir.file(WorldTextures::map_path(n, map)));
        AssetImages::set_extra_folder(dir.path.string(), true);
    }
    // The folder setting is static and would outlive the test, so it is replaced here. The
    // destructor body runs before `dir` is destroyed, so the setting changes while the scratch
    // folder object still exists.
    ~Library() {
        AssetImages::set_extra_folder("");
    }
};

// Callers pass a copy of their shared pointer and keep their own, which lets them read the same
// material after a pass has changed it.
MeshInstance3D* with_material(Node* parent, std::shared_ptr<Material> m) {
    return VehicleGeometry::solid(parent, Vec3(0.0), Vec3(1), std::move(m), 0.1);
}

}  // namespace

TEST(WorldTextures, TexturedMaterialsAreSharedByArguments) {
    Library lib({"Planks007"});
    auto a = WorldTextures::textured_material(WorldTextures::PLANKS, Color(0.6f, 0.4f, 0.2f), 0.5);
    // Spells out the values `a` left to the defaults. Both calls must yield one object, so sharing
    // goes by the final values; `c` differs only in 0.7 against 0.6 and must be separate.
    auto b = WorldTextures::textured_material(WorldTextures::PLANKS, Color(0.6f, 0.4f, 0.2f), 0.5, 0.5, 0.6, false);
    auto c = WorldTextures::textured_material(WorldTextures::PLANKS, Color(0.6f, 0.4f, 0.2f), 0.5, 0.5, 0.7);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // The cast gives null if the plain fallback came back, and the assertion then ends the test
    // before the pointer is used.
    auto* sm = dynamic_cast<ShaderMaterial*>(a.get());
    ASSERT_NE(sm, nullptr);
    EXPECT_EQ(sm->get_program_name(), "concrete");
    EXPECT_TRUE(sm->has_shader_parameter("tex"));
    EXPECT_TRUE(sm->has_shader_parameter("tex_normal"));
    // The world's shaders bend normals by x and y only: the GPU holds two channels of it.
    EXPECT_TRUE(sm->get_shader_parameter("tex_normal").as_texture()->is_red_green_only());
    EXPECT_FALSE(sm->get_shader_parameter("tex").as_texture()->is_red_green_only());
    // The tolerance leaves room for 8-bit rounding: 0.5 becomes 127/255 = 0.498 or 128/255 =
    // 0.502.
    EXPECT_NEAR(sm->get_shader_parameter("tex_mean").as_float(), 0.5, 0.01);
    // Without the texture: a plain two-sided material, cached too.
    auto plain = WorldTextures::textured_material("NoSuchTexture", Color(1, 0, 0), 0.3, 0.5, 0.6, true);
    auto* pm = dynamic_cast<StandardMaterial*>(plain.get());
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->cull_mode, StandardMaterial::CullMode::DISABLED);
    EXPECT_TRUE(pm->vertex_color_use_as_albedo);
    EXPECT_NEAR(pm->roughness, 0.9, 1e-9);
    EXPECT_EQ(plain, WorldTextures::textured_material("NoSuchTexture", Color(1, 0, 0), 0.3, 0.5, 0.6, true));
}

TEST(WorldTextures, FadeAndWallMaterials) {
    Library lib({"Concrete013", "PavingStones139"});
    auto f1 = WorldTextures::fade_material(WorldTextures::OVERGROWN, Color(1, 1, 1), 0.22, 0.6);
    auto f2 = WorldTextures::fade_material(WorldTextures::OVERGROWN, Color(1, 1, 1), 0.22, 0.9);
    EXPECT_NE(f1, f2);
    // Leaving out the last argument has to find `f1` again, which pins its default at 0.6.
    EXPECT_EQ(f1, WorldTextures::fade_material(WorldTextures::OVERGROWN, Color(1, 1, 1), 0.22));
    EXPECT_EQ(f1->get_program_name(), "surface_fade");
    auto w1 = WorldTextures::wall_material(Color(0.7f, 0.7f, 0.7f));
    auto w2 = WorldTextures::wall_material(Color(0.7f, 0.7f, 0.7f));
    // Unlike the fade materials, walls are not shared: equal arguments give two objects, so a
    // parameter set on one leaves the other alone.
    EXPECT_NE(w1, w2);
    auto* wall = dynamic_cast<ShaderMaterial*>(w1.get());
    ASSERT_NE(wall, nullptr);
    EXPECT_NEAR(wall->get_shader_parameter("tex_scale").as_float(), 0.3, 1e-6);
    EXPECT_FALSE(wall->has_shader_parameter("graffiti"));  // no graffiti images in this library
    // Held: a pointer into a temporary material would read freed memory.
    auto tunnel_material = WorldTextures::wall_material(Color(1, 1, 1), 0.0, false, true);
    auto* tunnel = dynamic_cast<ShaderMaterial*>(tunnel_material.get());
    ASSERT_NE(tunnel, nullptr);
    EXPECT_TRUE(tunnel->get_shader_parameter("height_from_color").as_bool());
    // Bricks are missing: a plain lit wall.
    auto bricks = WorldTextures::wall_material(Color(0.7f, 0.3f, 0.2f), 0.5, true);
    auto* bm = dynamic_cast<StandardMaterial*>(bricks.get());
    ASSERT_NE(bm, nullptr);
    EXPECT_NEAR(bm->roughness, 1.0, 1e-9);
}

TEST(WorldTextures, ApplyConfiguresGroundRoadAndLavaOnce) {
    Library lib({"Ground025", "Snow005", "Asphalt001", "CastleRoad"});
    Node3D track;
    // A square centre line of 1000 m.
    auto curve = Curve3D::create();
    // Four corners make three edges, 750 m. The 1000 m expected below includes the closing edge
    // from the last point back to the first.
    for (Vec3 p : {Vec3(0, 0, 0), Vec3(250, 0, 0), Vec3(250, 0, 250), Vec3(0, 0, 250)}) curve->add_point(p);
    track.create_child<Path3D>("TrackPath")->set_curve(curve);
    auto mud = ShaderMaterial::create("materials/ground");
    // Carries no ground_texture meta, so the pass has to choose without it; this brown is expected
    // to lead to Ground025.
    mud->set_shader_parameter("color_a", Color(0.27f, 0.18f, 0.1f));
    auto snow = ShaderMaterial::create("materials/ground");
    snow->set_shader_parameter("color_a", Color(1, 1, 1));
    auto none = ShaderMaterial::create("materials/ground");
    // Same colour as `snow`, so only this meta can explain why one gets a detail texture and the
    // other does not.
    none->set_meta("ground_texture", "");
    none->set_shader_parameter("color_a", Color(1, 1, 1));
    auto cobble = ShaderMaterial::create("materials/asphalt");
    cobble->set_meta("road_texture", "cobble");
    auto road = ShaderMaterial::create("materials/asphalt");
    // A program the pass has no texture for; it must still come out marked as handled.
    auto other = ShaderMaterial::create("materials/lava_flow");
    for (auto m : {mud, snow, none, cobble, road, other}) with_material(&track, m);
    with_material(&track, mud);  // shared: configured once

    WorldTextures::apply(&track);

    // Compares texture handles, not pixels: both lookups must return the same loaded object.
    EXPECT_EQ(mud->get_shader_parameter("detail_tex").as_texture(),
              AssetImages::texture(WorldTextures::map_path("Ground025", "Color"), "test"));
    EXPECT_NEAR(mud->get_shader_parameter("detail_scale").as_float(), 0.22, 1e-6);
    EXPECT_TRUE(snow->has_shader_parameter("detail_tex"));
    EXPECT_FALSE(none->has_shader_parameter("detail_tex"));
    EXPECT_TRUE(cobble->get_shader_parameter("along_road").as_bool());
    // 220 repeats over the 1000 m lap are 0.22 per metre. A whole number of repeats lets the
    // pattern meet itself where the lap closes.
    EXPECT_NEAR(cobble->get_shader_parameter("detail_scale_along").as_float(), 220.0 / 1000.0, 1e-6);
    EXPECT_NEAR(road->get_shader_parameter("detail_scale").as_float(), 0.3, 1e-6);
    EXPECT_FALSE(road->has_shader_parameter("along_road"));
    EXPECT_FALSE(other->has_shader_parameter("detail_tex"));
    for (auto m : {mud, snow, none, cobble, road, other}) EXPECT_TRUE(m->has_meta("world_textures"));
    EXPECT_NEAR(WorldTextures::road_length(), 1000.0, 1e-9);

    // A second pass changes nothing.
    mud->set_shader_parameter("detail_scale", 5.0);
    // 5.0 is far from the 0.22 set by the first pass, so configuring the material again would
    // show.
    WorldTextures::apply(&track);
    EXPECT_NEAR(mud->get_shader_parameter("detail_scale").as_float(), 5.0, 1e-6);

    // An arena without a centre line: no road following.
    Node3D arena;
    auto arena_road = ShaderMaterial::create("materials/asphalt");
    arena_road->set_meta("road_texture", "cobble");
    with_material(&arena, arena_road);
    WorldTextures::apply(&arena);
    EXPECT_TRUE(arena_road->has_shader_parameter("detail_tex"));
    EXPECT_FALSE(arena_road->has_shader_parameter("along_road"));
    // The length belongs to the latest pass: the 1000 m left by the track must be replaced by 0,
    // not kept.
    EXPECT_EQ(WorldTextures::road_length(), 0.0);
}

TEST(WorldTextures, LandmarksRetextureOnlyPlainParts) {
    Library lib({"Concrete013"});
    Node3D lighthouse;
    // The other three materials each add one trait to this plain kind: glow, transparency or
    // vertex colours. Each trait alone must be enough to keep the part as it was.
    auto plain = VehicleGeometry::material(Color(0.9f, 0.9f, 0.9f));
    auto glowing = VehicleGeometry::material(Color(1, 1, 0.8f));
    glowing->emission_enabled = true;
    auto glass = VehicleGeometry::material(Color(0.5f, 0.7f, 1, 0.4f));
    glass->transparency = StandardMaterial::Transparency::ALPHA;
    auto coloured = VehicleGeometry::material(Color(1, 1, 1));
    coloured->vertex_color_use_as_albedo = true;
    auto* tower = with_material(&lighthouse, plain);
    auto* lamp = with_material(&lighthouse, glowing);
    auto* pane = with_material(&lighthouse, glass);
    auto* stripes = with_material(&lighthouse, coloured);
    WorldTextures::texture_landmark(&lighthouse, "lighthouse");
    auto* sm = dynamic_cast<ShaderMaterial*>(tower->get_material_override().get());
    ASSERT_NE(sm, nullptr);
    // The new shader material takes over the old part's colour, so the landmark keeps its look
    // under the texture.
    EXPECT_EQ(sm->get_shader_parameter("base_color").as_color(), Color(0.9f, 0.9f, 0.9f));
    EXPECT_NEAR(sm->get_shader_parameter("tex_strength").as_float(), 0.75, 1e-6);
    EXPECT_EQ(lamp->get_material_override(), glowing);
    EXPECT_EQ(pane->get_material_override(), glass);
    EXPECT_EQ(stripes->get_material_override(), coloured);
    Node3D unknown;
    auto* part = with_material(&unknown, plain);
    // A name without a landmark entry leaves even a plain part untouched.
    WorldTextures::texture_landmark(&unknown, "windmill");
    EXPECT_EQ(part->get_material_override(), plain);
}

TEST(WorldTextures, MeanBrightness) {
    ScratchFolder dir;
    Image::create(1, 1, Color(0, 0, 0))->save_png(dir.file("black.png"));
    // Black averages 0, but the result is held at a floor of 0.05.
    EXPECT_NEAR(WorldTextures::mean_brightness(dir.file("black.png")), 0.05, 1e-12);
    auto img = Image::create(3, 2, Color(1, 1, 1));
    img->save_png(dir.file("white.png"));
    EXPECT_NEAR(WorldTextures::mean_brightness(dir.file("white.png")), 1.0, 1e-9);
    // An unreadable path yields the middle value 0.5 instead of an error.
    EXPECT_NEAR(WorldTextures::mean_brightness(dir.file("missing.png")), 0.5, 1e-12);
}
