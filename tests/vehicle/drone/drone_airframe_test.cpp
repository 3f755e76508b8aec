/*
 * Builds drone airframes and checks their geometry without a scene tree or a renderer. Most tests
 * start from a fresh airframe; the size and face tests then use the helpers from drone_geometry.h,
 * which gather each mesh with its transform into the airframe's own frame. Rotor positions, spin,
 * outer bounds, triangle count and face direction are compared with fixed numbers or worked-out
 * values. The last test calls the static part and material helpers on their own.
 */
#include "vehicle/drone_airframe.h"

#include "drone_geometry.h"
#include "engine/render/box_mesh.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/torus_mesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Every call returns a new airframe owned by the caller, so the rotor angles of one test never
// reach another.
std::unique_ptr<DroneAirframe> built() {
    auto a = std::make_unique<DroneAirframe>();
    a->build(Color::html("f3f7f8"), Color::html("17a3a1"), Color::html("a5f8ef"));
    return a;
}

TEST(DroneAirframe, RotorsAtTheCornersInOrder) {
    auto a = built();
    ASSERT_EQ(a->get_rotors().size(), 4u);
    // The order matters, as the spin test takes each rotor's direction from its index: negative x
    // comes first, and within each side negative z comes first.
    const Vec3 expected[4] = {Vec3(-0.93, 0.145, -0.86), Vec3(-0.93, 0.145, 0.86), Vec3(0.93, 0.145, -0.86),
                              Vec3(0.93, 0.145, 0.86)};
    for (int i = 0; i < 4; ++i) {
        Vec3 p = a->get_rotors()[size_t(i)]->get_position();
        EXPECT_NEAR(glm::length(p - expected[i]), 0.0, 1e-9) << "rotor " << i;
        // Two crossed blades and a hub.
        EXPECT_EQ(a->get_rotors()[size_t(i)]->get_child_count(), 3);
    }
}

TEST(DroneAirframe, SpinTurnsNeighboursOppositeWays) {
    auto a = built();
    // Many small steps: the rotors must stay clean rotations about their vertical axis.
    for (int i = 0; i < 600; ++i) a->spin(1.0 / 60.0, 35.0);
    // 600 steps of 1/60 s make 10 s, and at 35 rad/s that is 350 rad. Less 56 full turns, about
    // -1.86 rad remain.
    double turned = std::remainder(35.0 * 10.0, TAU);
    for (int i = 0; i < 4; ++i) {
        const Basis& b = a->get_rotors()[size_t(i)]->get_basis();
        // Even indices turn the positive way and odd ones the negative way.
        double sign = i % 2 == 0 ? 1.0 : -1.0;
        Vec3 x = b * Vec3(1, 0, 0);
        EXPECT_NEAR(x.x, std::cos(sign * turned), 1e-9) << "rotor " << i;
        // A turn by angle a about Y takes (1, 0, 0) to (cos a, 0, -sin a), hence the minus sign.
        EXPECT_NEAR(x.z, -std::sin(sign * turned), 1e-9) << "rotor " << i;
        EXPECT_NEAR(glm::length(b * Vec3(0, 1, 0) - Vec3(0, 1, 0)), 0.0, 1e-12);
        // A determinant of 1 shows that 600 small turns have not let the basis grow, shrink or
        // flip.
        EXPECT_NEAR(glm::determinant(b), 1.0, 1e-12);
    }
    // A time step that is not a number must not reach the basis, where it would stay through every
    // later turn.
    a->spin(NAN, 50.0);
    EXPECT_TRUE(std::isfinite(a->get_rotors()[0]->get_basis()[0][0]));
}

TEST(DroneAirframe, BoundsAndSize) {
    auto a = built();
    auto meshes = placed_meshes(a.get());
    // Hull base and two shells, light bar, and per corner: arm, guard and a rotor of three parts.
    EXPECT_EQ(meshes.size(), 4u + 4u * 5u);
    // The boxes of all parts are merged in the airframe's frame, so one misplaced part is enough
    // to move a side.
    Aabb b = model_bounds(meshes);
    const double tol = 0.02;  // tessellated curves may fall a little short of the true surface
    EXPECT_NEAR(b.position.x, -1.45, tol);
    EXPECT_NEAR(b.end().x, 1.45, tol);
    EXPECT_NEAR(b.position.z, -1.38, tol);
    EXPECT_NEAR(b.end().z, 1.38, tol);
    EXPECT_NEAR(b.position.y, -0.53 * 0.48, tol);  // belly of the base
    EXPECT_NEAR(b.end().y, 0.35 + 0.0225, tol);     // top of the light bar

    size_t triangles = 0;
    for (const PlacedMesh& m : meshes) {
        size_t t = m.node->get_mesh()->get_triangle_count();
        EXPECT_GT(t, 0u);
        triangles += t;
    }
    // Low-poly: two drones in a race must stay cheap.
    EXPECT_LT(triangles, 5000u) << triangles;
}

