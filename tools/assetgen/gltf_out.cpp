/*
 * Collects materials, nodes, meshes, skins and animations in plain vectors, then turns them into
 * one tinygltf model and a binary glTF file. The vectors are copied out in the order they were
 * filled, so an index handed out while assembling is also the index in the written file. Materials
 * must therefore be defined before a mesh uses them, and joints must be in their bind pose when
 * the skin is made. A failed mesh leaves a message in the shared error string, and write() then
 * refuses to produce a file. All vertex, index, skin and key frame data goes into a single buffer
 * through BufferWriter.
 */
#include "tools/assetgen/gltf_out.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <tiny_gltf.h>

#include <cstring>
#include <unordered_map>

namespace {

// Everything that makes two vertices distinct. Comparison is by bytes, so values merge only when
// their bits are equal: 0.0 and -0.0 count as different. A new vertex attribute that must keep
// vertices apart has to be added here too.
struct VertexKey {
    float p[3], n[3], uv[2];
    int joint;
    bool operator==(const VertexKey& o) const { return std::memcmp(this, &o, sizeof(VertexKey)) == 0; }
};
// Mixes in the same bytes that operator== compares, one xor and one multiply per byte, so equal
// keys give equal hashes. Unsigned overflow simply wraps.
struct VertexHash {
    size_t operator()(const VertexKey& k) const {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(&k);
        size_t h = 1469598103934665603ull;
        for (size_t i = 0; i < sizeof(VertexKey); ++i) h = (h ^ b[i]) * 1099511628211ull;
        return h;
    }
};

// Appends raw data to buffer 0 and registers the view and accessor that describe it. It holds a
// reference, so the model must outlive the writer.
class BufferWriter {
public:
    explicit BufferWriter(tinygltf::Model& m) : _m(m) {
        _m.buffers.emplace_back();
    }
    // Pads before recording the offset, so each view starts on a multiple of 4, which covers the
    // float and integer components stored here. After 6 bytes of short indices, for example, the
    // next view starts at 8. The padding is not counted in byteLength.
    int view(const void* data, size_t bytes, int target) {
        auto& buf = _m.buffers[0].data;
        while (buf.size() % 4) buf.push_back(0);
        tinygltf::BufferView v;
        v.buffer = 0;
        v.byteOffset = buf.size();
        v.byteLength = bytes;
        // Target 0 means the data is neither vertices nor indices (key frames, bind matrices), and
        // the field stays unset.
        if (target) v.target = target;
        const unsigned char* b = static_cast<const unsigned char*>(data);
        buf.insert(buf.end(), b, b + bytes);
        _m.bufferViews.push_back(v);
        return int(_m.bufferViews.size() - 1);
    }
    // Stores count elements of elem_bytes each, tightly packed, and returns the accessor index.
    // The caller must keep elem_bytes in step with component and type, such as 12 for a float
    // VEC3. The bounds stay empty unless given; glTF demands them for positions and for animation
    // times.
    int accessor(const void* data, size_t count, int component, int type, size_t elem_bytes, int target,
                 std::vector<double> lo = {}, std::vector<double> hi = {}) {
        tinygltf::Accessor a;
        a.bufferView = view(data, count * elem_bytes, target);
        a.componentType = component;
        a.type = type;
        a.count = count;
        a.minValues = lo;
        a.maxValues = hi;
        _m.accessors.push_back(a);
        return int(_m.accessors.size() - 1);
    }

private:
    tinygltf::Model& _m;
};

// Scales first, then rotates, then translates, the order glTF prescribes for a node's own
// transform.
glm::mat4 trs(const glm::vec3& t, const glm::quat& r, const glm::vec3& s) {
    return glm::translate(glm::mat4(1.0f), t) * glm::mat4_cast(r) * glm::scale(glm::mat4(1.0f), s);
}

}  // namespace

void GltfOut::define_material(const std::string& name, const MaterialDef& def) {
    for (size_t i = 0; i < _material_names.size(); ++i)
        if (_material_names[i] == name) {
            // Replacing in place keeps the index, so primitives that already refer to this
            // material pick up the new definition.
            _materials[i] = def;
            return;
        }
    // Names and definitions are parallel vectors and must grow together.
    _material_names.push_back(name);
    _materials.push_back(def);
}

