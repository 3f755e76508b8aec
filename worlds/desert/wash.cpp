#include "worlds/desert/wash.h"

#include "engine/core/features.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/gradient.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/node_3d.h"
#include "toolkit/special_fx.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/race_track.h"
#include "track/wheat_field.h"
#include "worlds/common/fade_surface.h"

#include <cmath>
#include <vector>

double Wash::lane_offset(int k, double d) { return LANE_OFFSETS[k] + 0.09 * std::sin(0.59 * d + 0.41 * k); }

void Wash::_build_sand_line(RaceTrack& track, Node3D* holder) {
    const double start = track.finish_offset();
    const int rows = int(std::ceil(SAND_SPAN.y - SAND_SPAN.x)) + 1;
    struct Vertex {
        Vec3 at;
        Color color;
    };
    std::vector<Vertex> last(LANES), row(LANES);
    SurfaceBuilder sb;
    sb.begin();
    sb.set_normal(Vec3(0, 1, 0));
    std::vector<Vec3> faces;
    auto emit = [&sb](const Vertex& a, const Vertex& b, const Vertex& c) {
        // Counter-clockwise from above; the builder's order is a, c, b.
        const bool up = glm::cross(b.at - a.at, c.at - a.at).y >= 0.0;
        const Vertex* v[3] = {&a, up ? &c : &b, up ? &b : &c};
        for (const Vertex* p : v) {
            sb.set_color(p->color);
            sb.add_vertex(p->at);
        }
    };
    for (int i = 0; i < rows; ++i) {
        const double d = SAND_SPAN.x + (SAND_SPAN.y - SAND_SPAN.x) * i / (rows - 1);
        const Transform3D pose = track.transform_at(start + d);
        const double fade = smoothstep(0.0, 13.0, std::min(d - SAND_SPAN.x, SAND_SPAN.y - d));
        for (int k = 0; k < LANES; ++k) {
            const double w = 0.062 * std::sin(0.51 * d + 0.77 * k);
            Color c = WheatField::linear(Color::html(LANE_TONES[k]).lightened(w));
            c.a = float(LANE_OPACITY[k] * fade);
            row[size_t(k)] = {pose.origin + pose.basis[0] * lane_offset(k, d) + Vec3(0, 0.039, 0), c};
        }
        if (i > 0) {
            for (int k = 0; k + 1 < LANES; ++k) {
                emit(last[size_t(k)], row[size_t(k)], row[size_t(k + 1)]);
                emit(last[size_t(k)], row[size_t(k + 1)], last[size_t(k + 1)]);
            }
            if (d >= SOLID_FROM && d <= SOLID_TO) {
                const Vec3 a = last[1].at, b = row[1].at, c = row[6].at, e = last[6].at;
                faces.insert(faces.end(), {a, b, c, a, c, e});
            }
        }
        std::swap(last, row);
    }
    auto sand = FadeSurface::vertex_colored(WorldTextures::SAND, 0.38, 0.43, 0.68);
    VehicleGeometry::mesh_instance(holder, sb.commit(), sand, "Sandspur in der Kehre")->set_cast_shadow(false);
    auto* body = holder->create_child<StaticBody3D>(BODY);
    body->add_to_group("packed_sand");
    body->add_to_group("sand");
    body->create_child<CollisionShape3D>("Sandform")->set_shape(Shape3D::concave(std::move(faces)));
}

void Wash::_build_sand_drift(RaceTrack& track, Node3D* holder) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo_texture = SpecialFx::texture("smoke_04");
    m->albedo_color = Color(0.92f, 0.7f, 0.46f, 0.4f);
    m->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    m->transparency = StandardMaterial::Transparency::ALPHA;
    m->vertex_color_use_as_albedo = true;
    m->billboard_mode = StandardMaterial::BillboardMode::ENABLED;
    m->billboard_keep_scale = true;

    auto ramp = std::make_shared<Gradient>();
    ramp->add_point(0.0, Color(1, 1, 1, 0));
    ramp->add_point(0.3, Color(1, 1, 1, 0.6f));
    ramp->add_point(0.69, Color(1, 1, 1, 0.36f));
    ramp->add_point(1.0, Color(1, 1, 1, 0));

    auto p = std::make_unique<CpuParticles3D>(DRIFT);
    p->set_mesh(QuadMesh::create(Vec2(6.4, 0.72)));
    p->set_material_override(m);
    p->set_cast_shadow(false);
    p->set_amount(Features::mobile() ? 16 : 28);
    p->set_lifetime(2.8);
    p->set_pre_process_time(2.8);
    p->set_emission_shape(CpuParticleSystem::EmissionShape::BOX);
    p->set_emission_box_extents(Vec3(0.95, 0.08, 11.0));
    p->set_direction(Vec3(-1, 0, 0));
    p->set_spread(9.0);
    p->set_gravity(Vec3(0.0));
    p->set_initial_velocity_min(8.0);
    p->set_initial_velocity_max(11.0);
    p->set_scale_amount_min(0.58);
    p->set_scale_amount_max(1.16);
    p->set_color_ramp(ramp);
    Transform3D pose = track.transform_at(track.finish_offset() + DRIFT_AT, 1.0, 11.2);
    pose.origin.y += 0.34;
    p->set_transform(pose);
    p->set_emitting(true);
    holder->add_child(std::move(p));
}

void Wash::build(RaceTrack* track, Node3D* parent) {
    if (!track || !parent || !(track->length() > 0.0)) return;
    auto* holder = parent->create_child<Node3D>(HOLDER);
    _build_sand_line(*track, holder);
    _build_sand_drift(*track, holder);
}
