#include "track/wheat_field.h"

#include "engine/core/rng.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

void tri(SurfaceBuilder& sb, const Vec3& a, const Vec3& b, const Vec3& c, const Color& col) {
    sb.set_color(WheatField::linear(col));
    VehicleGeometry::triangle(sb, a, b, c);
}

void stem(SurfaceBuilder& sb) {
    Color c = Color::html("b28021");
    double top = WheatField::H + 0.2;
    for (int axis = 0; axis < 2; ++axis) {
        Vec3 across = axis == 0 ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
        Vec3 a = -across * 0.006, b = across * 0.006;
        Vec3 d = -across * 0.003 + Vec3(0, top, 0), e = across * 0.003 + Vec3(0, top, 0);
        tri(sb, a, b, e, c);
        tri(sb, a, e, d, c);
    }
}

void leaf(SurfaceBuilder& sb, const Vec3& start, const Vec3& end, const Vec3& bend) {
    Color c = Color::html("e6ad31");
    Vec3 across = normalized(glm::cross(end - start, Vec3(0, 0, 1))) * 0.018;
    Vec3 mid = start + (end - start) * 0.52 + bend;
    tri(sb, start, mid + across, end, c);
    tri(sb, start, end, mid - across, c);
}

// A double pyramid; returns the colour of its last sector.
Color kernel(SurfaceBuilder& sb, const Vec3& centre, const Vec3& half, const Color& colour) {
    Vec3 belt[4] = {centre + Vec3(half.x, 0, 0), centre + Vec3(0, 0, half.z), centre + Vec3(-half.x, 0, 0),
                    centre + Vec3(0, 0, -half.z)};
    Vec3 top = centre + Vec3(0, half.y, 0), bottom = centre - Vec3(0, half.y, 0);
    Color last = colour;
    for (int k = 0; k < 4; ++k) {
        last = colour.lightened(0.05 * k);
        const Vec3& p = belt[k];
        const Vec3& q = belt[(k + 1) % 4];
        tri(sb, p, top, q, last);
        tri(sb, p, q, bottom, last);
    }
    return last;
}

// The far level of a plain plant shows one sector of its ear's kernel: the kite tip, p, bottom, q
// (see `kernel`), as an outline the two triangles on its axis from the bottom to the tip reaching
// out to the belt corners p and q. Seen from afar it is one triangle on that axis reaching out to
// centre + p - q, whose outline covers as much as the kite's from every side (the two corners'
// offsets across the view add up, or cancel where they lie on the same side). It goes last into
// the builder, in a smoothing group of its own; its corners take the kite's normals (the tip's,
// the bottom's, the belt's between p's and q's), so it shades as the kite does.
Vec3 far_reach(const Vec3& half) { return Vec3(half.x, 0, -half.z); }

void far_sliver(SurfaceBuilder& sb, const Vec3& centre, const Vec3& half, const Color& colour) {
    sb.set_smooth_group(1);
    tri(sb, centre + far_reach(half), centre + Vec3(0, half.y, 0), centre - Vec3(0, half.y, 0), colour);
    sb.set_smooth_group(0);
}

// Far off, a quarter of the plain plants draw their sliver three times as wide and half of them
// none, so a field hands over half the slivers with the same area. Past THIN_ERROR's distance a
// sliver is under a third of a pixel wide: it lights a pixel only where it covers the pixel's
// centre, and one three times as wide lights about as many as three did.
constexpr int WIDE = 3;
constexpr float THIN_ERROR = 0.85f;

