#include "core/settings/settings_file.h"
#include "settings_fixture.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> backups_in(const std::string& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("settings_unlesbar_", 0) == 0) out.push_back(e.path());
    return out;
}

}  // namespace

class SettingsFileTest : public SettingsFixture {};

// The first rewrite of a file with broken lines keeps the file as it was; later rewrites add no
// copies. Comments survive every rewrite.
TEST_F(SettingsFileTest, DamagedFileIsKeptBeforeItsFirstRewrite) {
    const std::string damaged =
        "; meine Einstellungen\n[audio]\nMaster = 0.5\nMotoren = [kaputt\n[controls]\n; sanft\nrumble = 0.4\n";
    write_settings(damaged);
    controls.start();
    EXPECT_DOUBLE_EQ(controls.rumble_strength, 0.4);
    testing::internal::CaptureStderr();
    controls.set_rumble_strength(0.6);
    touch.set_auto_gas(true);
    controls.bind_key("fire", 'F');
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("gesichert"), std::string::npos) << err;
    auto copies = backups_in(dir);
    ASSERT_EQ(copies.size(), 1u);
    std::ifstream in(copies[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);

    std::string now = read_settings();
    EXPECT_EQ(now.find("kaputt"), std::string::npos);
    EXPECT_NE(now.find("; meine Einstellungen\n[audio]\nMaster = 0.5\n"), std::string::npos) << now;
    EXPECT_NE(now.find("; sanft\nrumble = 0.6\n"), std::string::npos) << now;
}

// At start the services share one read of the file.
TEST_F(SettingsFileTest, StartUpReadsTheFileOnce) {
    write_settings("[controls]\nrumble = 0.3\n[touch]\nauto_gas = true\n");
    {
        SettingsFile::StartRead once;
        controls.start();
        write_settings("[controls]\nrumble = 0.9\n[touch]\nauto_gas = false\n");  // not read again
        touch.start();
        EXPECT_TRUE(touch.auto_gas());
        // A save during start-up is what later readers see.
        controls.set_rumble_strength(0.7);
        Controls other(input, touch);
        other.path = settings;
        other.start();
        EXPECT_DOUBLE_EQ(other.rumble_strength, 0.7);
    }
    EXPECT_DOUBLE_EQ(controls.rumble_strength, 0.7);
    write_settings("[controls]\nrumble = 0.2\n");
    Controls later(input, touch);
    later.path = settings;
    later.start();  // after start-up every read goes to the file
    EXPECT_DOUBLE_EQ(later.rumble_strength, 0.2);
}
