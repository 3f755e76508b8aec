/*
 * Checks the file helpers, the user data folder and the asset lookup against the real file system.
 * Most tests work inside a TempFolder, but two reach beyond it: the user data test changes
 * environment variables of the whole process and puts them back, and the fallback test writes
 * below the generated assets folder and cleans up. The lookup test resolves this very source file,
 * so moving or renaming it means changing the probe path.
 */
#include "engine/io/assets.h"
#include "engine/io/files.h"
#include "engine/io/user_data.h"

#include "io_test_util.h"

#include <fstream>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void write_raw(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

TEST(Files, ReadIsBounded) {
    TempFolder tmp;
    // Filled beforehand, so the emptiness check shows that a failed read clears the output.
    std::string out = "stale";
    EXPECT_EQ(Files::read_all(tmp / "none", out, 100), Files::ReadResult::MISSING);
    EXPECT_TRUE(out.empty());
    write_raw(tmp / "a", std::string(100, 'x'));
    // The limit is inclusive: 100 bytes pass with a limit of 100, and with 99 the read is refused
    // rather than cut short.
    EXPECT_EQ(Files::read_all(tmp / "a", out, 100), Files::ReadResult::OK);
    EXPECT_EQ(out.size(), 100u);
    EXPECT_EQ(Files::read_all(tmp / "a", out, 99), Files::ReadResult::TOO_LARGE);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(Files::read_all(tmp.path(), out, 100), Files::ReadResult::FAILED);  // a folder
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here; a plain
    // blocking open would hang the test.
    ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(Files::read_all(tmp / "fifo", out, 100), Files::ReadResult::FAILED);  // must not block
}

TEST(Files, AtomicWriteReplacesOrLeavesTheOldFile) {
    TempFolder tmp;
    std::string path = tmp / "data.bin";
    // The explicit length of 7 keeps the NUL and what follows it (3 + 1 + 3 bytes).
    EXPECT_TRUE(Files::write_atomic(path, std::string("one\0two", 7)));
    std::string out;
    ASSERT_EQ(Files::read_all(path, out, 1000), Files::ReadResult::OK);
    EXPECT_EQ(out, std::string("one\0two", 7));
    ::chmod(path.c_str(), 0640);
    // Replacing puts a new file in the old one's place, so the mode 0640 set above lasts only if
    // write_atomic carries it over.
    EXPECT_TRUE(Files::write_atomic(path, "second"));
    ASSERT_EQ(Files::read_all(path, out, 1000), Files::ReadResult::OK);
    EXPECT_EQ(out, "second");
    struct stat st {};
    ::stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // permissions survive the replacement

    EXPECT_FALSE(Files::write_atomic(tmp / "no/such/folder/x", "x"));
    EXPECT_FALSE(Files::write_atomic(tmp.path(), "x"));  // a folder is not replaced
    EXPECT_FALSE(Files::write_atomic("", "x"));
    // Only the file itself is left: no temporaries.
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(tmp.path())) (void)e, ++entries;
    EXPECT_EQ(entries, 1);
}

// Only our own leftovers go: "<name><ending>.tmp-" and mkstemp's six characters, not held by a
// save that is still writing.
TEST(Files, StaleTemporariesAreRemoved) {
    TempFolder tmp;
    // The flag says whether the sweep should remove the file.
    const std::vector<std::pair<std::string, bool>> faelle = {
        {"highscores.cfg.tmp-a1B2c3", true},
        {"settings.cfg.tmp-ZZZZZZ", true},
        {"highscores.cfg", false},
        {"highscores.cfg.tmp-abc", false},      // not mkstemp's six
        {"highscores.cfg.tmp-abcdefg", false},  // nor seven
        {"bild.png.tmp-a1B2c3", false},         // another ending
        {".cfg.tmp-a1B2c3", false},             // no name before it
    };
    for (const auto& [name, weg] : faelle) write_raw(tmp / name, "x");
    // A folder with a fitting name stays, since only files are swept.
    ASSERT_EQ(::mkdir((tmp / "ordner.cfg.tmp-a1B2c3").c_str(), 0700), 0);
    // One that a running save holds stays.
    const std::string offen = tmp / "online.cfg.tmp-q9W8e7";
    write_raw(offen, "halb");
    int fd = ::open(offen.c_str(), O_RDONLY);
    // A flock belongs to the open file description, so the sweep's own open of the same file
    // conflicts with it even though both happen in one process.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // Two are the table's entries marked true; the locked file and the folder do not count.
    EXPECT_EQ(Files::remove_stale_temporaries(tmp.path(), ".cfg"), 2);
    for (const auto& [name, weg] : faelle) EXPECT_NE(Files::exists(tmp / name), weg) << name;
    EXPECT_TRUE(Files::exists(offen));
    EXPECT_TRUE(Files::is_folder(tmp / "ordner.cfg.tmp-a1B2c3"));
    ::close(fd);
    // Closing the only descriptor released the lock, so the same file now counts as a leftover.
    EXPECT_EQ(Files::remove_stale_temporaries(tmp.path(), ".cfg"), 1);
    EXPECT_EQ(Files::remove_stale_temporaries(tmp / "fehlt", ".cfg"), 0);
}

