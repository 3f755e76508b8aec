/*
 * Collects glTF parts in a tinygltf::Model and serialises them to a binary string. Vertex, index
 * and image bytes share one buffer, and the add_ calls return the index by which later parts name
 * the new one. Nodes belong to no tree until add_child or add_root links them. The model is public
 * so that tests can add skins and animations, or put in wrong values, before glb() writes the
 * result.
 */
#pragma once
// Builds small glTF binaries in memory for the importer tests.
#include <tiny_gltf.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

class GltfFixture {
public:
    tinygltf::Model model;

    GltfFixture() {
        model.asset.version = "2.0";
        // add_view writes to buffer 0 and add_root to scene 0, so both have to exist before the
        // first call.
        model.buffers.emplace_back();
        model.scenes.emplace_back();
        model.defaultScene = 0;
    }

    // Appends raw bytes as a buffer view (4-byte aligned); returns its index.
    int add_view(const void* data, size_t bytes) {
        auto& buf = model.buffers[0].data;
        while (buf.size() % 4) buf.push_back(0);
        tinygltf::BufferView bv;
        bv.buffer = 0;
        // Taken after the padding and before the insert: with 6 bytes stored, two zeros follow and
        // the view starts at 8.
        bv.byteOffset = buf.size();
        bv.byteLength = bytes;
        const auto* p = static_cast<const unsigned char*>(data);
        buf.insert(buf.end(), p, p + bytes);
        model.bufferViews.push_back(bv);
        return int(model.bufferViews.size()) - 1;
    }

    int add_floats(const std::vector<float>& v, int type, bool minmax = false) {
        int comps = tinygltf::GetNumComponentsInType(uint32_t(type));
        tinygltf::Accessor a;
        a.bufferView = add_view(v.data(), v.size() * sizeof(float));
        a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        a.type = type;
        // Counts elements, not floats: 9 floats of a VEC3 make 3. A remainder is dropped by the
        // division.
        a.count = v.size() / size_t(comps);
        if (minmax) {
            // Positions need bounds in valid files.
            a.minValues.assign(size_t(comps), 1e30);
            a.maxValues.assign(size_t(comps), -1e30);
            // The remainder picks the component: in a VEC3 list value 4 is the y of the second
            // vertex.
            for (size_t i = 0; i < v.size(); ++i) {
                a.minValues[i % size_t(comps)] = std::min(a.minValues[i % size_t(comps)], double(v[i]));
                a.maxValues[i % size_t(comps)] = std::max(a.maxValues[i % size_t(comps)], double(v[i]));
            }
        }
        model.accessors.push_back(a);
        return int(model.accessors.size()) - 1;
    }

    int add_u16(const std::vector<uint16_t>& v, int type) {
        int comps = tinygltf::GetNumComponentsInType(uint32_t(type));
        tinygltf::Accessor a;
        a.bufferView = add_view(v.data(), v.size() * sizeof(uint16_t));
        a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
        a.type = type;
        a.count = v.size() / size_t(comps);
        model.accessors.push_back(a);
        return int(model.accessors.size()) - 1;
    }

    int add_material(const std::string& name, std::vector<double> color, const std::string& alpha = "OPAQUE") {
        tinygltf::Material m;
        m.name = name;
        m.pbrMetallicRoughness.baseColorFactor = std::move(color);
        m.alphaMode = alpha;
        model.materials.push_back(m);
        return int(model.materials.size()) - 1;
    }

    // A triangle list primitive with positions, normals and indices.
    tinygltf::Primitive triangles(const std::vector<float>& pos, const std::vector<float>& nrm,
                                  const std::vector<uint16_t>& idx, int material) {
        tinygltf::Primitive p;
        p.mode = TINYGLTF_MODE_TRIANGLES;
        p.attributes["POSITION"] = add_floats(pos, TINYGLTF_TYPE_VEC3, true);
        // An empty list leaves the attribute out of the file, which makes the importer generate
        // the normals.
        if (!nrm.empty()) p.attributes["NORMAL"] = add_floats(nrm, TINYGLTF_TYPE_VEC3);
        // Without indices the field keeps its default of -1, and the vertices are drawn in the
        // order they are stored.
        if (!idx.empty()) p.indices = add_u16(idx, TINYGLTF_TYPE_SCALAR);
        p.material = material;
        return p;
    }

    int add_mesh(const std::string& name, std::vector<tinygltf::Primitive> prims) {
        tinygltf::Mesh m;
        m.name = name;
        m.primitives = std::move(prims);
        model.meshes.push_back(m);
        return int(model.meshes.size()) - 1;
    }

    // A mesh of -1 means the node has none.
    int add_node(const std::string& name, int mesh = -1, std::vector<double> translation = {}) {
        tinygltf::Node n;
        n.name = name;
        n.mesh = mesh;
        n.translation = std::move(translation);
        model.nodes.push_back(n);
        return int(model.nodes.size()) - 1;
    }

    void add_child(int parent, int child) { model.nodes[size_t(parent)].children.push_back(child); }
    void add_root(int node) { model.scenes[0].nodes.push_back(node); }

    std::string glb() {
        tinygltf::TinyGLTF writer;
        std::ostringstream out;
        // The two flags turn pretty printing off and binary output on. patch_json in the import
        // test relies on the compact JSON.
        writer.WriteGltfSceneToStream(&model, out, false, true);
        return out.str();
    }
};
