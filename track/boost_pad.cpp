/*
 * Turns a stretch of road into a glowing strip and the trigger that goes with it. One loop walks
 * the track in short pieces and makes two things from each: a quad of the visible mesh and a
 * collision box, so the two cover the same stretch. Afterwards the physics step traces each
 * overlapping body to its car and hands that car to the replaceable boost_car hook.
 */
#include "track/boost_pad.h"

#include "core/game/game.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/surface_builder.h"
#include "track/race_track.h"
#include "track/road_user.h"

BoostPad::BoostPad(std::string name) : Area3D(std::move(name)) {}

BoostPad* BoostPad::create(RaceTrack* track, Node* parent, double from, double to) {
    if (!track || !parent) return nullptr;
    auto* pad = parent->add_child(std::make_unique<BoostPad>());
    pad->set_monitorable(false);
    pad->set_collision_layer(0);
    pad->set_collision_mask(1);
    // Pads only push cars; the road they lie in is never their business.
    pad->set_ignores_meshes(true);
    // Without a usable length or finite bounds the caller still gets a pad in the tree, but one
    // with neither boxes nor strip. The negated comparison also catches a NaN length.
    if (!(track->length() > 0.0) || !std::isfinite(from) || !std::isfinite(to)) return pad;
    const double F = track->finish_offset();
    SurfaceBuilder sb;
    sb.begin();
    sb.set_normal(Vec3(0, 1, 0));
    const Vec3 up(0, 1, 0);
    int pieces = 0;
    // From 10 to 12.5 this gives pieces 10-11, 11-12 and 12-12.5. The 0.01 slack drops a sliver
    // left by rounding, and the piece cap ends the loop for absurd ranges.
    for (double d = from; d < to - 0.01 && pieces < 100000; ++pieces) {
        double next = std::min(d + STEP, to);
        Transform3D a = track->transform_at(F + d), b = track->transform_at(F + next);
        Vec3 xa = a.basis[0] * HALF_WIDTH, xb = b.basis[0] * HALF_WIDTH;
        Vec3 c1 = a.origin - xa + up * LIFT, c2 = a.origin + xa + up * LIFT;
        Vec3 c3 = b.origin + xb + up * LIFT, c4 = b.origin - xb + up * LIFT;
        // The second coordinate counts metres from the pad's start, so the pattern runs on
        // unbroken from piece to piece.
        Vec2 u1(0, d - from), u2(1, d - from), u3(1, next - from), u4(0, next - from);
        auto v = [&](const Vec3& p, const Vec2& uv) {
            sb.set_uv(uv);
            sb.add_vertex(p);
        };
        // Corners 1-2-3 and 1-3-4 run counter-clockwise seen from above; the renderer's front
        // order is the reverse.
        v(c1, u1), v(c3, u3), v(c2, u2);
        v(c1, u1), v(c4, u4), v(c3, u3);

        Vec3 chord = b.origin - a.origin;
        double len = glm::length(chord);
        auto* shape = pad->create_child<CollisionShape3D>("Feld");
        // The extra 0.2 makes neighbouring boxes overlap, leaving no gap at bends. With its centre
        // raised by 1.2, the box reaches from 0.3 below the road to 2.7 above it.
        shape->set_shape(Shape3D::box(Vec3(HALF_WIDTH * 2.0, 3.0, len + 0.2)));
        Vec3 mid = (a.origin + b.origin) * 0.5 + up * 1.2;
        // Two coinciding track points give no direction to look along, so the track's own basis
        // stands in.
        Basis turn = len > 1e-6 ? basis_looking_at(chord, up) : a.basis;
        shape->set_transform(Transform3D(turn, mid));
        d = next;
    }
    auto* strip = pad->create_child<MeshInstance3D>("Streifen");
    strip->set_mesh(sb.commit());
    auto mat = ShaderMaterial::create(SHADER);
    mat->set_shader_parameter("pad_length", to - from);
    mat->set_shader_parameter("flow", Game::instance().reverse ? 1.0 : -1.0);
    strip->set_material_override(mat);
    strip->set_cast_shadow(false);
    return pad;
}

std::function<void(Node* car)> BoostPad::boost_car = [](Node* car) {
    if (auto* user = dynamic_cast<RoadUser*>(car)) user->pad_boost();
};

void BoostPad::_physics_process(double delta) {
    (void)delta;
    _last_boosted = 0;
    for (Node* body : get_overlapping_bodies()) {
        Node* car = body && body->get_name() == "Ball" ? body->get_parent() : nullptr;
        if (!car || !car->is_in_group("cars")) continue;
        // Counted before the hook runs, so the number holds even with an empty hook.
        ++_last_boosted;
        if (boost_car) boost_car(car);
    }
}
