// Every asset path the game asks for exists in the build's generated folder, is found by the
// asset lookup and loads with the names the game relies on; models stand where the kit rules
// expect them; images have their sizes, channels and seamless edges; generation repeats exactly.
#include "engine/io/assets.h"
#include "tools/assetgen/kit_models.h"
#include "tools/assetgen/texture_library.h"
#include "toolkit/asset_paths/all_assets.h"
#include "toolkit/asset_paths/coachwork.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The tests read files straight from the build's generated folder through this, so the contents
// they check do not depend on which copy the asset lookup would pick.
std::string generated(const std::string& rel) { return std::string(QUIMO_BINARY_DIR) + "/generated/" + rel; }

// LoadBinaryFromFile reads only the binary glTF container, whatever the extension. The animals
// listed as ".fbx" go through here too, so those files must hold GLB data. Warnings are dropped;
// the caller prints err.
bool load_model(const std::string& file, tinygltf::Model& m, std::string& err) {
    tinygltf::TinyGLTF io;
    std::string warn;
    return io.LoadBinaryFromFile(&m, &err, &warn, file);
}

// Composes translation * rotation * scale, so scale acts first. tinygltf leaves a field that the
// file omits as an empty vector, and the size checks then keep the identity for that part. A
// node's "matrix" field is not read, so the models have to store separate parts.
glm::mat4 local_matrix(const tinygltf::Node& n) {
    glm::mat4 m(1.0f);
    if (n.translation.size() == 3) m = glm::translate(m, glm::vec3(n.translation[0], n.translation[1], n.translation[2]));
    // glTF stores a quaternion as x, y, z, w while this glm constructor takes w first, hence index
    // 3 in front.
    if (n.rotation.size() == 4)
        m *= glm::mat4_cast(glm::quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2])));
    if (n.scale.size() == 3) m = glm::scale(m, glm::vec3(n.scale[0], n.scale[1], n.scale[2]));
    return m;
}

// Box of all meshes in the model's frame (skinned meshes in their bind pose).
void model_bounds(const tinygltf::Model& m, int node, const glm::mat4& parent, glm::vec3& lo, glm::vec3& hi) {
    const auto& n = m.nodes[size_t(node)];
    // The caller starts with lo at a huge positive and hi at a huge negative value; each call
    // widens them and then goes down into the children.
    glm::mat4 world = parent * local_matrix(n);
    if (n.mesh >= 0) {
        // glTF ignores the transform of a node that carries a skinned mesh, because the joints
        // place its vertices. Applying world here would move the box away from where the figure is
        // drawn.
        glm::mat4 t = n.skin >= 0 ? glm::mat4(1.0f) : world;
        for (const auto& p : m.meshes[size_t(n.mesh)].primitives) {
            const auto& a = m.accessors[size_t(p.attributes.at("POSITION"))];
            // The bits of i pick one corner of the accessor's box: i = 5 (binary 101) takes max x,
            // min y, max z. All eight are needed because a rotation can make any of them the
            // outermost. For a rotated node the result can be larger than the mesh itself, but not
            // smaller.
            for (int i = 0; i < 8; ++i) {
                glm::vec3 c((i & 1) ? a.maxValues[0] : a.minValues[0], (i & 2) ? a.maxValues[1] : a.minValues[1],
                            (i & 4) ? a.maxValues[2] : a.minValues[2]);
                glm::vec3 w = glm::vec3(t * glm::vec4(c, 1.0f));
                lo = glm::min(lo, w);
                hi = glm::max(hi, w);
            }
        }
    }
    // Children inherit world, not t: the exception for skinned meshes concerns the mesh alone and
    // not the node hierarchy.
    for (int c : n.children) model_bounds(m, c, world, lo, hi);
}

