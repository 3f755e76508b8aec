/*
 * Follows text from a font name to the quads that draw it. A name and a weight resolve to an
 * installed face, the face places glyphs on pages kept by size and outline as they are asked for,
 * and a label builds its mesh from the uvs of those glyphs. A page may grow when a glyph is added,
 * which changes the uvs of the glyphs already on it, so glyphs and meshes have to be asked for
 * again afterwards. The fallback list and the layout generation are static, shared by the fonts of
 * the process.
 */
#include "engine/render/font.h"
#include "engine/render/font_table.h"
#include "engine/render/label_3d.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

// Name and weight choose the face together: the same name gives three different files at 0, 650
// and 780. A name the table does not know, or a path leading elsewhere, ends at the fallback face
// and not at the path asked for.
TEST(FontTable, GameNamesResolveToInstalledFaces) {
    struct Case {
        const char* name;
        int weight;
        const char* expect;
    };
    const Case cases[] = {
        {"assets/fonts/Saira.ttf", 0, "OpenSans-Regular.ttf"},
        {"assets/fonts/Saira.ttf", 780, "OpenSans-ExtraBold.ttf"},
        {"res://assets/fonts/Saira.ttf", 650, "OpenSans-Bold.ttf"},
        {"assets/fonts/LilitaOne-Regular.ttf", 0, "Lato-Black.ttf"},
        {"assets/fonts/Unbekannt.ttf", 0, "DejaVuSans.ttf"},
        {"../../etc/passwd", 0, "DejaVuSans.ttf"},
    };
    for (const Case& c : cases) {
        std::string f = FontTable::resolve(c.name, c.weight);
        // Compares the file name alone, so the folder the faces are installed in may differ; the
        // next check makes sure the full path exists.
        EXPECT_EQ(std::filesystem::path(f).filename().string(), c.expect) << c.name << " " << c.weight;
        EXPECT_TRUE(std::filesystem::exists(f)) << f;
    }
}

TEST(Font, EveryGlyphTheGameShowsIsFound) {
    auto sign = Font::load("assets/fonts/Saira.ttf")->with_variation("wght", 780);
    EXPECT_EQ(std::filesystem::path(sign->get_file()).filename().string(), "OpenSans-ExtraBold.ttf");
    auto title = Font::load("assets/fonts/LilitaOne-Regular.ttf");
    for (const auto& font : {sign, title}) {
        for (char32_t c : Font::decode_utf8("äöüßÄÖÜ„“–·×★◀▶←→↑↓⇄❚0123456789AZaz!?")) {
            const Font::Glyph& g = font->get_glyph(c, 32);
            EXPECT_TRUE(g.found) << std::hex << uint32_t(c);
            EXPECT_GT(g.advance, 0.0f) << std::hex << uint32_t(c);
        }
    }
    // A space has an advance but nothing to draw; an outline glyph is larger than the plain one.
    EXPECT_EQ(title->get_glyph(U' ', 32).page, -1);
    const Font::Glyph& plain = title->get_glyph(U'H', 48);
    const Font::Glyph& outlined = title->get_glyph(U'H', 48, 4);
    // An outline of 4 pixels widens the glyph on its left and its right, hence 8: a plain width of
    // 30 may come out between 27.5 + 8 and 32.5 + 8.
    EXPECT_NEAR(outlined.size.x, plain.size.x + 8, 2.5f);
    EXPECT_GT(title->get_string_size("Hallo Welt", 32).x, title->get_string_size("Hallo", 32).x);
    EXPECT_GT(title->get_page_count(32), 0);
}

TEST(Font, LargeSizesGetSmallPagesThatStillHoldTheirGlyphs) {
    auto sign = Font::load("assets/fonts/Saira.ttf")->with_variation("wght", 780);
    // A sign's size fills pages of 512: a second page opens when one is full.
    for (char32_t c : Font::decode_utf8("STARTZIEL0123456789ABCDEFGHJKMNOPQUVWXY")) {
        const Font::Glyph& g = sign->get_glyph(c, 160);
        EXPECT_GE(g.page, 0) << std::hex << uint32_t(c);
    }
    // The text holds 36 different characters, repeated ones adding nothing new, and at this size
    // they do not fit on one page.
    EXPECT_GT(sign->get_page_count(160), 1);
    EXPECT_EQ(sign->get_page_texture(160, 0, 0)->get_width(), 512);
    // The largest size with the widest outline still fits its page.
    const Font::Glyph& huge = sign->get_glyph(U'W', Font::MAX_SIZE, Font::MAX_OUTLINE);
    // Page -1 means nothing was placed, as for the space in the test before, so 0 or more shows
    // that the glyph found room.
    EXPECT_GE(huge.page, 0);
    EXPECT_GT(huge.size.x, float(Font::MAX_SIZE) * 0.5f);
}

