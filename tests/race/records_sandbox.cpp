/*
 * Gives the test process its own user folder under the temp directory, named with the process id
 * so that binaries running side by side don't share records, and resets scores and unlocks for a
 * test on request.
 */
#include "tests/race/records_sandbox.h"

#include "core/game/game.h"
#include "core/game/highscores.h"
#include "core/game/unlocks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

std::filesystem::path root() {
    return std::filesystem::temp_directory_path() / ("quimo_race_records_" + std::to_string(::getpid()));
}

// The whole binary starts on an empty records file and leaves nothing behind.
class Sandbox : public ::testing::Environment {
public:
    void SetUp() override {
        ::setenv("QUIMO_USER_DIR", root().c_str(), 1);
        RecordsSandbox::fresh("alle");
    }
    void TearDown() override { std::filesystem::remove_all(root()); }
};

// This initialiser runs before main, so the environment is registered before the tests start.
// GoogleTest takes ownership of the object; don't delete it.
const auto* const sandbox = ::testing::AddGlobalTestEnvironment(new Sandbox);

}  // namespace

std::filesystem::path RecordsSandbox::fresh(const std::string& name) {
    const std::filesystem::path dir = root() / name;
    // Using a name again empties its folder; a folder that does not exist yet is no error.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Unlocks::online.clear();
    Highscores& h = Highscores::instance();
    // The shared object is overwritten in place, so references to it stay valid. The path is set
    // before start(), which must already see the new folder.
    h = Highscores();
    h.path = (dir / "highscores.cfg").string();
    h.start();
    return dir;
}
