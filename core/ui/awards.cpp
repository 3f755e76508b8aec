/*
 * Assembles medals and cups from simple solids and two kinds of mesh generated here, a star and a
 * turned profile. medal and trophy create a root node, hang each piece under it through `part`,
 * and hand the whole tree to the caller. Pieces may share a mesh or material within one award,
 * since the colour sits on the node and not in the mesh. The cup body and the position of its
 * emblem both come from CUP_PROFILE, so a change to the profile moves both.
 */
#include "core/ui/awards.h"

#include "engine/render/box_mesh.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/surface_builder.h"
#include "engine/render/torus_mesh.h"

#include <algorithm>
#include <cmath>

const std::array<std::string, 4> Awards::RANK_NAMES = {"", "GOLD", "SILBER", "BRONZE"};
const std::array<Color, 4> Awards::RANK_COLORS = {Color(1, 1, 1), Color(1.0f, 0.76f, 0.2f), Color(0.82f, 0.85f, 0.9f),
                                                  Color(0.8f, 0.47f, 0.22f)};
const std::array<Color, 4> Awards::WORLD_COLORS = {Color(0.2f, 0.85f, 0.3f), Color(1.0f, 0.32f, 0.08f),
                                                   Color(0.2f, 0.6f, 1.0f), Color(0.75f, 0.3f, 1.0f)};
const std::array<double, 3> Awards::TROPHY_SIZE = {0.7, 0.85, 1.1};

// The points run from the axis at the foot up the outer wall to the lip at (0.45, 1.2), then down
// the inside and back to the axis. The direction matters: revolution_mesh faces rising segments
// outward and falling ones inward. bowl_radius addresses points 8 to 13 by index, so adding or
// removing a point before the lip means adjusting its bounds.
const std::vector<std::pair<double, double>> Awards::CUP_PROFILE = {
    {0, 0},       {0.42, 0},    {0.42, 0.09}, {0.33, 0.12}, {0.33, 0.21}, {0.15, 0.27},
    {0.07, 0.36}, {0.06, 0.5},  {0.09, 0.56}, {0.2, 0.62},  {0.34, 0.76}, {0.4, 0.95},
    {0.42, 1.14}, {0.45, 1.2},  {0.4, 1.2},   {0.36, 1.14}, {0.3, 0.95},  {0, 0.84}};

namespace {

const Color RIBBON_RED(0.86f, 0.14f, 0.14f);
const Color RIBBON_BLUE(0.14f, 0.3f, 0.8f);

// The parent owns the new node; the returned pointer is only borrowed.
MeshInstance3D* part(Node3D* parent, const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat,
                     const Vec3& pos, const Basis& basis = Basis(1.0)) {
    auto* mi = parent->create_child<MeshInstance3D>(name);
    mi->set_mesh(std::move(mesh));
    mi->set_material_override(std::move(mat));
    mi->set_transform(Transform3D(basis, pos));
    return mi;
}

Basis rot_x(double a) { return basis_from_axis_angle(Vec3(1, 0, 0), a); }
Basis rot_y(double a) { return basis_from_axis_angle(Vec3(0, 1, 0), a); }
Basis rot_z(double a) { return basis_from_axis_angle(Vec3(0, 0, 1), a); }

// Metal and gems: lit a little from within in their own colour, both sides drawn.
std::shared_ptr<StandardMaterial> glowing(const Color& color, double roughness, double metallic, double glow) {
    auto m = StandardMaterial::create(color, roughness);
    m->metallic = metallic;
    m->emission_enabled = true;
    m->emission = color;
    m->emission_energy = glow;
    // star_mesh has no back, so with culling a star would vanish when the award turns away from
    // the viewer.
    m->cull_mode = StandardMaterial::CullMode::DISABLED;
    return m;
}

}  // namespace

double Awards::bowl_radius(double height) {
    // The outer wall: the profile points from the stem up to the lip.
    for (size_t i = 8; i + 1 < 14; ++i) {
        // Interpolates between the two points around `height`. For 0.92 these are (0.34, 0.76) and
        // (0.4, 0.95), giving 0.34 + 0.06 * 0.16 / 0.19, about 0.39. Heights from 0.56 to 1.2 are
        // covered.
        const auto& a = CUP_PROFILE[i];
        const auto& b = CUP_PROFILE[i + 1];
        if (height >= a.second && height <= b.second && b.second > a.second)
            return a.first + (b.first - a.first) * (height - a.second) / (b.second - a.second);
    }
    return 0.0;
}

