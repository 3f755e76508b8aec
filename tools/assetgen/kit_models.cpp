/*
 * Picks a kit builder from the folder in an asset's path, lets it fill the caller's GltfOut, then
 * has the finished model stood and centred. The remaining functions are shared helpers for such
 * builders: colour conversion, material definition, a root node with one mesh, and a repeatable
 * hash of a position. A false result means that no folder matched or that the chosen builder
 * turned the name down.
 */
#include "tools/assetgen/kit_models.h"

#include <cmath>

glm::vec4 hex_color(const std::string& hex, float alpha) {
    // Throws if the text does not start with a hex number. "b72b23" gives 183, 43, 35, which come
    // out as about 0.47, 0.024, 0.015 once linear; alpha is passed through unconverted.
    unsigned v = unsigned(std::stoul(hex, nullptr, 16));
    auto lin = [](unsigned c) {
        float s = float(c) / 255.0f;
        return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
    };
    return {lin((v >> 16) & 255), lin((v >> 8) & 255), lin(v & 255), alpha};
}

float position_hash(const glm::vec3& p, unsigned seed) {
    // Rounding to thousandths makes nearly equal vertices hash alike, so faces that share a corner
    // stay joined: 0.49996 and 0.50004 both become 500.
    long x = std::lround(p.x * 1000.0f), y = std::lround(p.y * 1000.0f), z = std::lround(p.z * 1000.0f);
    unsigned long long h = (unsigned long long)(x * 73856093L) ^ (unsigned long long)(y * 19349663L) ^
                           (unsigned long long)(z * 83492791L) ^ (unsigned long long)seed * 2654435761ull;
    // Only the low 16 bits are returned, so the high bits are folded down into them first.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return float(h & 0xFFFF) / 65535.0f;
}

void define(GltfOut& out, const std::string& name, const std::string& hex, float roughness, float metallic,
            float emission) {
    MaterialDef d;
    d.color = hex_color(hex);
    d.roughness = roughness;
    d.metallic = metallic;
    // The glow is the linear colour scaled, not the hex value; at zero or below the material keeps
    // its default.
    if (emission > 0.0f) d.emissive = glm::vec3(d.color) * emission;
    out.define_material(name, d);
}

int static_model(GltfOut& out, const std::string& name, const MeshBuilder& b) {
    int root = out.node(name);
    out.mesh(root, b);
    return root;
}

namespace {
bool build_by_path(const ModelAsset& asset, GltfOut& out);
}

bool build_model(const ModelAsset& asset, GltfOut& out) {
    if (!build_by_path(asset, out)) return false;
    // Runs only after a builder has succeeded, when all of the model's geometry is in place.
    out.stand_centred();
    return true;
}

namespace {
bool build_by_path(const ModelAsset& asset, GltfOut& out) {
    const std::string& p = asset.path;
    std::string name = asset_base_name(p);
    auto under = [&](const char* folder) { return p.rfind(folder, 0) == 0; };
    if (under("assets/racing-kit/")) {
        if (name.rfind("raceCar", 0) == 0) return build_vehicle(name, true, out);
        return build_racing_furniture(name, out);
    }
    if (under("assets/car-kit/") || under("assets/custom/")) return build_vehicle(name, false, out);
    if (under("assets/nature-kit/")) return build_nature(name, out);
    if (under("assets/city-kit-commercial/")) return build_city(name, false, out);
    if (under("assets/city-kit-industrial/")) return build_city(name, true, out);
    if (under("assets/city-kit-roads/")) return build_city_roads(name, out);
    if (under("assets/space-kit/")) return build_space(name, out);
    if (under("assets/farm-animals/")) return build_farm_animal(name, out);
    if (under("assets/castle-kit/")) return build_castle(name, out);
    if (under("assets/fantasy-town-kit/")) return build_town(name, out);
    if (under("assets/pirate-kit/")) return build_pirate(name, out);
    if (under("assets/watercraft-kit/")) return build_watercraft(name, out);
    if (under("assets/sea-life/")) return build_sea_life(name, out);
    // Drops the first ten characters of the name; a shorter name would make substr throw.
    if (under("assets/mini-characters/")) return build_character(name.substr(10), out);
    return false;
}
}  // namespace
