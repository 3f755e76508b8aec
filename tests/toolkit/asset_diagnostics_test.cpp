// Missing and unreadable assets: one line each, naming the file, the first time only.
#include "engine/render/image.h"
#include "tests/toolkit/toolkit_test_util.h"
#include "toolkit/asset_images.h"
#include "toolkit/special_fx.h"
#include "toolkit/world_textures.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The search resumes one character after the last hit, so overlapping hits count as well: "aa" is
// found twice in "aaa".
size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The destructor's body runs before `dir` is destroyed, so the extra folder is reset while the
// scratch folder's object still exists.
struct OnlyScratch {
    ScratchFolder dir;
    OnlyScratch() { AssetImages::set_extra_folder(dir.path.string(), true); }
    ~OnlyScratch() { AssetImages::set_extra_folder(""); }
};

}  // namespace

TEST(AssetDiagnostics, MissingTextureColourMapIsNamedOnce) {
    OnlyScratch scratch;
    testing::internal::CaptureStderr();
    // Three rounds ask for the same two pictures, so a count of 1 below shows that the later
    // rounds added no line.
    for (int i = 0; i < 3; ++i) {
        WorldTextures::wall_material(Color(0.7f, 0.3f, 0.2f), 0.5, true);
        SpecialFx::texture("smoke_99");
    }
    std::string err = testing::internal::GetCapturedStderr();
    const std::string bricks = WorldTextures::map_path(WorldTextures::BRICKS, "Color");
    EXPECT_EQ(count_of(err, "'" + bricks + "' fehlt"), 1u) << err;
    EXPECT_EQ(count_of(err, "'assets/vfx/smoke_99.png' fehlt"), 1u) << err;
    // Optional maps are no fault.
    EXPECT_EQ(err.find("NormalGL"), std::string::npos) << err;
}

TEST(AssetDiagnostics, EmptyImageFileIsUnreadableNotMissing) {
    OnlyScratch scratch;
    std::filesystem::create_directories(scratch.dir.path / "assets/vfx");
    // The temporary stream creates the file and closes it at the end of the statement, so it is
    // there with 0 bytes before the first load.
    std::ofstream(scratch.dir.file("assets/vfx/leer.png"));  // an empty file
    testing::internal::CaptureStderr();
    EXPECT_EQ(AssetImages::texture("assets/vfx/leer.png", "Test"), nullptr);
    // The second request must fail like the first, yet the message is counted once below.
    EXPECT_EQ(AssetImages::texture("assets/vfx/leer.png", "Test"), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(err, "Test: Bild 'assets/vfx/leer.png' ist unlesbar"), 1u) << err;
    EXPECT_EQ(err.find("fehlt"), std::string::npos) << err;
}
