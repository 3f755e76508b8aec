#pragma once
// Gallery scenes of the generated kits for the snapshot tool: "demo/kits/<kit>" shows every model
// of a kit side by side at true scale (racing-kit furniture at its natural size 8), each row with
// a 1.8 m figure at its left, the figures and animals playing their idle clips. Needs the assets
// generated into the build tree.
void register_kits_gallery();
