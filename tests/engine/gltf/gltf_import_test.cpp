/*
 * Checks the glTF importer from file bytes to posed nodes, using two models built in memory. The
 * car covers the node tree, materials and sharing; the walker covers a skin, a non-joint child of
 * a bone and two animation clips. Each is written to a temporary folder once per run, and tests
 * that need a damaged or altered model build a fresh fixture and change it before serialising.
 * Animation tests drive the player by hand and then read bones, vertices or nodes, so the order of
 * play, seek or advance, and force_update matters.
 */
#include "engine/core/math.h"
#include "engine/core/rng.h"
#include "engine/io/files.h"
#include "engine/render/animation_player.h"
#include "engine/render/bone_attachment_3d.h"
#include "engine/render/gltf_scene_loader.h"
#include "engine/render/image.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/skeleton_3d.h"
#include "engine/render/skinned_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/scene/scene_tree.h"
#include "tests/engine/gltf/gltf_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace {

// A folder of this run's fixture files, removed at exit.
struct TempDir {
    // The process id keeps test processes that run at the same time out of each other's folder.
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("quimo_gltf_" + std::to_string(::getpid()));
    TempDir() { std::filesystem::create_directories(path); }
    ~TempDir() {
        std::error_code ec;
        // The overload with an error code reports failure through ec instead of throwing, which a
        // destructor must not do.
        std::filesystem::remove_all(path, ec);
    }
};

std::string temp_dir() {
    // Created by the first caller and destroyed at normal exit, so the files stay in place for all
    // tests of the run.
    static TempDir dir;
    return dir.path.string();
}

