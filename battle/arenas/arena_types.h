#pragma once
// Makes the arena root types known to the scene loader, so scenes/arenas/*.json load with their
// settings. A setting the arena does not know, or of the wrong kind, stops the load with an error.
class ArenaTypes {
public:
    static void install();
};
