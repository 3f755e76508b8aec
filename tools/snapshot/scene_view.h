#pragma once
// The view a scene file is pictured from when the command line names no camera and the scene
// brings none of its own: a track from behind its grid, an arena from above its centre.
class SceneTree;

// Adds and makes current such a camera; false when the current scene is neither a track nor an
// arena, or already has a current camera.
bool add_default_view(SceneTree& tree);
