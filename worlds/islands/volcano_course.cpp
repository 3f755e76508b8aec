/*
 * Builds the scenery of the volcano track under one replaceable holder and gathers the ground
 * points that other planting must avoid. The landmark comes first, made from one flank formula
 * that both the rock mesh and the lava ribbons sample, so the ribbons follow the bumps of the
 * rock. Then each trench of the track gets a channel on both sides, shaped in the trench's own
 * frame and mirrored for the left. The last trench's left channel also feeds the coast. One seeded
 * generator runs through trenches and islets in order, so an added or removed draw changes
 * everything placed after it.
 */
#include "worlds/islands/volcano_course.h"

#include "engine/core/rng.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/gradient.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/node_3d.h"
#include "toolkit/special_fx.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/forest_trees.h"
#include "track/lava_surface.h"
#include "track/props.h"
#include "track/race_track.h"
#include "track/wheat_field.h"
#include "worlds/islands/coast.h"

#include <cmath>

namespace {

constexpr Vec3 UP(0, 1, 0);
const Color GLOW = Color::html("ff793c");

OmniLight3D* glow_light(Node* parent, const char* name, const Vec3& at, double energy, double range) {
    auto* l = parent->create_child<OmniLight3D>(name);
    l->set_position(at);
    l->set_color(GLOW);
    l->set_param_energy(energy);
    l->omni_range = range;
    l->omni_attenuation = 0.9;
    return l;
}

// One upward-facing triangle of corners with their texture coordinates.
struct Corner {
    Vec3 p;
    Vec2 uv;
};
// Emits the corners clockwise as seen from above, whatever order they arrive in. Callers can
// therefore pass mirrored or strongly bent quads without tracking their winding. The test uses the
// height component of the cross product only, so it suits surfaces that are never vertical.
void up_triangle(SurfaceBuilder& sb, const Corner& a, const Corner& b, const Corner& c) {
    const bool ccw = glm::cross(b.p - a.p, c.p - a.p).y >= 0.0;
    const Corner* order[3] = {&a, ccw ? &c : &b, ccw ? &b : &c};
    for (const Corner* k : order) {
        sb.set_uv(k->uv);
        sb.add_vertex(k->p);
    }
}

void eruption(Node3D* holder) {
    auto ash = SpecialFx::particles("smoke_07", 24.0, Color::html("a14c47"), Color(0.2f, 0.076f, 0.13f, 0.0f), 36, 9.1);
    ash->set_name("Aschesäule");
    if (auto ramp = ash->get_color_ramp()) ramp->add_point(0.2, Color(0.5f, 0.22f, 0.25f, 0.7f));
    // Runs the column forward before it is first shown, so the ash already stands over the crater
    // instead of growing from nothing.
    ash->set_pre_process_time(9.1);
    ash->set_emission_shape(CpuParticleSystem::EmissionShape::SPHERE);
    ash->set_emission_sphere_radius(4.3);
    ash->set_direction(UP);
    ash->set_spread(12.0);
    ash->set_initial_velocity_min(5.2);
    ash->set_initial_velocity_max(7.4);
    ash->set_gravity(Vec3(0.92, -0.16, -0.26));
    ash->set_scale_amount_min(0.51);
    ash->set_scale_amount_max(1.38);
    ash->set_position(Vec3(0, 67, 0));
    holder->add_child(std::move(ash));

    auto sparks = SpecialFx::particles("spark_02", 1.12, Color(1.0f, 0.69f, 0.12f, 1.0f), Color(0.84f, 0.18f, 0.07f, 0.0f), 32, 3.4, true);
    sparks->set_name("Auswurf");
    sparks->set_pre_process_time(3.4);
    sparks->set_emission_shape(CpuParticleSystem::EmissionShape::SPHERE);
    sparks->set_emission_sphere_radius(4.6);
    sparks->set_direction(UP);
    sparks->set_spread(39.0);
    sparks->set_initial_velocity_min(11.5);
    sparks->set_initial_velocity_max(21.2);
    sparks->set_gravity(Vec3(0.83, -8.1, -0.1));
    sparks->set_position(Vec3(0, 67, 0));
    holder->add_child(std::move(sparks));

    // The rim formula peaks at 68 + 1.45 + 1.7 = 71.15 at most, so at 71.5 the light sits above
    // every point of the rim.
    glow_light(holder, "Kraterglut", Vec3(0, 71.5, 0), 8.0, 45.0);
}

}  // namespace

