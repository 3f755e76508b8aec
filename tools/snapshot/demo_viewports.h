#pragma once
// "demo/viewports": split screen of one world seen by two cameras, each view with its own HUD,
// and a preview with a world of its own drawn once and shown as the picture of a 3D screen.
void register_viewport_demo();
