/*
 * Builds a binary glTF file in memory and writes it out in one go. Vertex and index bytes collect
 * in one buffer while the JSON describing them grows alongside: mesh to accessor to view to byte
 * offset, linked by position in the arrays. The header and chunk lengths come last because they
 * need the padded sizes. The tests fill both structs by position in braces, so reordering the
 * fields changes what those calls mean.
 */
#pragma once
// Writes small .glb model files for the tests: boxes under named nodes with named materials.
#include "engine/core/math.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

struct GlbBox {
    std::string node;
    Vec3 min, max;
    int material = 0;   // index into materials, -1 for none
    // Must be below the number of boxes, as it indexes the list of children. It may point to a
    // later box, since children are gathered before any node is written.
    int parent = -1;    // node index of the parent, -1 for a scene root
    Vec3 translation{0.0};
    bool has_mesh = true;
};
struct GlbMaterial {
    std::string name;
    Color color{1, 1, 1, 1};
    std::string alpha_mode = "OPAQUE";
    Vec3 emissive{0.0};
};

inline bool write_glb(const std::string& path, const std::vector<GlbBox>& boxes,
                      const std::vector<GlbMaterial>& materials) {
    using nlohmann::json;
    std::vector<uint8_t> bin;
    // Offsets are read from bin.size() before a call, so padding after the data keeps the next
    // block on a 4-byte boundary. A box adds 96 bytes of positions and 72 of indices, so a second
    // box starts at 168.
    auto put = [&](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bin.insert(bin.end(), b, b + n);
        while (bin.size() % 4) bin.push_back(0);
    };
    json j;
    j["asset"] = {{"version", "2.0"}};
    j["scene"] = 0;
    json nodes = json::array(), meshes = json::array(), accessors = json::array(), views = json::array();
    std::vector<int> roots;
    std::vector<std::vector<int>> children(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i].parent >= 0) children[size_t(boxes[i].parent)].push_back(int(i));
    for (size_t i = 0; i < boxes.size(); ++i) {
        const GlbBox& b = boxes[i];
        json n = {{"name", b.node}};
        if (b.translation != Vec3(0.0)) n["translation"] = {b.translation.x, b.translation.y, b.translation.z};
        if (!children[i].empty()) n["children"] = children[i];
        if (b.has_mesh) {
            float lo[3] = {float(b.min.x), float(b.min.y), float(b.min.z)};
            float hi[3] = {float(b.max.x), float(b.max.y), float(b.max.z)};
            std::vector<float> pos;
            // The bits of k pick the corner: bit 0 for x, bit 1 for y, bit 2 for z. k = 5 gives
            // high x, low y, high z. The index table relies on this numbering.
            for (int k = 0; k < 8; ++k) {
                pos.push_back(k & 1 ? hi[0] : lo[0]);
                pos.push_back(k & 2 ? hi[1] : lo[1]);
                pos.push_back(k & 4 ? hi[2] : lo[2]);
            }
            // Two triangles per face, counter-clockwise seen from outside: 0, 2, 1 on the low-z
            // face has its normal along -z. Swapping two indices would turn that triangle inwards.
            const uint16_t idx[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                      2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
            size_t off = bin.size();
            put(pos.data(), pos.size() * 4);
            views.push_back({{"buffer", 0}, {"byteOffset", off}, {"byteLength", pos.size() * 4}});
            // The limits come from the same floats as the buffer, so rounding from double cannot
            // make the two disagree.
            accessors.push_back({{"bufferView", views.size() - 1}, {"componentType", 5126}, {"count", 8},
                                 {"type", "VEC3"}, {"min", {lo[0], lo[1], lo[2]}}, {"max", {hi[0], hi[1], hi[2]}}});
            off = bin.size();
            put(idx, sizeof idx);
            views.push_back({{"buffer", 0}, {"byteOffset", off}, {"byteLength", sizeof idx}});
            accessors.push_back({{"bufferView", views.size() - 1}, {"componentType", 5123}, {"count", 36},
                                 {"type", "SCALAR"}});
            // Positions are the second to last accessor, indices the last: 0 and 1 for the first
            // mesh, 2 and 3 for the next.
            json prim = {{"attributes", {{"POSITION", accessors.size() - 2}}}, {"indices", accessors.size() - 1}};
            if (b.material >= 0) prim["material"] = b.material;
            meshes.push_back({{"primitives", json::array({prim})}});
            n["mesh"] = meshes.size() - 1;
        }
        nodes.push_back(n);
        if (b.parent < 0) roots.push_back(int(i));
    }
    json mats = json::array();
    for (const GlbMaterial& m : materials) {
        json jm = {{"name", m.name},
                   {"pbrMetallicRoughness", {{"baseColorFactor", {m.color.r, m.color.g, m.color.b, m.color.a}},
                                             {"metallicFactor", 0.0}, {"roughnessFactor", 0.8}}},
                   {"alphaMode", m.alpha_mode}};
        if (m.emissive != Vec3(0.0)) jm["emissiveFactor"] = {m.emissive.x, m.emissive.y, m.emissive.z};
        mats.push_back(jm);
    }
    j["nodes"] = nodes;
    j["scenes"] = json::array({{{"nodes", roots}}});
    // glTF does not allow these arrays to be empty, so a model of bare nodes leaves the keys out.
    if (!meshes.empty()) j["meshes"] = meshes;
    if (!mats.empty()) j["materials"] = mats;
    if (!accessors.empty()) {
        j["accessors"] = accessors;
        j["bufferViews"] = views;
        j["buffers"] = json::array({{{"byteLength", bin.size()}}});
    }
    // Trailing spaces are legal JSON, so they can fill the chunk to a multiple of 4. This has to
    // happen before the lengths are computed.
    std::string text = j.dump();
    while (text.size() % 4) text.push_back(' ');
    std::vector<uint8_t> out;
    // Lowest byte first, as the format demands: 0x46546C67 lands in the file as 67 6C 54 46, which
    // reads "glTF".
    auto u32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k) out.push_back(uint8_t(v >> (8 * k)));
    };
    uint32_t total = 12 + 8 + uint32_t(text.size()) + (bin.empty() ? 0 : 8 + uint32_t(bin.size()));
    u32(0x46546C67);
    u32(2);
    u32(total);
    u32(uint32_t(text.size()));
    u32(0x4E4F534A);
    out.insert(out.end(), text.begin(), text.end());
    if (!bin.empty()) {
        u32(uint32_t(bin.size()));
        u32(0x004E4942);
        out.insert(out.end(), bin.begin(), bin.end());
    }
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    return bool(f);
}