std::string write_file(const std::string& name, const std::string& bytes) {
    std::string path = temp_dir() + "/" + name;
    // The stream is a temporary that closes at the end of this statement, so the bytes are flushed
    // before a caller opens the path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Body (red paint, lamp) with a Wheel child (paint, glass, leaf); the paint carries a 2x2 texture.
GltfFixture car_fixture() {
    GltfFixture f;
    Image png(2, 2, Color(0, 1, 0, 1));
    std::vector<uint8_t> png_bytes = png.save_png_to_memory();
    tinygltf::Image img;
    img.name = "paint_tex";
    img.mimeType = "image/png";
    img.bufferView = f.add_view(png_bytes.data(), png_bytes.size());
    f.model.images.push_back(img);
    tinygltf::Texture tex;
    tex.source = 0;
    f.model.textures.push_back(tex);

    int paint = f.add_material("Paint", {1, 0, 0, 1});
    // The index names a texture, which in turn names its image through source. Both are entry 0
    // here.
    f.model.materials[size_t(paint)].pbrMetallicRoughness.baseColorTexture.index = 0;
    int glass = f.add_material("Glass", {0.5, 0.5, 0.5, 0.4}, "BLEND");
    int leaf = f.add_material("Leaf", {0, 1, 0, 1}, "MASK");
    // Differs from glTF's default cutoff of 0.5, so a loader that ignored the field would be
    // noticed.
    f.model.materials[size_t(leaf)].alphaCutoff = 0.3;
    f.model.materials[size_t(leaf)].doubleSided = true;
    int lamp = f.add_material("Lamp", {1, 1, 1, 1});
    f.model.materials[size_t(lamp)].emissiveFactor = {1.0, 0.5, 0.0};
    tinygltf::Value::Object strength;
    strength["emissiveStrength"] = tinygltf::Value(2.0);
    f.model.materials[size_t(lamp)].extensions["KHR_materials_emissive_strength"] = tinygltf::Value(strength);

    // Counter-clockwise seen from +Z, as glTF wants a front face towards +Z.
    std::vector<float> tri = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<float> up = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    int body_mesh = f.add_mesh("BodyMesh", {f.triangles(tri, up, {0, 1, 2}, paint), f.triangles(tri, up, {0, 1, 2}, lamp)});
    // The wheel covers the optional inputs: the glass has no indices and the leaf has no normals.
    // Its paint uses the same material index as the body, which the sharing test depends on.
    int wheel_mesh = f.add_mesh("WheelMesh", {f.triangles(tri, up, {0, 1, 2}, paint), f.triangles(tri, up, {}, glass),
                                              f.triangles(tri, {}, {0, 1, 2}, leaf)});
    int body = f.add_node("Body", body_mesh);
    int wheel = f.add_node("Wheel", wheel_mesh, {1, 0, 0});
    // glTF stores x, y, z, w, so the last number is the cosine of the half angle, 45°.
    f.model.nodes[size_t(wheel)].rotation = {0, 0.7071067811865476, 0, 0.7071067811865476};  // 90° about Y
    f.add_child(body, wheel);
    f.add_root(body);
    return f;
}

// Armature > Hip > Leg (> Hand), a four-vertex strip skinned to both bones, and two clips:
// "Armature|Walk" turns Leg about Z (0°, 90°, 0° at 0, 1, 2 s); "Armature|Idle" steps Hip up.
GltfFixture walker_fixture() {
    GltfFixture f;
    int mat = f.add_material("Skin", {1, 1, 1, 1});
    tinygltf::Primitive p = f.triangles({-0.5f, 0, 0, 0.5f, 0, 0, 0.5f, 2, 0, -0.5f, 2, 0},
                                        {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 1, 2, 0, 2, 3}, mat);
    // Four joint slots per vertex, with the whole weight on the first. The numbers index
    // skin.joints, not the nodes: vertices 0 and 1 follow Hip (0), vertices 2 and 3 follow Leg
    // (1).
    p.attributes["JOINTS_0"] = f.add_u16({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, TINYGLTF_TYPE_VEC4);
    p.attributes["WEIGHTS_0"] = f.add_floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, TINYGLTF_TYPE_VEC4);
    int mesh = f.add_mesh("BodyMesh", {p});
    // The order of the add_node calls fixes the indices Armature 0, Hip 1, Leg 2, Body 3 and Hand
    // 4. Later tests use these numbers directly, so a new node belongs after them.
    int armature = f.add_node("Armature");
    int hip = f.add_node("Hip");
    int leg = f.add_node("Leg", -1, {0, 1, 0});
    int body = f.add_node("Body", mesh, {5, 5, 5});  // ignored: joints place a skinned mesh
    int hand = f.add_node("Hand", -1, {0, 0.5, 0});
    f.add_child(armature, hip);
    f.add_child(armature, body);
    f.add_child(hip, leg);
    f.add_child(leg, hand);
    f.add_root(armature);
    tinygltf::Skin skin;
    skin.name = "ArmatureSkin";
    skin.joints = {hip, leg};
    skin.skeleton = hip;
    // Two column-major matrices, one per joint in the order of skin.joints. Hip rests at the
    // origin and gets the identity; Leg rests at y = 1, so its inverse moves by (0, -1, 0).
    skin.inverseBindMatrices =
        f.add_floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1},
                     TINYGLTF_TYPE_MAT4);
    f.model.skins.push_back(skin);
    f.model.nodes[size_t(body)].skin = 0;

    // Adds an animation with one sampler and one channel, so a clip built here moves one property
    // of one node.
    auto clip = [&](const std::string& name, std::vector<float> times, std::vector<float> values, int type,
                    const std::string& path, int node, const std::string& interp) {
        tinygltf::Animation a;
        a.name = name;
        tinygltf::AnimationSampler s;
        s.input = f.add_floats(times, TINYGLTF_TYPE_SCALAR, true);
        s.output = f.add_floats(values, type);
        s.interpolation = interp;
        a.samplers.push_back(s);
        tinygltf::AnimationChannel c;
        c.sampler = 0;
        c.target_node = node;
        c.target_path = path;
        a.channels.push_back(c);
        f.model.animations.push_back(a);
    };
    // Sine and cosine of 45° are equal, so (0, 0, s45, s45) is a turn of 90° about Z.
    float s45 = float(std::sqrt(0.5));
    clip("Armature|Walk", {0, 1, 2}, {0, 0, 0, 1, 0, 0, s45, s45, 0, 0, 0, 1}, TINYGLTF_TYPE_VEC4, "rotation", leg, "LINEAR");
    clip("Armature|Idle", {0, 1}, {0, 0.5f, 0, 0, 1, 0}, TINYGLTF_TYPE_VEC3, "translation", hip, "STEP");
    return f;
}

// Rewrites the JSON chunk of a .glb (replacing the first `from` by `to`) and fixes the lengths.
std::string patch_json(const std::string& glb, const std::string& from, const std::string& to) {
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, glb.data() + at, 4);
        return v;
    };
    // A .glb starts with a 12-byte header, then the JSON chunk's length at 12, its type at 16 and
    // its text from 20.
    uint32_t json_len = u32(12);
    std::string json = glb.substr(20, json_len);
    // Holds the binary chunk together with its own length and type, so it can be appended
    // unchanged.
    std::string rest = glb.substr(20 + json_len);
    size_t at = json.find(from);
    // Without a match the file comes back as it was, and a test that expects a refusal would then
    // see it load.
    if (at == std::string::npos) return glb;
    json.replace(at, from.size(), to);
    while (json.size() % 4) json += ' ';
    // The old header is copied whole. Its total length, at byte 8, is overwritten once the new
    // size is known.
    std::string out = glb.substr(0, 12);
    auto put = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    put(uint32_t(json.size()));
    put(0x4E4F534Au);  // "JSON"
    out += json + rest;
    uint32_t total = uint32_t(out.size());
    std::memcpy(out.data() + 8, &total, 4);
    return out;
}

