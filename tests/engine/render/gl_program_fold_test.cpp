// Materials that differ only in switches the program takes as uniforms share one linked program,
// and each still draws as its own; draws no light reaches go without the light loop, and a lit
// program takes its twin's place while lights reach some copy; textures are
// bound only to the units a program reads, when they change; programs no draw asks for go; a
// texture first uploaded in a pass leaves the sun map where it was (llvmpipe, offscreen).
#include "engine/render/box_mesh.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/image_texture.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/render_world.h"
#include "engine/render/shader_library.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/scene/scene_tree.h"

#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int W = 160, H = 40;

struct GlProgramFold : GlSceneTest<W, H> {
    GlProgramFold() : GlSceneTest(9) {}
    static std::shared_ptr<Texture> plain(const Color& c) { return ImageTexture::create_from_image(Image::create(4, 4, c)); }
    // Renders after which a program no draw asked for is surely gone.
    static constexpr uint64_t IDLE_OUT = GlRenderer::IDLE_PROGRAM_RENDERS + GlRenderer::PROGRAM_SWEEP_RENDERS + 1;
    // Draws until the programs earlier tests drew with are gone; the programs left.
    size_t settle() {
        for (uint64_t i = 0; i < IDLE_OUT; ++i) draw();
        return renderer->program_count();
    }
    // The pixel showing the front of the box at `x` (the boxes stand in a row along X).
    Color front_of(const Image& img, double x) {
        const Vec2 p = RenderWorld::of(tree.get_world_3d())->get_current_camera()->unproject_position(Vec3(x, 0, 0.5));
        return img.get_pixel(int(p.x), int(p.y));
    }
    // Pixels the first picture shows lit (over the black background), and those where the two
    // differ in red or green, or in blue by more than `blue_slack`.
    struct Counts {
        int lit = 0, differ = 0;
    };
    static Counts compare(const Image& first, const Image& second, float blue_slack) {
        Counts c;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const Color a = first.get_pixel(x, y), b = second.get_pixel(x, y);
                c.lit += std::max({a.r, a.g, a.b}) > 0.2f;
                c.differ += a.r != b.r || a.g != b.g || std::abs(a.b - b.b) > blue_slack;
            }
        return c;
    }
};

}  // namespace

TEST_F(GlProgramFold, UnshadedMaterialsThatDifferInTextureEmissionOrBlendShareOneProgram) {
    auto box = BoxMesh::create(Vec3(1));
    add_mesh(tree.get_root(), box, Vec3(-4, 0, 0), unlit(Color(0.9f, 0, 0)));
    draw();
    const size_t programs = renderer->program_count(), failed = renderer->failed_program_count();

    auto blue = ImageTexture::create_from_image(Image::create(4, 4, Color(0, 0, 1)));
    auto glowing = unlit(Color(0, 0, 0));
    glowing->emission_enabled = true;
    glowing->emission = Color(0, 1, 0);
    auto added = unlit(Color(0.6f, 0.6f, 0));
    added->blend_mode = StandardMaterial::BlendMode::ADD;
    struct Case {
        double x;
        std::shared_ptr<StandardMaterial> material;
        Color want;
    };
    const Case cases[] = {
        {-4, nullptr, Color(0.9f, 0, 0)},
        {-2, unlit(Color(1, 1, 1), blue), Color(0, 0, 1)},
        {0, glowing, Color(0, 1, 0)},
        {2, added, Color(0.6f, 0.6f, 0)},
        {4, unlit(Color(0.9f, 0, 0)), Color(0.9f, 0, 0)},  // flat again after the others
    };
    for (const Case& c : cases)
        if (c.material) add_mesh(tree.get_root(), box, Vec3(c.x, 0, 0), c.material);
    auto img = draw();
    EXPECT_EQ(renderer->program_count(), programs);
    EXPECT_EQ(renderer->failed_program_count(), failed);
    for (const Case& c : cases) {
        const Color got = front_of(*img, c.x);
        EXPECT_NEAR(got.r, c.want.r, 0.05f) << c.x;
        EXPECT_NEAR(got.g, c.want.g, 0.05f) << c.x;
        EXPECT_NEAR(got.b, c.want.b, 0.05f) << c.x;
    }
}

