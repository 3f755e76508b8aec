// The built tools as a newcomer calls them: help, a wrong option, an arena scene.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Outcome {
    int code = -1;
    std::string out;  // stdout only; stderr goes to `err`
    std::string err;
};

Outcome call(const std::string& tool, const std::string& args) {
    // One file per process: ctest runs the cases of this binary side by side.
    const std::string err_file =
        std::string(QUIMO_BINARY_DIR) + "/tests/tools_" + tool + "_" + std::to_string(getpid()) + "_stderr.txt";
    const std::string cmd = "cd " + std::string(QUIMO_SOURCE_DIR) + " && " + QUIMO_BINARY_DIR + "/tools/" + tool +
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
