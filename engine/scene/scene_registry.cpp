/*
 * Maps paths to factories in one process-wide registry and falls back to an installable loader for
 * paths without a factory. Registered factories win over the loader in both has_scene and
 * instantiate.
 */
#include "engine/scene/scene_registry.h"

#include "engine/core/log.h"

#include <map>

namespace {
struct Registry {
    std::map<std::string, SceneRegistry::Factory> scenes;
    SceneRegistry::DataLoader loader;
    std::function<bool(const std::string&)> can_load;
};

Registry& registry() {
    // Built on first use, so registering works even during static initialisation of other source
    // files.
    static Registry r;
    return r;
}
}  // namespace

void SceneRegistry::register_scene(const std::string& path, Factory factory) {
    // An empty factory removes the entry, so stored factories can be called without a check.
    if (!factory) {
        unregister_scene(path);
        return;
    }
    registry().scenes[path] = std::move(factory);
}

void SceneRegistry::unregister_scene(const std::string& path) { registry().scenes.erase(path); }

bool SceneRegistry::has_scene(const std::string& path) {
    Registry& r = registry();
    if (r.scenes.count(path)) return true;
    // Without can_load the answer is no, although instantiate would still try the loader.
    return r.loader && r.can_load && r.can_load(path);
}

std::unique_ptr<Node> SceneRegistry::instantiate(const std::string& path) {
    Registry& r = registry();
    auto it = r.scenes.find(path);
    std::unique_ptr<Node> scene;
    if (it != r.scenes.end()) {
        // The copy keeps the running factory alive even if it replaces or removes its own entry.
        Factory f = it->second;  // a factory may register scenes itself
        scene = f();
    } else if (r.loader && (!r.can_load || r.can_load(path))) {
        scene = r.loader(path);
    } else {
        log_error("SceneRegistry: Szene '%s' ist nicht registriert", path.c_str());
        return nullptr;
    }
    if (!scene) log_error("SceneRegistry: Szene '%s' konnte nicht gebaut werden", path.c_str());
    return scene;
}

std::vector<std::string> SceneRegistry::get_paths() {
    std::vector<std::string> out;
    // The map is ordered, so the paths come out sorted.
    for (auto& s : registry().scenes) out.push_back(s.first);
    return out;
}

void SceneRegistry::set_data_loader(DataLoader loader, std::function<bool(const std::string&)> can_load) {
    registry().loader = std::move(loader);
    registry().can_load = std::move(can_load);
}