int GltfOut::node(const std::string& name, int parent, const glm::vec3& t, const glm::quat& r, const glm::vec3& s) {
    // The parent has to exist already, because its children list is extended right below. The new
    // node starts without mesh or skin (-1).
    _nodes.push_back({name, parent, t, r, s, -1, -1, {}});
    int i = int(_nodes.size() - 1);
    if (parent >= 0) _nodes[size_t(parent)].children.push_back(i);
    return i;
}

glm::mat4 GltfOut::global_transform(int i) const {
    glm::mat4 m(1.0f);
    while (i >= 0) {
        const Node& n = _nodes[size_t(i)];
        // Walks from the node up to its root, putting each ancestor's transform on the left. A
        // node at x = 2 under a root at x = 3 with scale 2 ends at 3 + 2 * 2 = 7.
        m = trs(n.t, n.r, n.s) * m;
        i = n.parent;
    }
    return m;
}

// Builds the mesh in a local and attaches it only at the end, so a failure leaves the node and the
// mesh list unchanged. Calling it again for a node makes that node point to the newer mesh.
bool GltfOut::mesh(int node, const MeshBuilder& builder, bool skinned) {
    Mesh m{_nodes[size_t(node)].name, {}, skinned};
    for (const MeshPart& part : builder.parts()) {
        // Skipped before the material lookup, so an empty part may name an undefined material
        // without failing.
        if (part.vertices.empty()) continue;
        int mat = -1;
        const auto alias = _aliases.find(part.material);
        // An alias is followed one step only; its target must be the name of a defined material,
        // not another alias.
        const std::string& name = alias == _aliases.end() ? part.material : alias->second;
        for (size_t i = 0; i < _material_names.size(); ++i)
            if (_material_names[i] == name) mat = int(i);
        if (mat < 0) {
            // Keeps the first problem only, and reports the part's own name rather than the alias
            // target.
            if (error.empty()) error = "undefined material '" + part.material + "'";
            return false;
        }
        Prim p{mat, {}, {}};
        std::unordered_map<VertexKey, unsigned, VertexHash> seen;
        for (const MeshVertex& v : part.vertices) {
            VertexKey k;
            // Hash and equality read the whole object, so no byte may be left undetermined.
            std::memset(&k, 0, sizeof k);
            for (int c = 0; c < 3; ++c) {
                k.p[c] = v.position[c];
                k.n[c] = v.normal[c];
            }
            k.uv[0] = v.uv.x;
            k.uv[1] = v.uv.y;
            k.joint = v.joint;
            // Welds identical corners into an indexed list. Two triangles with corners a b c, a c
            // d give 4 vertices and the indices 0 1 2 0 2 3. Order of first appearance decides the
            // numbering, so the hash table's own order never reaches the output.
            auto it = seen.find(k);
            if (it == seen.end()) {
                it = seen.emplace(k, unsigned(p.vertices.size())).first;
                p.vertices.push_back(v);
            }
            p.indices.push_back(it->second);
        }
        m.prims.push_back(std::move(p));
    }
    _meshes.push_back(std::move(m));
    _nodes[size_t(node)].mesh = int(_meshes.size() - 1);
    return true;
}

void GltfOut::skin(int mesh_node, const std::vector<int>& joints) {
    Skin s{joints, {}};
    // One matrix per joint, in the same order as the joint list. They are computed now and stored,
    // so moving a joint node later does not update them.
    for (int j : joints) s.inverse_bind.push_back(glm::inverse(global_transform(j)));
    _skins.push_back(s);
    _nodes[size_t(mesh_node)].skin = int(_skins.size() - 1);
}

void GltfOut::stand_centred() {
    // Shifting the roots would move the joints away from the inverse bind matrices already stored.
    if (!_skins.empty()) return;
    // Inverted bounds: the first vertex replaces both, and if there is none lo stays above hi,
    // which the check after the loop uses to return early.
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (size_t i = 0; i < _nodes.size(); ++i) {
        if (_nodes[i].mesh < 0) continue;
        glm::mat4 g = global_transform(int(i));
        for (const Prim& p : _meshes[size_t(_nodes[i].mesh)].prims)
            for (const MeshVertex& v : p.vertices) {
                glm::vec3 w = glm::vec3(g * glm::vec4(v.position, 1.0f));
                lo = glm::min(lo, w);
                hi = glm::max(hi, w);
            }
    }
    if (lo.x > hi.x) return;
    // With x from 1 to 5 and the lowest y at -2, the shift is -3 in x and +2 in y.
    glm::vec3 shift(-(lo.x + hi.x) * 0.5f, -lo.y, -(lo.z + hi.z) * 0.5f);
    // A root's translation is applied last, so adding to it moves the whole tree in world space
    // whatever the root's rotation or scale. Children follow through their parents.
    for (Node& n : _nodes)
        if (n.parent < 0) n.t += shift;
}

