#pragma once
// Makes the worlds known to the tracks: their builders at their places in a track's build order,
// the hooks the track's furniture asks, the models the scatterer places by name, and the world
// node types of the track scenes. Called once at start-up by everything that loads track scenes
// (the game, the tools, the tests); calling it again changes nothing.
class WorldBuilders {
public:
    static void install();
};
