#pragma once
// Reads glTF 2.0 binary files (.glb) into GltfScene data and hands out node trees built from it.
// One import per file: loading the same path again gives the same scene (and so the same mesh and
// material objects). Files are untrusted: a missing, truncated or malformed file gives one error
// line naming it and null; every index and byte range in it is checked before use.
//
// The game asks for some models under another extension than the one supplied (the farm animals
// as ".fbx", shipped as ".glb"): a path that does not exist is tried again with ".glb".
#include "engine/render/gltf_scene.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class Node3D;

class GltfSceneLoader {
public:
    static constexpr size_t MAX_FILE_BYTES = size_t(256) << 20;

    // The imported scene (cached by resolved path), or null with an error line.
    static std::shared_ptr<GltfScene> load(const std::string& path);
    // A fresh node tree of the scene at `path`, or null with an error line.
    static std::unique_ptr<Node3D> instantiate(const std::string& path);
    // Not cached. `what` names the source in error lines and is the root node's name source.
    static std::shared_ptr<GltfScene> load_from_memory(const uint8_t* bytes, size_t size, const std::string& what);

    // The file that `path` stands for: the path itself (as given, or found by Assets), else the same
    // path with the extension ".glb"; empty when neither exists.
    static std::string resolve_path(const std::string& path);
    // Whether resolve_path finds a file.
    static bool exists(const std::string& path) { return !resolve_path(path).empty(); }
    static void clear_cache();
};
