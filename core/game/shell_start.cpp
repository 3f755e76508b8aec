#include "core/game/shell_start.h"

#include "core/game/game.h"
#include "core/game/highscores.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/user_data.h"
#include "engine/scene/scene_tree.h"

void shell_start(SceneTree& tree) {
    // A save killed halfway leaves its temporary file beside the real one; nothing else ever would.
    const std::string folder = UserData::folder();
    if (!folder.empty())
        if (int n = Files::remove_stale_temporaries(folder, ".cfg"))
            log_info("Benutzerdaten: %d liegengebliebene Zwischendateien entfernt", n);
    Highscores::instance().start();
    if (Game::instance().start(tree)) return;  // the server scene comes on its own
    tree.change_scene_to(Game::MENU_SCENE);
}