void GltfOut::animation(const std::string& name, const std::vector<AnimationTrack>& tracks) {
    _anims.push_back({name, tracks});
}

bool GltfOut::write(const std::string& path, std::string& err) const {
    // A problem met while assembling stops the export before anything is written.
    if (!error.empty()) {
        err = error;
        return false;
    }
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "quimo assetgen";
    BufferWriter bw(model);
    for (size_t i = 0; i < _materials.size(); ++i) {
        const MaterialDef& d = _materials[i];
        tinygltf::Material m;
        m.name = _material_names[i];
        m.pbrMetallicRoughness.baseColorFactor = {d.color.r, d.color.g, d.color.b, d.color.a};
        m.pbrMetallicRoughness.roughnessFactor = d.roughness;
        m.pbrMetallicRoughness.metallicFactor = d.metallic;
        if (glm::length(d.emissive) > 0.0f) m.emissiveFactor = {d.emissive.r, d.emissive.g, d.emissive.b};
        if (d.blend) m.alphaMode = "BLEND";
        model.materials.push_back(m);
    }
    for (const Mesh& mesh : _meshes) {
        tinygltf::Mesh gm;
        gm.name = mesh.name;
        for (const Prim& p : mesh.prims) {
            size_t n = p.vertices.size();
            std::vector<float> pos(n * 3), nor(n * 3), uv(n * 2), wts;
            std::vector<unsigned char> jts;
            // Bounds are gathered in double but from the stored float values, so they match the
            // position data exactly.
            std::vector<double> lo(3, 1e30), hi(3, -1e30);
            for (size_t i = 0; i < n; ++i) {
                const MeshVertex& v = p.vertices[i];
                for (int c = 0; c < 3; ++c) {
                    pos[i * 3 + c] = v.position[c];
                    nor[i * 3 + c] = v.normal[c];
                    lo[c] = std::min(lo[c], double(v.position[c]));
                    hi[c] = std::max(hi[c], double(v.position[c]));
                }
                uv[i * 2] = v.uv.x;
                uv[i * 2 + 1] = v.uv.y;
            }
            tinygltf::Primitive gp;
            gp.mode = TINYGLTF_MODE_TRIANGLES;
            gp.material = p.material;
            gp.attributes["POSITION"] = bw.accessor(pos.data(), n, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                                                    12, TINYGLTF_TARGET_ARRAY_BUFFER, lo, hi);
            gp.attributes["NORMAL"] = bw.accessor(nor.data(), n, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 12,
                                                  TINYGLTF_TARGET_ARRAY_BUFFER);
            gp.attributes["TEXCOORD_0"] = bw.accessor(uv.data(), n, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2,
                                                      8, TINYGLTF_TARGET_ARRAY_BUFFER);
            if (mesh.skinned) {
                // glTF has four joint slots per vertex. Each vertex here follows one joint with
                // weight 1, and the other three slots stay zero. The number is a position in the
                // skin's joint list, not a node index.
                jts.assign(n * 4, 0);
                wts.assign(n * 4, 0.0f);
                for (size_t i = 0; i < n; ++i) {
                    jts[i * 4] = static_cast<unsigned char>(p.vertices[i].joint);
                    wts[i * 4] = 1.0f;
                }
                gp.attributes["JOINTS_0"] = bw.accessor(jts.data(), n, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                                        TINYGLTF_TYPE_VEC4, 4, TINYGLTF_TARGET_ARRAY_BUFFER);
                gp.attributes["WEIGHTS_0"] = bw.accessor(wts.data(), n, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                                         TINYGLTF_TYPE_VEC4, 16, TINYGLTF_TARGET_ARRAY_BUFFER);
            }
            // With 65535 vertices the highest index is 65534, so 65535, which glTF reserves as the
            // restart value for shorts, never occurs. Larger primitives use 32-bit indices.
            if (n <= 65535) {
                std::vector<unsigned short> idx(p.indices.begin(), p.indices.end());
                gp.indices = bw.accessor(idx.data(), idx.size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                         TINYGLTF_TYPE_SCALAR, 2, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
            } else {
                gp.indices = bw.accessor(p.indices.data(), p.indices.size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                                         TINYGLTF_TYPE_SCALAR, 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
            }
            gm.primitives.push_back(gp);
        }
        model.meshes.push_back(gm);
    }
    for (const Node& n : _nodes) {
        tinygltf::Node gn;
        gn.name = n.name;
        // Default values are left out, as glTF readers assume them.
        if (n.t != glm::vec3(0.0f)) gn.translation = {n.t.x, n.t.y, n.t.z};
        // glm's constructor takes w first, while glTF stores x, y, z, w.
        if (n.r != glm::quat(1, 0, 0, 0)) gn.rotation = {n.r.x, n.r.y, n.r.z, n.r.w};
        if (n.s != glm::vec3(1.0f)) gn.scale = {n.s.x, n.s.y, n.s.z};
        gn.mesh = n.mesh;
        gn.skin = n.skin;
        gn.children = n.children;
        model.nodes.push_back(gn);
    }
    for (const Skin& s : _skins) {
        tinygltf::Skin gs;
        gs.joints = s.joints;
        gs.skeleton = s.joints.empty() ? -1 : s.joints[0];
        std::vector<float> m;
        // Both glm and glTF store matrices by column, so the 16 floats are copied without
        // transposing.
        for (const glm::mat4& ib : s.inverse_bind) m.insert(m.end(), glm::value_ptr(ib), glm::value_ptr(ib) + 16);
        gs.inverseBindMatrices = bw.accessor(m.data(), s.inverse_bind.size(), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                             TINYGLTF_TYPE_MAT4, 64, 0);
        model.skins.push_back(gs);
    }
    for (const Anim& a : _anims) {
        tinygltf::Animation ga;
        ga.name = a.name;
        for (const AnimationTrack& t : a.tracks) {
            // A track without keys, or with unequal numbers of times and values, is dropped
            // silently while the rest of the animation is kept.
            if (t.times.empty() || t.times.size() != t.values.size()) continue;
            // First and last time serve as the accessor's bounds, so the times must be in
            // ascending order.
            double t0 = t.times.front(), t1 = t.times.back();
            int in = bw.accessor(t.times.data(), t.times.size(), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR,
                                 4, 0, {t0}, {t1});
            std::vector<float> v;
            bool rot = t.path == "rotation";
            for (const glm::vec4& q : t.values) {
                // Translations use three floats per key and rotations four; the type and element
                // size passed below follow the same flag.
                v.insert(v.end(), {q.x, q.y, q.z});
                if (rot) v.push_back(q.w);
            }
            int out = bw.accessor(v.data(), t.values.size(), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                  rot ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, rot ? 16 : 12, 0);
            tinygltf::AnimationSampler s;
            s.input = in;
            s.output = out;
            s.interpolation = "LINEAR";
            ga.samplers.push_back(s);
            tinygltf::AnimationChannel c;
            c.sampler = int(ga.samplers.size() - 1);
            c.target_node = t.node;
            c.target_path = t.path;
            ga.channels.push_back(c);
        }
        model.animations.push_back(ga);
    }
    tinygltf::Scene scene;
    // Only roots are listed, since the others are reached through their parents' children lists.
    for (size_t i = 0; i < _nodes.size(); ++i)
        if (_nodes[i].parent < 0) scene.nodes.push_back(int(i));
    model.scenes.push_back(scene);
    model.defaultScene = 0;
    // Rounds the buffer up to a multiple of 4, so 10 bytes become 12, matching the chunk alignment
    // of the binary format.
    model.buffers[0].data.resize((model.buffers[0].data.size() + 3) / 4 * 4, 0);

    tinygltf::TinyGLTF io;
    // The flags embed images and buffers, turn pretty printing off and select the binary
    // container.
    if (!io.WriteGltfSceneToFile(&model, path, true, true, false, true)) {
        err = "cannot write " + path;
        return false;
    }
    return true;
}