// Boxes no light reaches draw with a program without the light loop. Once a light reaches one,
// the lit program draws both in its place (one program, not two); the other box, and both once
// the light is gone, look as they did without it. After the hold the twin without the loop is back.
TEST_F(GlProgramFold, ALitProgramTakesItsTwinsPlaceAndGivesWayAgain) {
    auto box = BoxMesh::create(Vec3(1));
    auto grey = StandardMaterial::create(Color(0.5f, 0.5f, 0.5f));
    add_mesh(tree.get_root(), box, Vec3(-4, 0, 0), grey);
    add_mesh(tree.get_root(), box, Vec3(4, 0, 0), grey);
    auto dark = draw();
    const size_t programs = renderer->program_count(), failed = renderer->failed_program_count();
    EXPECT_LT(front_of(*dark, 4).r, 0.02f);  // no ambient light, no sun
    EXPECT_EQ(renderer->lit_program_count(), 0u);

    auto* lamp = tree.get_root()->create_child<OmniLight3D>();
    lamp->set_position(Vec3(4, 0, 2));
    lamp->omni_range = 2.5;
    lamp->light_energy = 2.0;
    lamp->light_color = Color(1, 0.2f, 0.2f);
    auto lit = draw();
    EXPECT_GT(front_of(*lit, 4).r, 0.2f);
    EXPECT_GT(front_of(*lit, 4).r, front_of(*lit, 4).g * 2.0f);
    EXPECT_EQ(renderer->program_count(), programs);
    EXPECT_EQ(renderer->lit_program_count(), 1u);
    for (int x = 0; x < W / 2; ++x)  // the left half, out of the lamp's reach, as it was
        for (int y = 0; y < H; ++y) ASSERT_EQ(lit->get_pixel(x, y), dark->get_pixel(x, y)) << x << "," << y;

    lamp->light_energy = 0.0;
    auto held = draw();
    EXPECT_EQ(renderer->lit_program_count(), 1u);  // drawing both boxes without a light
    EXPECT_EQ(compare(*dark, *held, 0.0f).differ, 0);
    for (uint64_t i = 0; i < GlRenderer::LIT_HOLD_RENDERS + 2 * GlRenderer::PROGRAM_SWEEP_RENDERS; ++i) draw();
    EXPECT_EQ(renderer->lit_program_count(), 0u);
    auto unlit_again = draw();
    EXPECT_EQ(renderer->program_count(), programs);
    EXPECT_EQ(renderer->failed_program_count(), failed);
    EXPECT_EQ(compare(*dark, *unlit_again, 0.0f).differ, 0);
}

// An unlit draw covering much of the view (the lit program would run the light loop's body for
// each of its pixels) keeps its program without the loop beside the lit one the small box takes.
TEST_F(GlProgramFold, AWideUnlitDrawKeepsItsTwinBesideTheLitProgram) {
    auto grey = StandardMaterial::create(Color(0.5f, 0.5f, 0.5f));
    add_mesh(tree.get_root(), BoxMesh::create(Vec3(30, 10, 0.2)), Vec3(0, 0, -3), grey);
    add_mesh(tree.get_root(), BoxMesh::create(Vec3(1)), Vec3(4, 0, 0), grey);
    auto* lamp = tree.get_root()->create_child<OmniLight3D>();
    lamp->set_position(Vec3(4, 0, 2));
    lamp->omni_range = 2.5;
    lamp->light_energy = 0.0;
    auto dark = draw();
    const size_t programs = renderer->program_count();
    lamp->light_energy = 2.0;
    auto lit = draw();
    EXPECT_GT(front_of(*lit, 4).r, 0.2f);
    EXPECT_EQ(renderer->lit_program_count(), 1u);
    EXPECT_EQ(renderer->program_count(), programs + 1);
    lamp->light_energy = 0.0;
    EXPECT_EQ(compare(*dark, *draw(), 0.0f).differ, 0);
    EXPECT_EQ(renderer->program_count(), programs + 1);
}

