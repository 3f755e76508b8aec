#pragma once
// Finds a data file by its path inside the game: the source tree's data folders (scenes/,
// materials/, assets/) first, then the assets generated into the build tree.
#include <string>

class Assets {
public:
    // "scenes/tracks/x.json" -> a full path of an existing file; empty when missing or when the path
    // tries to leave the data folders. A leading "res://" is accepted.
    static std::string resolve(const std::string& path);
    static std::string source_folder();
    // Where the asset generator writes.
    static std::string generated_folder();
};
