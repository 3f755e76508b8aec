// Painted liveries: the sheet layout, the depth raster and its coding, cutting the atlas from a
// sheet, the paint keys, the per-user cache (hit, miss, wrong size, other versions) and ids
// that try to reach outside the cache folder.
#include "engine/io/files.h"
#include "engine/render/image_texture.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "models/livery.h"
#include "tools/snapshot/galleries/models_gallery.h"
#include "toolkit/kit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A quad of two triangles between corners a and c, in the plane through a, b, c.
void quad(SurfaceArrays& s, Vec3 a, Vec3 b, Vec3 c, Vec3 d, glm::vec2 uv = glm::vec2(0.0f)) {
    // Indices count from the vertices already there, so several quads can go into one surface.
    const uint32_t base = uint32_t(s.positions.size());
    for (const Vec3& p : {a, b, c, d}) {
        s.positions.push_back(glm::vec3(p));
        s.uvs.push_back(uv);
    }
    // The triangles a-b-c and a-c-d share the diagonal from a to c. All four corners get the same
    // uv, so a quad samples a single palette cell.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) s.indices.push_back(base + i);
}

std::shared_ptr<StandardMaterial> material(const char* name, Color c) {
    auto m = StandardMaterial::create(c);
    m->set_name(name);
    return m;
}

// A box body (x from -1 to 1, y 0..1.5, z -2..2) of one material, and a wheel with another.
std::unique_ptr<Node3D> kit_car(std::shared_ptr<Material> body_mat) {
    auto root = std::make_unique<Node3D>("Kit");
    SurfaceArrays s;
    // The +X side, then the -X side, then the roof. Front, back and floor are left open, and the
    // raster test below relies on the open front.
    quad(s, {1, 0, -2}, {1, 1.5, -2}, {1, 1.5, 2}, {1, 0, 2});
    quad(s, {-1, 0, -2}, {-1, 0, 2}, {-1, 1.5, 2}, {-1, 1.5, -2});
    quad(s, {-1, 1.5, -2}, {-1, 1.5, 2}, {1, 1.5, 2}, {1, 1.5, -2});
    auto mesh = Mesh::create();
    mesh->add_surface(s, body_mat);
    auto* body = root->create_child<MeshInstance3D>("Body");
    body->set_mesh(mesh);
    auto* wheel_node = root->create_child<Node3D>("Wheel-Front");
    // Well outside the body's x range of -1 to 1, so the bounds would visibly grow if the wheel
    // were counted as body. Its mesh is called "Tyre"; only this parent's name marks it as a
    // wheel.
    wheel_node->set_position(Vec3(3, 0, 0));
    SurfaceArrays w;
    quad(w, {0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1});
    auto wheel_mesh = Mesh::create();
    wheel_mesh->add_surface(w, material("Tyre", Color(0.1f, 0.1f, 0.1f, 1)));
    wheel_node->create_child<MeshInstance3D>("Tyre")->set_mesh(wheel_mesh);
    return root;
}

// Gives each test its own user folder through the environment variable. The folder is not created
// here, so a test can check that nothing was written.
class UserFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("quimo_livery_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        ::setenv("QUIMO_USER_DIR", dir.c_str(), 1);
        // Drops what Livery holds in memory, so results from an earlier test with another folder
        // are not reused. TearDown does the same before it deletes the files.
        Livery::forget();
    }
    void TearDown() override {
        Livery::forget();
        fs::remove_all(dir);
        ::unsetenv("QUIMO_USER_DIR");
    }
    fs::path dir;
};

}  // namespace

TEST(Livery, LayoutOfAFourMetreBox) {
    const Livery::Rects r = Livery::layout(Aabb(Vec3(-1, 0, -2), Vec3(2.0, 1.5, 4.0)));
    // All views share one scale, 147 pixels per unit: 4 long gives 588, 1.5 high gives 220.5 and 2
    // wide gives 294. Views are 90 pixels apart, and each row is centred: 90 + 588 + 90 + 294 + 90
    // + 294 + 90 = 1536, the same as 135 + 588 + 90 + 588 + 135.
    const double want[5][4] = {{135, 209.75, 588, 220.5},
                               {813, 209.75, 588, 220.5},
                               {90, 520.25, 588, 294},
                               {768, 557, 294, 220.5},
                               {1152, 557, 294, 220.5}};
    for (int v = 0; v < 5; ++v) {
        SCOPED_TRACE(Livery::VIEWS[size_t(v)]);
        EXPECT_NEAR(r[size_t(v)].x, want[v][0], 1e-9);
        EXPECT_NEAR(r[size_t(v)].y, want[v][1], 1e-9);
        EXPECT_NEAR(r[size_t(v)].w, want[v][2], 1e-9);
        EXPECT_NEAR(r[size_t(v)].h, want[v][3], 1e-9);
    }
}