// A light inside a wide surface's box but out of reach of all its triangles (a long low band with
// a post at its far end) builds no lit program; one near the band does, and lights it.
TEST_F(GlProgramFold, ALightReachingOnlyTheBoxOfAWideSurfaceBuildsNoLitProgram) {
    auto band = Mesh::create();
    {
        SurfaceArrays a;
        auto quad = [&](glm::vec3 lo, glm::vec3 hi) {  // facing +Z
            const uint32_t first = uint32_t(a.positions.size());
            for (glm::vec3 p : {lo, glm::vec3(hi.x, lo.y, lo.z), hi, glm::vec3(lo.x, hi.y, lo.z)}) {
                a.positions.push_back(p);
                a.normals.push_back(glm::vec3(0, 0, 1));
            }
            for (uint32_t k : {0u, 2u, 1u, 0u, 3u, 2u}) a.indices.push_back(first + k);  // clockwise in front
        };
        constexpr int COLUMNS = 160;  // 320 triangles: five runs
        for (int i = 0; i < COLUMNS; ++i) {
            const float x0 = -3.0f + 6.0f * float(i) / COLUMNS, x1 = -3.0f + 6.0f * float(i + 1) / COLUMNS;
            quad(glm::vec3(x0, -1.5f, 0), glm::vec3(x1, -0.5f, 0));
        }
        quad(glm::vec3(-3.0f, -0.5f, 0), glm::vec3(-2.8f, 1.6f, 0));  // the post, last
        band->add_surface(std::move(a));
    }
    // Drawn whole: the runs are those of the full list.
    add_mesh(tree.get_root(), band, Vec3(0), StandardMaterial::create(Color(0.5f, 0.5f, 0.5f)))->set_full_detail(true);
    auto* lamp = tree.get_root()->create_child<OmniLight3D>();
    lamp->omni_range = 1.5;
    lamp->light_energy = 0.0;
    const size_t programs = settle();
    ASSERT_EQ(renderer->lit_program_count(), 0u);
    auto dark = draw();
    Camera3D* cam = RenderWorld::of(tree.get_world_3d())->get_current_camera();
    const Vec2 spot = cam->unproject_position(Vec3(2.5, -1, 0));
    auto band_at = [&](const Image& img) { return img.get_pixel(int(spot.x), int(spot.y)); };
    struct Case {
        Vec3 at;
        bool reaches;
    };
    const Case cases[] = {
        {Vec3(2.5, 1.4, 0.3), false},  // in the box (the post makes it tall), 1.9 above the band
        {Vec3(-1, 1.2, 0.3), false},   // out of reach of the post and the band
        {Vec3(2.5, -1, 0.5), true},
    };
    for (const Case& c : cases) {
        lamp->set_position(c.at);
        lamp->light_energy = 2.0;
        auto img = draw();
        EXPECT_EQ(renderer->lit_program_count(), c.reaches ? 1u : 0u) << c.at.x << "," << c.at.y;
        EXPECT_EQ(renderer->program_count(), programs) << c.at.x;
        if (c.reaches) {
            EXPECT_GT(band_at(*img).r - band_at(*dark).r, 0.1f);
        } else {
            EXPECT_EQ(compare(*dark, *img, 0.0f).differ, 0) << c.at.x;
        }
    }
}

// Untextured boxes between textured ones of the same program, a texture first uploaded while
// the others are bound, and a second frame drawn from what the units still hold.
TEST_F(GlProgramFold, EachSurfaceShowsItsOwnTextureFrameAfterFrame) {
    auto box = BoxMesh::create(Vec3(1));
    struct Case {
        double x;
        Color want;
        bool textured;
    };
    std::vector<Case> cases = {{-4, Color(1, 0, 0), true}, {-2, Color(0.8f, 0.8f, 0.8f), false},
                               {0, Color(0, 1, 0), true},  {2, Color(0, 0, 1), true}};
    for (const Case& c : cases) add_mesh(tree.get_root(), box, Vec3(c.x, 0, 0), c.textured ? unlit(Color(1, 1, 1), plain(c.want)) : unlit(c.want));
    Camera3D* cam = RenderWorld::of(tree.get_world_3d())->get_current_camera();
    auto check = [&](const std::shared_ptr<Image>& img, const char* when) {
        for (const Case& c : cases) {
            Vec2 p = cam->unproject_position(Vec3(c.x, 0, 0.5));
            Color got = img->get_pixel(int(p.x), int(p.y));
            EXPECT_NEAR(got.r, c.want.r, 0.05f) << when << " x " << c.x;
            EXPECT_NEAR(got.g, c.want.g, 0.05f) << when << " x " << c.x;
            EXPECT_NEAR(got.b, c.want.b, 0.05f) << when << " x " << c.x;
        }
    };
    check(draw(), "first frame");
    check(draw(), "second frame");
    cases.push_back({4, Color(1, 1, 0), true});
    add_mesh(tree.get_root(), box, Vec3(4, 0, 0), unlit(Color(1, 1, 1), plain(cases.back().want)));
    check(draw(), "a new texture among them");
}

