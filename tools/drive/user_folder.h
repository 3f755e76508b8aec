#pragma once
// Where the drive harness keeps records, progress and settings. A drive run saves records like
// the game, so it never writes the player's own folder unless asked: with --user-dir=ORDNER (or
// QUIMO_USER_DIR set) it uses that folder, otherwise a fresh temporary one that goes at exit. The
// records there are read first, like the game's start does, so a run adds to them and never
// replaces them.
#include <string>

class ToolOptions;

class UserFolder {
public:
    // Declares --user-dir on the options.
    static void add_option(ToolOptions& options, std::string* folder);
    // Settles the folder (the option's, else QUIMO_USER_DIR, else a temporary one) and reads the
    // records from it. False when no folder can be made.
    static bool prepare(const std::string& folder);
};
