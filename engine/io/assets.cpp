/*
 * Maps a path used inside the game to a full path on disk by trying two base folders fixed at
 * build time. resolve strips the optional scheme, has the rest checked segment by segment, and
 * tests each base in turn; an empty string covers both a refused path and a missing file.
 */
#include "engine/io/assets.h"

#include "engine/io/files.h"

#ifndef QUIMO_ASSET_SOURCE_DIR
#define QUIMO_ASSET_SOURCE_DIR "."
#endif
#ifndef QUIMO_ASSET_GENERATED_DIR
#define QUIMO_ASSET_GENERATED_DIR "./generated"
#endif

namespace {

// Relative, without "..": a path from scene data cannot reach outside the data folders.
bool safe_relative(const std::string& p) {
    if (p.empty() || p[0] == '/') return false;
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        // Whole segments are compared: "a/../b" is refused, while "a/..b" passes.
        if (p.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return p.find('\0') == std::string::npos;
}

}  // namespace

std::string Assets::source_folder() { return QUIMO_ASSET_SOURCE_DIR; }
std::string Assets::generated_folder() { return QUIMO_ASSET_GENERATED_DIR; }

std::string Assets::resolve(const std::string& path) {
    std::string rel = path;
    if (rel.compare(0, 6, "res://") == 0) rel = rel.substr(6);
    if (!safe_relative(rel)) return std::string();
    // The source folder is tried first, so a file present in both wins from there.
    for (const std::string& base : {source_folder(), generated_folder()}) {
        std::string full = base + "/" + rel;
        if (Files::is_file(full)) return full;
    }
    return std::string();
}