// A texture whose materials read only red and green is held in those two channels: a patterned
// one draws, mipmaps included, as the full picture whose blue and alpha are 1.
TEST_F(GlProgramFold, ATextureReadInRedAndGreenOnlyDrawsAsItsFullPictureWithBlueOne) {
    auto pattern = [](float blue) {
        auto img = Image::create(64, 64, Color(0, 0, 0));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                img->set_pixel(x, y, Color(float((x * 7 + y) % 64) / 63.0f, float((y * 5) % 64) / 63.0f, blue));
        return ImageTexture::create_from_image(img);
    };
    auto box = BoxMesh::create(Vec3(3));
    auto m = unlit(Color(1, 1, 1), pattern(1.0f));
    auto* node = add_mesh(tree.get_root(), box, Vec3(0, 0, 0), m);
    node->set_rotation(Vec3(0.6, 0.7, 0));  // faces at angles: coarser levels sampled too
    auto full = draw();
    auto two = pattern(0.3f);
    two->set_red_green_only(true);
    m->albedo_texture = two;
    const Counts c = compare(*full, *draw(), 0.0f);
    EXPECT_GT(c.lit, 100);
    EXPECT_EQ(c.differ, 0);
}

// Grey pictures go up as their level (and alpha): drawn opaque and see-through, mipmaps
// included, they look as the same pictures with blue a step off, which keep all four channels.
TEST_F(GlProgramFold, GreyTexturesDrawAsTheirFourChannelPicturesDo) {
    auto pattern = [](float blue_step, bool see_through) {
        auto img = Image::create(64, 64, Color(0, 0, 0));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const float v = float((x * 7 + y * 3) % 64) / 63.0f * 0.9f;
                img->set_pixel(x, y, Color(v, v, v + blue_step, see_through ? float((x + y * 5) % 64) / 63.0f : 1.0f));
            }
        return ImageTexture::create_from_image(img);
    };
    auto box = BoxMesh::create(Vec3(3));
    for (bool see_through : {false, true}) {
        SCOPED_TRACE(see_through);
        auto m = unlit(Color(1, 1, 1), pattern(1.0f / 255.0f, see_through));
        if (see_through) m->transparency = StandardMaterial::Transparency::ALPHA;
        auto* node = add_mesh(tree.get_root(), box, Vec3(0, 0, 0), m);
        node->set_rotation(Vec3(0.6, 0.7, 0));
        auto four = draw();
        m->albedo_texture = pattern(0.0f, see_through);
        const Counts c = compare(*four, *draw(), 1.5f / 255.0f);
        EXPECT_GT(c.lit, 100);
        EXPECT_EQ(c.differ, 0);
        tree.get_root()->remove_child(node);
    }
}

// A texture the material holds but its program does not read (emission switched off) is never
// made into a GPU copy.
TEST_F(GlProgramFold, ATextureTheProgramDoesNotReadIsNotUploaded) {
    auto box = BoxMesh::create(Vec3(1));
    draw();
    const size_t textures = renderer->cached_texture_count();
    auto m = unlit(Color(1, 1, 1), plain(Color(1, 0, 0)));
    m->emission_texture = plain(Color(0, 1, 0));
    add_mesh(tree.get_root(), box, Vec3(0), m);
    draw();
    EXPECT_EQ(renderer->cached_texture_count(), textures + 1);
    m->emission_enabled = true;
    draw();
    EXPECT_EQ(renderer->cached_texture_count(), textures + 2);
}

