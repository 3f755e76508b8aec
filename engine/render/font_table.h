#pragma once
// The one table from the font file names the game asks for to the installed font files that stand
// in for them. A name may stand for a family of weights; the nearest weight is chosen.
#include <string>
#include <vector>

class FontTable {
public:
    struct Face {
        int weight;  // OpenType weight class, 100 .. 900
        std::string file;
    };
    // The faces of the family a game name stands for, lightest first; empty when unknown.
    static std::vector<Face> family(const std::string& name);
    // The file for a name at a weight (0: the name's own weight). Unknown names that exist as files
    // in the data folders are used as they are; anything else falls back.
    static std::string resolve(const std::string& name, int weight = 0);
    // The weight a name stands for when none is asked (LilitaOne is a heavy display face).
    static int default_weight(const std::string& name);
    // Fonts searched for glyphs the main face lacks, in order.
    static const std::vector<std::string>& fallback_files();
    // The font used when nothing else is found.
    static std::string fallback_file(int weight = 400);
    // Where the system's last-resort faces are looked for (a machine without them: tests).
    // Empty restores the built-in list.
    static void set_fallback_files(std::vector<std::string> files);
};
