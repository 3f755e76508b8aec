#pragma once
// File helpers for untrusted files: bounded reads, and atomic writes that never leave a half-written
// file behind (temporary file in the same folder, flushed to disk, renamed over the old one).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class Files {
public:
    enum class ReadResult { OK, MISSING, TOO_LARGE, FAILED };

    // Reads a whole regular file of at most `max_bytes` into `out` (left empty on failure).
    static ReadResult read_all(const std::string& path, std::string& out, size_t max_bytes);
    static bool exists(const std::string& path);        // any kind of entry
    static bool is_file(const std::string& path);       // a regular file
    static bool is_folder(const std::string& path);
    // Last modification in nanoseconds since 1970; -1 when the path does not exist.
    static int64_t modified_time(const std::string& path);
    // Replaces the file's contents atomically; false (and the old file untouched) on any failure.
    // The folder must exist.
    static bool write_atomic(const std::string& path, std::string_view bytes);
    // Removes the temporary files `write_atomic` left in `folder` when a save was killed halfway
    // ("<name><ending>.tmp-XXXXXX"); one that a running save still holds stays. The count removed.
    static int remove_stale_temporaries(const std::string& folder, const std::string& ending);
    // Creates a folder and its parents; true when it exists afterwards.
    static bool make_folders(const std::string& path);
    // The folder part of a path ("a/b/c.cfg" -> "a/b", "c.cfg" -> ".").
    static std::string folder_of(const std::string& path);
};
