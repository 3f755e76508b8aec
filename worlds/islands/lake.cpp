/*
 * Lays a frozen lake around the place where the track passes nearest the world origin, and paints
 * an ice lane and a packed snow lane onto the road there. The lake's outline and the keep-out grid
 * hang on one track frame taken at that place, while the lanes sample the track anew every metre
 * and so follow its curve. Colours at the vertices carry data for the materials: red is a shader
 * input on the ice, and alpha fades the borders. The parent node has to share the space that
 * transform_at answers in, since its results are used without conversion.
 */
#include "worlds/islands/lake.h"

#include "engine/core/rng.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/node_3d.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/race_track.h"
#include "track/wheat_field.h"

#include <cmath>

namespace {

constexpr Vec3 UP(0, 1, 0);
struct Ring {
    double f, red, alpha;
};
// From centre to shore: f scales the outline, red climbs toward the rim, and alpha reaches 0 at
// the last ring so the ice blends into the ground without an edge.
constexpr Ring RINGS[5] = {{0, 0, 1}, {0.76, 0.02, 1}, {0.93, 0.36, 1}, {1.02, 0.92, 0.71}, {1.08, 1.0, 0}};
// Offsets across the road in metres, positive to the right. ICE_RED runs parallel to this table,
// as SNOW_TONES does to SNOW_COLUMNS, and the counts 6 and 9 are passed by hand in build().
const double ICE_COLUMNS[6] = {-5.74, -5.3, -3.8, -0.1, 0.54, 1.28};
const double ICE_RED[6] = {0.55, 0.28, 0.03, 0.02, 0.12, 0.37};
const double SNOW_COLUMNS[9] = {0.75, 1.45, 2.12, 2.58, 3.08, 3.78, 4.34, 5.32, 5.76};
const char* const SNOW_TONES[9] = {"aabedb", "c4d5e7", "d9e7f2", "b7cce0", "d0e0ee", "d9e7f2", "b7cce0", "d0e0ee", "b6c9de"};

Vec3 ring_point(const Transform3D& P, int k, double f) {
    const double a = TAU * k / 80.0;
    // Bends the ellipse by up to 10 percent. Whole multiples of the angle make the shape close on
    // itself after 80 steps.
    const double shape = 1.0 + 0.065 * std::sin(3 * a + 1.4) + 0.035 * std::sin(7 * a + 0.7);
    return P.xform(Vec3(std::cos(a) * Lake::LAKE_RADIUS.x * f * shape, 0.013, std::sin(a) * Lake::LAKE_RADIUS.y * f * shape));
}

std::shared_ptr<StandardMaterial> glowing(const char* color, const char* glow, double energy, double roughness) {
    auto m = VehicleGeometry::material(Color::html(color), roughness);
    m->emission_enabled = true;
    m->emission = Color::html(glow);
    m->emission_energy = energy;
    return m;
}

void cabin(Node3D* lake, const Vec3& at) {
    auto* c = lake->create_child<Node3D>("Beleuchtete Uferhütte");
    // Front (-Z) toward the world origin.
    c->set_transform(Transform3D(basis_looking_at(normalized(-flat(at))), at));
    auto wood = WorldTextures::textured_material(WorldTextures::PLANKS, Color::html("755542"), 0.47, 0.45);
    auto stone = WorldTextures::wall_material(Color::html("8e8b88"));
    auto snow = VehicleGeometry::material(Color::html("e0edff"), 0.91);
    auto glass = glowing("ffb36b", "ff9c52", 1.65, 0.41);
    auto box = [&](const Vec3& centre, const Vec3& size, const std::shared_ptr<Material>& m) {
        return VehicleGeometry::solid(c, centre, size, m, 0.04);
    };
    auto turned = [&](const Vec3& centre, const Vec3& size, double tilt, const std::shared_ptr<Material>& m) {
        // Made at the origin so that the tilt turns the slab about its own middle before it is
        // moved into place.
        box(Vec3(0.0), size, m)->set_transform(Transform3D(basis_from_axis_angle(Vec3(0, 0, 1), tilt), centre));
    };
    box(Vec3(0, 0.44, 0), Vec3(9.1, 0.88, 7.4), stone);
    box(Vec3(0, 0.88 + 1.75, 0), Vec3(8.7, 3.5, 6.9), wood);
    // The walls end at 0.88 + 3.5 = 4.38, where the gables begin; the ridge is at 7.16.
    const double eave = 0.88 + 3.5, ridge = 6.28 + 0.88;
    for (double z : {-3.46, 3.46})
        VehicleGeometry::polygon(c, {{-4.35, eave, z}, {4.35, eave, z}, {0, ridge, z}}, wood, Vec3(0, 0, z));
    for (double s : {-1.0, 1.0}) {
        const Vec3 mid(s * 2.3, (eave + ridge) / 2.0 + 0.35, 0);
        // The sign of s makes each slab fall outward from the ridge; the snow lies 0.3 m higher on
        // the same slope.
        turned(mid, Vec3(5.51, 0.29, 8.3), -s * 0.45, wood);
        turned(mid + Vec3(0, 0.3, 0), Vec3(5.55, 0.34, 8.45), -s * 0.45, snow);
    }
    for (double z : {-3.5, 3.5})
        for (double x : {-2.54, 2.54}) {
            box(Vec3(x, 2.63, z), Vec3(1.45, 1.25, 0.14), stone);
            // Frame, glass and bar each stand a little further out, at 3.57, 3.59 and 3.63 m from
            // the middle, so none is buried and no faces share a plane.
            box(Vec3(x, 2.63, z + (z < 0 ? -0.05 : 0.05)), Vec3(1.19, 0.99, 0.08), glass);
            box(Vec3(x, 2.63, z + (z < 0 ? -0.1 : 0.1)), Vec3(0.08, 0.99, 0.06), wood);
        }
    for (double x : {-4.4, 4.4}) {
        box(Vec3(x, 2.63, 0), Vec3(0.14, 1.25, 1.45), stone);
        box(Vec3(x + (x < 0 ? -0.05 : 0.05), 2.63, 0), Vec3(0.08, 0.99, 1.19), glass);
    }
    box(Vec3(0, 0.88 + 1.2, -3.5), Vec3(1.49, 2.4, 0.2), stone);
    // Spans 5.62 to 8.30 m in height, so it starts under the roof, and the snow cap from 8.25 m up
    // overlaps its top.
    box(Vec3(2.2, ridge - 0.2, 1.6), Vec3(0.91, 2.68, 0.86), stone);
    box(Vec3(2.2, ridge + 1.2, 1.6), Vec3(1.05, 0.22, 1.0), snow);
    VehicleGeometry::merge_solids(c);
    // Added after the merge and placed in front of the door, so it lights the snow outside.
    auto* l = c->create_child<OmniLight3D>("Hüttenlicht");
    l->set_position(Vec3(0, 2.9, -4.3));
    l->set_color(Color::html("ffbd78"));
    l->set_param_energy(2.05);
    l->omni_range = 13.0;
}

}  // namespace

