#include "engine/io/user_data.h"

#include "engine/core/log.h"
#include "engine/io/files.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string home_folder() {
    std::string home = env("HOME");
    // An empty HOME counts as unset, and the account database is asked instead.
    if (!home.empty()) return home;
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buf[4096];
    // The call also returns 0 when no entry exists, hence the check of `found`. The text lies in
    // `buf` and is copied into the returned string.
    if (getpwuid_r(getuid(), &pw, buf, sizeof(buf), &found) == 0 && found && found->pw_dir) return found->pw_dir;
    return std::string();
}

std::string wanted_folder() {
    std::string dir = env("QUIMO_USER_DIR");
    if (!dir.empty()) return dir;
    // The XDG rules say a relative value is to be ignored.
    std::string xdg = env("XDG_DATA_HOME");
    if (!xdg.empty() && xdg[0] == '/') return xdg + "/" + UserData::FOLDER_NAME;
    std::string home = home_folder();
    if (home.empty()) return std::string();
    return home + "/.local/share/" + UserData::FOLDER_NAME;
}

}  // namespace

std::string UserData::folder() {
    std::string dir = wanted_folder();
    if (dir.empty()) {
        log_error("Kein Ordner für Benutzerdaten: weder HOME noch XDG_DATA_HOME gesetzt");
        return std::string();
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    // The folder is created on first need.
    if (!Files::is_folder(dir) && !Files::make_folders(dir)) {
        log_error("Ordner für Benutzerdaten '%s' lässt sich nicht anlegen", dir.c_str());
        return std::string();
    }
    return dir;
}

std::string UserData::path(const std::string& user_path) {
    static const std::string PREFIX = "user://";
    if (user_path.compare(0, PREFIX.size(), PREFIX) != 0) return user_path;
    std::string dir = folder();
    if (dir.empty()) return std::string();
    return dir + "/" + user_path.substr(PREFIX.size());
}