// Written on the first call and reused after that, so all tests name the same path and can compare
// what repeated loads return. The file name also matters: the root node is expected to be called
// "car".
const std::string& car_path() {
    static std::string p = write_file("car.glb", car_fixture().glb());
    return p;
}
const std::string& walker_path() {
    static std::string p = write_file("walker.glb", walker_fixture().glb());
    return p;
}

// The first node of type T below `root`, depth first.
template <class T>
T* find_first(Node* root) {
    // Accepting null lets Walker initialise its members even when the load failed; the test then
    // reports it through its own assertion.
    if (!root) return nullptr;
    for (Node* c : root->get_children()) {
        if (T* t = dynamic_cast<T*>(c)) return t;
        // A child's whole subtree is searched before its next sibling. The root itself is never a
        // candidate.
        if (T* t = find_first<T>(c)) return t;
    }
    return nullptr;
}

Quat rot_z(double deg) { return glm::angleAxis(deg_to_rad(deg), Vec3(0, 0, 1)); }

void expect_quat_near(const Quat& a, const Quat& b, double eps = 1e-4) {
    // q and -q are the same rotation, so the sign of the dot product is dropped. The clamp in the
    // message keeps rounding just above 1 from making acos return NaN.
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0, eps) << "angle " << rad_to_deg(2 * std::acos(std::min(1.0, std::abs(glm::dot(a, b)))));
}

void expect_vec_near(const Vec3& a, const Vec3& b, double eps = 1e-4) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Members initialise in the order they are declared, so root must stay first and skel must come
// before the bone lookups. player and skel are plain pointers into the tree that root owns.
struct Walker {
    std::unique_ptr<Node3D> root = GltfSceneLoader::instantiate(walker_path());
    AnimationPlayer* player = find_first<AnimationPlayer>(root.get());
    Skeleton3D* skel = find_first<Skeleton3D>(root.get());
    int leg = skel ? skel->find_bone("Leg") : -1;
    int hip = skel ? skel->find_bone("Hip") : -1;
    double leg_angle() const {
        // Needs a skeleton and a found bone, so tests assert the pointers first. w is the cosine
        // of half the angle: 0.7071 gives 90°. The result has no direction; a turn of -90° reads
        // the same.
        Quat q = skel->get_bone_pose_rotation(leg);
        return rad_to_deg(2 * std::acos(std::min(1.0, std::abs(q.w))));
    }
};

}  // namespace

TEST(GltfImport, NodeTreeKeepsNamesTransformsAndMeshes) {
    auto root = GltfSceneLoader::instantiate(car_path());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->get_name(), "car");
    auto* body = root->get_node_as<MeshInstance3D>("Body");
    auto* wheel = root->get_node_as<MeshInstance3D>("Body/Wheel");
    ASSERT_TRUE(body && wheel);
    EXPECT_EQ(body->get_mesh()->get_name(), "BodyMesh");
    EXPECT_EQ(body->get_mesh()->get_surface_count(), 2);
    EXPECT_EQ(wheel->get_mesh()->get_surface_count(), 3);
    expect_vec_near(wheel->get_position(), Vec3(1, 0, 0));
    // A quarter turn about Y takes +X to -Z. Reading the quaternion in the wrong component order
    // would not give this.
    expect_vec_near(wheel->get_transform().basis * Vec3(1, 0, 0), Vec3(0, 0, -1));
    // The car has no animations, so no player may be added.
    EXPECT_EQ(find_first<AnimationPlayer>(root.get()), nullptr);

    // Faces turn from counter-clockwise (glTF) to clockwise (ours): still facing +Z.
    for (int s = 0; s < 3; ++s) {
        const SurfaceArrays& a = wheel->get_mesh()->surface_get_arrays(s);
        ASSERT_EQ(a.index_count(), 3u) << s;
        // Surfaces may come with or without an index list; the glass has none in the file. Without
        // one, corner k is simply vertex k.
        auto at = [&](int k) { return a.positions[a.indices.empty() ? size_t(k) : a.indices[size_t(k)]]; };
        // The operands are swapped for clockwise faces. Corners (0,0,0), (0,1,0), (1,0,0) give
        // (1,0,0) x (0,1,0) = (0,0,1), which faces +Z; the file's own order would give -Z.
        glm::vec3 face = glm::cross(at(2) - at(0), at(1) - at(0));
        EXPECT_GT(face.z, 0.0f) << s;
        ASSERT_EQ(a.normals.size(), 3u) << s;  // the leaf's normals are generated
        EXPECT_NEAR(a.normals[0].z, 1.0f, 1e-5f) << s;
    }
}

