#include "menus/main_menu.h"

#include "engine/scene/scene_registry.h"

MainMenu::MainMenu() : Node("MainMenu") {}

void MainMenu::register_scene() {
    SceneRegistry::register_scene(SCENE, [] { return std::make_unique<MainMenu>(); });
}
