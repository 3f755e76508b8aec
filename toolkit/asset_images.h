#pragma once
// Images the toolkit reads by asset path, loaded once per run and shared (they are never changed
// in place). A missing or unreadable file gives null and one warning line naming it, however
// often it is asked for; nothing crashes on it.
#include "engine/render/image_texture.h"

#include <memory>
#include <string>

class AssetImages {
public:
    // The picture at an asset path ("assets/vfx/smoke_07.png"); SVG is drawn `svg_width` pixels
    // wide (0: its own size). `who` names the asking class in the warning line.
    static std::shared_ptr<ImageTexture> texture(const std::string& path, const char* who, int svg_width = 0);
    // Whether the asset path names an existing file (no warning).
    static bool exists(const std::string& path);
    // One warning line naming a missing asset file (image or model), the first time it is missed.
    static void report_missing(const std::string& path, const char* who);
    // The full path of an existing asset file, or empty. The extra folder, when set, is searched
    // before the game's data folders.
    static std::string resolve(const std::string& path);
    // Tests put their fixture files there; with `only` nothing else is searched, so a test sees
    // exactly its own files whatever the build has generated.
    static void set_extra_folder(const std::string& folder, bool only = false);
    // Forgets everything loaded and warned about (tests that create files on the fly).
    static void clear();
};