// R sums three waves whose weights add up to 1, so it stays within -1 to 1: the rim radius lies
// between 14.65 and 17.35 and the foot radius between 55.5 and 71.5. Every factor of the angle is
// a whole number, which makes angle 0 and a full turn give the same point and closes the cone
// without a seam. At t 1 the height comes to -0.12, so the foot dips just under the ground. Keep t
// within 0 to 1, as the power has no real value beyond 1.
Vec3 VolcanoCourse::flank_point(double t, double a) {
    const double R = 0.53 * std::sin(7 * a + 0.8) + 0.32 * std::sin(11 * a - 1.7 * t) + 0.15 * std::sin(19 * a + 4.5 * t);
    const double radius = lerp(16.0, 63.5, t) + R * lerp(1.35, 8.0, t);
    const double height = 68.0 * std::pow(1.0 - t, 1.38) + (9.5 * R + 1.4 * std::sin(22 * t + 5 * a)) * std::sin(PI * t) +
                          (1.0 - smoothstep(0.0, 0.24, t)) * (1.45 * std::sin(6 * a) + 1.7 * std::sin(3 * a + 0.8)) - 0.12 * t;
    return Vec3(std::cos(a) * radius, height, std::sin(a) * radius);
}

// At t 0 the bend is zero and the width equals half_width, so the mouth meets the trench edge
// exactly, straight and without a step. The bend fades in until t 0.34, and from t 0.54 the width
// shrinks to 7 percent at the tip. New terms must also vanish at t 0 or a gap opens at the road.
Vec3 VolcanoCourse::_channel_point(double t, double side, double half_width) {
    const double weight = 1.0 - 0.93 * smoothstep(0.54, 1.0, t);
    const double width = (half_width + 3.15 * std::sin(PI * t) + 0.47 * std::sin(12 * t)) * weight;
    const double bend = (std::sin(7.2 * t - 0.1) + 0.1) * 3.32 * smoothstep(0.0, 0.34, t);
    return Vec3(RaceTrack::HALF_WIDTH + t * LavaSurface::FLOW_TEXTURE_LENGTH, 0.065 + 0.047 * std::sin(PI * t),
                bend + width * (2 * side - 1));
}

void VolcanoCourse::build_landmark(Node3D* holder) {
    if (!holder) return;
    // Cone and crater wall in one mesh.
    SurfaceBuilder sb;
    sb.begin();
    const Color violet = Color::html("4a3a43");
    for (int row = 0; row < COURSES; ++row)
        for (int col = 0; col < SECTORS; ++col) {
            const double t0 = double(row) / COURSES, t1 = double(row + 1) / COURSES;
            const double a0 = TAU * col / SECTORS, a1 = TAU * (col + 1) / SECTORS;
            // The shade runs from 0.44 to 1.12, which lightens the rock by 0.11 to 0.28. It is set
            // once per face, so each quad has a single tone.
            const double shade = 0.78 + 0.23 * std::sin(9 * a0 + 0.19 * row) + 0.11 * std::sin(21 * a0);
            sb.set_color(WheatField::linear(violet.lightened(clampd(0.25 * shade, 0.1, 0.32))));
            VehicleGeometry::face(sb, flank_point(t0, a0), flank_point(t0, a1), flank_point(t1, a1), flank_point(t1, a0));
        }
    sb.set_color(WheatField::linear(Color::html("68454b")));
    for (int col = 0; col < SECTORS; ++col) {
        const double a0 = TAU * col / SECTORS, a1 = TAU * (col + 1) / SECTORS;
        // The crater wall joins the rim, flank_point at t 0, to a plain circle at the height of
        // the lava pool. The pool's radius of 12.85 reaches slightly past this circle's 12.8 and
        // hides the lower edge, so change the two together.
        auto ring = [](double a) { return Vec3(std::cos(a) * 12.8, 61.5, std::sin(a) * 12.8); };
        VehicleGeometry::face(sb, ring(a0), ring(a1), flank_point(0.0, a1), flank_point(0.0, a0));
    }
    sb.generate_normals();
    auto rock = WorldTextures::textured_material(WorldTextures::ROCK, Color(1, 1, 1), 0.12, 0.49, 0.72, true);
    VehicleGeometry::mesh_instance(holder, sb.commit(), rock, "Kraterrand und Flanken");

    auto lake = ShaderMaterial::create("materials/lava");
    lake->set_shader_parameter("glow", 5.0);
    auto* pool = VehicleGeometry::mesh_instance(holder, CylinderMesh::create(12.85, 12.85, 0.21, 48), lake, "Lavasee im Krater");
    pool->set_position(Vec3(0, 61.5, 0));
    pool->set_cast_shadow(false);

    SurfaceBuilder flows;
    flows.begin();
    for (double a0 : {-2.73, -2.0, -1.2, 0.42, 1.14, 2.36})
        for (int second = 0; second < 2; ++second) {
            // Each stream is two ribbons: one from the rim to t 0.87, the other from 0.45 to the
            // foot and 0.22 radians further round. Between 0.45 and 0.87 they run side by side, so
            // the stream seems to fork.
            const double from = second ? 0.45 : 0.0, to = second ? 1.0 : 0.87, base = second ? a0 + 0.22 : a0;
            auto V = [&](int r, int c, Corner& out) {
                const double p = r / 38.0, cf = c / 6.0, t = lerp(from, to, p);
                const double wander = 0.064 * std::sin(10 * t + base) + 0.035 * std::sin(19 * t + 1.7 * base);
                const double taper = 1.0 - 0.77 * smoothstep(0.79, 1.0, p);
                const double spread = (0.052 + 0.02 * std::sin(11 * t)) * taper;
                // The lift of 0.75 keeps the ribbon clear of the rock mesh, whose coarser faces
                // cut across the same curved surface.
                out.p = flank_point(t, base + wander + (2 * cf - 1) * spread) + UP * 0.75;
                // Uses t along the flank and not the ribbon's own progress, so both ribbons of a
                // stream have the same texture coordinate at the same t.
                out.uv = Vec2(cf, t);
            };
            for (int r = 0; r < 38; ++r)
                for (int c = 0; c < 6; ++c) {
                    Corner a, b, cc, d;
                    V(r, c, a), V(r, c + 1, b), V(r + 1, c + 1, cc), V(r + 1, c, d);
                    up_triangle(flows, a, b, cc);
                    up_triangle(flows, a, cc, d);
                }
        }
    flows.generate_normals();
    auto* flank = VehicleGeometry::mesh_instance(holder, flows.commit(), LavaSurface::flow_material(1.0), "Lavaströme am Hang");
    flank->set_cast_shadow(false);

    eruption(holder);
}