TEST(Livery, ViewsProjectTheBoxCorners) {
    const Aabb box(Vec3(0), Vec3(2, 1, 4));
    // This one corner tells the views apart. LEFT looks at the +X side and puts the back end at
    // its right edge; RIGHT mirrors that. FRONT has +X on its right and BACK on its left. v runs
    // from 0 at the top, and nearness is 1 on the side facing the viewer.
    const Vec3 p(2, 1, 0);  // +X, top, back end
    const struct {
        int view;
        Vec2 uv;
        double near;
    } cases[] = {{Livery::LEFT, {1, 0}, 1}, {Livery::RIGHT, {0, 0}, 0}, {Livery::TOP, {0, 0}, 1},
                 {Livery::FRONT, {1, 0}, 0}, {Livery::BACK, {0, 0}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Livery::VIEWS[size_t(c.view)]);
        EXPECT_EQ(Livery::project(c.view, p, box), c.uv);
        EXPECT_DOUBLE_EQ(Livery::nearness(c.view, p, box), c.near);
    }
}

TEST(Livery, RasterFillsKnownTrianglesAndKeepsTheNearest) {
    // Pixels start out negative, meaning nothing drawn. Larger values are nearer.
    Livery::DepthRaster r(4, 4);
    // The lower-left half of the raster (pixel centres on or below the diagonal).
    r.fill_triangle({0, 0, 0.25}, {4, 4, 0.25}, {0, 4, 0.25});
    int covered = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) covered += r.at(x, y) >= 0;
    // Row y has y + 1 covered pixels, and the four centres exactly on the diagonal count as
    // inside.
    EXPECT_EQ(covered, 10) << "4 + 3 + 2 + 1 pixel centres";
    EXPECT_LT(r.at(3, 0), 0);
    // A nearer triangle over all of it wins; a farther one changes nothing.
    r.fill_triangle({0, 0, 0.75}, {8, 0, 0.75}, {0, 8, 0.75});
    r.fill_triangle({0, 0, 0.1}, {8, 0, 0.1}, {0, 8, 0.1});
    EXPECT_DOUBLE_EQ(r.at(0, 0), 0.75);
    EXPECT_DOUBLE_EQ(r.at(0, 3), 0.75);
    // Degenerate and far-outside triangles draw nothing and never write out of bounds.
    Livery::DepthRaster empty(3, 3);
    empty.fill_triangle({0, 0, 1}, {1, 1, 1}, {2, 2, 1});
    empty.fill_triangle({-100, -100, 1}, {-50, -100, 1}, {-100, -50, 1});
    // Coordinates that are not numbers have to be dropped before they become pixel positions, for
    // comparisons with NaN do not limit a range.
    empty.fill_triangle({0, 0, NAN}, {NAN, 3, 1}, {3, 0, 1});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_LT(empty.at(x, y), 0);
}

TEST(Livery, DepthIsCodedInRedAndGreen) {
    Livery::DepthRaster r(2, 1);
    r.fill_triangle({0, -1, 0.5}, {4, -1, 0.5}, {0, 3, 0.5});
    Image img(3, 2, Color(0, 0, 0, 0));
    r.write(img, 1, 1);
    const Color c = img.get_pixel(1, 1);
    // Red holds the whole steps and green the fraction: 0.5 * 255 = 127.5 gives red 127 and green
    // 0.5. Read back, (127 + 0.5) / 255 is 0.5 again. Alpha 1 marks a covered pixel.
    EXPECT_NEAR(c.r, 127.0 / 255.0, 1.0 / 512);
    EXPECT_NEAR(c.g, 0.5, 1.0 / 255);
    EXPECT_EQ(c.a, 1.0f);
    EXPECT_EQ(img.get_pixel(0, 0).a, 0.0f) << "untouched pixels stay transparent";
    Image small(1, 1, Color(0, 0, 0, 0));
    r.write(small, 0, 0);  // the second pixel falls outside and is skipped
    EXPECT_EQ(small.get_pixel(0, 0).a, 1.0f);
}