// Returns the origin of the first node with this name in the model's frame, or NaN when there is
// none. Comparisons with NaN are false, so a missing node makes the EXPECT_GT, EXPECT_LT and
// EXPECT_NEAR checks on it fail instead of passing with a default position.
glm::vec3 node_position(const tinygltf::Model& m, const std::string& name) {
    // Nodes are stored parents first, so one pass accumulates the global transforms.
    std::vector<glm::mat4> global(m.nodes.size(), glm::mat4(1.0f));
    // glTF nodes name only their children, so the links are turned round first; -1 marks a root.
    std::vector<int> parent(m.nodes.size(), -1);
    for (size_t i = 0; i < m.nodes.size(); ++i)
        for (int c : m.nodes[i].children) parent[size_t(c)] = int(i);
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        // Needs the parent's entry to be final already. If a child were stored before its parent,
        // it would be multiplied by the identity still standing there and lose the parent's
        // transform.
        global[i] = (parent[i] >= 0 ? global[size_t(parent[i])] : glm::mat4(1.0f)) * local_matrix(m.nodes[i]);
        if (m.nodes[i].name == name) return glm::vec3(global[i][3]);
    }
    return glm::vec3(NAN);
}

// Collects pointers into the kits' own tables, not copies, so the result is valid only as long as
// those tables stay in place and unchanged.
std::vector<const ModelAsset*> all_models() {
    std::vector<const ModelAsset*> out;
    for (const auto& kit : AllAssets::model_kits())
        for (const ModelAsset& m : *kit.models) out.push_back(&m);
    return out;
}

// Binary mode keeps the bytes exact for the comparison of generated models. A file that cannot be
// opened gives an empty string, so the searches for SVG tags in it fail as ordinary expectations.
std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

TEST(AssetTables, PathsFollowTheGamesPatterns) {
    EXPECT_EQ(RacingKitAssets::path("grandStand"), "assets/racing-kit/models/grandStand.glb");
    EXPECT_EQ(CarKitAssets::path("kart-oodi"), "assets/car-kit/models/kart-oodi.glb");
    EXPECT_EQ(NatureKitAssets::path("rock_largeA"), "assets/nature-kit/models/rock_largeA.glb");
    EXPECT_EQ(CityKitAssets::industrial("water-tower"), "assets/city-kit-industrial/models/water-tower.glb");
    EXPECT_EQ(FarmAnimalAssets::path("Cow"), "assets/farm-animals/Cow.fbx");
    EXPECT_EQ(MiniCharacterAssets::path("male-f"), "assets/mini-characters/models/character-male-f.glb");
    EXPECT_EQ(TextureLibraryAssets::path("Lava004", "Emission"), "assets/textures/Lava004_1K-JPG_Emission.jpg");
    EXPECT_EQ(EffectImageAssets::path("water_drop"), "assets/vfx/water_drop.svg");
    EXPECT_EQ(EffectImageAssets::path("smoke_07"), "assets/vfx/smoke_07.png");
    EXPECT_EQ(VehicleImageAssets::path("taxi_word"), "assets/vehicles/fleet/taxi_word.svg");
    EXPECT_EQ(asset_base_name("assets/custom/monstertruck.glb"), "monstertruck");
    // No path is listed twice.
    std::set<std::string> seen;
    // One set serves models and images, so a path shared between the two kinds is caught as well.
    // insert().second is false when the path was already there.
    for (const ModelAsset* m : all_models()) EXPECT_TRUE(seen.insert(m->path).second) << m->path;
    for (const ImageAsset& i : AllAssets::images()) EXPECT_TRUE(seen.insert(i.path).second) << i.path;
}

