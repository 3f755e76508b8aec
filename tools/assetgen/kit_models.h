#pragma once
// The model builders of the generated kits. Each fills a GltfOut for one entry of the asset tables.
#include "tools/assetgen/gltf_out.h"
#include "toolkit/asset_paths/asset_entry.h"

#include <string>
#include <vector>

// sRGB hex "b72b23" -> linear RGBA (glTF factors are linear).
glm::vec4 hex_color(const std::string& hex, float alpha = 1.0f);
void define(GltfOut& out, const std::string& name, const std::string& hex, float roughness = 0.8f,
            float metallic = 0.0f, float emission = 0.0f);
// A root node named after the model holding the builder's mesh.
int static_model(GltfOut& out, const std::string& name, const MeshBuilder& b);
// A small deterministic generator for shape variation (same seed, same model).
struct ShapeRng {
    unsigned long long state;
    explicit ShapeRng(unsigned long long seed) : state(seed * 6364136223846793005ull + 1442695040888963407ull) {}
    float next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return float((state >> 40) & 0xFFFFFF) / float(0x1000000);
    }
    float range(float a, float b) { return a + (b - a) * next(); }
};

// A pseudo-random value in 0..1 keyed by a position (the same point always gives the same value),
// for displacing the vertices of rough shapes.
float position_hash(const glm::vec3& p, unsigned seed);

// Builders by kit; false when the name is not one of the kit's models.
bool build_vehicle(const std::string& name, bool racing, GltfOut& out);
bool build_racing_furniture(const std::string& name, GltfOut& out);
bool build_nature(const std::string& name, GltfOut& out);
bool build_city(const std::string& name, bool industrial, GltfOut& out);
bool build_city_roads(const std::string& name, GltfOut& out);
bool build_space(const std::string& name, GltfOut& out);
bool build_farm_animal(const std::string& name, GltfOut& out);
bool build_character(const std::string& name, GltfOut& out);
bool build_castle(const std::string& name, GltfOut& out);
bool build_town(const std::string& name, GltfOut& out);
bool build_pirate(const std::string& name, GltfOut& out);
bool build_watercraft(const std::string& name, GltfOut& out);
bool build_sea_life(const std::string& name, GltfOut& out);
// A boat's hull through sections (z, half width, depth below the deck, deck height) from stern to
// bow, decked over and closed at both ends.
void boat_hull(MeshBuilder& b, const std::vector<glm::vec4>& sections);
// Body shells, the GT shell and the rider suit, by asset path.
bool build_coachwork(const std::string& path, GltfOut& out);

// Dispatch by the asset's path.
bool build_model(const ModelAsset& asset, GltfOut& out);