TEST(Files, ExistsAndModifiedTime) {
    TempFolder tmp;
    EXPECT_FALSE(Files::exists(tmp / "f"));
    // -1 stands for a missing file, so callers must not treat the result as a time unchecked.
    EXPECT_EQ(Files::modified_time(tmp / "f"), -1);
    write_raw(tmp / "f", "x");
    EXPECT_TRUE(Files::exists(tmp / "f"));
    EXPECT_TRUE(Files::is_file(tmp / "f"));
    EXPECT_FALSE(Files::is_folder(tmp / "f"));
    EXPECT_GT(Files::modified_time(tmp / "f"), 0);
    EXPECT_EQ(Files::folder_of("a/b/c.cfg"), "a/b");
    EXPECT_EQ(Files::folder_of("c.cfg"), ".");
    EXPECT_EQ(Files::folder_of("/c.cfg"), "/");
}

TEST(UserData, FolderAndUserPaths) {
    TempFolder tmp;
    // Copied into strings, because a pointer from getenv may become invalid once setenv or
    // unsetenv changes the variable.
    std::string old = std::getenv("QUIMO_USER_DIR") ? std::getenv("QUIMO_USER_DIR") : "";
    std::string old_xdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";

    ::unsetenv("QUIMO_USER_DIR");
    ::setenv("XDG_DATA_HOME", tmp.path().c_str(), 1);
    // This branch is reached only with QUIMO_USER_DIR unset, because that variable takes
    // precedence.
    EXPECT_EQ(UserData::folder(), tmp / UserData::FOLDER_NAME);  // created on demand
    EXPECT_TRUE(Files::is_folder(tmp / UserData::FOLDER_NAME));

    ::setenv("QUIMO_USER_DIR", (tmp / "override/deep").c_str(), 1);
    // The override is used as it stands, without FOLDER_NAME appended.
    EXPECT_EQ(UserData::folder(), tmp / "override/deep");
    EXPECT_EQ(UserData::path("user://online.cfg"), tmp / "override/deep/online.cfg");
    EXPECT_EQ(UserData::path("/abs/x"), "/abs/x");

    // Unset and empty were stored alike, so a variable that was empty before ends up unset.
    if (old.empty()) ::unsetenv("QUIMO_USER_DIR");
    else ::setenv("QUIMO_USER_DIR", old.c_str(), 1);
    if (old_xdg.empty()) ::unsetenv("XDG_DATA_HOME");
    else ::setenv("XDG_DATA_HOME", old_xdg.c_str(), 1);
}

TEST(Assets, ResolvesInsideTheDataFolders) {
    // The source tree is searched first.
    std::string probe = "tests/engine/io/files_test.cpp";
    EXPECT_EQ(Assets::resolve(probe), Assets::source_folder() + "/" + probe);
    EXPECT_EQ(Assets::resolve("res://" + probe), Assets::source_folder() + "/" + probe);
    // An empty result means not found or refused. Steps out of the root are refused at the start
    // and in the middle of a path, and so are absolute paths.
    EXPECT_EQ(Assets::resolve("scenes/tracks/no_such_track.json"), "");
    EXPECT_EQ(Assets::resolve("../etc/passwd"), "");
    EXPECT_EQ(Assets::resolve("tests/../../etc/passwd"), "");
    EXPECT_EQ(Assets::resolve("/etc/passwd"), "");
    EXPECT_EQ(Assets::resolve(""), "");
    EXPECT_EQ(Assets::resolve("tests"), "");  // folders are not assets
}

TEST(Assets, FallsBackToGeneratedAssets) {
    const std::string rel = "io_test_probe/" + std::to_string(::getpid()) + ".txt";
    const std::string full = Assets::generated_folder() + "/" + rel;
    ASSERT_TRUE(Files::make_folders(Files::folder_of(full)));
    ASSERT_TRUE(Files::write_atomic(full, "x"));
    // The source tree has no such file, so the search goes on to the generated folder.
    EXPECT_EQ(Assets::resolve(rel), full);
    std::error_code ec;
    std::filesystem::remove_all(Assets::generated_folder() + "/io_test_probe", ec);
    // The answer must follow the disk: a path remembered from the first lookup would fail here.
    EXPECT_EQ(Assets::resolve(rel), "");
}
