#pragma once
// A fresh folder per test below the system's temporary folder.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quimo-io-test-XXXXXX").string();
        char* made = ::mkdtemp(tmpl.data());
        _path = made ? made : "";
    }
    ~TempFolder() {
        if (_path.empty()) return;
        std::error_code ec;
        // Give back write rights that a test took away, so everything can go.
        for (auto& e : std::filesystem::recursive_directory_iterator(_path, ec))
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::permissions(_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(_path, ec);
    }
    const std::string& path() const { return _path; }
    std::string operator/(const std::string& name) const { return _path + "/" + name; }

private:
    std::string _path;
};
