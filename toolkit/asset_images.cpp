/*
 * Turns asset paths into shared textures and remembers the outcome, a null included, for each
 * thread. texture() looks in the cache, then resolves, loads and reports; it shares the set of
 * warned paths with report_missing(), so a path is logged once per thread whichever of the two
 * meets it first. The extra folder and its flag are common to all threads, and changing them
 * empties the calling thread's cache and warnings.
 */
#include "toolkit/asset_images.h"

#include "engine/core/log.h"
#include "engine/io/assets.h"
#include "engine/io/files.h"

#include <map>
#include <set>

namespace {

std::map<std::string, std::shared_ptr<ImageTexture>>& loaded() {
    thread_local std::map<std::string, std::shared_ptr<ImageTexture>> m;
    return m;
}
std::string& extra_folder() {
    static std::string f;
    return f;
}
bool& extra_only() {
    static bool only = false;
    return only;
}
std::set<std::string>& warned() {
    thread_local std::set<std::string> s;
    return s;
}

}  // namespace

std::shared_ptr<ImageTexture> AssetImages::texture(const std::string& path, const char* who, int svg_width) {
    // The width belongs to the key because an SVG drawn at 64 and at 128 pixels gives two
    // different textures.
    std::string key = path + "@" + std::to_string(svg_width);
    auto it = loaded().find(key);
    if (it != loaded().end()) return it->second;
    std::shared_ptr<ImageTexture> tex;
    std::string full = resolve(path);
    if (!full.empty()) tex = ImageTexture::load(full, svg_width, 0);
    if (!tex && full.empty()) report_missing(path, who);
    else if (!tex && warned().insert(path).second)
        log_warn("%s: Bild '%s' ist unlesbar (%s)", who ? who : "Toolkit", path.c_str(), full.c_str());
    // Null is stored as well, so a failed file is not tried again before clear().
    loaded()[key] = tex;
    return tex;
}

bool AssetImages::exists(const std::string& path) { return !resolve(path).empty(); }

void AssetImages::report_missing(const std::string& path, const char* who) {
    if (warned().insert(path).second) log_warn("%s: Datei '%s' fehlt", who ? who : "Toolkit", path.c_str());
}

std::string AssetImages::resolve(const std::string& path) {
    if (!extra_folder().empty()) {
        std::string resolved = Assets::resolve(path);  // checks the path is a safe relative one
        std::string rel = path.compare(0, 6, "res://") == 0 ? path.substr(6) : path;
        bool safe = !rel.empty() && rel[0] != '/' && rel.find("..") == std::string::npos;
        if (safe && Files::is_file(extra_folder() + "/" + rel)) return extra_folder() + "/" + rel;
        return extra_only() ? std::string() : resolved;
    }
    return Assets::resolve(path);
}

void AssetImages::set_extra_folder(const std::string& folder, bool only) {
    extra_folder() = folder;
    extra_only() = only && !folder.empty();
    clear();
}

void AssetImages::clear() {
    loaded().clear();
    warned().clear();
}