TEST(GeneratedModels, EveryPathResolvesAndLoadsWithItsNames) {
    for (const ModelAsset* a : all_models()) {
        SCOPED_TRACE(a->path);
        // An ASSERT leaves the whole test, so the models after a file that is missing or does not
        // load are not checked in that run. The EXPECTs below let the loop go on.
        ASSERT_FALSE(Assets::resolve(a->path).empty());
        if (fs::path(a->path).extension() == ".fbx") {  // the model loader also looks under ".glb"
            EXPECT_FALSE(Assets::resolve(fs::path(a->path).replace_extension(".glb").string()).empty());
        }
        tinygltf::Model m;
        std::string err;
        ASSERT_TRUE(load_model(generated(a->path), m, err)) << err;
        std::set<std::string> nodes, materials, animations, bones;
        for (const auto& n : m.nodes) nodes.insert(n.name);
        for (const auto& x : m.materials) materials.insert(x.name);
        for (const auto& x : m.animations) animations.insert(x.name);
        // Bones are the nodes that the first skin lists as joints; a node that merely has the
        // right name does not count as one.
        if (!m.skins.empty())
            for (int j : m.skins[0].joints) bones.insert(m.nodes[size_t(j)].name);
        // The file's base name counts as a node too, so a table may list "taxi" for taxi.glb even
        // if no node inside is called that.
        nodes.insert(asset_base_name(a->path));
        // The check runs one way: each name in the table must be in the file, while extra names in
        // the file are accepted.
        for (const auto& n : a->nodes) EXPECT_TRUE(nodes.count(n)) << "node " << n;
        for (const auto& n : a->materials) EXPECT_TRUE(materials.count(n)) << "material " << n;
        for (const auto& n : a->animations) EXPECT_TRUE(animations.count(n)) << "animation " << n;
        for (const auto& n : a->bones) EXPECT_TRUE(bones.count(n)) << "bone " << n;
        // Every primitive has triangles and a named material.
        ASSERT_FALSE(m.meshes.empty());
        for (const auto& mesh : m.meshes)
            for (const auto& p : mesh.primitives) {
                // tinygltf uses -1 for an absent index. A missing index accessor is only reported,
                // but a missing material has to stop the test because the next line uses it as a
                // subscript.
                EXPECT_GE(p.indices, 0);
                ASSERT_GE(p.material, 0);
                EXPECT_FALSE(m.materials[size_t(p.material)].name.empty());
            }
    }
}

TEST(GeneratedModels, StandOnTheGroundCentred) {
    for (const ModelAsset* a : all_models()) {
        SCOPED_TRACE(a->path);
        tinygltf::Model m;
        std::string err;
        ASSERT_TRUE(load_model(generated(a->path), m, err)) << err;
        // The box starts inside out, so the first corner sets both ends. If no mesh is found it
        // stays that way, size.y is negative and the assertion below fails.
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (int n : m.scenes[0].nodes) model_bounds(m, n, glm::mat4(1.0f), lo, hi);
        glm::vec3 size = hi - lo;
        ASSERT_GT(size.y, 0.0f);
        float span = std::max(size.x, size.z);
        // The tolerance grows with the model: one 2 units high may start up to 0.041 above or
        // below zero. The small constant keeps the limit workable for very flat models.
        EXPECT_NEAR(lo.y, 0.0f, 0.02f * size.y + 1e-3f);
        // The box's centre may lie off the origin by less than a fifth of the longer horizontal
        // side, so a model 4 units long has 0.8 units of play on either axis.
        EXPECT_LT(std::abs(lo.x + hi.x) * 0.5f, 0.2f * span);
        EXPECT_LT(std::abs(lo.z + hi.z) * 0.5f, 0.2f * span);
    }
}

