/*
 * Builds medals, cups and their picture views without a renderer and inspects the nodes,
 * materials, mesh arrays and viewport settings that result. Parts are looked up by node name, so
 * renaming a part in the models breaks these tests. The last test puts two views into a scene tree
 * and steps it by hand to compare a still picture with a spinning one.
 */
#include "core/ui/award_view.h"
#include "core/ui/awards.h"
#include "engine/render/camera_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/sub_viewport.h"
#include "engine/render/viewport_texture.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/gui.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Returns null if the part is missing, is no MeshInstance3D or has no StandardMaterial as its
// override, because each cast passes a null on.
std::shared_ptr<StandardMaterial> material_of(Node* root, const char* part) {
    auto* mi = dynamic_cast<MeshInstance3D*>(root->find_child(part));
    return mi ? std::dynamic_pointer_cast<StandardMaterial>(mi->get_material_override()) : nullptr;
}

TEST(Awards, MedalsDifferOnlyInColourAndClamp) {
    // Goes beyond both ends on purpose: ranks -1 and 0 must look like 1, and ranks 4 to 7 like 3.
    for (int rank = -1; rank <= 7; ++rank) {
        auto m = Awards::medal(rank);
        int want = std::clamp(rank, 1, 3);
        auto coin = material_of(m.get(), "Muenze");
        ASSERT_NE(coin, nullptr);
        EXPECT_EQ(coin->albedo_color, Awards::RANK_COLORS[size_t(want)]) << rank;
        EXPECT_DOUBLE_EQ(coin->metallic, 0.62);
        EXPECT_DOUBLE_EQ(coin->roughness, 0.22);
        EXPECT_EQ(coin->cull_mode, StandardMaterial::CullMode::DISABLED);
        EXPECT_EQ(material_of(m.get(), "Rand")->albedo_color, Awards::RANK_COLORS[size_t(want)].lightened(0.15));
        EXPECT_EQ(m->get_child_count(), 6);
    }
    // Fresh meshes and materials on every call.
    auto a = Awards::medal(1), b = Awards::medal(1);
    // Compares pointers, not colours: with a shared material, changing one medal would recolour
    // the other.
    EXPECT_NE(material_of(a.get(), "Muenze"), material_of(b.get(), "Muenze"));
}

TEST(Awards, TrophyColoursAndToppers) {
    auto cup = Awards::trophy(2, 3);
    // The two arguments colour different parts: the rank (3) decides the bowl, the world (2) the
    // band.
    EXPECT_EQ(material_of(cup.get(), "Kelch")->albedo_color, Awards::RANK_COLORS[3]);
    EXPECT_EQ(material_of(cup.get(), "Band")->albedo_color, Awards::WORLD_COLORS[2]);
    EXPECT_NE(cup->find_child("Kristall"), nullptr);
    // Without a second argument the cup gets the colour of rank 1.
    auto star = Awards::trophy(3);
    EXPECT_EQ(material_of(star.get(), "Kelch")->albedo_color, Awards::RANK_COLORS[1]);
    EXPECT_NE(star->find_child("Stern"), nullptr);
    EXPECT_NE(Awards::trophy(0)->find_child("Blatt"), nullptr);
    EXPECT_NE(Awards::trophy(1)->find_child("Flamme"), nullptr);
    // Unknown worlds: the colour is clamped, the topper is the star.
    auto odd = Awards::trophy(9, 0);
    EXPECT_EQ(material_of(odd.get(), "Band")->albedo_color, Awards::WORLD_COLORS[3]);
    EXPECT_NE(odd->find_child("Stern"), nullptr);
    // The emblem stands on the bowl's wall, not inside it.
    auto* emblem = dynamic_cast<Node3D*>(cup->find_child("Emblem"));
    ASSERT_NE(emblem, nullptr);
    // The expected radius is a straight line between two profile points: 0.16 / 0.19 of the way
    // from 0.34 to 0.40, about 0.3905.
    EXPECT_NEAR(Awards::bowl_radius(0.92), 0.34 + 0.06 * 0.16 / 0.19, 1e-9);
    EXPECT_GT(emblem->get_position().z, Awards::bowl_radius(0.92));
    // Both arguments are out of range here: world -2 becomes 0 and rank 5 becomes 3.
    auto neg = Awards::trophy(-2, 5);
    EXPECT_EQ(material_of(neg.get(), "Band")->albedo_color, Awards::WORLD_COLORS[0]);
    EXPECT_EQ(material_of(neg.get(), "Kelch")->albedo_color, Awards::RANK_COLORS[3]);
}

TEST(Awards, StarFacesTheViewer) {
    auto mesh = Awards::star_mesh(0.34, 0.14, 0.05);
    const SurfaceArrays& a = mesh->surface_get_arrays(0);
    ASSERT_FALSE(a.normals.empty());
    // A normal with z at or below zero would belong to a face seen edge-on or from behind.
    for (const auto& n : a.normals) EXPECT_GT(n.z, 0.0f);
    float top = -1;
    for (const auto& p : a.positions) top = std::max(top, p.y);
    // The highest vertex lies at the full outer radius, so one tip of the star points straight up.
    EXPECT_NEAR(top, 0.34f, 1e-5);
}