TEST(GltfImport, MaterialsKeepNamesColoursEmissionAndAlphaModes) {
    auto scene = GltfSceneLoader::load(car_path());
    ASSERT_TRUE(scene);
    using T = StandardMaterial::Transparency;
    // One row per material of the car. OPAQUE, BLEND and MASK map to DISABLED, ALPHA and
    // ALPHA_SCISSOR.
    struct Case {
        const char* name;
        T transparency;
        bool emission;
        bool double_sided;
    } cases[] = {
        {"Paint", T::DISABLED, false, false},
        {"Glass", T::ALPHA, false, false},
        {"Leaf", T::ALPHA_SCISSOR, false, true},
        {"Lamp", T::DISABLED, true, false},
    };
    for (const Case& c : cases) {
        auto m = scene->find_material(c.name);
        ASSERT_TRUE(m) << c.name;
        EXPECT_EQ(m->transparency, c.transparency) << c.name;
        EXPECT_EQ(m->emission_enabled, c.emission) << c.name;
        // Compares both ways: the double-sided leaf must have culling off, and the other three
        // must have it on.
        EXPECT_EQ(m->cull_mode == StandardMaterial::CullMode::DISABLED, c.double_sided) << c.name;
    }
    auto paint = scene->find_material("Paint");
    EXPECT_FLOAT_EQ(paint->albedo_color.r, 1.0f);
    EXPECT_FLOAT_EQ(paint->albedo_color.g, 0.0f);
    ASSERT_TRUE(paint->albedo_texture);
    EXPECT_NEAR(scene->find_material("Glass")->albedo_color.a, 0.4f, 1e-6f);
    EXPECT_NEAR(scene->find_material("Leaf")->alpha_scissor_threshold, 0.3, 1e-9);
    auto lamp = scene->find_material("Lamp");
    EXPECT_FLOAT_EQ(lamp->emission.r, 1.0f);
    EXPECT_GT(lamp->emission.g, 0.5f);  // 0.5 linear is brighter in sRGB
    // Comes from the emissive strength extension, kept apart from the colour so that values above
    // 1 survive.
    EXPECT_DOUBLE_EQ(lamp->emission_energy, 2.0);
}

TEST(GltfImport, OneMaterialObjectPerFileMaterialAcrossNodesCopiesAndLoads) {
    auto a = GltfSceneLoader::instantiate(car_path());
    auto b = GltfSceneLoader::instantiate(car_path());
    ASSERT_TRUE(a && b);
    auto* body = a->get_node_as<MeshInstance3D>("Body");
    auto* wheel = a->get_node_as<MeshInstance3D>("Body/Wheel");
    auto paint = body->get_mesh()->surface_get_material(0);
    ASSERT_TRUE(paint);
    EXPECT_EQ(paint->get_name(), "Paint");
    // Pointer equality: two meshes that name the same material in the file must hold one object,
    // so a change to it shows on both.
    EXPECT_EQ(wheel->get_mesh()->surface_get_material(0), paint);
    // Copies of a model without a skin share the mesh, while the nodes, compared on the next line,
    // are separate for each copy.
    EXPECT_EQ(b->get_node_as<MeshInstance3D>("Body")->get_mesh(), body->get_mesh());
    EXPECT_NE(b->get_node("Body"), a->get_node("Body"));
    // Both results are alive during the comparison, so equal pointers mean one shared scene and
    // not a reused address.
    EXPECT_EQ(GltfSceneLoader::load(car_path()), GltfSceneLoader::load(car_path()));
    EXPECT_EQ(GltfSceneLoader::load(car_path())->find_material("Paint"), paint);
}

TEST(GltfImport, PathAskedWithAnotherExtensionFindsTheGlb) {
    // Cuts the four characters of ".glb", so the path asked for ends in car.fbx, a file the tests
    // never write.
    std::string fbx = car_path().substr(0, car_path().size() - 4) + ".fbx";
    EXPECT_EQ(GltfSceneLoader::resolve_path(fbx), car_path());
    EXPECT_EQ(GltfSceneLoader::load(fbx), GltfSceneLoader::load(car_path()));
    // With no .glb of that name either, the answer is an empty string.
    EXPECT_EQ(GltfSceneLoader::resolve_path(temp_dir() + "/nothing.fbx"), "");
}