TEST(GeneratedModels, SizesFitTheirNames) {
    // The limits are in the model's own units and are inclusive at both ends. Any axis letter
    // other than 'y' measures the longer horizontal side, so a vehicle's length is found whether
    // it lies along X or Z.
    struct Case {
        std::string path;
        float lo, hi;  // height range
        char axis;     // 'y' height, 'l' longer horizontal side
    };
    const std::vector<Case> cases = {
        {MiniCharacterAssets::path("female-a"), 1.5f, 1.9f, 'y'},
        {FarmAnimalAssets::path("Cow"), 1.5f, 1.9f, 'y'},
        {FarmAnimalAssets::path("Horse"), 1.7f, 2.2f, 'y'},
        {FarmAnimalAssets::path("Pig"), 0.7f, 1.1f, 'y'},
        {CarKitAssets::path("taxi"), 3.8f, 4.3f, 'l'},
        {CarKitAssets::path("firetruck"), 5.5f, 6.2f, 'l'},
        {RacingKitAssets::path("raceCarRed"), 3.6f, 4.1f, 'l'},
        {NatureKitAssets::path("cactus_tall"), 4.5f, 5.6f, 'y'},
        // Racing-kit furniture is in kit units: a stand is one unit wide, a lamp post one unit high.
        {RacingKitAssets::path("grandStand"), 0.95f, 1.05f, 'l'},
        {RacingKitAssets::path("lightPostLarge"), 0.9f, 1.1f, 'y'},
        {RacingKitAssets::path("lightPostModern"), 0.99f, 1.01f, 'y'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        tinygltf::Model m;
        std::string err;
        ASSERT_TRUE(load_model(generated(c.path), m, err)) << err;
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (int n : m.scenes[0].nodes) model_bounds(m, n, glm::mat4(1.0f), lo, hi);
        float v = c.axis == 'y' ? hi.y - lo.y : std::max(hi.x - lo.x, hi.z - lo.z);
        EXPECT_GE(v, c.lo);
        EXPECT_LE(v, c.hi);
    }
}

TEST(GeneratedModels, VehiclesFacePlusZWithTheirLeftTowardsPlusX) {
    for (const auto* table : {&CarKitAssets::models(), &RacingKitAssets::models()})
        for (const ModelAsset& a : *table) {
            // The two kits spell their wheel nodes differently. A model with neither spelling in
            // its table is taken as no vehicle and skipped, so a new vehicle is covered only once
            // its front left wheel is listed.
            if (std::find(a.nodes.begin(), a.nodes.end(), "wheel-front-left") == a.nodes.end() &&
                std::find(a.nodes.begin(), a.nodes.end(), "wheelFrontLeft") == a.nodes.end())
                continue;
            SCOPED_TRACE(a.path);
            tinygltf::Model m;
            std::string err;
            ASSERT_TRUE(load_model(generated(a.path), m, err)) << err;
            bool racing = a.path.find("racing-kit") != std::string::npos;
            glm::vec3 fl = node_position(m, racing ? "wheelFrontLeft" : "wheel-front-left");
            glm::vec3 bl = node_position(m, racing ? "wheelBackLeft" : "wheel-back-left");
            // The front wheel must lie further along +Z than the back one. A wheel that is listed
            // but absent from the file gives NaN and fails here.
            EXPECT_GT(fl.z, bl.z);
            // Models with "motorrad" in their path are held only to the front-to-back order and
            // the hub height; no right wheel is looked up for them.
            if (a.path.find("motorrad") == std::string::npos) {
                glm::vec3 fr = node_position(m, racing ? "wheelFrontRight" : "wheel-front-right");
                EXPECT_GT(fl.x, 0.0f);
                EXPECT_LT(fr.x, 0.0f);
            }
            EXPECT_GT(fl.y, 0.1f);  // the pivot is the hub
        }
}

TEST(GeneratedModels, FiguresAreSkinnedWithLoopingClips) {
    std::vector<const ModelAsset*> animated;
    for (const auto* t : {&FarmAnimalAssets::models(), &MiniCharacterAssets::models()})
        for (const ModelAsset& a : *t) animated.push_back(&a);
    for (const ModelAsset* a : animated) {
        SCOPED_TRACE(a->path);
        tinygltf::Model m;
        std::string err;
        ASSERT_TRUE(load_model(generated(a->path), m, err)) << err;
        ASSERT_EQ(m.skins.size(), 1u);
        const auto& skin = m.skins[0];
        ASSERT_GE(skin.inverseBindMatrices, 0);
        // Each joint needs its own inverse bind matrix, and the two lists are matched by position.
        EXPECT_EQ(m.accessors[size_t(skin.inverseBindMatrices)].count, skin.joints.size());
        bool skinned_mesh = false;
        for (const auto& n : m.nodes)
            if (n.mesh >= 0 && n.skin == 0)
                for (const auto& p : m.meshes[size_t(n.mesh)].primitives)
                    skinned_mesh |= p.attributes.count("JOINTS_0") && p.attributes.count("WEIGHTS_0");
        EXPECT_TRUE(skinned_mesh);
        for (const auto& anim : m.animations) {
            SCOPED_TRACE(anim.name);
            ASSERT_FALSE(anim.channels.empty());
            for (const auto& ch : anim.channels) {
                const auto& s = anim.samplers[size_t(ch.sampler)];
                const auto& in = m.accessors[size_t(s.input)];
                // Key times ascend, so the input accessor's maximum is the time of the last key.
                // Every channel must therefore end between 1 and 2 seconds, give or take rounding.
                EXPECT_GE(in.maxValues[0], 1.0 - 1e-6);
                EXPECT_LE(in.maxValues[0], 2.0 + 1e-6);
                // The last key repeats the first: the clip loops without a jump.
                const auto& out = m.accessors[size_t(s.output)];
                const auto& view = m.bufferViews[size_t(out.bufferView)];
                // Reads the keys as plain floats packed without a stride in the first buffer. A
                // generator that wrote quantised or interleaved keys, or a second buffer, would
                // need a different reader here.
                const float* v = reinterpret_cast<const float*>(m.buffers[0].data.data() + view.byteOffset + out.byteOffset);
                size_t comps = size_t(tinygltf::GetNumComponentsInType(out.type));
                // With 5 rotation keys of 4 components, v[0..3] is compared with v[16..19]. The
                // comparison is by component, so a last quaternion with all signs flipped fails
                // although it means the same rotation.
                for (size_t c = 0; c < comps; ++c) EXPECT_NEAR(v[c], v[(out.count - 1) * comps + c], 1e-5f);
            }
        }
    }
}

TEST(GeneratedModels, BonesSitWhereTheGameAttachesThings) {
    tinygltf::Model cow, person;
    std::string err;
    ASSERT_TRUE(load_model(generated(FarmAnimalAssets::path("Cow")), cow, err)) << err;
    // The cow's collar is fitted in the cow's own frame around (0, 1.31, 0.76), on the neck.
    glm::vec3 neck = node_position(cow, "Neck"), head = node_position(cow, "Head");
    // The tolerance leaves the neck bone between 1.10 and 1.40 in height and, on the next line,
    // between 0.57 and 0.87 forward, which keeps the collar's point within reach.
    EXPECT_NEAR(neck.y, 1.25f, 0.15f);
    EXPECT_NEAR(neck.z, 0.72f, 0.15f);
    EXPECT_GT(head.z, neck.z);  // the head is forward (+Z) of the neck
    ASSERT_TRUE(load_model(generated(MiniCharacterAssets::path("male-b")), person, err)) << err;
    // A figure looking along +Z has its right hand towards -X; the marshal's flag hangs from it.
    EXPECT_LT(node_position(person, "arm-right").x, -0.1f);
    EXPECT_GT(node_position(person, "arm-left").x, 0.1f);
    EXPECT_GT(node_position(person, "head").y, 1.2f);
}

TEST(GeneratedImages, TexturesAreSquareSeamlessAndOfTheirKind) {
    for (const ImageAsset& img : TextureLibraryAssets::images()) {
        SCOPED_TRACE(img.path);
        ASSERT_FALSE(Assets::resolve(img.path).empty());
        int w = 0, h = 0, comp = 0;
        // The final 0 asks stb_image for the channels stored in the file, so comp can be compared
        // with the table. A fixed number there would convert the pixels and hide a wrong count.
        unsigned char* px = stbi_load(generated(img.path).c_str(), &w, &h, &comp, 0);
        ASSERT_NE(px, nullptr);
        EXPECT_EQ(w, img.size);
        EXPECT_EQ(h, img.size);
        EXPECT_EQ(comp, img.channels);
        // The step across the wrap is no larger than a typical step between neighbouring columns.
        double seam = 0, inner = 0;
        // Sums over all rows and channels: seam compares the last column with the first, inner the
        // two columns at the middle. The bytes are promoted to int before subtracting, so negative
        // steps survive until std::abs.
        for (int y = 0; y < h; ++y)
            for (int c = 0; c < comp; ++c) {
                seam += std::abs(px[(size_t(y) * w + (w - 1)) * comp + c] - px[(size_t(y) * w) * comp + c]);
                inner += std::abs(px[(size_t(y) * w + w / 2) * comp + c] - px[(size_t(y) * w + w / 2 - 1) * comp + c]);
            }
        // The second term allows a mean difference of 2 levels out of 255 per sample, without
        // which a flat image with inner = 0 would fail on the slightest deviation at its edge.
        EXPECT_LE(seam, inner * 2.0 + h * comp * 2.0);
        stbi_image_free(px);
    }
}

TEST(GeneratedImages, EffectImagesHaveSoftAlphaAndVectorImagesAreSvg) {
    for (const ImageAsset& img : EffectImageAssets::images()) {
        SCOPED_TRACE(img.path);
        ASSERT_FALSE(Assets::resolve(img.path).empty());
        // A size of 0 in the table marks a vector image, which has no pixels to decode and is only
        // searched for its root tag.
        if (img.size == 0) {
            EXPECT_NE(read_file(generated(img.path)).find("<svg"), std::string::npos);
            continue;
        }
        int w = 0, h = 0, comp = 0;
        unsigned char* px = stbi_load(generated(img.path).c_str(), &w, &h, &comp, 0);
        ASSERT_NE(px, nullptr);
        EXPECT_EQ(w, img.size);
        EXPECT_EQ(comp, 4);
        EXPECT_EQ(px[3], 0);  // transparent corner
        int maxa = 0;
        for (int i = 0; i < w * h; ++i) maxa = std::max(maxa, int(px[i * 4 + 3]));
        // At least one pixel must be more than half opaque; otherwise a fully transparent image
        // would pass the corner check above.
        EXPECT_GT(maxa, 128);
        stbi_image_free(px);
    }
    for (const ImageAsset& img : VehicleImageAssets::images()) {
        SCOPED_TRACE(img.path);
        ASSERT_FALSE(Assets::resolve(img.path).empty());
        std::string svg = read_file(generated(img.path));
        // rfind with position 0 can match only at the start, so this means "begins with". Together
        // with the closing tag below it also catches a file cut off in the middle.
        EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
        EXPECT_NE(svg.find("</svg>"), std::string::npos);
    }
}

TEST(Generator, SameInputsGiveTheSameBytes) {
    // The process number keeps test processes running at the same time from writing over each
    // other's files.
    fs::path dir = fs::temp_directory_path() / ("assetgen_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const std::string& path : {CarKitAssets::path("police"), FarmAnimalAssets::path("Cow"),
                                    MiniCharacterAssets::path("female-c"), NatureKitAssets::path("rock_tallB")}) {
        SCOPED_TRACE(path);
        // Only the path is filled in and the four name lists stay empty. The result must still
        // equal the build's file, so the generator may not let the expected names influence its
        // output.
        ModelAsset a{path, {}, {}, {}, {}};
        std::string bytes[2];
        for (int run = 0; run < 2; ++run) {
            // A fresh output for each run, so the second model cannot contain anything left from
            // the first.
            GltfOut g;
            ASSERT_TRUE(build_model(a, g));
            std::string err;
            fs::path f = dir / ("m" + std::to_string(run) + ".glb");
            ASSERT_TRUE(g.write(f.string(), err)) << err;
            bytes[run] = read_file(f.string());
        }
        EXPECT_EQ(bytes[0], bytes[1]);
        // Two equal runs in one process could still share a dependence on that process; the file
        // written during the build comes from a separate run and rules this out.
        EXPECT_EQ(bytes[0], read_file(generated(path)));
    }
    TextureMaps t1, t2;
    ASSERT_TRUE(make_texture("Bricks100", 64, t1));
    ASSERT_TRUE(make_texture("Bricks100", 64, t2));
    EXPECT_EQ(t1.color.bytes(), t2.color.bytes());
    EXPECT_FALSE(make_texture("NoSuchTexture", 16, t1));
    fs::remove_all(dir);
}

