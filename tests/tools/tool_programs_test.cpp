// The built tools as a newcomer calls them: help, a wrong option, an arena scene.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Outcome {
    int code = -1;
    std::string out;  // stdout only; stderr goes to `err`
    std::string err;
};

// `env` goes before the program: "A=1 B=2" or "env -u NAME A=1".
Outcome call(const std::string& tool, const std::string& args, const std::string& env = "") {
    // One file per process: ctest runs the cases of this binary side by side.
    const std::string err_file =
        std::string(QUIMO_BINARY_DIR) + "/tests/tools_" + tool + "_" + std::to_string(getpid()) + "_stderr.txt";
    const std::string cmd = "cd " + std::string(QUIMO_SOURCE_DIR) + " && " + env + " " + QUIMO_BINARY_DIR + "/tools/" + tool +
                            "/" + tool + " " + args + " 2>" + err_file;
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (FILE* e = std::fopen(err_file.c_str(), "r")) {
        while ((n = fread(buf, 1, sizeof buf, e)) > 0) r.err.append(buf, n);
        std::fclose(e);
    }
    std::remove(err_file.c_str());
    return r;
}

}  // namespace

TEST(ToolPrograms, HelpOnStdoutAndWrongOptionsFail) {
    for (const char* tool : {"drive", "snapshot"}) {
        SCOPED_TRACE(tool);
        Outcome help = call(tool, "--help");
        EXPECT_EQ(help.code, 0);
        EXPECT_EQ(help.out.rfind("Aufruf: ", 0), 0u) << help.out;
        EXPECT_TRUE(help.err.empty()) << help.err;
        Outcome wrong = call(tool, "--gibtsnicht");
        EXPECT_EQ(wrong.code, 1);
        EXPECT_TRUE(wrong.out.empty());
        EXPECT_NE(wrong.err.find("unbekannte Option '--gibtsnicht'"), std::string::npos) << wrong.err;
    }
}

TEST(ToolPrograms, DriveLoadsArenas) {
    Outcome r = call("drive", "scenes/arenas/kolosseum --headless --seconds=1");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("unbekannter Knotentyp"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("nicht ladbar"), std::string::npos) << r.err;
}

namespace {

struct Folder {
    std::filesystem::path path;
    Folder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quimo-tools-test-XXXXXX").string();
        path = ::mkdtemp(tmpl.data()) ? tmpl : "";
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

std::string read(const std::filesystem::path& p) {
    std::ifstream f(p);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

}  // namespace

// A drive race adds its records to those already in the folder it is given, like the game.
TEST(ToolPrograms, DriveAddsToEarlierRecords) {
    Folder daten;
    ASSERT_FALSE(daten.path.empty());
    { std::ofstream(daten.path / "highscores.cfg") << "[pokale]\nwelt2_stufe1 = 1\n\n[geschafft]\nhafen = true\n"; }
    Outcome r = call("drive", "--race --track=bauernhof --laps=1 --headless", "QUIMO_USER_DIR=" + daten.path.string());
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string rekorde = read(daten.path / "highscores.cfg");
    EXPECT_NE(rekorde.find("welt2_stufe1 = 1"), std::string::npos) << rekorde;
    EXPECT_NE(rekorde.find("hafen = true"), std::string::npos) << rekorde;
    EXPECT_NE(rekorde.find("[bauernhof]"), std::string::npos) << rekorde;
}

// Unless asked, a drive run never touches the player's own folder, and its own goes at the end.
TEST(ToolPrograms, DriveLeavesThePlayersFolderAlone) {
    Folder heim, tmp;
    ASSERT_FALSE(heim.path.empty() || tmp.path.empty());
    Outcome r = call("drive", "--race --track=bauernhof --laps=1 --headless",
                     "env -u QUIMO_USER_DIR -u XDG_DATA_HOME HOME=" + heim.path.string() + " TMPDIR=" + tmp.path.string());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(heim.path / ".local")) << "the player's folder was written";
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path)) << "the run's own folder was left behind";
}