TEST(Livery, BodyLeavesWheelsOutAndRasterisesItsViews) {
    auto kit = kit_car(material("Paint", Color(0.9f, 0.5f, 0.1f, 1)));
    const auto body = Livery::parts(kit.get(), false);
    ASSERT_EQ(body.size(), 1u);
    // With true the wheels are included, here after the body in tree order.
    EXPECT_EQ(Livery::parts(kit.get(), true).size(), 2u);
    EXPECT_TRUE(Livery::parts(kit.get(), true)[1].wheel) << "named by an ancestor";
    const Aabb box = Livery::bounds(body);
    EXPECT_EQ(box.position, Vec3(-1, 0, -2));
    EXPECT_EQ(box.size, Vec3(2, 1.5, 4));
    const auto rects = Livery::layout(box);
    auto depth = Livery::rasterise(body, box, rects);
    ASSERT_EQ(depth->get_width(), Livery::DEPTH_W);
    ASSERT_EQ(depth->get_height(), Livery::DEPTH_H);
    // Middle of the left view: the +X side, nearness 1; the top view sees the roof.
    auto centre = [&](int v) {
        const auto& r = rects[size_t(v)];
        // The depth image is read at half the sheet's coordinates, hence the factor 0.5 on the
        // centre of the view.
        return depth->get_pixel(int((r.x + r.w / 2) * 0.5), int((r.y + r.h / 2) * 0.5));
    };
    EXPECT_NEAR(centre(Livery::LEFT).r, 1.0, 1e-6);
    EXPECT_NEAR(centre(Livery::TOP).r, 1.0, 1e-6);
    EXPECT_EQ(centre(Livery::FRONT).a, 0.0f) << "the sides and roof are seen edge-on from the front";
    EXPECT_EQ(depth->get_pixel(2, 2).a, 0.0f) << "margins stay empty";
}

TEST(Livery, PaintKeys) {
    // Textured: palette cells; the glass cells never paint, dark cells only for "everything".
    auto tex_img = Image::create(16, 4, Color(0.9f, 0.2f, 0.1f, 1));
    tex_img->set_pixel(5, 1, Color(0.05f, 0.05f, 0.05f, 1));
    auto textured = material("Palette", Color(1, 1, 1, 1));
    textured->albedo_texture = ImageTexture::create_from_image(tex_img);
    auto root = std::make_unique<Node3D>("Kit");
    SurfaceArrays s;
    // Aims at the middle of a cell, away from its borders: cell (2, 0) gives u = 2.5 / 16 and v =
    // 0.5 / 4.
    auto cell = [](int x, int y) { return glm::vec2((x + 0.5f) / 16.0f, (y + 0.5f) / 4.0f); };
    // The quads have areas of 4, 0.2, 2 and 3. The second fails on its size alone, the third on
    // its colour, and the last is large and bright and so is ruled out only by its cell.
    quad(s, {0, 0, 0}, {0, 1, 0}, {0, 1, 4}, {0, 0, 4}, cell(2, 0));  // big bright panel
    quad(s, {0, 0, 5}, {0, 1, 5}, {0, 1, 5.2}, {0, 0, 5.2}, cell(3, 0));  // bright, too small
    quad(s, {0, 0, 6}, {0, 1, 6}, {0, 1, 8}, {0, 0, 8}, cell(5, 1));  // dark
    quad(s, {0, 0, 9}, {0, 1, 9}, {0, 1, 12}, {0, 0, 12}, cell(0, 3));  // glass
    auto mesh = Mesh::create();
    mesh->add_surface(s, textured);
    root->create_child<MeshInstance3D>("Body")->set_mesh(mesh);
    const auto body = Livery::parts(root.get(), false);
    EXPECT_EQ(Livery::paint_keys(body, false), (std::set<std::string>{"cell:2,0"}));
    EXPECT_EQ(Livery::paint_keys(body, true), (std::set<std::string>{"cell:2,0", "cell:3,0", "cell:5,1"}));
    // The mask marks palette cells, so a "mat:" key in the same set has to pass through without an
    // effect.
    auto mask = Livery::paint_mask({"cell:2,0", "mat:x/ffffffff"});
    EXPECT_EQ(mask->get_pixel(2, 0), Color(1, 1, 1, 1));
    EXPECT_EQ(mask->get_pixel(3, 0), Color(0, 0, 0, 1));

    // Untextured: one key per material name and colour; a dark colour never paints.
    auto dull = material("Dull", Color(0.28f, 0.3f, 0.3f, 1));
    // An untextured material ignores the uv; its name and colour make up the key.
    EXPECT_EQ(Livery::key_of(dull.get(), glm::vec2(0.7f)), "mat:Dull/" + Color(0.28f, 0.3f, 0.3f, 1).to_html());
    auto kit = kit_car(dull);
    EXPECT_TRUE(Livery::paint_keys(Livery::parts(kit.get(), false), false).empty());
    // The body's three quads share one material, which gives a single key.
    EXPECT_EQ(Livery::paint_keys(Livery::parts(kit.get(), false), true).size(), 1u);
}

