/*
 * Finds the cells of the lap where no road lies under the centre line and covers them with a
 * collision strip and a faded decal. start only schedules; patch works in passes over the same
 * cells, counted from the finish offset: the probe fills gap and level, fade spreads the gaps
 * outwards, and the last pass turns these into triangles. The results hang under one HOLDER node,
 * so a later call replaces the earlier patches.
 */
#include "track/road_patches.h"

#include "engine/physics/collision_object_3d.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/physics/world_physics.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/node_ref.h"
#include "engine/scene/scene_tree.h"
#include "toolkit/world_textures.h"
#include "track/race_track.h"

#include <cmath>
#include <memory>

void RoadPatches::start(RaceTrack* track) {
    if (!track) return;
    track->_remove(HOLDER);
    SceneTree* tree = track->get_tree();
    if (!tree) return;
    // Two physics steps, then the probe; a track that left the tree meanwhile gets nothing.
    auto steps = std::make_shared<int>(0);
    // connect returns the id only once the callback exists, so the callback reads it through this
    // shared slot to disconnect itself.
    auto id = std::make_shared<ConnectionId>(0);
    NodeRef<RaceTrack> ref(track);
    *id = tree->physics_frame.connect(track, [ref, steps, id, tree]() {
        if (++*steps < 2) return;
        // Disconnecting before the patch gives one run per start; the first step only raised the
        // counter to 1.
        tree->physics_frame.disconnect(*id);
        RaceTrack* t = ref.get();
        if (t && t->is_inside_tree()) patch(t);
    });
}

