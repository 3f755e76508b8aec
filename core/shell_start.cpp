#include "core/shell_start.h"

#include "core/game.h"
#include "core/highscores.h"
#include "engine/scene/scene_tree.h"

void shell_start(SceneTree& tree) {
    Highscores::instance().start();
    if (Game::instance().start(tree)) return;  // the server scene comes on its own
    tree.change_scene_to(Game::MENU_SCENE);
}