TEST(GltfImport, SkinBecomesSkeletonWithBonesAttachmentAndSkinnedMesh) {
    Walker w;
    ASSERT_TRUE(w.root && w.skel && w.player);
    // The skeleton takes the place of the top joint, below the node that was Hip's parent.
    EXPECT_EQ(w.skel->get_parent(), w.root->get_node("Armature"));
    ASSERT_EQ(w.skel->get_bone_count(), 2);
    EXPECT_EQ(w.skel->get_bone_parent(w.hip), -1);
    EXPECT_EQ(w.skel->get_bone_parent(w.leg), w.hip);
    expect_vec_near(w.skel->get_bone_rest(w.leg).origin, Vec3(0, 1, 0));
    EXPECT_EQ(w.root->get_node_or_null("Armature/Hip"), nullptr);  // joints are bones, not nodes

    // Hand is no joint but hangs below one, so it needs a node that follows the bone. The
    // attachment carries the bone's name.
    auto* att = w.skel->find_child_as<BoneAttachment3D>("Leg", false);
    ASSERT_TRUE(att);
    EXPECT_EQ(att->get_bone_name(), "Leg");
    auto* hand = att->get_node_as<Node3D>("Hand");
    ASSERT_TRUE(hand);
    // Leg's rest height of 1 plus Hand's own offset of 0.5.
    expect_vec_near(hand->get_global_position(), Vec3(0, 1.5, 0));

    auto* body = w.skel->get_node_as<MeshInstance3D>("Body");
    ASSERT_TRUE(body);
    // The node's (5, 5, 5) from the file must be gone, as the joints alone place a skinned mesh.
    expect_vec_near(body->get_position(), Vec3(0.0));
    EXPECT_EQ(w.skel->get_skin_binding_count(), 1);
    auto scene = GltfSceneLoader::load(walker_path());
    ASSERT_TRUE(std::dynamic_pointer_cast<SkinnedMesh>(scene->meshes[0]));
    // Each copy deforms its own mesh but draws with the file's material.
    EXPECT_NE(body->get_mesh(), scene->meshes[0]);
    EXPECT_EQ(body->get_mesh()->surface_get_material(0), scene->find_material("Skin"));

    // Idle comes first although the file lists Walk first: the names are expected in sorted order.
    EXPECT_EQ(w.player->get_animation_list(), (std::vector<std::string>{"Armature|Idle", "Armature|Walk"}));
    // A clip is as long as its last key time, 2 s here and 1 s for Idle.
    EXPECT_DOUBLE_EQ(w.player->get_animation_length("Armature|Walk"), 2.0);
    EXPECT_DOUBLE_EQ(w.player->get_animation_length("Armature|Idle"), 1.0);
}

TEST(GltfImport, WalkClipPosesBonesSkinAndAttachment) {
    Walker w;
    ASSERT_TRUE(w.player);
    w.player->set_animation_loop("Armature|Walk", true);
    w.player->play("Armature|Walk");
    // advance is the step added before each check, not a time on the clip. The steps add up to 0,
    // 0.5, 1, 1.25, 2.25 and 2.75 s.
    struct Key {
        double advance;
        double angle;
    } keys[] = {{0.0, 0.0}, {0.5, 45.0}, {0.5, 90.0}, {0.25, 67.5}, {1.0, 22.5}, {0.5, 22.5}};
    // The last two steps wrap: 2.25 s is 0.25 s into the next round, 2.75 s is 0.75 s.
    keys[4].angle = 22.5;
    // Replaces the table's last angle: 0.75 s is three quarters of the way to the 90° key, and
    // 0.75 x 90 = 67.5.
    keys[5].angle = 67.5;
    for (const Key& k : keys) {
        w.player->advance(k.advance);
        EXPECT_NEAR(w.leg_angle(), k.angle, 1e-3) << w.player->get_current_animation_position();
    }
    EXPECT_EQ(w.player->get_current_animation(), "Armature|Walk");

    w.player->seek(1.0, true);
    // The player sets bone poses; vertices and attachments follow when the skeleton updates. No
    // scene tree runs here, so the test has to ask for it.
    w.skel->force_update();
    expect_quat_near(w.skel->get_bone_pose_rotation(w.leg), rot_z(90));
    // The top vertices hang on Leg: (0.5, 2, 0) turns 90° about the leg's root at (0, 1, 0).
    auto* body = w.skel->get_node_as<MeshInstance3D>("Body");
    const SurfaceArrays& a = body->get_mesh()->surface_get_arrays(0);
    // Relative to the leg's root the vertex is (0.5, 1, 0). The turn makes it (-1, 0.5, 0), and
    // adding the root back gives (-1, 1.5, 0).
    expect_vec_near(Vec3(a.positions[2]), Vec3(-1.0, 1.5, 0.0));
    // Vertex 0 hangs on Hip, which this clip does not move, so it stays where the file put it.
    expect_vec_near(Vec3(a.positions[0]), Vec3(-0.5, 0.0, 0.0));
    auto* hand = w.skel->find_child_as<Node3D>("Hand");
    // Hand sits 0.5 above the leg's root. The turn lays that offset along -X, at the root's height
    // of 1.
    expect_vec_near(hand->get_global_position(), Vec3(-0.5, 1.0, 0.0));
}