void RoadPatches::patch(RaceTrack* track) {
    if (!track || !(track->length() > 0.0)) return;
    track->_remove(HOLDER);
    WorldPhysics* physics = WorldPhysics::of(track->get_world_3d());
    const double L = track->length(), F = track->finish_offset();
    // The tiny subtraction keeps rounding noise from adding a cell: 150 m gives 100 cells, while
    // 151 m gives 101, the last reaching 151.5 m.
    const int n = int(std::ceil(L / CELL - 1e-9));
    if (n <= 0) return;

    // A ray that hit a car's ball would take it for road.
    std::vector<const CollisionObject3D*> exclude;
    if (SceneTree* tree = track->get_tree())
        for (Node* car : tree->get_nodes_in_group("cars"))
            if (auto* ball = car->get_node_as<CollisionObject3D>("Ball")) exclude.push_back(ball);

    std::vector<char> gap(size_t(n), 0);
    std::vector<double> level(size_t(n), 0.0);
    bool any = false;
    for (int i = 0; i < n; ++i) {
        Vec3 p = track->transform_at(F + i * CELL).origin;
        level[size_t(i)] = p.y;
        RayHit3D hit;
        if (physics) {
            physics->update_shapes();
            hit = physics->intersect_ray(p + Vec3(0, 2, 0), p - Vec3(0, 2, 0), 0xFFFFFFFFu, exclude);
        }
        if (!hit) gap[size_t(i)] = 1;
        else if (hit.collider->is_in_group("offroad")) {
            // Off-road ground counts as a gap, and its height is kept so that the strip can be
            // lifted where that ground stands above the centre line.
            gap[size_t(i)] = 1;
            level[size_t(i)] = hit.position.y;
        }
        any = any || gap[size_t(i)];
    }
    if (!any) return;

    auto is_gap = [&](int i) { return gap[size_t(posmod(i, n))] != 0; };
    // The nearest gap in either direction sets the strength: 1 in a gap, 8/9 one cell away, 1/9
    // eight cells away, 0 from nine on.
    std::vector<double> fade(size_t(n), 0.0);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < RaceTrack::PATCH_FADE; ++k)
            if (is_gap(i - k) || is_gap(i + k)) {
                fade[size_t(i)] = 1.0 - double(k) / RaceTrack::PATCH_FADE;
                break;
            }

    SurfaceBuilder decal;
    decal.begin();
    decal.set_normal(Vec3(0, 1, 0));
    std::vector<Vec3> faces;
    bool drew = false;
    // Lifts the frame to the stored level but never lowers it. A cell's end uses the next cell's
    // level, so neighbours meet without a step.
    auto raised = [&](int cell, double d) {
        Transform3D f = track->transform_at(F + d);
        double lv = level[size_t(posmod(cell, n))];
        if (f.origin.y < lv) f.origin.y = lv;
        return f;
    };
    for (int i = 0; i < n; ++i) {
        bool near = false;
        // Collision reaches two cells, 3 m, past a gap on both sides and so overlaps the road that
        // exists.
        for (int k = -2; k <= 2 && !near; ++k) near = is_gap(i + k);
        double f0 = fade[size_t(i)], f1 = fade[size_t((i + 1) % n)];
        if (!near && f0 == 0.0 && f1 == 0.0) continue;
        Transform3D a = raised(i, i * CELL), b = raised(i + 1, (i + 1) * CELL);
        auto pt = [](const Transform3D& f, double x, double up) { return f.origin + f.basis[0] * x + f.basis[1] * up; };
        if (near) {
            Vec3 a0 = pt(a, -6, 0.03), a1 = pt(a, 6, 0.03), b0 = pt(b, -6, 0.03), b1 = pt(b, 6, 0.03);
            faces.insert(faces.end(), {a0, b1, a1, a0, b0, b1});
        }
        // Bridge spans count from the finish too: one from 100 to 130 m leaves cells 66 (99 m) to
        // 87 (130.5 m) unpaved, though their collision faces are already stored.
        double dist = i * CELL;
        bool on_bridge = false;
        for (const Vec2& br : track->bridges) on_bridge = on_bridge || (br.x - 1.0 <= dist && dist <= br.y + 1.0);
        if (on_bridge) continue;
        // Opaque between -4.8 and 4.8 m, fading out to the strip's edges at 6 m.
        const double xs[4] = {-6.0, -4.8, 4.8, 6.0};
        const double alpha[4] = {0.0, 1.0, 1.0, 0.0};
        for (int s = 0; s < 3; ++s) {
            Vec3 p00 = pt(a, xs[s], 0.04), p01 = pt(a, xs[s + 1], 0.04), p10 = pt(b, xs[s], 0.04), p11 = pt(b, xs[s + 1], 0.04);
            auto v = [&](const Vec3& p, double al) {
                decal.set_color(Color(1, 1, 1, float(al)));
                decal.add_vertex(p);
            };
            // Counter-clockwise from above: p00 -> p01 -> p11 -> p10; emitted in the renderer's order.
            v(p00, alpha[s] * f0), v(p11, alpha[s + 1] * f1), v(p01, alpha[s + 1] * f0);
            v(p00, alpha[s] * f0), v(p10, alpha[s] * f1), v(p11, alpha[s + 1] * f1);
        }
        drew = true;
    }

    auto* holder = track->create_child<Node3D>(HOLDER);
    if (drew) {
        auto* node = holder->create_child<MeshInstance3D>("Flickstellen");
        node->set_mesh(decal.commit());
        std::shared_ptr<ShaderMaterial> mat =
            track->patch_texture.empty()
                ? WorldTextures::fade_material(WorldTextures::OVERGROWN, WorldTextures::OVERGROWN_TINT, WorldTextures::OVERGROWN_SCALE)
                : WorldTextures::fade_material(track->patch_texture, track->patch_tint, WorldTextures::OVERGROWN_SCALE);
        node->set_material_override(mat);
        node->set_cast_shadow(false);
    }
    auto* body = holder->create_child<StaticBody3D>("Fahrbahnflicken");
    if (!faces.empty()) body->create_child<CollisionShape3D>("Flickenform")->set_shape(Shape3D::concave(std::move(faces)));
}