const std::vector<Vec3>& Lake::CABINS() {
    static const std::vector<Vec3> at = {{11, 0, 43}, {-11, 0, -43}};
    return at;
}

double Lake::crossing(const RaceTrack& track) { return track.closest_offset(Vec3(0.0)); }

std::vector<Vec3> Lake::build(RaceTrack* track, Node3D* parent) {
    if (!track || !parent) return {};
    auto* lake = parent->create_child<Node3D>("Zugefrorener See");
    const double c = crossing(*track);
    const Transform3D P = track->transform_at(c);
    // Flattened so that distances to the road are measured level even where the track tilts.
    const Vec3 right = normalized(flat(P.basis[0]));
    std::vector<Vec3> keep;
    auto ice = ShaderMaterial::create("materials/frozen_lake");

    SurfaceBuilder sheet;
    sheet.begin();
    sheet.set_normal(UP);
    for (int r = 0; r + 1 < 5; ++r)
        for (int k = 0; k < 80; ++k) {
            auto V = [&](int ring, int kk) {
                // The wrap makes the last sector reuse the points of the first, which closes the
                // ring exactly.
                sheet.set_color(Color(float(RINGS[ring].red), 0, 0, float(RINGS[ring].alpha)));
                sheet.add_vertex(ring_point(P, kk % 80, RINGS[ring].f));
            };
            // (inner k, outer k, outer k+1) and (inner k, outer k+1, inner k+1), facing up.
            const Vec3 a = ring_point(P, k, RINGS[r].f + 1e-3), b = ring_point(P, k, RINGS[r + 1].f),
                       d = ring_point(P, k + 1, RINGS[r + 1].f);
            // At r = 0 all inner corners fall on the centre, so one triangle of each pair has no
            // area and the other forms a plain fan.
            if (glm::cross(b - a, d - a).y >= 0.0) V(r, k), V(r + 1, k + 1), V(r + 1, k), V(r, k), V(r, k + 1), V(r + 1, k + 1);
            else V(r, k), V(r + 1, k), V(r + 1, k + 1), V(r, k), V(r + 1, k + 1), V(r, k + 1);
        }
    VehicleGeometry::mesh_instance(lake, sheet.commit(), ice, "Eisfläche mit Rissen")->set_cast_shadow(false);

    for (double x : {-22.0, -14.0, -6.0, 2.0, 10.0, 18.0})
        for (double z = -36.0; z <= 36.0; z += 8.0)
            if ((x / 27) * (x / 27) + (z / 43) * (z / 43) < 1.0) keep.push_back(P.xform(Vec3(x, 0, z)));

    auto* drifts = lake->create_child<Node3D>("Schneeverwehungen am Ufer");
    auto drift = VehicleGeometry::material(Color::html("d6e7fb"), 0.94);
    Rng rng(SEED);
    for (int k = 2; k < 80; k += 4) {
        const Vec3 p = ring_point(P, k, RINGS[4].f);
        // Leaves the road open where it enters and leaves the lake. Skipped places draw no random
        // number, so changing this width also changes the sizes of later drifts.
        if (std::abs(glm::dot(p - P.origin, right)) < 14.2) continue;
        const double s = rng.randf_range(1.2, 2.4);
        FleetParts::ellipsoid(drifts, p + UP * 0.05, Vec3(s, 0.19 * s, 0.7 * s), drift);
    }
    VehicleGeometry::merge_solids(drifts, VehicleGeometry::WIDE_CELL);

    // Our own copy: the library's material is shared.
    const auto shared = WorldTextures::fade_material(WorldTextures::SNOW, Color(1, 1, 1), 0.49, 0.87);
    auto snow = shared->duplicate();
    // The tones and the fade below travel in the vertex colours, so the material has to read them.
    snow->set_shader_parameter("use_vertex_color", true);
    snow->set_shader_parameter("tex_mean", WorldTextures::mean_brightness(WorldTextures::map_path(WorldTextures::SNOW, "Color")));
    snow->set_shader_parameter("tex_strength", 0.62);
    SurfaceBuilder ice_line, snow_line;
    ice_line.begin();
    snow_line.begin();
    ice_line.set_normal(UP);
    snow_line.set_normal(UP);
    std::vector<Vec3> faces;
    // 0 at both ends of the stretch and 1 from 8 m inward; 4 m in it is 0.5.
    auto fade_at = [&](double d) { return smoothstep(0.0, 8.0, ROAD_HALF_SPAN - std::abs(d)); };
    auto strip = [&](SurfaceBuilder& sb, const Transform3D& f0, const Transform3D& f1, double fade0, double fade1,
                     const double* cols, int count, double lift, const std::function<Color(int)>& color) {
        // Uses the level right vector of each frame, so a strip stays flat across a banked road
        // and neighbouring strips share their corners.
        auto point = [&](const Transform3D& f, double x) { return f.origin + normalized(flat(f.basis[0])) * x + UP * lift; };
        for (int j = 0; j + 1 < count; ++j) {
            auto V = [&](const Transform3D& f, double fade, int col) {
                Color k = color(col);
                // The outermost columns are clear whatever the fade, which gives the lanes soft
                // sides as well as soft ends.
                k.a = (col == 0 || col == count - 1) ? 0.0f : float(fade);
                sb.set_color(k);
                sb.add_vertex(point(f, cols[col]));
            };
            // f1 lies ahead (-Z): left-to-right then forward is counter-clockwise from above.
            V(f0, fade0, j), V(f1, fade1, j), V(f0, fade0, j + 1);
            V(f0, fade0, j + 1), V(f1, fade1, j), V(f1, fade1, j + 1);
        }
    };
    for (int i = 1; i <= 74; ++i) {
        const double d0 = -ROAD_HALF_SPAN + (i - 1), d1 = -ROAD_HALF_SPAN + i;
        const Transform3D f0 = track->transform_at(c + d0), f1 = track->transform_at(c + d1);
        const double a = fade_at(d0), b = fade_at(d1);
        // The lanes overlap between 0.75 and 1.28 m; the snow's lift of 0.041 puts it on top of
        // the ice at 0.035.
        strip(ice_line, f0, f1, a, b, ICE_COLUMNS, 6, 0.035, [](int k) { return Color(float(ICE_RED[k]), 0, 0, 1); });
        strip(snow_line, f0, f1, a, b, SNOW_COLUMNS, 9, 0.041, [](int k) { return WheatField::linear(Color::html(SNOW_TONES[k])); });
        // The collider covers only the part where the snow is at least half faded in, so grip does
        // not change where hardly any is seen.
        if (a >= 0.5 && b >= 0.5) {
            // Lies at 0.039, between the two painted lanes and just under the visible snow.
            auto q = [&](const Transform3D& f, double x) { return f.origin + normalized(flat(f.basis[0])) * x + UP * 0.039; };
            faces.insert(faces.end(), {q(f0, SNOW_FROM), q(f1, SNOW_FROM), q(f1, SNOW_TO), q(f0, SNOW_FROM), q(f1, SNOW_TO), q(f0, SNOW_TO)});
        }
    }
    VehicleGeometry::mesh_instance(lake, ice_line.commit(), ice, "Blaue Eislinie")->set_cast_shadow(false);
    VehicleGeometry::mesh_instance(lake, snow_line.commit(), snow, "Spur aus festgefahrenem Schnee")->set_cast_shadow(false);
    auto* body = lake->create_child<StaticBody3D>("Festgefahrener Schnee");
    // The group name is how other code can recognise this surface, so it has to stay in step with
    // whoever asks for it.
    body->add_to_group("packed_snow");
    body->create_child<CollisionShape3D>("Form")->set_shape(Shape3D::concave(std::move(faces)));

    for (const Vec3& at : CABINS()) {
        cabin(lake, at);
        // One point at the middle of each cabin; its footprint is not added.
        keep.push_back(at);
    }
    return keep;
}