std::shared_ptr<StandardMaterial> Awards::metal(const Color& color, double roughness) {
    auto m = glowing(color, roughness, 0.62, 0.2);
    m->specular = 0.8;
    return m;
}

std::shared_ptr<StandardMaterial> Awards::gem(const Color& color) { return glowing(color, 0.08, 0.3, 0.9); }

std::shared_ptr<StandardMaterial> Awards::ribbon(const Color& color) {
    auto m = StandardMaterial::create(color, 0.7);
    m->metallic = 0.0;
    return m;
}

// Ten triangles join the apex to a rim that alternates between the two radii, which makes a star
// with five tips. Each triangle carries its own normal, so the facets stay sharp.
std::shared_ptr<Mesh> Awards::star_mesh(double outer, double inner, double depth) {
    std::array<Vec3, 10> rim;
    for (int i = 0; i < 10; ++i) {
        double a = PI / 2 + i * deg_to_rad(36.0);  // from straight up, counter-clockwise
        double r = (i % 2 == 0) ? outer : inner;
        rim[size_t(i)] = Vec3(std::cos(a) * r, std::sin(a) * r, 0.0);
    }
    const Vec3 apex(0, 0, depth);
    SurfaceBuilder sb;
    sb.begin();
    for (int i = 0; i < 10; ++i) {
        Vec3 b = rim[size_t(i)], c = rim[size_t((i + 1) % 10)];
        // The renderer's front face of (p0, p1, p2) looks along (p2 - p0) x (p1 - p0).
        Vec3 n = glm::cross(c - apex, b - apex);
        // The rim runs counter-clockwise, so with positive radii the normal first points to -Z.
        // Swapping the corners reverses the winding, and the normal must be negated with it to
        // keep the two in agreement.
        if (n.z < 0) {
            std::swap(b, c);
            n = -n;
        }
        sb.set_normal(normalized(n));
        sb.add_vertex(apex);
        sb.add_vertex(b);
        sb.add_vertex(c);
    }
    return sb.commit();
}

std::shared_ptr<Mesh> Awards::revolution_mesh(const std::vector<std::pair<double, double>>& profile, int sectors) {
    // Fewer than three sectors would enclose no volume. A profile of fewer than two points adds no
    // triangles.
    sectors = std::max(3, sectors);
    SurfaceBuilder sb;
    sb.begin();
    sb.set_smooth_group(0);
    auto at = [](const std::pair<double, double>& p, double angle) {
        return Vec3(std::cos(angle) * p.first, p.second, std::sin(angle) * p.first);
    };
    for (int s = 0; s < sectors; ++s) {
        double a = TAU * s / sectors, b = TAU * (s + 1) / sectors;
        for (size_t i = 0; i + 1 < profile.size(); ++i) {
            const auto& p = profile[i];
            const auto& q = profile[i + 1];
            // Where a profile point lies on the axis, its two positions coincide and one of the
            // quad's two triangles has no area. This happens at the first and last segment of the
            // cup.
            Vec3 pa = at(p, a), pb = at(p, b), qa = at(q, a), qb = at(q, b);
            // (p a, q b, p b) and (p a, q a, q b), listed so that they face away from the axis
            // on the outer wall in the renderer's winding.
            for (const Vec3& v : {pa, pb, qb, pa, qb, qa}) sb.add_vertex(v);
        }
    }
    sb.generate_normals();
    return sb.commit();
}

