/*
 * Fills scene paths that nobody has registered with a node that reports its path on stderr and
 * moves on to the menu.
 */
#include "race/stand_in_scene.h"

#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"

#include <cstdio>

StandInScene::StandInScene(std::string path) : Node("StandIn"), _path(std::move(path)) {}

void StandInScene::register_missing(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        // Paths already taken are left alone, so real scenes should register first.
        if (SceneRegistry::has_scene(path)) continue;
        SceneRegistry::register_scene(path, [path] { return std::unique_ptr<Node>(std::make_unique<StandInScene>(path)); });
    }
}

void StandInScene::_ready() {
    std::fprintf(stderr, "Szene %s gibt es noch nicht; weiter zum Hauptmenü\n", _path.c_str());
    if (SceneTree* tree = get_tree()) tree->change_scene_to("scenes/menu");
}
