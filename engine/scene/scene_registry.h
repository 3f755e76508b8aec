#pragma once
// Scenes by path: "scenes/menu", "netz/server" → a factory that builds the scene's root.
// Code scenes register explicitly at start-up (static libraries drop self-registering objects).
// Paths that no code scene claims go to the data-scene loader, once one is installed (scene
// files such as scenes/tracks/*.json).
#include "engine/scene/node.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class SceneRegistry {
public:
    using Factory = std::function<std::unique_ptr<Node>()>;
    using DataLoader = std::function<std::unique_ptr<Node>(const std::string& path)>;

    // Replaces an earlier registration of the same path.
    static void register_scene(const std::string& path, Factory factory);
    static void unregister_scene(const std::string& path);
    // A code scene, or one the data loader says it can load.
    static bool has_scene(const std::string& path);
    // Null, with an error line, when nothing can build the path (or the factory gave nothing).
    static std::unique_ptr<Node> instantiate(const std::string& path);
    static std::vector<std::string> get_paths();

    // The loader of data scenes; `can_load` answers has_scene for paths it knows.
    static void set_data_loader(DataLoader loader, std::function<bool(const std::string&)> can_load);
};