TEST(GltfImport, PlayerFinishesOnceSeeksAndSteps) {
    Walker w;
    ASSERT_TRUE(w.player);
    std::vector<std::string> finished;
    w.player->animation_finished.connect([&](std::string n) { finished.push_back(n); });
    w.player->play("Armature|Walk");
    // Three seconds for a clip of two: the extra steps would show a signal sent again after the
    // end.
    for (int i = 0; i < 30; ++i) w.player->advance(0.1);
    EXPECT_EQ(finished, std::vector<std::string>{"Armature|Walk"});
    EXPECT_FALSE(w.player->is_playing());
    EXPECT_EQ(w.player->get_current_animation(), "");
    // Ending clears the clip's name, but the position stays at the end.
    EXPECT_DOUBLE_EQ(w.player->get_current_animation_position(), 2.0);

    // Step interpolation holds the first key until the second.
    w.player->play("Armature|Idle");
    w.player->seek(0.9, true);
    // Linear interpolation would give 0.95 at 0.9 s.
    expect_vec_near(w.skel->get_bone_pose_position(w.hip), Vec3(0, 0.5, 0));
    // At exactly the second key's time the new value already applies.
    w.player->seek(1.0, true);
    expect_vec_near(w.skel->get_bone_pose_position(w.hip), Vec3(0, 1, 0));

    // Speed scales time; an unknown clip changes nothing.
    w.player->set_speed_scale(2.0);
    w.player->play("Armature|Walk");
    w.player->advance(0.25);
    // At double speed 0.25 s covers 0.5 s of the clip, halfway to 90°.
    EXPECT_NEAR(w.leg_angle(), 45.0, 1e-3);
    testing::internal::CaptureStderr();
    w.player->play("Armature|Run");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Armature|Run"), std::string::npos);
    EXPECT_EQ(w.player->get_current_animation(), "Armature|Walk");
}

TEST(GltfImport, BlendTimeCrossFadesBetweenClips) {
    Walker w;
    ASSERT_TRUE(w.player);
    w.player->set_animation_loop("Armature|Walk", true);
    w.player->play("Armature|Walk");
    w.player->advance(1.0);  // leg at 90°
    w.player->play("Armature|Idle", 1.0);
    w.player->advance(0.5);
    // Halfway: walk (now at 1.5 s, 45°) mixed half with idle, which leaves the leg at rest.
    EXPECT_NEAR(w.leg_angle(), 22.5, 1e-3);
    // Walk has no track for Hip, so it counts as the rest height 0. Idle holds 0.5 at this time,
    // and half of each gives 0.25.
    expect_vec_near(w.skel->get_bone_pose_position(w.hip), Vec3(0, 0.25, 0));
    // Brings the fade to 1.1 s, past its length of 1 s, so Idle alone sets the pose. Idle has also
    // reached its second key, which puts Hip at 1.
    w.player->advance(0.6);
    EXPECT_NEAR(w.leg_angle(), 0.0, 1e-3);
    expect_vec_near(w.skel->get_bone_pose_position(w.hip), Vec3(0, 1, 0));

    // The default blend time applies when play() gets none.
    w.player->set_default_blend_time(0.4);
    w.player->play("Armature|Walk");
    w.player->seek(1.0, true);  // a seek ends the fade
    EXPECT_NEAR(w.leg_angle(), 90.0, 1e-3);
}

TEST(GltfImport, CopiesOwnTheirClipSettingsAndRunInATree) {
    Walker a, b;
    ASSERT_TRUE(a.player && b.player);
    a.player->set_animation_loop("Armature|Walk", true);
    EXPECT_TRUE(a.player->get_animation("Armature|Walk")->is_looping());
    // The loop setting lives in each copy's own clip; with a shared clip, looping one character
    // would loop them all.
    EXPECT_FALSE(b.player->get_animation("Armature|Walk")->is_looping());

    SceneTree tree;
    // Ownership moves to the tree and a.root is null from here on. a.player and a.skel stay valid
    // because the nodes themselves live on.
    Node3D* root = tree.get_root()->add_child(std::move(a.root));
    a.player->play("Armature|Walk");
    tree.process_pass(0.5);
    EXPECT_NEAR(a.leg_angle(), 45.0, 1e-3);
    // The skeleton runs after the player in the same frame.
    auto* hand = root->find_child_as<Node3D>("Hand");
    // With the leg at 45° the hand is at x = -0.5 x 0.7071, about -0.35. If the skeleton updated
    // before the player, x would still be 0 after this first pass.
    EXPECT_LT(hand->get_global_position().x, -0.1);
}