// `variant` as WheatField::plant_mesh takes it.
std::shared_ptr<Mesh> build_plant(int variant) {
    const bool detailed = variant == 1;
    const double H = WheatField::H;
    SurfaceBuilder sb;
    sb.begin();
    stem(sb);
    leaf(sb, Vec3(0, 0.42 * H, 0), Vec3(-0.13, 0.68 * H, 0.03), Vec3(-0.03, 0.02, 0.03));
    leaf(sb, Vec3(0, 0.3 * H, 0), Vec3(0.13, 0.55 * H, -0.02), Vec3(0.03, 0.02, 0.02));
    Color ear = Color::html("f4bf4c");
    // The plain plant's kernel, whose first sector stands for the plant from afar.
    const Vec3 far_centre(0, 0.78 * H + 0.123, 0), far_half(0.041, 0.139, 0.023);
    if (!detailed) {
        kernel(sb, far_centre, far_half, ear);
        far_sliver(sb, far_centre, far_half, ear);
    } else {
        for (int r = 0; r < 5; ++r) {
            for (double side : {-1.0, 1.0}) {
                Vec3 c(side * 0.016, 0.78 * H + 0.044 * r + 0.02, 0.008 * std::sin(1.8 * r));
                Color last = kernel(sb, c, Vec3(0.018, 0.032, 0.017), ear.lightened(0.022 * r));
                Vec3 base = c + Vec3(0, 0.01, 0);
                tri(sb, base + Vec3(0, 0, -0.003), base + Vec3(side * 0.028, 0.106, 0), base + Vec3(0, 0, 0.003), last);
            }
        }
        kernel(sb, Vec3(0, 0.78 * H + 0.233, 0), Vec3(0.013, 0.028, 0.014), ear.lightened(0.12));
    }
    sb.generate_normals();
    sb.index();
    SurfaceArrays arrays = sb.commit_to_arrays();
    std::vector<uint32_t> sliver;
    if (!detailed) {
        // The sliver's corners stay in the vertex arrays, out of the full list.
        sliver.assign(arrays.indices.end() - 3, arrays.indices.end());
        arrays.indices.resize(arrays.indices.size() - 3);
        auto normal_at = [&arrays](const Vec3& p) {
            const glm::vec3 at(p);
            for (size_t i = 0; i < arrays.positions.size(); ++i)
                if (arrays.positions[i] == at) return arrays.normals[i];
            return glm::vec3(0, 1, 0);
        };
        // In the order tri() emitted the corners: first (the reach), third (bottom), second (tip).
        arrays.normals[sliver[0]] = glm::normalize(normal_at(far_centre + Vec3(far_half.x, 0, 0)) +
                                                   normal_at(far_centre + Vec3(0, 0, far_half.z)));
        arrays.normals[sliver[1]] = normal_at(far_centre - Vec3(0, far_half.y, 0));
        arrays.normals[sliver[2]] = normal_at(far_centre + Vec3(0, far_half.y, 0));
        if (variant == 2) {
            // The wide sliver reaches WIDE times as far.
            arrays.positions.push_back(glm::vec3(far_centre + far_reach(far_half) * double(WIDE)));
            arrays.normals.push_back(arrays.normals[sliver[0]]);
            arrays.colors.push_back(arrays.colors[sliver[0]]);
        }
    }

    auto m = std::make_shared<StandardMaterial>();
    m->roughness = 0.88;
    m->vertex_color_use_as_albedo = true;
    m->cull_mode = StandardMaterial::CullMode::DISABLED;
    auto mesh = Mesh::create();
    mesh->add_surface(std::move(arrays), m);
    // Coarse lists for the thousands of plants seen from afar: one stem blade and the ear, then
    // the sliver or one sector of the tip (the triangles by their place in the order built above).
    const std::vector<uint32_t>& idx = mesh->surface_get_arrays(0).indices;
    auto pick = [&idx](std::initializer_list<std::pair<int, int>> ranges) {
        std::vector<uint32_t> out;
        for (auto [from, to] : ranges)
            for (int t = from; t < to && size_t(3 * t + 2) < idx.size(); ++t) out.insert(out.end(), &idx[3 * t], &idx[3 * t + 3]);
        return out;
    };
    if (!detailed) {
        std::vector<Mesh::Lod> lods = {{pick({{0, 2}, {8, 16}}), 0.05f}, {sliver, 0.2f}};
        const uint32_t n = uint32_t(mesh->surface_get_arrays(0).positions.size());
        if (variant == 2) lods.push_back({{n - 1, sliver[1], sliver[2]}, THIN_ERROR});
        // A triangle without area: coarse lists cannot be empty, and the rasteriser drops it at once.
        if (variant == 3) lods.push_back({{sliver[2], sliver[2], sliver[2]}, THIN_ERROR});
        mesh->surface_set_lods(0, std::move(lods));
    } else {
        // 8 triangles of stem and leaves, ten small kernels of nine (eight and an awn), the tip's eight.
        std::vector<uint32_t> awns = pick({{0, 2}, {4, 8}, {98, 106}});
        for (int k = 0; k < 10; ++k) {
            const std::vector<uint32_t> awn = pick({{16 + 9 * k, 17 + 9 * k}});
            awns.insert(awns.end(), awn.begin(), awn.end());
        }
        // The tip's sector is a tenth of the plain plant's sliver: past about twice the distance
        // where it takes over it covers a twentieth of a pixel, and the copy draws only a triangle
        // without area (coarse lists cannot be empty), which the rasteriser drops at once.
        const std::vector<uint32_t> tip = pick({{98, 100}});
        mesh->surface_set_lods(0, {{awns, 0.05f}, {tip, 0.2f}, {{tip[0], tip[0], tip[0]}, 0.45f}});
    }
    return mesh;
}

Basis yaw(double a) { return basis_from_axis_angle(Vec3(0, 1, 0), a); }

// Which plain variant a place takes: 0 a quarter, 2 a quarter, 3 half, mixed by a hash of the
// place (the plants' random draws stay as they are).
int thinning(int row, int column) {
    uint32_t h = uint32_t(row) * 73856093u ^ uint32_t(column) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    const uint32_t q = h & 3u;
    return q == 0 ? 0 : q == 1 ? 2 : 3;
}

}  // namespace