// A program no draw has asked for in a while is let go, and built again the next time it is
// wanted: a lit box drawn away from the camera and back looks as it did lit the first time.
TEST_F(GlProgramFold, AProgramNoDrawAsksForGoesAndComesBackWhenWanted) {
    auto box = BoxMesh::create(Vec3(1));
    auto* shown = add_mesh(tree.get_root(), box, Vec3(4, 0, 0), StandardMaterial::create(Color(0.5f, 0.5f, 0.5f)));
    const size_t programs = settle();
    Camera3D* cam = RenderWorld::of(tree.get_world_3d())->get_current_camera();
    const Vec2 p = cam->unproject_position(Vec3(4, 0, 0.5));
    auto* lamp = tree.get_root()->create_child<OmniLight3D>();
    lamp->set_position(Vec3(4, 0, 2));
    lamp->omni_range = 2.5;
    lamp->light_energy = 2.0;
    const Color lit = draw()->get_pixel(int(p.x), int(p.y));
    ASSERT_EQ(renderer->program_count(), programs);  // the lit one in its twin's place
    ASSERT_EQ(renderer->lit_program_count(), 1u);

    shown->set_visible(false);
    for (uint64_t i = 0; i < GlRenderer::LIT_HOLD_RENDERS / 2; ++i) draw();
    EXPECT_EQ(renderer->program_count(), programs);  // not idle long enough yet
    for (uint64_t i = 0; i < IDLE_OUT; ++i) draw();
    EXPECT_EQ(renderer->program_count(), programs - 1);
    EXPECT_EQ(renderer->lit_program_count(), 0u);
    const size_t failed = renderer->failed_program_count();

    shown->set_visible(true);
    const Color again = draw()->get_pixel(int(p.x), int(p.y));
    EXPECT_EQ(renderer->program_count(), programs);
    EXPECT_EQ(renderer->failed_program_count(), failed);
    EXPECT_NEAR(again.r, lit.r, 0.01f);
    EXPECT_NEAR(again.g, lit.g, 0.01f);
    EXPECT_GT(again.r, 0.2f);
}

// Flat colours of one program come out at the levels they were given, each draw its own colour
// (the engine makes each material's colour linear for its draw).
TEST_F(GlProgramFold, FlatColoursOfOneProgramComeOutAtTheirOwnLevels) {
    auto box = BoxMesh::create(Vec3(1));
    const Color colours[] = {Color(0.25f, 0.5f, 0.75f), Color(0.75f, 0.25f, 0.5f), Color(0.04f, 0.9f, 0.1f),
                             Color(0.5f, 0.75f, 0.25f)};
    for (int i = 0; i < 4; ++i) add_mesh(tree.get_root(), box, Vec3(-3 + 2 * i, 0, 0), unlit(colours[i]));
    auto img = draw();
    Camera3D* cam = RenderWorld::of(tree.get_world_3d())->get_current_camera();
    for (int i = 0; i < 4; ++i) {
        Vec2 p = cam->unproject_position(Vec3(-3 + 2 * i, 0, 0.5));
        Color got = img->get_pixel(int(p.x), int(p.y));
        EXPECT_NEAR(got.r, colours[i].r, 1.5f / 255.0f) << i;
        EXPECT_NEAR(got.g, colours[i].g, 1.5f / 255.0f) << i;
        EXPECT_NEAR(got.b, colours[i].b, 1.5f / 255.0f) << i;
    }
}

