/*
 * Builds a palm as a small node tree from a table of variants: a ringed trunk, a crown of drooping
 * fronds and a cluster of coconuts, merged at the end. The parts meet at one crown point, which
 * the trunk's curve, the fronds and the coconuts each work out with the same formula, so a change
 * to one must be made in all. A single generator seeded by the variant runs through the fronds and
 * then the coconuts, so a variant keeps its shape only while the number and order of random draws
 * stay the same.
 */
#include "worlds/lagoon/palms.h"

#include "engine/core/rng.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/render_frame.h"
#include "engine/render/shader_material.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/node_3d.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr Vec3 UP(0.0, 1.0, 0.0);

Color hex(const char* text) { return Color::html(text); }

// Vertex colours go to the surface in linear light.
Color linear(const Color& c) {
    // Only the colour channels are converted; alpha passes through.
    const glm::vec3 l = FrameBuilder::to_linear(c);
    return Color(l.r, l.g, l.b, c.a);
}

// Normals are worked out from the finished triangles, so this comes after the last vertex of a
// part.
MeshInstance3D* commit(Node3D* root, SurfaceBuilder& sb, std::shared_ptr<Material> look) {
    sb.generate_normals();
    return VehicleGeometry::mesh_instance(root, sb.commit(), std::move(look), "Teil");
}

// Stacks rings from the ground up and joins neighbours with quads. The tube is open at both ends.
void trunk(Node3D* root, const Palms::Variant& v, std::shared_ptr<Material> bark) {
    SurfaceBuilder sb;
    sb.begin();
    std::vector<std::vector<Vec3>> rings;
    for (int k = 0; k < Palms::TRUNK_RINGS; ++k) {
        const double t = k / double(Palms::TRUNK_RINGS - 1);
        // The high power keeps the foot upright and bends the top: halfway up, only about 18 % of
        // the lean is reached. At t = 1 this is exactly the crown point.
        const Vec3 centre(v.lean * std::pow(t, 2.45), v.height * t, -0.16 * v.lean * t * t);
        // Tapers to 57 % at the top, flares by a third at the ground (about 5 % is left a tenth of
        // the way up), and thickens every third ring by 9 % for a ribbed bark.
        const double r = v.radius * lerp(1.0, 0.57, t) * (1.0 + 0.33 * std::exp(-19.0 * t)) * (k % 3 == 1 ? 1.09 : 1.0);
        std::vector<Vec3> ring;
        for (int s = 0; s < Palms::TRUNK_SIDES; ++s) {
            const double a = TAU * s / Palms::TRUNK_SIDES;
            ring.push_back(centre + Vec3(std::cos(a), 0.0, std::sin(a)) * r);
        }
        rings.push_back(std::move(ring));
    }
    for (size_t k = 0; k + 1 < rings.size(); ++k)
        for (int s = 0; s < Palms::TRUNK_SIDES; ++s) {
            // The last side joins back to the first vertex and closes the ring.
            const int n = (s + 1) % Palms::TRUNK_SIDES;
            VehicleGeometry::face(sb, rings[k][size_t(s)], rings[k + 1][size_t(s)], rings[k + 1][size_t(n)],
                                  rings[k][size_t(n)]);
        }
    commit(root, sb, std::move(bark));
}

// The leaflets are one sheet seen from both sides: half the triangles of a front and a back list,
// and the shader turns the normal towards the side in view. A textured look is shared: it takes a
// copy with the tag (the plain one, without textures, draws both sides already).
std::shared_ptr<Material> double_sided(const std::shared_ptr<Material>& look) {
    // The kind test must precede the static_cast, which checks nothing itself.
    if (!look || look->kind() != Material::Kind::SHADER) return look;
    auto m = static_cast<const ShaderMaterial&>(*look).duplicate();
    m->set_meta(ShaderMaterial::DOUBLE_SIDED, true);
    return m;
}