std::unique_ptr<Node3D> Awards::medal(int rank) {
    rank = std::clamp(rank, 1, 3);
    const Color col = RANK_COLORS[size_t(rank)];
    auto root = std::make_unique<Node3D>("Medaille");
    auto coin_mat = metal(col);
    // Cylinders stand along Y, so a quarter turn about X makes the flat side face the viewer. The
    // coin is 0.09 thick, which puts its faces at z = 0.045 and -0.045, exactly where the two
    // stars are placed.
    part(root.get(), "Muenze", std::make_shared<CylinderMesh>(0.5, 0.5, 0.09, 48, 1), coin_mat, Vec3(0.0),
         rot_x(PI / 2));
    part(root.get(), "Rand", std::make_shared<TorusMesh>(0.44, 0.52, 48, 10), metal(col.lightened(0.15), 0.15),
         Vec3(0.0), rot_x(PI / 2));
    auto star_mat = metal(col.lightened(0.25), 0.12);
    auto star = star_mesh(0.34, 0.14, 0.05);
    part(root.get(), "Stern", star, star_mat, Vec3(0, 0, 0.045));
    // Half a turn about Y points the same mesh to -Z; the star is symmetric left to right, so it
    // looks the same from behind.
    part(root.get(), "SternHinten", star, star_mat, Vec3(0, 0, -0.045), rot_y(PI));
    auto strap = std::make_shared<BoxMesh>(Vec3(0.2, 0.62, 0.02));
    // The opposite tilts spread the straps into a V. Their lower ends come down to about y = 0.47,
    // inside the coin's radius of 0.5, so the ribbon looks attached.
    part(root.get(), "BandRot", strap, ribbon(RIBBON_RED), Vec3(-0.13, 0.76, -0.04), rot_z(0.32));
    part(root.get(), "BandBlau", strap, ribbon(RIBBON_BLUE), Vec3(0.13, 0.76, -0.04), rot_z(-0.32));
    return root;
}

std::unique_ptr<Node3D> Awards::trophy(int world, int rank) {
    rank = std::clamp(rank, 1, 3);
    auto root = std::make_unique<Node3D>("Pokal");
    auto m = metal(RANK_COLORS[size_t(rank)], 0.18);
    // The accent is clamped; the topper follows the number itself (unknown worlds get the star).
    const Color accent = WORLD_COLORS[size_t(std::clamp(world, 0, 3))];
    auto g = gem(accent);
    part(root.get(), "Kelch", revolution_mesh(CUP_PROFILE, 40), m, Vec3(0.0));
    // The band spans heights 0.13 to 0.2, where the foot has radius 0.33; its own 0.345 lets it
    // stand out slightly instead of being hidden.
    part(root.get(), "Band", std::make_shared<CylinderMesh>(0.345, 0.345, 0.07, 40, 1), g, Vec3(0, 0.165, 0));
    // Upright rings in the plane facing the viewer, stretched in height.
    auto handle = std::make_shared<TorusMesh>(0.13, 0.19, 28, 10);
    // The rotation applies first and the scale second. In the other order the stretch would act
    // along the ring's axis and thicken it instead of making it taller.
    Basis upright = basis_from_scale(Vec3(1, 1.35, 1)) * rot_x(PI / 2);
    part(root.get(), "GriffLinks", handle, m, Vec3(-0.43, 0.92, 0), upright);
    part(root.get(), "GriffRechts", handle, m, Vec3(0.43, 0.92, 0), upright);
    // The emblem sits on the bowl's outer wall; at z = 0.36 the wall (radius 0.39 at that height)
    // would swallow it, so it goes just outside the wall.
    part(root.get(), "Emblem", star_mesh(0.14, 0.06, 0.04), g, Vec3(0, EMBLEM_HEIGHT, bowl_radius(EMBLEM_HEIGHT) + 0.005),
         rot_x(-0.25));
    // The rod reaches from y = 0.83, at the bowl's floor, to 1.33. The toppers are centred at 1.42
    // and begin at about 1.21 to 1.23, so the rod ends within their height and leaves no gap.
    part(root.get(), "Spitze", std::make_shared<CylinderMesh>(0.025, 0.04, 0.5, 10, 1), m, Vec3(0, 1.08, 0));
    const Vec3 top(0, 1.42, 0);
    switch (world) {
        case 0:  // a leaf
            part(root.get(), "Blatt", std::make_shared<SphereMesh>(0.15, 0.42, 18, 10), g, top,
                 rot_z(0.35) * basis_from_scale(Vec3(1, 1, 0.3)));
            break;
        case 1:  // a flame
            // A top radius of 0 turns the cylinder into a cone; the crystal does the same with
            // only four sides and becomes a pyramid.
            part(root.get(), "Flamme", std::make_shared<CylinderMesh>(0.0, 0.16, 0.42, 14, 1), g, top);
            break;
        case 2:  // a crystal
            part(root.get(), "Kristall", std::make_shared<CylinderMesh>(0.0, 0.17, 0.38, 4, 1), g, top);
            break;
        default:
            part(root.get(), "Stern", star_mesh(0.24, 0.1, 0.07), g, top);
            break;
    }
    return root;
}