// Lit materials with a plain emission colour and those without share one program, each glowing at
// its own level (no light, no ambient: the picture is the emission alone).
TEST_F(GlProgramFold, PlainEmissionIsAValueOfTheLitProgramNotAProgramOfItsOwn) {
    auto box = BoxMesh::create(Vec3(1));
    add_mesh(tree.get_root(), box, Vec3(-4, 0, 0), StandardMaterial::create(Color(0.5f, 0.5f, 0.5f)));
    draw();
    const size_t programs = renderer->program_count(), failed = renderer->failed_program_count();
    auto glowing = [](const Color& e, double energy) {
        auto m = StandardMaterial::create(Color(0.5f, 0.5f, 0.5f));
        m->emission_enabled = true;
        m->emission = e;
        m->emission_energy = energy;
        return m;
    };
    auto to_linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    auto to_srgb = [](float v) { return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f; };
    struct Case {
        double x;
        Color emission;
        double energy;
    };
    const Case cases[] = {{-2, Color(0.25f, 0.5f, 0.75f), 1.0}, {0, Color(0.8f, 0.3f, 0.1f), 0.5}, {2, Color(0, 0, 0), 3.0}};
    for (const Case& c : cases) add_mesh(tree.get_root(), box, Vec3(c.x, 0, 0), glowing(c.emission, c.energy));
    auto img = draw();
    EXPECT_EQ(renderer->program_count(), programs);
    EXPECT_EQ(renderer->failed_program_count(), failed);
    for (const Case& c : cases) {
        const Color got = front_of(*img, c.x);
        const float want[3] = {c.emission.r, c.emission.g, c.emission.b};
        const float have[3] = {got.r, got.g, got.b};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(have[k], to_srgb(to_linear(want[k]) * float(c.energy)), 2.0f / 255.0f) << c.x << " channel " << k;
    }
}

// A program file that draws with another's code and a preset of its own: one compiled program, each
// file's value; a material's own value still wins over the preset.
TEST_F(GlProgramFold, FilesThatDifferOnlyInAPresetShareOneProgramAndDrawTheirOwnValues) {
    ShaderLibrary& lib = ShaderLibrary::get();
    const std::string code = "render_mode unshaded;\nuniform float tint;\nvoid fragment() { ALBEDO = vec3(tint, 0.5, 0.0); }\n";
    lib.define("voreinst_a", code);
    lib.define("voreinst_b", "code_of voreinst_a;\npreset tint = 1.0;\n");
    auto box = BoxMesh::create(Vec3(1));
    auto own = ShaderMaterial::create("voreinst_b");
    own->set_shader_parameter("tint", 0.25f);
    add_mesh(tree.get_root(), box, Vec3(-4, 0, 0), ShaderMaterial::create("voreinst_a"));
    draw();
    const size_t programs = renderer->program_count(), failed = renderer->failed_program_count();
    add_mesh(tree.get_root(), box, Vec3(0, 0, 0), ShaderMaterial::create("voreinst_b"));
    add_mesh(tree.get_root(), box, Vec3(4, 0, 0), own);
    auto img = draw();
    EXPECT_EQ(renderer->program_count(), programs);
    EXPECT_EQ(renderer->failed_program_count(), failed);
    const std::pair<double, float> want[] = {{-4, 0.0f}, {0, 1.0f}, {4, 0.25f}};
    for (const auto& [x, red] : want) {
        const Color got = front_of(*img, x);
        EXPECT_NEAR(got.r, red, 1.5f / 255.0f) << x;
        EXPECT_NEAR(got.g, 0.5f, 1.5f / 255.0f) << x;
    }
}

// A texture first drawn in a frame goes up to the driver during that frame's scene: the draws after
// it still read the sun map (so the frame looks as the next one does), not the new texture.
TEST_F(GlProgramFold, ATextureFirstUploadedInAPassLeavesTheSunMapInPlace) {
    auto* sun = tree.get_root()->create_child<DirectionalLight3D>();
    sun->shadow_enabled = true;
    sun->shadow_max_distance = 40.0;
    sun->set_transform(Transform3D(basis_looking_at(Vec3(0.2, -1, -0.3)), Vec3(0)));
    auto box = BoxMesh::create(Vec3(1));
    for (int i = 0; i < 6; ++i)
        add_mesh(tree.get_root(), box, Vec3(-5 + 2 * i, -1 + 0.4 * (i % 3), -1.0 * (i % 2)),
                 StandardMaterial::create(Color(0.8f, 0.8f, 0.8f)));
    draw();
    draw();
    // A dark picture: read as the sun map, it would put everything drawn after it in shadow.
    auto dark = StandardMaterial::create(Color(1, 1, 1));
    dark->albedo_texture = plain(Color(0.05f, 0.05f, 0.05f));
    add_mesh(tree.get_root(), box, Vec3(0, 1.5, 1), dark);
    auto first = draw();
    auto second = draw();
    const Counts c = compare(*first, *second, 0.0f);
    EXPECT_GT(c.lit, 30);
    EXPECT_EQ(c.differ, 0);
}
