#pragma once
// Keeps a damaged settings or records file aside before it is rewritten, so nothing a user may still
// want is lost. One copy per distinct content: the copy's name carries a hash of the bytes, so a file
// that stays damaged over many starts is copied once; only the newest few copies are kept.
#include <string>

class DamagedCopy {
public:
    static constexpr int MAX_KEPT = 5;  // copies of one file; the oldest go first

    struct Result {
        bool kept = false;     // a copy of these bytes exists now (new or from an earlier run)
        bool earlier = false;  // that copy was made before
        std::string path;      // the copy
    };

    // "<folder>/<name without .cfg>_<tag>_<hash>.cfg" beside `path`. A path that is not a regular file
    // (a folder in the way) is moved aside under a time stamp instead.
    static Result keep(const std::string& path, const std::string& tag);
};