TEST(Livery, FindContentAndCutTheAtlas) {
    const Color paper(0.95f, 0.95f, 0.9f, 1);
    const Color paint(0.1f, 0.3f, 0.8f, 1);
    const Aabb box(Vec3(-1, 0, -2), Vec3(2.0, 1.5, 4.0));
    const auto rects = Livery::layout(box);
    // The left view painted exactly over its rectangle, slightly off its place on the sheet.
    auto sheet_of = [&](int scale) {
        auto sheet = Image::create(Livery::SHEET_W * scale, Livery::SHEET_H * scale, paper);
        const auto& r = rects[Livery::LEFT];
        sheet->fill_rect(int((r.x + 6) * scale), int((r.y - 4) * scale), int(r.w * scale), int(r.h * scale), paint);
        return sheet;
    };
    // Holds the image for the rest of the test, as sheet is just a reference into it.
    const auto sheet_held = sheet_of(1);
    const Image& sheet = *sheet_held;
    const auto& r = rects[Livery::LEFT];
    // The search area reaches 40 pixels past the rectangle on each side, enough to contain the
    // shifted paint with paper around it. An area of plain paper gives an empty box.
    const Livery::Box found = Livery::find_content(sheet, {int(r.x - 40), int(r.y - 40), int(r.w + 80), int(r.h + 80)}, paper);
    EXPECT_NEAR(found.x, r.x + 6, 2);
    EXPECT_NEAR(found.w, r.w + 2, 3);
    EXPECT_TRUE(Livery::find_content(sheet, {0, 0, 60, 60}, paper).empty());

    auto atlas = Livery::build_atlas(sheet, rects, nullptr, false);
    ASSERT_EQ(atlas->get_width(), Livery::SHEET_W);
    const Color mid = atlas->get_pixel(int(r.x + r.w / 2), int(r.y + r.h / 2));
    // Blue is 0.8 in the paint and 0.9 in the paper, so the tolerance of 0.02 tells them apart.
    EXPECT_NEAR(mid.b, paint.b, 0.02);
    EXPECT_EQ(atlas->get_pixel(int(rects[Livery::TOP].x + 20), int(rects[Livery::TOP].y + 20)).a, 0.0f)
        << "a view without paint stays transparent";
    // A sheet at twice the size is read at scale 2 and gives the same atlas.
    auto twice = Livery::build_atlas(*sheet_of(2), rects, nullptr, false);
    ASSERT_EQ(twice->get_width(), atlas->get_width());
    const Color mid2 = twice->get_pixel(int(r.x + r.w / 2), int(r.y + r.h / 2));
    EXPECT_NEAR(mid2.b, mid.b, 0.02);
    EXPECT_EQ(Livery::build_atlas(sheet, rects, nullptr, true)->get_width(), Livery::SHEET_W * Livery::ATLAS_UPSCALE);
}

