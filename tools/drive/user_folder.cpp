/*
 * Settles one folder for records and settings, hands it on through QUIMO_USER_DIR and loads the
 * records from it. The variable has to be settled before UserData is asked for the folder.
 */
#include "tools/drive/user_folder.h"

#include "core/game/highscores.h"
#include "engine/io/files.h"
#include "engine/io/user_data.h"
#include "tools/options/tool_options.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

std::string& temporary_folder() {
    static std::string folder;
    return folder;
}

void remove_temporary_folder() {
    std::error_code ec;
    if (!temporary_folder().empty()) std::filesystem::remove_all(temporary_folder(), ec);
}

}  // namespace

void UserFolder::add_option(ToolOptions& options, std::string* folder) { options.text("user-dir", folder); }

bool UserFolder::prepare(const std::string& folder) {
    // The option beats the variable, and an empty variable counts as unset.
    if (!folder.empty()) {
        ::setenv("QUIMO_USER_DIR", folder.c_str(), 1);
    } else if (const char* set = std::getenv("QUIMO_USER_DIR"); !set || !*set) {
        std::error_code ec;
        std::string tmpl = (std::filesystem::temp_directory_path(ec) / "quimo-drive-XXXXXX").string();
        // mkdtemp writes the final name over the X's in tmpl, which is why the string is used
        // afterwards.
        if (!::mkdtemp(tmpl.data())) {
            std::fprintf(stderr, "drive: kein Ordner für Rekorde und Einstellungen anzulegen (%s)\n", tmpl.c_str());
            return false;
        }
        // Filled before atexit() registers the cleanup: the static string then exists before the
        // handler and is destroyed after it has run.
        temporary_folder() = tmpl;
        std::atexit(remove_temporary_folder);
        ::setenv("QUIMO_USER_DIR", tmpl.c_str(), 1);
    }
    const std::string dir = UserData::folder();
    if (dir.empty()) return false;
    Files::remove_stale_temporaries(dir, ".cfg");
    Highscores& scores = Highscores::instance();
    scores.path = UserData::path(std::string("user://") + Highscores::FILE_NAME);
    scores.start();
    return true;
}