TEST(GltfImport, BrokenFilesGiveNullAndOneErrorLine) {
    std::string good = walker_fixture().glb();
    std::vector<std::pair<std::string, std::string>> files = {
        {"empty.glb", ""},
        {"garbage.glb", std::string(200, 'x')},
        {"json_only.glb", "{\"asset\":{\"version\":\"2.0\"}}"},
    };
    // 12 bytes leave just the file header and 20 add the chunk header without its text. The other
    // cuts end further in, the last one 5 bytes before the end.
    for (size_t cut : {size_t(12), size_t(20), good.size() / 3, good.size() / 2, good.size() - 5})
        files.push_back({"cut" + std::to_string(cut) + ".glb", good.substr(0, cut)});

    // Each call edits a fresh walker before it is serialised, so the damage sits in a container
    // whose lengths are still right.
    auto broken = [](auto edit) {
        GltfFixture f = walker_fixture();
        edit(f.model);
        return f.glb();
    };
    // Names an accessor that does not exist.
    files.push_back({"bad_index.glb", broken([](tinygltf::Model& m) { m.meshes[0].primitives[0].indices = 99; })});
    files.push_back({"bad_view.glb", broken([](tinygltf::Model& m) { m.accessors[0].byteOffset = 1u << 20; })});
    // 2^30 positions of 12 bytes need 12 GiB, a product that wraps to 0 in 32-bit arithmetic.
    files.push_back({"bad_count.glb", broken([](tinygltf::Model& m) { m.accessors[0].count = 1u << 30; })});
    // The walker has five nodes, so joint 42 names none.
    files.push_back({"bad_joint.glb", broken([](tinygltf::Model& m) { m.skins[0].joints.push_back(42); })});
    files.push_back({"bad_vertex_index.glb", broken([](tinygltf::Model& m) {
                         // An index past the four vertices.
                         auto& acc = m.accessors[size_t(m.meshes[0].primitives[0].indices)];
                         auto& bv = m.bufferViews[size_t(acc.bufferView)];
                         // Overwrites the low byte of the first 16-bit index, turning 0 into 7.
                         // The JSON stays valid, so the fault shows only when the index values are
                         // read.
                         m.buffers[0].data[bv.byteOffset] = 7;
                     })});
    // Outside files are never read, whatever a file names: a buffer that lives elsewhere fails.
    files.push_back({"outside.glb", patch_json(good, "\"buffers\":[{", "\"buffers\":[{\"uri\":\"/dev/zero\",")});
    // Accessor 0 holds four VEC3 positions, while the rotation track needs three VEC4 values for
    // its three key times.
    files.push_back({"bad_sampler.glb", broken([](tinygltf::Model& m) { m.animations[0].samplers[0].output = 0; })});
    for (auto& [name, bytes] : files) {
        std::string path = write_file(name, bytes);
        // Captured separately for each file, so the text checked below belongs to this load alone.
        testing::internal::CaptureStderr();
        auto scene = GltfSceneLoader::load(path);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(scene, nullptr) << name;
        EXPECT_NE(err.find(name), std::string::npos) << name << ": " << err;
        // Counting line ends holds the loader to one message per file, with no follow-up errors
        // from later stages.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << name << ": " << err;
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(GltfSceneLoader::instantiate(temp_dir() + "/missing.fbx"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("missing.fbx"), std::string::npos);
}

TEST(GltfImport, EveryTruncationIsRefusedWithoutCrashing) {
    std::string good = car_fixture().glb();
    // Keeps the errors of the many refused loads out of the test output.
    testing::internal::CaptureStderr();
    int loaded = 0;
    // Starts with no bytes at all and stays below the full size, so each length tried lacks at
    // least one byte. The step of 3 shifts against the 4-byte alignment of the parts.
    for (size_t cut = 0; cut < good.size(); cut += 3)
        loaded += GltfSceneLoader::load_from_memory(reinterpret_cast<const uint8_t*>(good.data()), cut, "cut") != nullptr;
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(loaded, 0);
    // The whole file must load; otherwise a loader that refuses everything would pass.
    EXPECT_TRUE(GltfSceneLoader::load_from_memory(reinterpret_cast<const uint8_t*>(good.data()), good.size(), "whole"));
}

TEST(GltfImport, RandomlyDamagedFilesNeverCrash) {
    const std::string good[2] = {walker_fixture().glb(), car_fixture().glb()};
    // A fixed seed repeats the same damage on each run, so a failing round can be reproduced.
    Rng rng(99);
    testing::internal::CaptureStderr();
    for (int round = 0; round < 400; ++round) {
        std::string bad = good[round % 2];
        int flips = 1 + int(rng.randi_range(0, 3));
        for (int k = 0; k < flips; ++k) {
            // The position may fall anywhere, in the headers, the JSON or the binary data. The new
            // value can equal the old one, so a round may leave the file intact.
            size_t at = size_t(rng.randi_range(0, int64_t(bad.size()) - 1));
            bad[at] = char(rng.randi_range(0, 255));
        }
        auto scene = GltfSceneLoader::load_from_memory(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), "damaged");
        // A refusal is a valid outcome. The test asks for no crash, not for a particular result.
        if (!scene) continue;
        // Whatever survived the checks must also build, pose and skin.
        auto root = scene->instantiate();
        ASSERT_TRUE(root);
        if (auto* player = find_first<AnimationPlayer>(root.get())) {
            for (const std::string& name : player->get_animation_list()) {
                player->play(name);
                // Lands between the keys at 0 and 1 s in undamaged clips, so values are
                // interpolated and not just read from a key.
                player->advance(0.7);
            }
        }
        // Runs the skinning, where a bad joint number or weight that got past the loader would be
        // used.
        if (auto* skel = find_first<Skeleton3D>(root.get())) skel->force_update();
    }
    testing::internal::GetCapturedStderr();
}

TEST(GltfImport, LoopsAndDoubleParentsInTheNodeTreeAreCut) {
    GltfFixture f = walker_fixture();
    auto& nodes = f.model.nodes;
    // The indices follow from the order of add_node calls in walker_fixture.
    int hand = 4, leg = 2;
    nodes[size_t(hand)].children = {leg, hand};  // back up the chain, and itself
    // Each becomes the other's child, so neither is without a parent and no walk from a parentless
    // node reaches them.
    int x = f.add_node("LoopX"), y = f.add_node("LoopY");
    f.add_child(x, y);
    f.add_child(y, x);
    f.add_root(x);        // not parentless: never built
    f.add_root(0);        // listed twice
    f.add_child(3, 4);    // Hand claimed by a second parent
    // glb() runs twice, and both strings live until the call returns. The model does not change in
    // between, so the size fits the data.
    auto scene = GltfSceneLoader::load_from_memory(reinterpret_cast<const uint8_t*>(f.glb().data()), f.glb().size(), "loops");
    ASSERT_TRUE(scene);
    auto root = scene->instantiate();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->find_child("LoopX"), nullptr);
    // Hand is listed by Leg, by itself and by Body, yet must be built once.
    EXPECT_EQ(root->find_children("Hand").size(), 1u);
    EXPECT_EQ(root->get_child_count(), 2);  // Armature and the player
}