// Each frond is a narrow spine strip with a pair of folded leaflets at every segment but the
// first. Leaflets and spines go to separate builders because they take different looks.
void fronds(Node3D* root, const Palms::Variant& v, Rng& rng, std::shared_ptr<Material> leaf,
            std::shared_ptr<Material> spine_look) {
    const Vec3 crown(v.lean, v.height, -0.16 * v.lean);
    SurfaceBuilder leaves, spines;
    leaves.begin();
    spines.begin();
    leaves.set_smooth_group(SurfaceBuilder::FLAT);
    spines.set_smooth_group(SurfaceBuilder::FLAT);
    const int n = v.fronds;
    for (int b = 0; b < n + Palms::YOUNG_FRONDS; ++b) {
        const bool young = b >= n;
        // Divided by n, not the total, so the young fronds start a second turn among the old: with
        // n = 10, frond 12 points the way of frond 2, give or take 15 degrees.
        const double angle = TAU * b / n + rng.randf_range(-0.26, 0.26);
        const Vec3 d(std::cos(angle), 0.0, std::sin(angle));
        const double length = rng.randf_range(3.9, 5.6) * v.frond_length * (young ? 0.63 : 1.0);
        // Either branch draws one number here and one for the drop, so old and young fronds use up
        // the generator alike.
        const double rise = young ? rng.randf_range(1.15, 1.63) : rng.randf_range(0.83, 1.44);
        const double drop = young ? rng.randf_range(-0.06, 0.38) : rng.randf_range(1.35, 2.45);
        // Rises in an arc and sinks with the square of t. With rise 1 and drop 2 the tip ends
        // about 1.75 below the crown; a young frond with 1.4 and 0.1 ends about 0.25 above it.
        auto spine = [&](double t) { return crown + d * length * t + UP * (std::sin(0.92 * PI * t) * rise - t * t * drop); };
        const Vec3 l(-d.z, 0.0, d.x);
        for (int j = 0; j < Palms::FROND_SEGMENTS; ++j) {
            const double a = j / double(Palms::FROND_SEGMENTS), e = (j + 1) / double(Palms::FROND_SEGMENTS);
            const Vec3 p = spine(a), q = spine(e);
            const double w = lerp(0.072, 0.01, a);
            VehicleGeometry::face(spines, p - l * w, p + l * w, q + l * (0.85 * w), q - l * (0.85 * w));
            // Leaves a bare stalk next to the crown.
            if (j < 1) continue;
            // Longest near the middle: about 1.5 at a = 0.5 for an old frond of length 5. The
            // sine's argument stays between 0 and PI, since a negative base under this fractional
            // power would give NaN.
            const double spread = std::pow(std::sin(PI * (0.92 * a + 0.05)), 0.72) * length * (young ? 0.27 : 0.3);
            for (double side : {-1.0, 1.0}) {
                const Vec3 tip = p + l * (side * spread * rng.randf_range(0.84, 1.15)) + d * (0.39 + 0.28 * a) -
                                 UP * (spread * (0.2 + 0.14 * a));
                const Vec3 from = p - d * (0.1 + 0.08 * (1.0 - a)), to = p + d * (0.17 + 0.1 * (1.0 - a));
                const Vec3 middle = glm::mix(p, tip, 0.51);
                const Vec3 back = middle - d * (0.15 + 0.055 * (1.0 - a));
                const Vec3 front = middle + d * (0.19 + 0.07 * (1.0 - a));
                // The raised middle folds the leaflet, so its two halves catch the light
                // differently.
                const Vec3 ridge = middle + UP * 0.05;
                const Color colour = hex(young ? "668833" : "2f6128").lerp(hex("728732"), rng.randf_range(0.04, 0.32));
                leaves.set_color(linear(colour));
                // The vertex order is the same for both sides of the spine, which reverses the
                // winding on one of them; the leaf look therefore has to draw both faces.
                VehicleGeometry::triangle(leaves, from, ridge, back);
                VehicleGeometry::triangle(leaves, ridge, tip, back);
                leaves.set_color(linear(colour.darkened(0.15)));
                VehicleGeometry::triangle(leaves, from, to, ridge);
                VehicleGeometry::triangle(leaves, to, front, ridge);
                VehicleGeometry::triangle(leaves, front, tip, ridge);
            }
        }
    }
    commit(root, leaves, std::move(leaf));
    commit(root, spines, std::move(spine_look));
}

}  // namespace

// An index out of range gives the nearest variant, and the reference stays valid because the table
// is static.
const Palms::Variant& Palms::variant(int index) {
    static const Variant table[VARIANTS] = {
        {943, 10.3, 2.1, 0.35, 10, 1.0},
        {1080, 8.2, 0.77, 0.38, 10, 1.0},
        {1217, 6.25, 1.26, 0.4, 12, 0.77},
    };
    return table[std::clamp(index, 0, VARIANTS - 1)];
}

std::unique_ptr<Node3D> Palms::build(int index) {
    // Clamped here as well because the name uses the index: otherwise 9 would give the last shape
    // under the number 10.
    index = std::clamp(index, 0, VARIANTS - 1);
    const Variant& v = variant(index);
    char name[32];
    std::snprintf(name, sizeof(name), NAME, index + 1);
    auto root = std::make_unique<Node3D>(name);
    Rng rng(v.seed);

    auto bark = WorldTextures::textured_material("PalmBark", hex("847058"), 0.64, 0.66, 0.67);
    auto leaf = double_sided(WorldTextures::textured_material("PalmFrond", Color(1, 1, 1), 0.55, 0.3, 0.26, true));
    auto spine = VehicleGeometry::material(hex("788446"), 0.74);
    // The spines are single flat strips, which would vanish from one side with culling on.
    spine->cull_mode = StandardMaterial::CullMode::DISABLED;
    auto nut = VehicleGeometry::material(hex("5b562c"), 0.85);

    trunk(root.get(), v, bark);
    fronds(root.get(), v, rng, leaf, spine);
    const Vec3 crown(v.lean, v.height, -0.16 * v.lean);
    for (int i = 0; i < COCONUTS; ++i) {
        // Steps of 2 radians, about 115 degrees, spread successive nuts around the trunk; the
        // random drop keeps them off one level.
        const Vec3 at = crown + Vec3(std::cos(2.0 * i), 0.0, std::sin(2.0 * i)) * 0.27 - UP * rng.randf_range(0.16, 0.42);
        FleetParts::ellipsoid(root.get(), at, Vec3(0.19, 0.25, 0.18), nut);
    }
    // Last, so that the coconuts are already in the tree when the solids are merged.
    VehicleGeometry::merge_solids(root.get());
    return root;
}