TEST(Generator, UnknownNamesAreRefused) {
    GltfOut g;
    // Two different refusals: an unknown model inside a known kit folder, then a folder that
    // belongs to no kit.
    EXPECT_FALSE(build_model({"assets/racing-kit/models/noSuchModel.glb", {}, {}, {}, {}}, g));
    EXPECT_FALSE(build_model({"assets/elsewhere/x.glb", {}, {}, {}, {}}, g));
    ProceduralImage img(1, 4);
    EXPECT_FALSE(make_effect_image("nothing", 8, img));
    EXPECT_TRUE(make_svg("nothing").empty());
}

TEST(GeneratedImages, ItemIconsAreSvgAndTheLogoHasAlpha) {
    for (const std::string& key : ItemIconAssets::keys()) {
        SCOPED_TRACE(key);
        const std::string path = ItemIconAssets::path(key);
        ASSERT_FALSE(Assets::resolve(path).empty());
        const std::string svg = read_file(generated(path));
        EXPECT_NE(svg.find("<svg"), std::string::npos);
        // The search is for the literal text, so other quotes or spacing in the attribute fail
        // even where the box is the same.
        EXPECT_NE(svg.find("viewBox=\"0 0 128 128\""), std::string::npos);
    }
    int w = 0, h = 0, comp = 0;
    unsigned char* px = stbi_load(generated(ItemIconAssets::LOGO).c_str(), &w, &h, &comp, 0);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, ItemIconAssets::LOGO_WIDTH);
    EXPECT_EQ(h, ItemIconAssets::LOGO_HEIGHT);
    // This must be an assertion: the loops below step 4 bytes per pixel and would read past the
    // buffer of an image with fewer channels.
    ASSERT_EQ(comp, 4);
    // The first letter lies inside its share of the width, and the word leaves the corners clear.
    int letter = 0, gap = 0;
    for (int y = 0; y < h; ++y) {
        // Counts the pixels more than half opaque in columns 0 to LOGO_LETTER_WIDTH - 1; the next
        // line does the same for the single column after them. That column must be empty over the
        // full height, so that cutting there takes the first letter whole and nothing of the
        // second.
        for (int x = 0; x < ItemIconAssets::LOGO_LETTER_WIDTH; ++x) letter += px[(size_t(y) * w + x) * 4 + 3] > 128;
        gap += px[(size_t(y) * w + ItemIconAssets::LOGO_LETTER_WIDTH) * 4 + 3] > 128;
    }
    EXPECT_GT(letter, 1000);
    EXPECT_EQ(gap, 0);
    EXPECT_EQ(px[3], 0);
    stbi_image_free(px);
}