TEST(Livery, PaperInsideTheBodyOutlineIsReplaced) {
    const Color paper(0.95f, 0.95f, 0.9f, 1);
    const Color paint(0.8f, 0.2f, 0.1f, 1);
    // A wedge: seen from the side its body covers the lower-left half of the view.
    auto root = std::make_unique<Node3D>("Keil");
    SurfaceArrays s;
    // The same triangle on both sides, low at the back and full height at the front. The left view
    // puts the front at its left edge, so the body fills the pixels where u is at most v.
    for (double x : {1.0, -1.0}) {
        const uint32_t base = uint32_t(s.positions.size());
        s.positions.insert(s.positions.end(), {glm::vec3(x, 0, -2), glm::vec3(x, 0, 2), glm::vec3(x, 1.5, 2)});
        s.indices.insert(s.indices.end(), {base, base + 1, base + 2});
    }
    auto mesh = Mesh::create();
    mesh->add_surface(s, material("Paint", paint));
    root->create_child<MeshInstance3D>("Body")->set_mesh(mesh);
    const auto body = Livery::parts(root.get(), false);
    const Aabb box = Livery::bounds(body);
    const auto rects = Livery::layout(box);
    auto depth = Livery::rasterise(body, box, rects);
    // The painter stopped a few pixels short of the outline, leaving paper inside it.
    auto sheet = Image::create(Livery::SHEET_W, Livery::SHEET_H, paper);
    const auto& r = rects[Livery::LEFT];
    // The paint ends 0.03 short of the diagonal, about 17 pixels across at a width of 588. This
    // leaves a band that belongs to the body but still shows paper.
    for (int y = int(r.y); y < int(r.y + r.h); ++y)
        for (int x = int(r.x); x < int(r.x + r.w); ++x)
            if ((x - r.x) / r.w <= (y - r.y) / r.h - 0.03) sheet->set_pixel(x, y, paint);
    // Counts the atlas pixels that look like paper, leaving out a border of 2 pixels. Red and
    // green are enough, since the paint's green of 0.2 is far from the paper's 0.95.
    auto papery = [&](const Image& atlas) {
        int count = 0;
        for (int y = int(r.y) + 2; y < int(r.y + r.h) - 2; ++y)
            for (int x = int(r.x) + 2; x < int(r.x + r.w) - 2; ++x) {
                const Color c = atlas.get_pixel(x, y);
                count += std::abs(c.r - paper.r) < 0.05f && std::abs(c.g - paper.g) < 0.05f;
            }
        return count;
    };
    EXPECT_GT(papery(*Livery::build_atlas(*sheet, rects, nullptr, false)), 1000) << "without the depth image";
    // With the depth image, paper inside the outline has to be painted over and paper outside it
    // has to go too, so not one such pixel may remain.
    EXPECT_EQ(papery(*Livery::build_atlas(*sheet, rects, depth.get(), false)), 0);
}

TEST(Livery, LanczosKeepsFlatAreasFlat) {
    Image img(37, 23, Color(0.2f, 0.4f, 0.6f, 1));
    // Enlarges the width and shrinks the height in one call. The two corner pixels matter most:
    // there the filter reaches past the edge, and its weights still have to add up to one.
    img.resize_lanczos(80, 9);
    ASSERT_EQ(img.get_width(), 80);
    ASSERT_EQ(img.get_height(), 9);
    for (const auto& [x, y] : {std::pair{0, 0}, {79, 8}, {40, 4}}) {
        const Color c = img.get_pixel(x, y);
        EXPECT_NEAR(c.r, 0.2, 1.0 / 255);
        EXPECT_NEAR(c.b, 0.6, 1.0 / 255);
    }
}