Color WheatField::linear(const Color& s) {
    auto ch = [](float c) {
        return c <= 0.04045f ? c / 12.92f : float(std::pow((c + 0.055) / 1.055, 2.4));
    };
    return Color(ch(s.r), ch(s.g), ch(s.b), s.a);
}

std::shared_ptr<Mesh> WheatField::plant_mesh(int variant) {
    thread_local std::shared_ptr<Mesh> meshes[4];
    const int v = variant >= 0 && variant < 4 ? variant : 1;
    if (!meshes[v]) meshes[v] = build_plant(v);
    return meshes[v];
}

void WheatField::field(Node* holder, const Vec2& size, int64_t seed_value) {
    // Sizes come from code and world data: an empty or broken size makes no field at all.
    if (!holder || !(size.x > 0.0 && size.y > 0.0) || !std::isfinite(size.x) || !std::isfinite(size.y)) return;
    Rng rng{uint64_t(seed_value)};
    int rows = std::max(1, int(std::ceil(size.x / ROW_PITCH)));
    int columns = std::max(1, int(std::ceil(size.y / COLUMN_PITCH)));
    double gap = size.x / rows;
    const double SOIL = 0.031;

    SurfaceBuilder soil;
    soil.begin();
    // The plain plants by how they thin out from afar (variants 0, 2 and 3), the detailed ones.
    std::vector<Transform3D> plants[4];
    auto strip = [&](double xa, double xb, double za, double zb, const Color& c) {
        soil.set_color(linear(c));
        VehicleGeometry::face(soil, Vec3(xa, SOIL, za), Vec3(xa, SOIL, zb), Vec3(xb, SOIL, zb), Vec3(xb, SOIL, za));
    };
    for (int r = 0; r < rows; ++r) {
        double x = -size.x / 2 + r * gap;
        double z0 = -size.y / 2 + 0.72 * std::sin(0.38 * r);
        double z1 = size.y / 2 + 0.67 * std::cos(0.42 * r);
        strip(x, x + 0.31 * gap, z0, z1, Color::html("a87537"));
        strip(x + 0.31 * gap, x + gap, z0, z1, Color::html("c49b47").lightened(0.039 * std::sin(0.93 * r)));
        for (int c = 0; c < columns; ++c) {
            if (rng.randf() < 0.065) continue;
            double z = z0 + (z1 - z0) * (c + 0.5) / columns;
            Vec3 at(x + gap * rng.randf_range(0.43, 0.9), 0.025, 0.0);
            at.z = z + rng.randf_range(-0.26, 0.26);
            double height = rng.randf_range(0.79, 1.11);
            double turn = rng.randf_range(0.0, TAU);
            double lean = rng.randf_range(-0.11, 0.11);
            double across = rng.randf_range(0.9, 1.18);
            Basis b = yaw(turn) * basis_from_axis_angle(Vec3(0, 0, 1), lean) * basis_from_scale(Vec3(across, height, 1.0));
            Transform3D t(b, at);
            bool edge = r < 3 || r >= rows - 3 || c < 3 || c >= columns - 3;
            plants[edge ? 1 : thinning(r, c)].push_back(t);
            if (edge && rng.randf() < 0.52)
                plants[1].push_back(Transform3D(yaw(1.2) * b, at + Vec3(0.28, 0.0, -0.32)));
        }
    }
    soil.generate_normals();
    soil.set_material(WorldTextures::textured_material(WorldTextures::MUD, Color(1, 1, 1, 1), 0.41, 0.35, 0.52, true));
    auto ground = std::make_unique<MeshInstance3D>("Goldene Feldreihen");
    ground->set_mesh(soil.commit());
    ground->set_cast_shadow(false);
    holder->add_child(std::move(ground));

    // The plain plants that thin out from afar go under "Weizenreihen".
    const char* names[4] = {"Weizenreihen", "Ähren und Grannen", "Breite Weizenreihen", "Ausgedünnte Weizenreihen"};
    Node* rows_node = nullptr;
    for (int v : {0, 1, 2, 3}) {
        auto mm = MultiMesh::create();
        mm->set_mesh(plant_mesh(v));
        mm->set_instance_count(int(plants[v].size()));
        for (size_t i = 0; i < plants[v].size(); ++i) mm->set_instance_transform(int(i), plants[v][i]);
        auto node = std::make_unique<MultiMeshInstance3D>(names[v]);
        node->set_multimesh(mm);
        node->set_cast_shadow(false);
        Node* added = (v < 2 ? holder : rows_node)->add_child(std::move(node));
        if (v == 0) rows_node = added;
    }
}
