#pragma once
// The per-user data folder: $XDG_DATA_HOME/quimo-vesk-racing-team, else
// ~/.local/share/quimo-vesk-racing-team. QUIMO_USER_DIR in the environment replaces it (tests).
#include <string>

class UserData {
public:
    static constexpr const char* FOLDER_NAME = "quimo-vesk-racing-team";

    // The folder, created on demand; empty when no folder could be made.
    static std::string folder();
    // "user://online.cfg" -> "<folder>/online.cfg"; any other path is returned as it is.
    static std::string path(const std::string& user_path);
};
