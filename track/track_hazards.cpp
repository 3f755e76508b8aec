/*
 * Places a track's lava pits and mud patches as static bodies under one holder, which is replaced
 * on each build. Both kinds are given as distances from the finish line, and the groups "lava" and
 * "mud" tell the bodies apart. A pit is a flat box as wide as the road, set in the road's frame at
 * one point. A mud patch is a strip mesh that follows the curve, with the same corners used for
 * drawing and for collision.
 */
#include "track/track_hazards.h"

#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/surface_builder.h"
#include "toolkit/vehicle_geometry.h"
#include "track/lava_surface.h"
#include "track/race_track.h"

#include <cmath>

void TrackHazards::build(RaceTrack* track) {
    if (!track) return;
    track->_remove(HOLDER);
    if (track->lava.empty() && track->mud.empty()) return;
    if (!(track->length() > 0.0)) return;
    auto* holder = track->create_child<Node3D>(HOLDER);
    const double F = track->finish_offset();
    // The lower bound keeps the collision box from getting a zero or negative length.
    const double pit_length = std::max(track->lava_length, 0.1);

    if (!track->lava.empty()) {
        const bool sink = track->scene_name != "vulkan";
        const bool industrial = track->scene_name == "industrie";
        auto lava_mat = LavaSurface::flow_material(0.76, sink);
        for (double entry : track->lava) {
            Transform3D f = track->transform_at(F + entry);
            // Half the box's thickness of 0.06 m, so its underside lies on the road and its top 6
            // cm above.
            f.origin += f.basis[1] * 0.03;
            auto* pit = holder->create_child<StaticBody3D>("Lavagrube");
            pit->add_to_group("lava");
            pit->set_transform(f);
            LavaSurface::decorate(pit, Vec2(2.0 * RaceTrack::HALF_WIDTH, pit_length), lava_mat, industrial, sink);
            auto* shape = pit->create_child<CollisionShape3D>("Lavaform");
            // The box is centred on the entry: with a length of 6 m, an entry at 100 covers 97 to
            // 103.
            shape->set_shape(Shape3D::box(Vec3(2.0 * RaceTrack::HALF_WIDTH, 0.06, pit_length)));
            auto* light = pit->create_child<OmniLight3D>("Lavaschein");
            light->set_color(Color(1.0f, 0.38f, 0.1f));
            light->set_param_energy(2.3);
            light->omni_range = 16.0;
            light->set_position(Vec3(0, 2, 0));
        }
    }

    if (!track->mud.empty()) {
        auto mud_mat = ShaderMaterial::create("materials/ground");
        mud_mat->set_shader_parameter("color_a", Color(0.27f, 0.18f, 0.1f));
        mud_mat->set_shader_parameter("color_b", Color(0.38f, 0.27f, 0.15f));
        mud_mat->set_shader_parameter("ripples", 0.12);
        for (size_t k = 0; k < track->mud.size(); ++k) {
            const Vec2 span = track->mud[k];
            // Patches take turns by index, the first on the left. An empty span is skipped later
            // but still uses up its turn.
            const double side = k % 2 == 0 ? -1.0 : 1.0;
            SurfaceBuilder sb;
            sb.begin();
            std::vector<Vec3> faces;
            for (double d = span.x; d < span.y; d += 1.0) {
                double e = std::min(d + 1.0, span.y);
                Transform3D a = track->transform_at(F + d), b = track->transform_at(F + e);
                auto lat = [&](double dd) {
                    // The two waves add up to at most 1.3 either way, so the inner edge wanders
                    // between 0.22 m and 1.78 m from the middle and never crosses it. It depends
                    // only on the distance, so neighbouring strips meet without a step.
                    double w = 0.8 * std::sin(0.7 * dd) + 0.5 * std::sin(1.9 * dd);
                    double inner = side * (1.0 + 0.6 * w), outer = side * 6.4;
                    // Sorted so that x is the left edge on either side: at distance 0 a left patch
                    // gives (-6.4, -1), a right one (1, 6.4).
                    return Vec2(std::min(inner, outer), std::max(inner, outer));
                };
                Vec2 la = lat(d), lb = lat(e);
                auto p = [](const Transform3D& f, double x) { return f.origin + f.basis[0] * x + f.basis[1] * 0.05; };
                Vec3 a0 = p(a, la.x), a1 = p(a, la.y), b0 = p(b, lb.x), b1 = p(b, lb.y);
                sb.set_normal(a.basis[1]);
                sb.set_uv(Vec2(0, 0));
                // Seen from above a0 -> b0 -> b1 -> a1 runs counter-clockwise (b lies ahead, -Z).
                VehicleGeometry::face(sb, a0, a1, b1, b0);
                faces.insert(faces.end(), {a0, b1, a1, a0, b0, b1});
            }
            // An empty or reversed span yields no strips, and then no body is made.
            if (faces.empty()) continue;
            auto* patch = holder->create_child<StaticBody3D>("Schlamm");
            patch->add_to_group("mud");
            VehicleGeometry::mesh_instance(patch, sb.commit(), mud_mat, "Schlammfläche")->set_cast_shadow(false);
            // The triangle list is given away here, so nothing may read it afterwards.
            patch->create_child<CollisionShape3D>("Schlammform")->set_shape(Shape3D::concave(std::move(faces)));
        }
    }
}
