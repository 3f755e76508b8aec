#pragma once
// What a generated asset file has to carry for the code that loads it by path. The tables of the
// kits list every file the game asks for; the asset generator makes exactly these files and its
// test checks each of them against its entry.
#include <string>
#include <vector>

struct ModelAsset {
    std::string path;                     // relative to the data folders, e.g. "assets/racing-kit/models/grandStand.glb"
    std::vector<std::string> nodes;       // node names looked up in the model
    std::vector<std::string> materials;   // material names the game or the restyling relies on
    std::vector<std::string> animations;  // animation clips
    std::vector<std::string> bones;       // joints of the first skin
};

struct ImageAsset {
    std::string path;
    int size = 0;      // width and height in pixels; 0 for vector images
    int channels = 0;  // 3 colour, 4 colour with alpha, 1 grey; 0 for vector images
};

// "assets/nature-kit/models/%s.glb" + "rock_largeA" -> "assets/nature-kit/models/rock_largeA.glb".
inline std::string asset_path(const std::string& pattern, const std::string& name) {
    std::string out = pattern;
    size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, name);
    return out;
}

// The file's base name: folder and extension dropped.
inline std::string asset_base_name(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.find_last_of('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

// One model per name, each with its own node and its main material: the table of a simple kit.
template <class MainMaterial>
std::vector<ModelAsset> simple_kit(const std::string& pattern, const std::vector<std::string>& names,
                                   MainMaterial main_material) {
    std::vector<ModelAsset> t;
    for (const std::string& n : names) t.push_back({asset_path(pattern, n), {n}, {main_material(n)}, {}, {}});
    return t;
}