std::vector<Vec3> VolcanoCourse::build(RaceTrack* track) {
    if (!track) return {};
    track->_remove(HOLDER);
    auto* holder = track->create_child<Node3D>(HOLDER);
    std::vector<Vec3> keep;

    auto* volcano = holder->create_child<Node3D>("Ausbruch");
    volcano->set_position(CENTER);
    build_landmark(volcano);
    for (int k = -3; k <= 3; ++k)
        for (int j = -3; j <= 3; ++j) {
            const Vec3 p(19.0 * k, 0.0, 19.0 * j);
            // Of the 49 grid points 37 pass. For example (57, 19) is 60.1 from the centre and
            // stays, while (57, 38) is 68.5 away and drops out.
            if (glm::length(p) < 67.0) keep.push_back(CENTER + p);
        }

    const double start = track->finish_offset();
    auto* channels = holder->create_child<Node3D>("Lavakanäle");
    auto lava = LavaSurface::flow_material();
    auto banks = VehicleGeometry::material(Color::html("513637"), 0.88);
    // Mirroring the left channel flips the winding of its bank strips, and the two banks of one
    // channel slope opposite ways. Drawing both faces keeps all of them visible.
    banks->cull_mode = StandardMaterial::CullMode::DISABLED;
    Rng rng(SEED);
    const double half = track->lava_length / 2.0;
    for (size_t i = 0; i < track->lava.size(); ++i) {
        const Transform3D pose = track->transform_at(start + track->lava[i]);
        const Vec3 right = pose.basis[0], back = pose.basis[2];
        for (int side : {-1, 1}) {
            // Maps a point of the right-hand channel to the world, with the x axis negated for the
            // left side. Only positions pass through here, so the texture coordinate below has to
            // apply the side itself.
            auto P = [&](const Vec3& local) { return pose.xform(Vec3(side * local.x, local.y, local.z)); };
            SurfaceBuilder molten, cooled;
            molten.begin();
            molten.set_normal(UP);
            cooled.begin();
            for (int step = 0; step < 22; ++step) {
                Corner q[6];
                for (int k = 0; k < 6; ++k) {
                    const double t = (step + QUAD[k][1]) / 22.0, bank = QUAD[k][0];
                    const Vec3 local = _channel_point(t, bank, half);
                    q[k].p = P(local);
                    // The same flow coordinate as the trench sheet across the road: one pattern
                    // from the right channel's tip over the road to the left one's.
                    q[k].uv = Vec2(bank, LavaSurface::flow_progress(RaceTrack::HALF_WIDTH - side * local.x));
                }
                up_triangle(molten, q[0], q[1], q[2]);
                up_triangle(molten, q[3], q[4], q[5]);
                for (int bank = 0; bank < 2; ++bank) {
                    // Bank 0 is the low z edge and bank 1 the high one, so the crust leans
                    // outwards on both, 0.87 wide and 0.032 lower at its outer edge.
                    const double out = bank ? 0.87 : -0.87;
                    const Vec3 e0 = _channel_point(step / 22.0, bank, half), e1 = _channel_point((step + 1) / 22.0, bank, half);
                    VehicleGeometry::face(cooled, P(e0), P(e1), P(e1 + Vec3(0, -0.032, out)), P(e0 + Vec3(0, -0.032, out)));
                }
            }
            VehicleGeometry::mesh_instance(channels, molten.commit(), lava, "Glühendes Lavaufer")->set_cast_shadow(false);
            cooled.generate_normals();
            VehicleGeometry::mesh_instance(channels, cooled.commit(), banks, "Erstarrte Lava");

            for (int j = 0; j < 6; ++j) {
                const double s = rng.randf_range(2.7, 3.8), dist = rng.randf_range(5.9, 10.5);
                // The stones alternate between the two sides of the channel, at least 5.9 from its
                // axis and at most 14 + 5 * 3.8 = 33 from the middle of the road.
                const double x = side * (14.0 + j * s), z = j % 2 == 0 ? dist : -dist;
                const Vec3 point = pose.origin + right * x + back * z;
                std::unique_ptr<Node3D> stone = Props::kit_scenery("lava_rock", 1.0, rng);
                // A stone that cannot be made leaves out its two later draws and its keep-clear
                // point, which shifts the random values of everything that follows.
                if (!stone) continue;
                const double f = rng.randf_range(0.7, 1.42), turn = rng.randf_range(0.0, TAU);
                stone->set_position(point);
                stone->set_basis(basis_from_axis_angle(UP, turn) * stone->get_basis() * f);
                holder->add_child(std::move(stone));
                keep.push_back(point);
            }
            auto palm = ForestTrees::create("palm", rng.randf_range(8.5, 11.0), rng);
            const Vec3 at = pose.origin + right * (21.0 * side) + back * (i % 2 == 0 ? 12.0 : -12.0);
            if (palm) {
                palm->set_position(at);
                palm->rotate_y(rng.randf_range(0.0, TAU));
                holder->add_child(std::move(palm));
            }
            // Reserved even when no palm was made, unlike the points of the stones.
            keep.push_back(at);
            for (double x : {14.0, 23.0, 32.0}) keep.push_back(pose.origin + right * (side * x));
        }
        glow_light(holder, "Lavaglut", pose.origin + UP * 2.4, 3.9, 25.0);
    }

    if (!track->lava.empty()) {
        const Transform3D pose = track->transform_at(start + track->lava.back());
        // The coast's flow starts in the middle of the channel at t 0.82, before the tip has fully
        // narrowed. Negating x picks the left channel, and HALF_WIDTH + tip.x is the flow
        // coordinate the loop above gives that same point, so the lava pattern runs on unbroken.
        const Vec3 tip = _channel_point(0.82, 0.5, half);
        const Vec3 source = pose.xform(Vec3(-tip.x, tip.y, tip.z));
        const double flow_start = LavaSurface::flow_progress(RaceTrack::HALF_WIDTH + tip.x);
        for (const Vec3& p : Coast::build(track, holder, source, lava, flow_start)) keep.push_back(p);
    }

    const Vec3 islets[3] = {{-26, -1.1, -232}, {77, -1.15, -244}, {205, -1.1, 233}};
    for (const Vec3& base : islets)
        for (int i = 0; i < 5; ++i) {
            std::unique_ptr<Node3D> stone = Props::kit_scenery("lava_rock", 1.0, rng);
            if (!stone) continue;
            // Drawn in separate statements because C++ leaves the evaluation order of function
            // arguments open, and the same seed could otherwise give different rocks.
            const double stretch_x = rng.randf_range(1.25, 2.35);
            const double stretch_y = rng.randf_range(1.1, 2.3);
            const Vec3 s(stretch_x, stretch_y, 1.76);
            stone->set_position(base + Vec3(4.6 * i - 9.2, 0, 3.5 * std::sin(1.24 * i)));
            // The stretch stands last in the product, so it acts along the rock's own axes before
            // the turn and does not skew it. These rocks add no keep-clear points.
            stone->set_basis(basis_from_axis_angle(UP, rng.randf_range(0.0, TAU)) * stone->get_basis() * basis_from_scale(s));
            holder->add_child(std::move(stone));
        }
    return keep;
}
