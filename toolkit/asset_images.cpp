#include "toolkit/asset_images.h"

#include "engine/core/log.h"
#include "engine/io/assets.h"

#include <map>
#include <set>

namespace {

std::map<std::string, std::shared_ptr<ImageTexture>>& loaded() {
    static std::map<std::string, std::shared_ptr<ImageTexture>> m;
    return m;
}
std::set<std::string>& warned() {
    static std::set<std::string> s;
    return s;
}

}  // namespace

std::shared_ptr<ImageTexture> AssetImages::texture(const std::string& path, const char* who, int svg_width) {
    std::string key = path + "@" + std::to_string(svg_width);
    auto it = loaded().find(key);
    if (it != loaded().end()) return it->second;
    std::shared_ptr<ImageTexture> tex;
    std::string full = Assets::resolve(path);
    if (!full.empty()) tex = ImageTexture::load(full, svg_width, 0);
    if (!tex && warned().insert(path).second) log_warn("%s: Bild '%s' fehlt", who ? who : "Toolkit", path.c_str());
    loaded()[key] = tex;
    return tex;
}

bool AssetImages::exists(const std::string& path) { return !Assets::resolve(path).empty(); }

void AssetImages::clear() {
    loaded().clear();
    warned().clear();
}
