// Files shaped to cost far more than their size, or to trip the tree building.
#include "engine/render/gltf_scene_loader.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/skeleton_3d.h"
#include "tests/engine/gltf/gltf_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::shared_ptr<GltfScene> load(GltfFixture& f, const std::string& what) {
    std::string bytes = f.glb();
    return GltfSceneLoader::load_from_memory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), what);
}

template <class T>
std::vector<T*> all_of(Node* n) {
    std::vector<T*> out;
    for (Node* c : n->get_children()) {
        if (T* t = dynamic_cast<T*>(c)) out.push_back(t);
        auto below = all_of<T>(c);
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

// A skinned quad whose joints may hang anywhere.
int skinned_mesh(GltfFixture& f) {
    tinygltf::Primitive p = f.triangles({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {}, {0, 1, 2, 0, 2, 3}, -1);
    p.attributes["JOINTS_0"] = f.add_u16(std::vector<uint16_t>(16, 0), TINYGLTF_TYPE_VEC4);
    p.attributes["WEIGHTS_0"] = f.add_floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, TINYGLTF_TYPE_VEC4);
    return f.add_mesh("Quad", {p});
}

}  // namespace

// The way many exporters write a rigged model: the mesh node is the parent of its own joints.
TEST(GltfHostile, MeshNodeThatHoldsItsOwnJointsKeepsItsMesh) {
    GltfFixture f;
    int body = f.add_node("Body", skinned_mesh(f), {0, 2, 0});
    int hip = f.add_node("Hip");
    int leg = f.add_node("Leg", -1, {0, 1, 0});
    f.add_child(body, hip);
    f.add_child(hip, leg);
    f.add_root(body);
    tinygltf::Skin skin;
    skin.joints = {hip, leg};
    f.model.skins.push_back(skin);
    f.model.nodes[size_t(body)].skin = 0;
    auto scene = load(f, "rigged");
    ASSERT_TRUE(scene);
    auto root = scene->instantiate();
    auto meshes = all_of<MeshInstance3D>(root.get());
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]->get_name(), "Body");
    auto* skel = dynamic_cast<Skeleton3D*>(meshes[0]->get_parent());
    ASSERT_TRUE(skel);
    EXPECT_EQ(skel->get_skin_binding_count(), 1);
    EXPECT_EQ(skel->get_bone_count(), 2);
    // The skeleton stands where the mesh node put it.
    EXPECT_NEAR(skel->get_global_position().y, 2.0, 1e-9);
}

// Costs that grew with the square of the joint count: one skeleton per skin over every node, and
// numbering joints of one name by trying every earlier number.
TEST(GltfHostile, ManySkinsAndSameNameJointsStayLinear) {
    GltfFixture f;
    int mesh = skinned_mesh(f);
    const int skins = 20000;
    int holder = f.add_node("Holder");
    f.add_root(holder);
    for (int i = 0; i < skins; ++i) {
        int joint = f.add_node("J");
        f.add_child(holder, joint);
        tinygltf::Skin s;
        s.joints = {joint};
        f.model.skins.push_back(s);
    }
    int user = f.add_node("User", mesh);
    f.model.nodes[size_t(user)].skin = skins - 1;
    f.add_child(holder, user);
    auto scene = load(f, "skins");
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->skeleton_count, skins);
    auto root = scene->instantiate();
    EXPECT_EQ(all_of<Skeleton3D>(root.get()).size(), size_t(skins));

    GltfFixture g;
    const int joints = 20000;
    int top = g.add_node("Rig", skinned_mesh(g));
    g.model.nodes[size_t(top)].skin = 0;
    g.add_root(top);
    tinygltf::Skin one;
    for (int i = 0; i < joints; ++i) {
        int j = g.add_node("Bone");
        g.add_child(top, j);
        one.joints.push_back(j);
    }
    g.model.skins.push_back(one);
    auto named = load(g, "names");
    ASSERT_TRUE(named);
    auto rig = named->instantiate();
    auto skels = all_of<Skeleton3D>(rig.get());
    ASSERT_EQ(skels.size(), 1u);
    ASSERT_EQ(skels[0]->get_bone_count(), joints);
    EXPECT_EQ(skels[0]->get_bone_name(0), "Bone");
    EXPECT_EQ(skels[0]->get_bone_name(1), "Bone2");
    EXPECT_EQ(skels[0]->get_bone_name(joints - 1), "Bone" + std::to_string(joints));
}