TEST(GltfImport, TracksFindBonesAndNodesWhateverTheirNames) {
    // Hand.001 moves from (0, 0.5, 0) to (0, 0.5, 3) over 1 s; cubic splines play as linear.
    struct Case {
        const char* interpolation;
        double z_at_half;
    } cases[] = {{"LINEAR", 1.5}, {"STEP", 0.0}, {"CUBICSPLINE", 1.5}};
    for (const Case& k : cases) {
        GltfFixture f = walker_fixture();
        // Renames Leg and Hand by their indices. The channels name nodes by index too, so the file
        // stays consistent and the importer has to carry the new names into its tracks.
        f.model.nodes[2].name = "rig:Leg";   // bone names may hold ':'
        f.model.nodes[4].name = "Hand.001";  // node names lose '.' in the tree
        tinygltf::Animation wave;
        wave.name = "Wave";
        tinygltf::AnimationSampler s;
        s.input = f.add_floats({0, 1}, TINYGLTF_TYPE_SCALAR, true);
        bool cubic = std::string(k.interpolation) == "CUBICSPLINE";
        std::vector<float> keys = {0, 0.5f, 0, 0, 0.5f, 3};
        // A cubic key holds in-tangent, value and out-tangent, so two keys take 18 floats, not 6.
        // The nines stand in the tangent places and would show up in the position if one were read
        // as a value.
        if (cubic) keys = {9, 9, 9, 0, 0.5f, 0, 9, 9, 9, 9, 9, 9, 0, 0.5f, 3, 9, 9, 9};  // tangents around values
        s.output = f.add_floats(keys, TINYGLTF_TYPE_VEC3);
        s.interpolation = k.interpolation;
        wave.samplers.push_back(s);
        tinygltf::AnimationChannel c;
        c.sampler = 0;
        // Hand is a plain node below a bone's attachment, so this track has to find a node, while
        // the Walk clip's track has to find a bone.
        c.target_node = 4;
        c.target_path = "translation";
        wave.channels.push_back(c);
        f.model.animations.push_back(wave);
        std::string bytes = f.glb();
        auto scene = GltfSceneLoader::load_from_memory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "names");
        ASSERT_TRUE(scene) << k.interpolation;
        auto root = scene->instantiate();
        auto* player = find_first<AnimationPlayer>(root.get());
        auto* skel = find_first<Skeleton3D>(root.get());
        ASSERT_TRUE(player && skel);
        int leg = skel->find_bone("rig:Leg");
        ASSERT_GE(leg, 0);
        player->play("Armature|Walk");
        player->seek(1.0, true);
        expect_quat_near(skel->get_bone_pose_rotation(leg), rot_z(90));
        // The '.' of the file's name is expected as '_' in the tree.
        auto* hand = root->find_child_as<Node3D>("Hand_001");
        ASSERT_TRUE(hand);
        player->play("Wave");
        player->seek(0.5, true);
        // The position is local to Hand's parent, so the leg's turn from the clip before does not
        // affect it. Halfway from 0 to 3 is 1.5; STEP still holds 0.
        expect_vec_near(hand->get_position(), Vec3(0, 0.5, k.z_at_half));
    }
}
