/*
 * Exercises Image and ImageTexture on the CPU, with hand-made pixels, encoded buffers and files in
 * the temp folder. The Image tests cover clipping, resampling, mipmaps and a PNG round trip, then
 * feed the decoders both broken and good data. The ImageTexture tests follow two pieces of state,
 * the content version and whether decoded pixels are held, through loading, editing and releasing.
 * Tests that write a file remove it at the end, and the last one then uses the missing file as a
 * case of its own.
 */
#include "engine/render/image.h"
#include "engine/render/image_texture.h"

#include <gtest/gtest.h>
#include <webp/encode.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// The process id keeps test runs that go on side by side from overwriting each other's files.
// Within one process the same name gives the same path, so each test needs a name of its own.
std::string temp_path(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("quimo_render_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

// The default tolerance is two steps of an 8-bit channel, which leaves room for rounding in
// decoding and resampling. Alpha is compared as well, so a transparent black does not pass for an
// opaque one.
bool near_color(const Color& a, const Color& b, float eps = 2.0f / 255) {
    return std::abs(a.r - b.r) <= eps && std::abs(a.g - b.g) <= eps && std::abs(a.b - b.b) <= eps &&
           std::abs(a.a - b.a) <= eps;
}

}  // namespace

TEST(Image, PixelsRegionsAndClipping) {
    Image img(4, 3, Color(0, 0, 1, 1));
    img.set_pixel(1, 2, Color(1, 0, 0, 1));
    EXPECT_TRUE(near_color(img.get_pixel(1, 2), Color(1, 0, 0, 1)));
    EXPECT_TRUE(near_color(img.get_pixel(9, 9), Color(0, 0, 0, 0)));  // outside reads transparent
    img.set_pixel(-1, 0, Color(1, 1, 1, 1));                          // ignored
    // The region starts at (1, 1), so its pixel (0, 1) is the red one at (1, 2) in the image.
    auto region = img.get_region(1, 1, 2, 2);
    EXPECT_EQ(region->get_width(), 2);
    EXPECT_TRUE(near_color(region->get_pixel(0, 1), Color(1, 0, 0, 1)));
    // A blit hanging over every edge copies only the overlap.
    Image dst(3, 3, Color(0, 0, 0, 0));
    // Source pixel (-1, -1) would land on (1, 1), so the first real one, (0, 0), lands on (2, 2).
    // That is the whole overlap.
    dst.blit_rect(img, -1, -1, 10, 10, 1, 1);
    EXPECT_TRUE(near_color(dst.get_pixel(0, 0), Color(0, 0, 0, 0)));
    EXPECT_TRUE(near_color(dst.get_pixel(2, 2), Color(0, 0, 1, 1)));
    EXPECT_TRUE(Image(0, 5).is_empty());
    EXPECT_TRUE(Image(Image::MAX_SIZE + 1, 1).is_empty());
}

TEST(Image, ResizeAndMipmaps) {
    Image img(8, 4, Color(1, 1, 1, 1));
    // Only the left half turns black, so the levels 4x2 and 2x1 still split cleanly between black
    // and white, and the two halves first mix in the 1x1 level.
    img.fill_rect(0, 0, 4, 4, Color(0, 0, 0, 1));
    img.generate_mipmaps();
    ASSERT_EQ(img.get_mipmap_count(), 3);  // 4x2, 2x1, 1x1
    EXPECT_EQ(img.get_mipmap_data(3).size(), 4u);
    // The mean of 0 and 255 is 127.5, and the tolerance of 1 takes either rounding. The stored
    // values are averaged as they are: averaging in linear light would give about 188.
    EXPECT_NEAR(img.get_mipmap_data(3)[0], 128, 1);  // half black, half white
    // Each new pixel covers a 4x4 block of one colour, so black and white must not bleed into each
    // other.
    img.resize(2, 1);
    EXPECT_EQ(img.get_width(), 2);
    EXPECT_TRUE(near_color(img.get_pixel(0, 0), Color(0, 0, 0, 1)));
    EXPECT_TRUE(near_color(img.get_pixel(1, 0), Color(1, 1, 1, 1)));
    img.resize(8, 8);
    EXPECT_EQ(img.get_height(), 8);
    EXPECT_TRUE(near_color(img.get_pixel(0, 4), Color(0, 0, 0, 1)));
}

TEST(Image, PngRoundTripAndAtomicSave) {
    Image img(5, 3, Color(0.2f, 0.4f, 0.6f, 0.8f));
    img.set_pixel(4, 2, Color(1, 0, 0, 1));
    std::string path = temp_path("round.png");
    ASSERT_TRUE(img.save_png(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    auto back = Image::load_from_file(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->get_width(), 5);
    EXPECT_TRUE(near_color(back->get_pixel(0, 0), Color(0.2f, 0.4f, 0.6f, 0.8f)));
    EXPECT_TRUE(near_color(back->get_pixel(4, 2), Color(1, 0, 0, 1)));
    // A failed save (no such folder) reports failure and leaves nothing behind.
    EXPECT_FALSE(img.save_png("/nonexistent-folder-quimo/x.png"));
    // This folder can be written to, as the first save showed, so the refusal comes from the image
    // having no pixels.
    EXPECT_FALSE(Image().save_png(path));
    std::filesystem::remove(path);
}

TEST(Image, MalformedInputIsRefused) {
    Image img;
    const uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_FALSE(img.load_from_memory(garbage, sizeof garbage, "garbage"));
    EXPECT_FALSE(img.load_from_memory(nullptr, 0, "nothing"));
    // A PNG cut in half.
    Image src(16, 16, Color(1, 0, 0, 1));
    std::vector<uint8_t> png = src.save_png_to_memory();
    // Half of more than 40 bytes still holds the 8-byte PNG signature, so the cut file is
    // recognisable as a PNG and breaks off later.
    ASSERT_GT(png.size(), 40u);
    EXPECT_FALSE(img.load_from_memory(png.data(), png.size() / 2, "truncated.png"));
    // The image was empty at the start, and none of the failed loads so far may leave partial
    // pixels in it.
    EXPECT_TRUE(img.is_empty());
    // A WebP header with nothing behind it.
    const uint8_t riff[] = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', ' '};
    // The size field promises 40 more bytes, but the buffer ends right after the chunk tag, at 16.
    EXPECT_FALSE(img.load_from_memory(riff, sizeof riff, "broken.webp"));
    EXPECT_FALSE(img.load("/nonexistent-file-quimo.png"));
    const char* bad_svg = "<svg xmlns='http://www.w3.org/2000/svg'><rect";
    EXPECT_FALSE(img.load_from_memory(reinterpret_cast<const uint8_t*>(bad_svg), strlen(bad_svg), "broken.svg"));
}

TEST(Image, SvgAndWebpDecode) {
    const char* svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='20'>"
        "<rect x='0' y='0' width='10' height='10' fill='#ff0000'/></svg>";
    Image img;
    // Asked for at 40x80, the 10x20 document is scaled by 4: the red square fills rows 0 to 39, so
    // row 20 is red and row 60 stays transparent.
    ASSERT_TRUE(img.load_from_memory(reinterpret_cast<const uint8_t*>(svg), strlen(svg), "icon.svg", 40, 80));
    EXPECT_EQ(img.get_width(), 40);
    EXPECT_EQ(img.get_height(), 80);
    EXPECT_TRUE(near_color(img.get_pixel(20, 20), Color(1, 0, 0, 1)));
    EXPECT_NEAR(img.get_pixel(20, 60).a, 0.0f, 1e-3f);
    // Only the width given: the height follows the document's aspect.
    ASSERT_TRUE(img.load_from_memory(reinterpret_cast<const uint8_t*>(svg), strlen(svg), "icon.svg", 16, 0));
    EXPECT_EQ(img.get_height(), 32);

    std::vector<uint8_t> rgba(8 * 8 * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i + 1] = 255, rgba[i + 3] = 255;
    uint8_t* out = nullptr;
    // The stride of 32 is 8 pixels of 4 bytes. Lossless coding keeps the green exact.
    size_t n = WebPEncodeLosslessRGBA(rgba.data(), 8, 8, 32, &out);
    ASSERT_GT(n, 0u);
    std::string path = temp_path("green.webp");
    {
        // The stream closes with this block, which flushes the bytes before the texture reads the
        // file.
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(out), std::streamsize(n));
    }
    // The encoder allocated the buffer, so it goes back through the library's own function.
    WebPFree(out);
    auto tex = ImageTexture::load(path);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->get_width(), 8);
    EXPECT_TRUE(near_color(tex->get_image()->get_pixel(3, 3), Color(0, 1, 0, 1)));
    std::filesystem::remove(path);
}

TEST(ImageTexture, ContentVersionFollowsThePixels) {
    auto img = Image::create(2, 2);
    auto tex = ImageTexture::create_from_image(img);
    uint64_t v = tex->get_content_version();
    // The write goes through the image and not the texture, so the texture has to take its version
    // from the image they share.
    img->set_pixel(0, 0, Color(1, 1, 1, 1));
    EXPECT_NE(tex->get_content_version(), v);
}

TEST(ImageTexture, FileTexturesDecodeOnDemandAndLetThePixelsGo) {
    auto src = Image::create(4, 2, Color(1, 0, 0, 1));
    std::string path = temp_path("red.png");
    ASSERT_TRUE(src->save_png(path));
    auto tex = ImageTexture::load(path);
    ASSERT_TRUE(tex);
    EXPECT_FALSE(tex->has_pixels());  // nothing decoded until asked
    const uint64_t v = tex->get_content_version();
    // Asking for the size is what triggers the decoding here.
    EXPECT_EQ(tex->get_width(), 4);
    EXPECT_EQ(tex->get_height(), 2);
    EXPECT_TRUE(tex->has_pixels());
    EXPECT_EQ(tex->get_content_version(), v);  // decoding is no change
    tex->release_pixels();
    EXPECT_FALSE(tex->has_pixels());
    EXPECT_EQ(tex->get_width(), 4);  // known without decoding again
    EXPECT_FALSE(tex->has_pixels());
    EXPECT_EQ(tex->get_content_version(), v);
    // Asking for the image decodes the file a second time after the release, so the file must
    // still be there.
    ASSERT_TRUE(tex->get_image());
    EXPECT_TRUE(near_color(tex->get_image()->get_pixel(3, 1), Color(1, 0, 0, 1)));
    // Pixels changed in place are kept: the file no longer holds them.
    tex->get_image()->set_pixel(0, 0, Color(0, 0, 1, 1));
    tex->release_pixels();
    EXPECT_TRUE(tex->has_pixels());
    EXPECT_NE(tex->get_content_version(), v);
    // A picture made in memory is never let go.
    auto made = ImageTexture::create_from_image(Image::create(2, 2));
    // There is no file to read these pixels from again, so a release must leave them in place.
    made->release_pixels();
    EXPECT_TRUE(made->has_pixels());
    std::filesystem::remove(path);
    // Decoding waits, but a missing file is already reported at load, as null.
    EXPECT_EQ(ImageTexture::load(path), nullptr);
}