TEST(Font, AFileThatIsNoFontFallsBackAndAFontOutlivesItsFile) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("quimo_fonts_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string whole;
    {
        std::ifstream in(dejavu, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    // A missing file leaves the string empty and ends the test here. The size also guarantees that
    // the 2000 bytes of the halb.ttf case are a true cut.
    ASSERT_GT(whole.size(), 4096u);
    struct Case {
        const char* file;
        std::string bytes;  // none: a folder of that name
        bool is_font;
    };
    const Case cases[] = {
        {"leer.ttf", "", false},
        {"kaputt.ttf", std::string(5000, 'x'), false},
        {"halb.ttf", whole.substr(0, 2000), false},
        {"ordner.ttf", "-", false},
        {"echt.ttf", whole, true},
    };
    // A copy, not a reference: the font is held only by the temporary pointer here, and a
    // reference could outlive the glyph it names.
    const Font::Glyph reference = Font::load(dejavu)->get_glyph(U'Q', 40);
    ASSERT_TRUE(reference.found);
    for (const Case& c : cases) {
        const fs::path path = dir / c.file;
        // Only "-" makes a folder; empty bytes write an empty file, the leer.ttf case. The stream
        // is a temporary, so it is closed and flushed before the font is loaded.
        if (c.bytes == "-")
            fs::create_directories(path);
        else
            std::ofstream(path, std::ios::binary) << c.bytes;
        testing::internal::CaptureStderr();
        auto font = Font::load(path.string());
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(font) << c.file;
        // Both sides are booleans: the real font must report the path it was given, and each of
        // the others must report a different file.
        EXPECT_EQ(font->get_file() == path.string(), c.is_font) << c.file << " " << font->get_file();
        // Gone from the disk after loading: its glyphs are drawn all the same.
        fs::remove_all(path);
        const Font::Glyph& g = font->get_glyph(U'Q', 40);
        EXPECT_TRUE(g.found) << c.file;
        // The broken files must match too, which ties their fallback to the measures of the
        // reference face.
        EXPECT_EQ(g.size, reference.size) << c.file;
        EXPECT_EQ(g.advance, reference.advance) << c.file;
    }
    fs::remove_all(dir);
}

TEST(Font, Utf8DecodingReplacesBrokenBytes) {
    EXPECT_EQ(Font::decode_utf8("Größe"), std::u32string(U"Größe"));
    EXPECT_EQ(Font::decode_utf8("\xC3"), std::u32string(U"\uFFFD"));             // cut short
    // The escape ends before z because z is no hex digit; a letter from a to f would be read as
    // part of it.
    EXPECT_EQ(Font::decode_utf8("a\xFFz"), std::u32string(U"a\uFFFDz"));          // never valid
    // The payload bits give 0x2F, a slash that needs only one byte. The whole sequence becomes one
    // replacement character, not one for each byte.
    EXPECT_EQ(Font::decode_utf8("\xC0\xAF"), std::u32string(U"\uFFFD"));          // overlong '/'
    // Decodes to 0xD800, the first surrogate, and again three bytes give a single replacement.
    EXPECT_EQ(Font::decode_utf8("\xED\xA0\x80"), std::u32string(U"\uFFFD"));      // surrogate
    // Unknown code points render as the fallback's missing glyph without failing.
    auto f = Font::load("assets/fonts/Saira.ttf");
    EXPECT_FALSE(f->get_glyph(0x10FFFD, 16).found);
}

TEST(Label3D, BuildsGlyphQuadsWithOutlineBehind) {
    Label3D label;
    label.set_text("Ziel");
    label.set_font_size(32);
    label.set_pixel_size(0.01);
    label.set_outline_size(8);
    // Counts the glyphs of the text once, although the outline layer draws them a second time.
    EXPECT_EQ(label.get_glyph_count(), 4);
    auto mesh = label.get_mesh();
    ASSERT_EQ(mesh->get_surface_count(), 2);  // outline layer, then the text
    EXPECT_LT(mesh->surface_get_material(0)->render_priority, mesh->surface_get_material(1)->render_priority);
    Aabb short_box = label.get_aabb();
    // At 0.01 per pixel the tolerance of 0.05 is five pixels, room for glyphs whose ink is not
    // centred in their advance.
    EXPECT_NEAR(short_box.center().x, 0.0, 0.05);  // centred on its position
    label.set_text("Ziel erreicht");
    // The text has 13 characters; the space has no picture and is not counted.
    EXPECT_EQ(label.get_glyph_count(), 12);
    EXPECT_GT(label.get_aabb().size.x, short_box.size.x * 2);
    label.set_text("Zwei\nZeilen");
    EXPECT_GT(label.get_aabb().size.y, short_box.size.y * 1.5);
    label.set_outline_size(0);
    EXPECT_EQ(label.get_mesh()->get_surface_count(), 1);
    label.set_text("");
    EXPECT_EQ(label.get_glyph_count(), 0);
}

// A machine without any readable face: every text would vanish, so that is said once.
TEST(Font, NoReadableFaceIsSaidOnce) {
    FontTable::set_fallback_files({"/nonexistent/quimo/Ersatz.ttf"});
    testing::internal::CaptureStderr();
    auto a = Font::load("/nonexistent/quimo/Titel.ttf");
    auto b = Font::load("/nonexistent/quimo/Text.ttf", 700);
    std::string err = testing::internal::GetCapturedStderr();
    // Must come before the ASSERT below: a failed ASSERT leaves the test at once, and the tests
    // after it would still run with the unreadable fallback.
    FontTable::set_fallback_files({});
    ASSERT_TRUE(a && b);
    const std::string line = "Font: keine Schrift lesbar";
    size_t first = err.find(line);
    EXPECT_NE(first, std::string::npos) << err;
    // Searching from first + 1 finds a second message. If there is no first one, npos + 1 wraps to
    // 0 and this check passes, so the check above is the one that reports it.
    EXPECT_EQ(err.find(line, first + 1), std::string::npos) << err;
    EXPECT_NE(err.find("/nonexistent/quimo/Ersatz.ttf"), std::string::npos) << err;
}

namespace {

// A glyph's place on its page in pixels, and the coverage it holds there.
struct Placed {
    // Left, top, right, bottom; right and bottom are exclusive.
    glm::vec4 rect;
    std::vector<float> alpha;
};

// Turns the glyph's uvs back into pixels with the page's present size and reads the alpha there
// row by row. A uv of 0.25 on a side of 128 is pixel 32; on a side of 256 the same pixel has uv
// 0.125. The glyph needs a page, so a space cannot be passed.
Placed placed(Font& font, char32_t cp, int size) {
    const Font::Glyph& g = font.get_glyph(cp, size);
    auto page = font.get_page_texture(size, 0, g.page)->get_image();
    const glm::vec2 side(page->get_width(), page->get_height());
    Placed p{glm::vec4(g.uv0 * side, g.uv1 * side), {}};
    for (int y = int(p.rect.y); y < int(p.rect.w); ++y)
        for (int x = int(p.rect.x); x < int(p.rect.z); ++x) p.alpha.push_back(page->get_pixel(x, y).a);
    return p;
}

// Leaves out the capital Q, which the tests place first and then compare after these glyphs have
// filled the page.
const char* const MANY = "ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz";

}  // namespace

TEST(Font, PagesCoverTheirGlyphsAndGrowWithoutMovingThem) {
    auto font = Font::load("assets/fonts/Saira.ttf");
    const int size = 48;
    const Placed before = placed(*font, U'Q', size);
    // This pointer is held while the page grows, and the sizes read through it later must be
    // larger: the texture grows in place and is not replaced.
    auto page = font->get_page_texture(size, 0, font->get_glyph(U'Q', size).page);
    const int w0 = page->get_width(), h0 = page->get_height();
    // One glyph does not hold a whole page.
    EXPECT_LT(w0 * h0, 512 * 512);
    const uint64_t layout = Font::layout_generation();
    // The glyphs are asked for only to place them on the page; the results are not used.
    for (char32_t c : Font::decode_utf8(MANY)) font->get_glyph(c, size);
    EXPECT_GT(page->get_width() * page->get_height(), w0 * h0);
    EXPECT_GT(Font::layout_generation(), layout);
    // The earlier glyph's uvs follow the grown page: same pixels, same coverage.
    const Placed after = placed(*font, U'Q', size);
    EXPECT_EQ(after.rect, before.rect);
    EXPECT_EQ(after.alpha, before.alpha);
    // Every glyph lies inside its page's picture.
    for (char32_t c : Font::decode_utf8(MANY)) {
        // Asked for again after the filling, since uvs read earlier would refer to a smaller page.
        const Font::Glyph& g = font->get_glyph(c, size);
        ASSERT_GE(g.page, 0);
        EXPECT_LE(g.uv1.x, 1.0f);
        EXPECT_LE(g.uv1.y, 1.0f);
    }
}

namespace {

void set_text(Label3D& label, const std::shared_ptr<Font>& font, int size, const char* text) {
    label.set_font(font);
    label.set_font_size(size);
    label.set_text(text);
}

}  // namespace

TEST(Label3D, ItsQuadsFollowAGlyphPageThatGrew) {
    auto font = Font::load("assets/fonts/Saira.ttf");
    const int size = 40;
    Label3D label;
    set_text(label, font, size, "Q");
    // Without an outline the text is the only layer, so surface 0 below holds its uvs.
    label.set_outline_size(0);
    // Copied, because the label may build another mesh once the page has grown.
    const std::vector<glm::vec2> uvs = label.get_mesh()->get_surface(0)->arrays.uvs;
    auto page = font->get_page_texture(size, 0, 0);
    const glm::vec2 side0(page->get_width(), page->get_height());
    // Another text of the same size fills the page further: it grows.
    for (char32_t c : Font::decode_utf8(MANY)) font->get_glyph(c, size);
    const glm::vec2 side1(page->get_width(), page->get_height());
    ASSERT_NE(side1, side0);
    // No setter was called since the first mesh; asking for the mesh is what makes the label
    // notice the new layout.
    const std::vector<glm::vec2> moved = label.get_mesh()->get_surface(0)->arrays.uvs;
    ASSERT_EQ(moved.size(), uvs.size());
    // uv times side is the pixel position, which must stay the same for each corner while the uv
    // itself changes.
    for (size_t i = 0; i < uvs.size(); ++i) EXPECT_EQ(moved[i] * side1, uvs[i] * side0) << i;
}

TEST(Label3D, CopiesTakeOneNewMeshWhenAPageGrewAndLeaveTheOldOneWhole) {
    auto font = Font::load("assets/fonts/Saira.ttf");
    const int size = 46;
    Label3D label;
    set_text(label, font, size, "?");
    std::unique_ptr<Node> a = label.duplicate(), b = label.duplicate();
    auto* first = static_cast<Label3D*>(a.get());
    auto* second = static_cast<Label3D*>(b.get());
    // What a frame took from the first copy before the page grew: a draw holds its raw pointers.
    const std::shared_ptr<Mesh> taken = first->get_mesh();
    ASSERT_EQ(taken, second->get_mesh());
    // The text is the last surface with or without an outline, so surfaces - 1 finds it in both
    // cases.
    const int surfaces = taken->get_surface_count();
    const Material* material = taken->get_surface(surfaces - 1)->material.get();
    const uint64_t layout = Font::layout_generation();
    for (char32_t c : Font::decode_utf8(MANY)) font->get_glyph(c, size);
    ASSERT_NE(Font::layout_generation(), layout) << "the page grew";
    // The second copy lays the text out anew; the first and the template take that mesh as it is.
    const std::shared_ptr<Mesh> fresh = second->get_mesh();
    EXPECT_NE(fresh, taken);
    // The old mesh must keep its surfaces and the very same material object, since emptying and
    // refilling it would leave a draw's raw pointers dangling.
    EXPECT_EQ(taken->get_surface_count(), surfaces);
    EXPECT_EQ(taken->get_surface(surfaces - 1)->material.get(), material) << "the mesh a frame took stays whole";
    // Comparing pointers shows that the layout was done once and shared, not repeated by each
    // label.
    EXPECT_EQ(first->get_mesh(), fresh);
    EXPECT_EQ(label.get_mesh(), fresh);
    EXPECT_EQ(first->get_glyph_count(), 1);
    // A copy given settings of its own leaves the others' mesh alone.
    second->set_text("!");
    // Changing the text parts this copy from the shared mesh; writing into that mesh would change
    // the text of the other two labels.
    EXPECT_NE(second->get_mesh(), fresh);
    EXPECT_EQ(first->get_mesh(), fresh);
    EXPECT_EQ(fresh->get_surface_count(), surfaces);
}
