// Vertices moved in place (skinning) on llvmpipe (offscreen): only what moved is sent again, and
// what was not sent stays as it was.
#include "engine/render/box_mesh.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/window.h"
#include "engine/scene/scene_tree.h"

#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>

namespace {

constexpr int W = 64, H = 36;

struct GlMovedVertices : GlSceneTest<W, H> {
    GlMovedVertices() : GlSceneTest(6) {}
};

}  // namespace

TEST_F(GlMovedVertices, MovedVerticesKeepTheirColoursAndNewColoursAreSent) {
    auto box = Mesh::create();
    {
        auto shape = BoxMesh::create(Vec3(1.5));
        SurfaceArrays a = shape->surface_get_arrays(0);
        a.colors.assign(a.positions.size(), glm::vec4(1, 0, 0, 1));
        box->add_surface(std::move(a));
    }
    auto look = unlit(Color(1, 1, 1));
    look->vertex_color_use_as_albedo = true;
    add_mesh(tree.get_root(), box, Vec3(0), look);
    auto at = [](const std::shared_ptr<Image>& img, int x) { return img->get_pixel(x, H / 2); };
    auto first = draw();
    ASSERT_TRUE(first);
    EXPECT_GT(at(first, W / 2).r, 0.9f);
    EXPECT_LT(at(first, W / 2).g, 0.1f);

    // Moved to the right, told that only positions moved: the box follows, still red.
    SurfaceArrays* edit = box->surface_arrays_to_edit(0);
    ASSERT_NE(edit, nullptr);
    for (glm::vec3& p : edit->positions) p.x += 2.5f;
    box->surface_edited(0, true);
    auto moved = draw();
    EXPECT_LT(at(moved, W / 2).r, 0.1f) << "the box left the centre";
    const int right = W / 2 + W / 5;
    EXPECT_GT(at(moved, right).r, 0.9f);
    EXPECT_LT(at(moved, right).g, 0.1f);

    // Moved again, to the left: the first move made the buffer one for changing data, this one
    // sends the positions alone.
    edit = box->surface_arrays_to_edit(0);
    for (glm::vec3& p : edit->positions) p.x -= 5.0f;
    box->surface_edited(0, true);
    auto back = draw();
    const int left = W / 2 - W / 5;
    EXPECT_LT(at(back, right).r, 0.1f);
    EXPECT_GT(at(back, left).r, 0.9f);
    EXPECT_LT(at(back, left).g, 0.1f);
    for (glm::vec3& p : edit->positions) p.x += 5.0f;
    box->surface_edited(0, true);
    draw();

    // New colours (an edit that is more than a move) are sent with the next draw.
    edit = box->surface_arrays_to_edit(0);
    for (glm::vec4& c : edit->colors) c = glm::vec4(0, 1, 0, 1);
    box->surface_edited(0);
    auto green = draw();
    EXPECT_LT(at(green, right).r, 0.1f);
    EXPECT_GT(at(green, right).g, 0.9f);
}