TEST(Livery, FileNamesComeOnlyFromCleanIds) {
    const struct {
        const char* id;
        const char* clean;
    } cases[] = {{"sedan", "sedan"},           {"../../etc/passwd", "etcpasswd"}, {"a/b\\c", "abc"},
                 {"Kart", "art"},              {"", ""},                          {"/", ""},
                 {"x_1\n.png", "x_1png"},      {"ü", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Unwanted characters are dropped, not replaced or converted: "Kart" loses its capital and
        // becomes "art", while the underscore in "x_1" stays. An id made only of such characters
        // ends up empty.
        EXPECT_EQ(Livery::file_id(c.id), c.clean);
        EXPECT_EQ(Livery::depth_cache_name(c.id).find('/'), std::string::npos);
        EXPECT_EQ(Livery::atlas_cache_name(c.id, 12).find('/'), std::string::npos);
    }
    EXPECT_EQ(Livery::atlas_cache_name("sedan", 1234), "sedan_1234_v9.png");
    EXPECT_EQ(Livery::depth_cache_name("sedan"), "sedan_tiefe_v9.png");
    // Cleaned, this becomes "liveriessedan", which has no sheet; the path it spells out is not
    // followed.
    EXPECT_FALSE(Livery::has_livery("../liveries/sedan"));
    EXPECT_FALSE(Livery::has_livery(""));
    EXPECT_EQ(Livery::sheet_path("../../sedan/.."), Livery::sheet_path("sedan")) << "never a path outside the sheets";
}

TEST_F(UserFolder, TheTestSheetPaintsItsKitModelAndIsCached) {
    if (!Livery::has_livery(ModelsGallery::LIVERY_ID)) GTEST_SKIP() << "the livery sheet is not generated";
    // Files of older sheets and versions, and whatever else lies in the folder, stay.
    const fs::path f = dir / "liveries";
    fs::create_directories(f);
    // These differ from the current names in the stamp, the version, the ending or the id.
    // "sedan_100_v9.png" even has the current version, so only the stamp sets it apart.
    const std::vector<std::string> older = {"sedan_100_v9.png", "sedan_100_v8.png", "sedan_tiefe_v8.png",
                                            "sedan_note.txt", "other_100_v8.png"};
    for (const std::string& name : older) Files::write_atomic((f / name).string(), "x");
    auto holder = Kit::spawn_fitted(ModelsGallery::LIVERY_MODEL, 4.3);
    ASSERT_TRUE(Livery::apply(holder.get(), ModelsGallery::LIVERY_ID));
    int painted = 0, wheels = 0;
    // The model is the holder's first child. The parts are listed with the wheels so that both
    // outcomes can be checked: body parts get the livery shader, wheels do not.
    for (const auto& part : Livery::parts(holder->get_child(0), true)) {
        auto* m = dynamic_cast<ShaderMaterial*>(part.mesh->get_surface_override_material(0).get());
        if (part.wheel) {
            wheels += m == nullptr;
            continue;
        }
        ASSERT_TRUE(m) << part.mesh->get_name();
        EXPECT_EQ(m->get_program_name(), "car_livery");
        for (const char* p : {"albedo", "livery", "depth_map", "depth_tolerance", "mesh_to_root", "box_min", "box_size",
                              "rect_left", "rect_back"})
            EXPECT_TRUE(m->has_shader_parameter(p)) << p;
        ++painted;
    }
    EXPECT_GT(painted, 0);
    EXPECT_GT(wheels, 0) << "wheels keep their materials";

    // The run's cache wrote both files; a second run reads them without rebuilding.
    const fs::path depth = dir / "liveries" / Livery::depth_cache_name("sedan");
    // The sheet's stamp is part of the name, so a sheet with another stamp looks for another file
    // and does not pick up this one.
    const fs::path atlas = dir / "liveries" / Livery::atlas_cache_name("sedan", Livery::stamp_of(Livery::sheet_path("sedan")));
    ASSERT_TRUE(fs::exists(depth));
    ASSERT_TRUE(fs::exists(atlas));
    for (const std::string& name : older) EXPECT_TRUE(fs::exists(f / name)) << name;
    const auto written = fs::last_write_time(atlas);
    // Empties the memory, so the next apply has to go to the files. An unchanged write time then
    // shows that the atlas was read and not written anew.
    Livery::forget();
    auto again = Kit::spawn_fitted(ModelsGallery::LIVERY_MODEL, 4.3);
    EXPECT_TRUE(Livery::apply(again.get(), "sedan"));
    EXPECT_EQ(fs::last_write_time(atlas), written) << "a cache hit";

    // A cached picture of the wrong size is rebuilt, never read out of bounds.
    Image(10, 10, Color(1, 0, 0, 1)).save_png(atlas.string());
    Image(3, 700, Color(1, 0, 0, 1)).save_png(depth.string());
    Livery::forget();
    auto third = Kit::spawn_fitted(ModelsGallery::LIVERY_MODEL, 4.3);
    EXPECT_TRUE(Livery::apply(third.get(), "sedan"));
    auto reread = Image::load_from_file(atlas.string());
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->get_width(), Livery::SHEET_W * Livery::ATLAS_UPSCALE);
    EXPECT_EQ(Image::load_from_file(depth.string())->get_width(), Livery::DEPTH_W);
}

TEST_F(UserFolder, NoSheetOrEmptyHolderChangesNothing) {
    auto kit = kit_car(material("Paint", Color(0.9f, 0.5f, 0.1f, 1)));
    // Taken before the kit moves into the holder; the node itself stays where it is, so the
    // pointer remains valid.
    auto* body = kit->find_child_as<MeshInstance3D>("Body");
    auto holder = std::make_unique<Node3D>("Holder");
    holder->add_child(std::move(kit));
    EXPECT_FALSE(Livery::apply(holder.get(), "gibtsnicht"));
    EXPECT_EQ(body->get_surface_override_material(0), nullptr);
    Node3D empty("Leer");
    EXPECT_FALSE(Livery::apply(&empty, "sedan"));
    EXPECT_FALSE(Livery::apply(nullptr, "sedan"));
    // None of the refused calls may leave a cache folder behind, so apply has to give up before it
    // writes.
    EXPECT_FALSE(fs::exists(dir / "liveries"));
}
