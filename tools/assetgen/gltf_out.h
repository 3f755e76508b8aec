#pragma once
// Assembles one glTF model (materials, meshes, node tree, skin, animations) and writes it as .glb
// through tinygltf. Everything is laid out in insertion order, so the same calls give the same bytes.
#include "tools/assetgen/mesh_builder.h"

#include <map>
#include <string>
#include <vector>

struct MaterialDef {
    glm::vec4 color{1.0f};
    float roughness = 0.8f;
    float metallic = 0.0f;
    glm::vec3 emissive{0.0f};
    bool blend = false;
};

struct AnimationTrack {
    int node = -1;
    std::string path;                 // "rotation" or "translation"
    std::vector<float> times;
    std::vector<glm::vec4> values;    // quaternions (x, y, z, w) or translations (x, y, z, -)
};

class GltfOut {
public:
    void define_material(const std::string& name, const MaterialDef& def);
    // Parts of material `name` are drawn with the material `same_as` (defined before or after);
    // they stay primitives of their own.
    void alias_material(const std::string& name, const std::string& same_as) { _aliases[name] = same_as; }
    // Adds a node; parent -1 makes it a scene root. Returns its index.
    int node(const std::string& name, int parent = -1, const glm::vec3& t = glm::vec3(0.0f),
             const glm::quat& r = glm::quat(1, 0, 0, 0), const glm::vec3& s = glm::vec3(1.0f));
    // Puts the builder's parts on the node as one mesh (one primitive per material). False when a
    // part names an undefined material.
    bool mesh(int node, const MeshBuilder& builder, bool skinned = false);
    // Skin over joint nodes (bind pose = their current transforms); the mesh node gets it.
    void skin(int mesh_node, const std::vector<int>& joints);
    void animation(const std::string& name, const std::vector<AnimationTrack>& tracks);

    // Moves the scene roots so that the meshes stand on y = 0 centred on x and z (models with a
    // skin are built in place and left as they are).
    void stand_centred();

    const std::string& node_name(int i) const { return _nodes[size_t(i)].name; }
    glm::mat4 global_transform(int i) const;

    bool write(const std::string& path, std::string& error) const;

    std::string error;  // first problem met while assembling

private:
    struct Node {
        std::string name;
        int parent;
        glm::vec3 t;
        glm::quat r;
        glm::vec3 s;
        int mesh = -1;
        int skin = -1;
        std::vector<int> children;
    };
    struct Prim {
        int material;
        std::vector<MeshVertex> vertices;
        std::vector<unsigned> indices;
    };
    struct Mesh {
        std::string name;
        std::vector<Prim> prims;
        bool skinned;
    };
    struct Skin {
        std::vector<int> joints;
        std::vector<glm::mat4> inverse_bind;
    };
    struct Anim {
        std::string name;
        std::vector<AnimationTrack> tracks;
    };
    std::vector<std::string> _material_names;
    std::map<std::string, std::string> _aliases;
    std::vector<MaterialDef> _materials;
    std::vector<Node> _nodes;
    std::vector<Mesh> _meshes;
    std::vector<Skin> _skins;
    std::vector<Anim> _anims;
};