// A few bytes can announce a huge image: past the file's pixel budget textures are left out
// before anything is decoded.
TEST(GltfHostile, ImagesPastThePixelBudgetAreLeftOut) {
    GltfFixture f;
    // PNG signature and header of a 16384 x 16384 image, nothing more.
    const unsigned char png[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                 0, 0, 0x40, 0, 0, 0, 0x40, 0, 8, 6, 0, 0, 0, 0, 0, 0, 0};
    std::vector<tinygltf::Primitive> prims;
    for (int i = 0; i < 3; ++i) {
        tinygltf::Image img;
        img.bufferView = f.add_view(png, sizeof(png));
        img.mimeType = "image/png";
        f.model.images.push_back(img);
        tinygltf::Texture t;
        t.source = i;
        f.model.textures.push_back(t);
        int mat = f.add_material("M" + std::to_string(i), {1, 1, 1, 1});
        f.model.materials[size_t(mat)].pbrMetallicRoughness.baseColorTexture.index = i;
        prims.push_back(f.triangles({0, 0, 0, 1, 0, 0, 1, 1, 0}, {}, {}, mat));
    }
    f.add_root(f.add_node("Big", f.add_mesh("Big", prims)));
    testing::internal::CaptureStderr();
    auto scene = load(f, "huge_images");
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(scene);  // the model itself is fine
    EXPECT_NE(err.find("pixel budget"), std::string::npos) << err;
}

// A few bytes of JSON can name one big accessor again and again (here without any buffer data,
// which reads as zeros): the whole file shares one bound on what it makes us read.
TEST(GltfHostile, GeometryNamedAgainAndAgainIsRefused) {
    GltfFixture f;
    f.add_view("\0\0\0\0", 4);  // the file needs a buffer, the accessor does not use it
    tinygltf::Accessor zeros;
    zeros.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    zeros.type = TINYGLTF_TYPE_VEC3;
    zeros.count = 150000;
    zeros.minValues = {0, 0, 0};
    zeros.maxValues = {0, 0, 0};
    f.model.accessors.push_back(zeros);
    for (int i = 0; i < 40; ++i) {
        tinygltf::Primitive p;
        p.mode = TINYGLTF_MODE_TRIANGLES;
        p.attributes["POSITION"] = 0;
        f.add_mesh("M" + std::to_string(i), {p});
    }
    f.add_root(f.add_node("N", 0));
    testing::internal::CaptureStderr();
    auto scene = load(f, "repeated");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(scene, nullptr);
    EXPECT_NE(err.find("repeated"), std::string::npos) << err;
}

TEST(GltfHostile, OnlyVersionTwoIsRead) {
    for (const char* version : {"1.0", "3.0", "1"}) {
        GltfFixture f;
        f.model.asset.version = version;
        f.add_root(f.add_node("N", skinned_mesh(f)));
        testing::internal::CaptureStderr();
        auto scene = load(f, std::string("v") + version);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(scene, nullptr) << version;
        EXPECT_NE(err.find("not supported"), std::string::npos) << err;
    }
    GltfFixture f;
    f.add_root(f.add_node("N", skinned_mesh(f)));
    std::string bytes = f.glb();
    uint32_t one = 1;
    std::memcpy(&bytes[4], &one, 4);  // a version 1 container around a 2.0 model
    testing::internal::CaptureStderr();
    EXPECT_EQ(GltfSceneLoader::load_from_memory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "v1glb"),
              nullptr);
    testing::internal::GetCapturedStderr();
}