// Faces point away from the inside: convex parts from their centre, rings from their tube's core.
// Every placement keeps a positive determinant so no part turns inside out.
TEST(DroneAirframe, FacesPointOutwards) {
    auto a = built();
    int checked = 0;
    for (const PlacedMesh& m : placed_meshes(a.get())) {
        // A negative determinant would mirror the part and reverse its winding, so its faces would
        // point inwards although the mesh itself is right.
        EXPECT_GT(glm::determinant(m.to_root.basis), 0.0);
        const auto& mesh = m.node->get_mesh();
        auto* torus = dynamic_cast<TorusMesh*>(mesh.get());
        bool convex = dynamic_cast<SphereMesh*>(mesh.get()) || dynamic_cast<BoxMesh*>(mesh.get()) ||
                      dynamic_cast<CylinderMesh*>(mesh.get());
        // The inside point below is only known for these shapes. A part of another kind stops the
        // test instead of being judged by the wrong point.
        ASSERT_TRUE(convex || torus);
        for (int s = 0; s < mesh->get_surface_count(); ++s) {
            const SurfaceArrays& arr = mesh->surface_get_arrays(s);
            // Written as i + 2 < count because the count is unsigned: count - 2 would wrap round
            // for an empty surface. An incomplete last triple is left out as well.
            for (size_t i = 0; i + 2 < arr.index_count(); i += 3) {
                auto at = [&](size_t k) {
                    // Without an index list the corners are stored in drawing order, so k itself
                    // is the position's number.
                    return Vec3(arr.positions[arr.indices.empty() ? k : arr.indices[k]]);
                };
                Vec3 p0 = at(i), p1 = at(i + 1), p2 = at(i + 2);
                Vec3 centroid = (p0 + p1 + p2) / 3.0;
                // The origin serves as the inside point for the convex parts, whose meshes are
                // centred on it.
                Vec3 inside(0.0);
                if (torus) {
                    // The middle of the tube lies halfway between the two radii: 0.4 and 0.6 give
                    // 0.5. The centroid is flattened to y = 0 and scaled to that radius, which
                    // gives the point of the tube's core nearest to the triangle.
                    double r = (torus->get_inner_radius() + torus->get_outer_radius()) * 0.5;
                    Vec3 flat(centroid.x, 0.0, centroid.z);
                    inside = glm::normalize(flat) * r;
                }
                // Placed into the model's frame.
                Vec3 q0 = m.to_root.xform(p0), q1 = m.to_root.xform(p1), q2 = m.to_root.xform(p2);
                // The second edge comes first in the product, so the result points at a viewer who
                // sees the corners run clockwise. That winding counts as the front.
                Vec3 face = glm::cross(q2 - q0, q1 - q0);
                // Triangles without area, as at the poles of a sphere, have no direction to check.
                if (glm::length(face) < 1e-12) continue;
                // Both points go through the full transform, so the offset of the part cancels out
                // and only the direction from inside to face remains.
                Vec3 out = m.to_root.xform(centroid) - m.to_root.xform(inside);
                ASSERT_GT(glm::dot(face, out), 0.0) << m.node->get_name() << " triangle " << i / 3;
                ++checked;
            }
        }
    }
    // Makes sure that the loops really compared faces and did not skip them all.
    EXPECT_GT(checked, 500);
}

TEST(DroneAirframe, MaterialHelpers) {
    auto p = DroneAirframe::paint(Color::html("263643"), 0.45);
    EXPECT_DOUBLE_EQ(p->roughness, 0.38);
    EXPECT_DOUBLE_EQ(p->metallic, 0.45);
    EXPECT_EQ(p->shading_mode, StandardMaterial::ShadingMode::PER_PIXEL);
    auto g = DroneAirframe::glow(Color::html("ffae36"), 2.8);
    EXPECT_EQ(g->shading_mode, StandardMaterial::ShadingMode::UNSHADED);
    EXPECT_TRUE(g->emission_enabled);
    EXPECT_DOUBLE_EQ(g->emission_energy, 2.8);
    EXPECT_NEAR(g->emission.r, g->albedo_color.r, 1e-9);

    // The cast shows which kind of mesh the helper returns. The single radius must be used at both
    // ends, or the part would be a cone.
    auto c = std::dynamic_pointer_cast<CylinderMesh>(DroneAirframe::cylinder(0.13, 0.21, 12));
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(c->get_top_radius(), 0.13);
    EXPECT_DOUBLE_EQ(c->get_bottom_radius(), 0.13);
    EXPECT_NEAR(c->get_aabb().size.y, 0.21, 1e-6);

    Node3D holder;
    MeshInstance3D* b = DroneAirframe::box(&holder, Vec3(0.3, 0.2, 0.1), p, Vec3(1, 2, 3));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->get_parent(), &holder);
    // Compares pointers: the part has to use the given material itself, so that parts can share
    // one.
    EXPECT_EQ(b->get_material_override(), p);
    EXPECT_NEAR(glm::length(b->get_position() - Vec3(1, 2, 3)), 0.0, 1e-12);
    EXPECT_NEAR(b->get_mesh()->get_aabb().size.x, 0.3, 1e-6);
    // Without a parent there is nothing to attach the part to, and the result is null.
    EXPECT_EQ(DroneAirframe::part(nullptr, c, p), nullptr);
}

}  // namespace
