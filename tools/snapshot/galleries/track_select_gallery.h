#pragma once
// Pictures of the track select for the snapshot tool: "demo/track_select/<mode>/<step>" with the
// worlds locked, and "demo/track_select_open/<mode>/<step>" with progress that opens them all and
// shows records, medals and cups. Each walks the screen to its step as the input would.
#include <string>
#include <vector>

class TrackSelectGallery {
public:
    static constexpr const char* PREFIX = "demo/track_select";
    static constexpr const char* OPEN_PREFIX = "demo/track_select_open";
    static void register_scenes();
    // The records that open every world (written to a records file of their own at `path`).
    static void fill_progress(const std::string& path);
    static void clear_progress(const std::string& path);
};