TEST(GeneratedShells, OneSurfacePerMeshAndTheChassisDimensions) {
    struct Case {
        std::string kind;
        float length, half_width, waist;
    };
    // Length, half width and waist height of the chassis each shell is built for.
    const std::vector<Case> cases = {{"hatchback", 3.94f, 0.875f, 0.925f}, {"taxi", 4.54f, 0.93f, 0.985f},
                                     {"suv", 4.4f, 1.0f, 1.12f},           {"delivery", 4.9f, 0.98f, 1.108f},
                                     {"firetruck", 5.64f, 1.055f, 2.33f}};
    for (const ModelAsset& a : CoachworkAssets::models()) {
        SCOPED_TRACE(a.path);
        tinygltf::Model m;
        std::string err;
        ASSERT_TRUE(load_model(generated(a.path), m, err)) << err;
        // Holds for every coachwork model, not just the five kinds measured below.
        for (const auto& mesh : m.meshes) EXPECT_EQ(mesh.primitives.size(), 1u);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        tinygltf::Model m;
        std::string err;
        ASSERT_TRUE(load_model(generated(asset_path(CoachworkAssets::SHELL_PATTERN, c.kind)), m, err)) << err;
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (int n : m.scenes[0].nodes) model_bounds(m, n, glm::mat4(1.0f), lo, hi);
        // Length is checked as an extent only, so the shell may sit forward or back of the origin:
        // the taxi passes from 4.39 to 4.69 wherever it lies along Z.
        EXPECT_NEAR(hi.z - lo.z, c.length, 0.15f);
        // Both sides are checked against the same half width, which also centres the shell: the
        // taxi's sides must lie within 0.92 to 0.94 on +X and likewise on -X.
        EXPECT_NEAR(hi.x, c.half_width, 0.01f);
        EXPECT_NEAR(lo.x, -c.half_width, 0.01f);
        // The highest point of the whole model is compared with the waist, so nothing in the shell
        // file may rise above it: for the hatchback the top must lie between 0.905 and 0.945.
        EXPECT_NEAR(hi.y, c.waist, 0.02f);
        EXPECT_GT(lo.y, 0.2f);  // the body clears the ground
    }
}
