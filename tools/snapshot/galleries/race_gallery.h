#pragma once
// Picture scenes of the race mode for the snapshot tool: road crossings of each model on a patch
// of road ("demo/crossings") and the trophy ceremony under its own path.
class RaceGallery {
public:
    static void register_scenes();
};
