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
    // Forgets everything loaded and warned about (tests that create files on the fly).
    static void clear();
};
