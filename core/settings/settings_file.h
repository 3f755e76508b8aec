#pragma once
// "settings.cfg" is shared by the sound service, the controls and the touch options. While a
// `StartRead` lives (program start) the file is read from disk once and every reader gets that copy;
// afterwards every writer reads the file, sets its own keys and writes the whole file back, so the
// other sections survive. A file with broken lines is kept aside once per content before a rewrite
// drops them; a file that cannot be read at all is never replaced.
#include "engine/io/config_file.h"

#include <functional>
#include <string>

class SettingsFile {
public:
    class StartRead {
    public:
        StartRead();
        ~StartRead();
        StartRead(const StartRead&) = delete;
        StartRead& operator=(const StartRead&) = delete;
    };

    static ConfigFile::LoadResult read(const std::string& path, ConfigFile& out);
    // `who` names the writer in messages ("Steuerung", "Touch", "Sfx"). False when nothing was written.
    static bool update(const std::string& path, const std::function<void(ConfigFile&)>& set, const char* who);
};
