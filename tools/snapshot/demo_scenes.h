#pragma once
// Scenes the snapshot tool can always draw: "demo/render" shows the renderer's features (lit
// primitives, a text label, textured and emissive materials, a multi-instance field, fog and
// sky, 200 omni lights).
void register_demo_scenes();
