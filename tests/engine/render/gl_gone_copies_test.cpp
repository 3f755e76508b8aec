// The renderer's GPU copies of meshes and textures that are gone, on llvmpipe (offscreen).
#include "engine/render/box_mesh.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/image_texture.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/window.h"
#include "engine/scene/scene_tree.h"

#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>

namespace {

constexpr int W = 64, H = 36;

struct GlGoneCopies : GlTestContext<W, H> {
    SceneTree tree;

    void SetUp() override {
        if (!renderer) GTEST_SKIP() << NO_GL_CONTEXT;
        add_plain_background(tree.get_root(), Color(0, 0, 0));
        add_camera(tree.get_root(), Vec3(0, 0, 6), Vec3(0));
    }
    void draw() { renderer->draw_world(tree.get_world_3d(), {W, H}); }
    // A box of its own mesh with a texture of its own.
    MeshInstance3D* textured_box(const Vec3& at) {
        auto tex = ImageTexture::create_from_image(Image::create(4, 4, Color(1, 0, 0)));
        return add_mesh(tree.get_root(), BoxMesh::create(Vec3(1)), at, unlit(Color(1, 1, 1), tex));
    }
};

}  // namespace

// When a world gives way to the next, the old one's copies must not stay through the new one's
// first frames (the memory peak): they go with the next draw, while copies of what is still
// there stay however long it goes undrawn.
TEST_F(GlGoneCopies, CopiesOfMeshesAndTexturesThatAreGoneGoWithTheNextDraw) {
    draw();
    const size_t meshes = renderer->cached_mesh_count(), textures = renderer->cached_texture_count();
    MeshInstance3D* kept = textured_box(Vec3(-1.5, 0, 0));
    MeshInstance3D* gone = textured_box(Vec3(1.5, 0, 0));
    draw();
    EXPECT_EQ(renderer->cached_mesh_count(), meshes + 2);
    EXPECT_EQ(renderer->cached_texture_count(), textures + 2);
    kept->set_visible(false);
    std::unique_ptr<Node> removed = gone->get_parent()->remove_child(gone);
    draw();
    EXPECT_EQ(renderer->cached_mesh_count(), meshes + 2) << "still held by the removed node";
    removed.reset();
    draw();
    EXPECT_EQ(renderer->cached_mesh_count(), meshes + 1);
    EXPECT_EQ(renderer->cached_texture_count(), textures + 1);
    // The hidden one comes back as it was, from its kept copies.
    kept->set_visible(true);
    draw();
    EXPECT_EQ(renderer->cached_mesh_count(), meshes + 1);
    EXPECT_EQ(renderer->cached_texture_count(), textures + 1);
}