TEST(Awards, CupNormalsPointAwayFromTheOuterWall) {
    auto mesh = Awards::revolution_mesh(Awards::CUP_PROFILE, 40);
    const SurfaceArrays& a = mesh->surface_get_arrays(0);
    int checked = 0;
    for (size_t i = 0; i < a.positions.size(); ++i) {
        const auto& p = a.positions[i];
        // The foot's rim, outer side.
        if (std::abs(std::hypot(p.x, p.z) - 0.42) < 1e-4 && p.y > 0.02 && p.y < 0.07) {
            // The y of this 2D vector holds the mesh's z. The dot product with the normal's x and
            // z is positive when the normal points away from the axis; above 0.5 it leans clearly
            // outwards.
            glm::vec2 radial = glm::normalize(glm::vec2(p.x, p.z));
            EXPECT_GT(radial.x * a.normals[i].x + radial.y * a.normals[i].z, 0.5f);
            ++checked;
        }
    }
    (void)checked;
    Aabb box = mesh->get_aabb();
    // The box spans the whole cup: 1.2 high, and 0.9 wide for a largest radius of 0.45.
    EXPECT_NEAR(box.size.y, 1.2, 1e-5);
    EXPECT_NEAR(box.size.x, 0.9, 1e-3);
}

TEST(AwardViewTest, StillAndSpinningPictures) {
    SceneTree tree;
    auto* still = tree.get_root()->add_child(
        std::make_unique<AwardView>(Awards::medal(1), 40, false, AwardView::MEDAL_HEIGHT, AwardView::MEDAL_CENTER_Y));
    auto* spin = tree.get_root()->add_child(std::make_unique<AwardView>(Awards::trophy(1), 110, true,
                                                                        AwardView::TROPHY_HEIGHT,
                                                                        AwardView::TROPHY_CENTER_Y));
    SubViewport* vp = still->get_viewport();
    EXPECT_TRUE(vp->is_using_own_world_3d());
    EXPECT_TRUE(vp->has_transparent_background());
    EXPECT_EQ(vp->get_msaa(), SubViewport::Msaa::MSAA_4X);
    EXPECT_EQ(vp->get_size(), glm::ivec2(40, 40));
    EXPECT_EQ(vp->get_update_mode(), SubViewport::UpdateMode::ONCE);
    EXPECT_EQ(spin->get_viewport()->get_update_mode(), SubViewport::UpdateMode::ALWAYS);
    // The model lives in the viewport's own world, so it doesn't appear in the main scene.
    EXPECT_NE(still->get_model()->get_world_3d(), tree.get_world_3d());
    EXPECT_EQ(still->get_combined_minimum_size(), Vec2(40, 40));
    EXPECT_EQ(still->get_mouse_filter(), Control::MOUSE_FILTER_IGNORE);
    EXPECT_EQ(still->picture(), std::static_pointer_cast<Texture>(vp->get_texture()));

    Camera3D* cam = still->get_camera();
    EXPECT_EQ(cam->get_projection(), Camera3D::Projection::ORTHOGONAL);
    EXPECT_NEAR(cam->get_position().y, 0.28, 1e-9);
    EXPECT_NEAR(cam->get_position().z, 4.0, 1e-9);
    // 40 pixels for 2 m: the 1 m coin is about 20 pixels across.
    glm::dmat4 proj = cam->get_projection_matrix(1.0);
    // Maps a world x to a pixel column of the 40-pixel picture. The camera stands at z = 4, so the
    // plane through the model's origin has view depth -4; dividing by w gives -1 to 1, which is
    // then stretched to 0 to 40. The edges at -0.5 and 0.5 should land 20 pixels apart.
    auto pixel_x = [&](double x) {
        glm::dvec4 clip = proj * glm::dvec4(x - cam->get_position().x, 0.0 - cam->get_position().y, -4.0, 1.0);
        return (clip.x / clip.w + 1.0) * 0.5 * 40.0;
    };
    EXPECT_NEAR(pixel_x(0.5) - pixel_x(-0.5), 20.0, 0.5);

    EXPECT_NEAR(still->get_model()->get_rotation().y, -0.45, 1e-9);
    // Sixty steps of 1/60 s add up to one second, the age expected below.
    for (int i = 0; i < 60; ++i) tree.process_pass(1.0 / 60);
    EXPECT_NEAR(still->get_model()->get_rotation().y, -0.45, 1e-9);
    EXPECT_NEAR(spin->get_age(), 1.0, 1e-9);
    // fmod keeps the sign of its first argument, so TAU is added first: an angle stored as 1.3 -
    // TAU compares equal to 1.3.
    EXPECT_NEAR(std::fmod(spin->get_model()->get_rotation().y + TAU, TAU), 1.3, 1e-6);
}

}  // namespace
