#pragma once
// Start-up of the game shell, called by the platform once the scene tree exists and the scenes are
// registered: creates the global services (Game, Highscores), lets each prepare itself once, and
// picks the first scene: "netz/server" for a server run, else the main menu "scenes/menu".
class SceneTree;

void shell_start(SceneTree& tree);
