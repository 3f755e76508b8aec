#include "core/settings/settings_file.h"

#include "engine/core/log.h"
#include "engine/io/damaged_copy.h"
#include "engine/io/files.h"

#include <map>
#include <optional>

namespace {

struct Cached {
    ConfigFile file;
    ConfigFile::LoadResult result = ConfigFile::LoadResult::MISSING;
    int skipped = 0;
};

int g_start_reads = 0;                  // open StartRead scopes
std::map<std::string, Cached> g_start;  // path -> what the start read found

Cached load(const std::string& path) {
    Cached c;
    c.result = c.file.load(path, &c.skipped);
    if (c.result != ConfigFile::LoadResult::OK) c.file.clear();
    return c;
}

const Cached& read_cached(const std::string& path, Cached& scratch) {
    if (g_start_reads > 0) {
        auto it = g_start.find(path);
        if (it == g_start.end()) it = g_start.emplace(path, load(path)).first;
        return it->second;
    }
    scratch = load(path);
    return scratch;
}

}  // namespace

SettingsFile::StartRead::StartRead() { ++g_start_reads; }

SettingsFile::StartRead::~StartRead() {
    if (--g_start_reads == 0) g_start.clear();
}

ConfigFile::LoadResult SettingsFile::read(const std::string& path, ConfigFile& out) {
    Cached scratch;
    const Cached& c = read_cached(path, scratch);
    out = c.file;
    return c.result;
}

bool SettingsFile::update(const std::string& path, const std::function<void(ConfigFile&)>& set, const char* who) {
    Cached scratch;
    Cached c = read_cached(path, scratch);
    if (c.result == ConfigFile::LoadResult::UNREADABLE) {
        // Replacing it would throw away whatever the other sections held.
        log_warn("%s: %s ist unlesbar und bleibt unverändert; die Änderung gilt nur bis zum Beenden", who, path.c_str());
        return false;
    }
    if (c.skipped > 0) {
        // The rewrite drops the broken lines: keep the file as it was first.
        DamagedCopy::Result copy = DamagedCopy::keep(path, "unlesbar");
        if (!copy.kept) {
            log_warn("%s: %s ist beschädigt und lässt sich nicht sichern; die Änderung gilt nur bis zum Beenden", who,
                     path.c_str());
            return false;
        }
        if (!copy.earlier) log_warn("%s: %s ist beschädigt; gesichert als %s", who, path.c_str(), copy.path.c_str());
    }
    set(c.file);
    Files::make_folders(Files::folder_of(path));
    bool written = c.file.save(path);  // a failed write is not reported; the values stay in force for this run
    if (written && g_start_reads > 0) {
        c.result = ConfigFile::LoadResult::OK;
        c.skipped = 0;
        g_start[path] = std::move(c);
    }
    return written;
}
